// dravick-settings --data-dir DIR [--if-unset]: points the settings at a data
// folder and runs stand-alone, so that the program starts without asking.
// Exits 0 when the settings hold the folder, 2 for a wrong command line and
// 1 when the folder is not there or the settings file cannot be written. A
// settings file that cannot be read is kept beside the new one, as the
// program itself keeps it. --help (or -h) prints the usage and exits 0,
// writing nothing.
#include "platform/files/SystemCause.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
int fail(int code, const QString &text)
{
    QTextStream(stderr) << "dravick-settings: " << text << "\n";
    return code;
}
} // namespace

int main(int argc, char **argv)
{
    dk::files::keepRunningAtFileSizeLimit();
    QCoreApplication app(argc, argv);
    const QString usage = QStringLiteral("usage: dravick-settings --data-dir DIR [--if-unset]");
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << usage << "\n";
        return 0;
    }
    QString dataDir;
    bool haveDir = false, ifUnset = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--data-dir") && i + 1 < args.size() && !haveDir) {
            dataDir = args.at(++i);
            haveDir = true;
        } else if (a == QLatin1String("--if-unset")) {
            ifUnset = true;
        } else {
            return fail(2, QStringLiteral("unknown or incomplete option \"%1\"\n%2").arg(a, usage));
        }
    }
    if (!haveDir || dataDir.isEmpty())
        return fail(2, usage);
    if (!QFileInfo(dataDir).isDir())
        return fail(1, QStringLiteral("the data folder \"%1\" does not exist").arg(dataDir));

    QString dir = QDir(dataDir).absolutePath();
    if (!dir.endsWith('/'))
        dir += '/';
    const QString file = dk::Settings::defaultPath();
    if (QFileInfo(file).isDir())
        return fail(1, QStringLiteral("the settings file \"%1\" is a folder").arg(file));
    dk::Settings s(file);
    // A file that is no settings is kept beside the new one, never written over.
    if (const QString problem = s.readProblem(); !problem.isEmpty()) {
        QString why;
        const QString kept = s.setAside(&why);
        if (kept.isEmpty())
            return fail(1, QStringLiteral("the settings file \"%1\" cannot be used: %2; it cannot be set aside either (%3)")
                               .arg(file, problem, why));
        QTextStream(stderr) << "dravick-settings: the settings file \"" << file << "\" cannot be used: " << problem
                            << "; it is kept as \"" << kept << "\" and new settings are written\n";
    }
    QList<std::pair<QString, QString>> values;
    if (!ifUnset || s.peek(QStringLiteral("NewDataDir")).isEmpty())
        values.append({QStringLiteral("NewDataDir"), dir});
    if (!ifUnset || s.peek(QStringLiteral("Dravick/Mode")).isEmpty())
        values.append({QStringLiteral("Dravick/Mode"), QStringLiteral("0")});
    if (!s.putAll(values))
        return fail(1, s.writeProblem());
    s.sync();
    if (!s.ok())
        return fail(1, QStringLiteral("the settings file \"%1\" cannot be written").arg(file));
    return 0;
}
