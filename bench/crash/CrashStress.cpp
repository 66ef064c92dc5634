// crash_stress [--case NAME] [--points N] [--delays N] [--seed S]
// Runs the crash cases (all, or the one named) with kills at up to N places
// of each operation's run (default: every place) and after N random delays
// (default 25), and prints each case's rounds, time and problems. Exits 1
// when a rule did not hold.
#include "CrashHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace dk::test::crash;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString only;
    Rounds rounds{1000000, 25, 1};
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--case"))
            only = args[i + 1];
        else if (args[i] == QLatin1String("--points"))
            rounds.points = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--delays"))
            rounds.delays = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seed"))
            rounds.seed = args[i + 1].toUInt();
    }
    QTextStream out(stdout);
    int failed = 0;
    for (const CrashCase &c : crashCases()) {
        if (!only.isEmpty() && c.name != only)
            continue;
        QTemporaryDir dir;
        QElapsedTimer timer;
        timer.start();
        const QStringList problems = crashRounds(c, dir.path(), rounds);
        out << c.name << ": " << timer.elapsed() / 1000.0 << " s, " << (problems.isEmpty() ? QStringLiteral("held") : QStringLiteral("%1 problems").arg(problems.size())) << "\n";
        for (const QString &p : problems)
            out << "  " << p << "\n";
        out.flush();
        if (!problems.isEmpty()) {
            ++failed;
            dir.setAutoRemove(false);
            out << "  (the shops are kept in " << dir.path() << ")\n";
        }
    }
    return failed ? 1 : 0;
}
