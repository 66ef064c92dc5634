// The program ends whole whatever a box holds. The window closed over a
// view's job box with a number typed and not entered (one of a job on file,
// one of no job), and selected, ends the program by itself with every end
// step done: no log or shared-memory file of the engine is left beside the
// data file, and nothing in the closing view settles the number or says a
// word about it. Under a memory checker the same end reads and writes no
// memory that was freed: on the offscreen platform, and on an X server with
// its selection where one can be started.
//
// Each run is the program in a process of its own (program_child), on a
// shop of its own.
#include "ProgramShop.h"
#include "TestServices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

using namespace dk;

namespace {

// Every view with a job box, by its list-bar key.
const char *const kJobBoxViews[] = {"DRAVICKSINGLE", "INTINV", "ACTSINGLE", "JOBSTATUS", "JOB", "TIMECARD"};

struct ChildRun {
    QString view;
    QString typed;
    QString shop;           // its folder
    QStringList checker;    // the memory checker's command before the program's, or none
    std::unique_ptr<QProcess> process;
    QString output;
    QString report;         // what the memory checker said
    bool fromWithin = false; // the program ended from within, not by the window's close

    std::string name() const { return (view + QLatin1Char(' ') + typed).toStdString(); }
};

class ProgramEnd : public test::ServicesTest {
protected:
    // The sample shop in a folder of its own, the settings pointing at its
    // data folder, and a runtime folder of its own (the instance lock).
    QString makeShop(const QString &name)
    {
        const QString shop = test::makeProgramShop(path(name), m_clock.today());
        EXPECT_FALSE(shop.isEmpty()) << "its settings could not be written";
        return shop;
    }

    // Starts the program on its own shop: the view chosen, its job box typed
    // into and the text selected, the window closed.
    void start(ChildRun &r, const QProcessEnvironment &platform)
    {
        r.shop = makeShop(QString::fromStdString(r.name()).replace(QLatin1Char(' '), QLatin1Char('-')));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(platform);
        env.insert(QStringLiteral("DRAVICK_SETTINGS"), r.shop + QStringLiteral("settings.ini"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), r.shop + QStringLiteral("run"));
        r.process = std::make_unique<QProcess>();
        r.process->setProcessEnvironment(env);
        r.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList command = r.checker;
        if (!command.isEmpty())
            command << QStringLiteral("--log-file=") + r.shop + QStringLiteral("memcheck.txt");
        command << QStringLiteral(DK_PROGRAM_CHILD) << r.view << r.typed << QStringLiteral("select");
        if (r.fromWithin)
            command << QStringLiteral("end");
        r.process->start(command.takeFirst(), command);
    }

    // Waits for its end and says what is wrong with it: a crash, an exit
    // code, a word said, a step of the end not done, freed memory touched.
    QStringList finish(ChildRun &r)
    {
        QStringList wrong;
        if (!r.process->waitForFinished(300000)) {
            r.process->kill();
            r.process->waitForFinished();
            wrong << QStringLiteral("it did not end by itself");
        }
        r.output = QString::fromLocal8Bit(r.process->readAllStandardOutput());
        if (r.process->exitStatus() != QProcess::NormalExit)
            wrong << QStringLiteral("it crashed");
        else if (r.process->exitCode() != 0)
            wrong << QStringLiteral("exit code %1").arg(r.process->exitCode());
        if (!r.output.contains(QStringLiteral("typed: cboJob2 \"%1\" selected \"%1\"").arg(r.typed)))
            wrong << QStringLiteral("the number was not typed and selected in the job box");
        for (const QString &line : r.output.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("asked: ")))
                wrong << QStringLiteral("on the way out it said: ") + line.mid(7);
        if (!r.output.contains(QStringLiteral("\nended\n")))
            wrong << QStringLiteral("its end steps did not all run");
        for (const char *left : {"hvdata.mdb-wal", "hvdata.mdb-shm"})
            if (QFile::exists(r.shop + QStringLiteral("data/") + QLatin1String(left)))
                wrong << QStringLiteral("%1 was left").arg(QLatin1String(left));
        if (!r.checker.isEmpty()) {
            QFile log(r.shop + QStringLiteral("memcheck.txt"));
            if (log.open(QIODevice::ReadOnly))
                r.report = QString::fromLocal8Bit(log.readAll());
            // A read or write of a block that was freed, or a block freed
            // twice or wrongly (not the reads a vector instruction makes
            // past the end of a block that is still there).
            static const QRegularExpression freedTouched(QStringLiteral("inside a block of size \\d+ free'd|Invalid free|Mismatched free"));
            if (r.report.isEmpty())
                wrong << QStringLiteral("the memory checker left no report");
            else if (r.report.contains(freedTouched))
                wrong << QStringLiteral("freed memory was touched");
        }
        return wrong;
    }

    // Runs every view with its job box typed into, as many at once as there
    // are platforms given (each its own X server, say).
    void runEveryView(const QStringList &typed, const QStringList &checker, const QList<QProcessEnvironment> &platforms,
                      bool fromWithin = false)
    {
        std::vector<ChildRun> runs;
        for (const char *view : kJobBoxViews)
            for (const QString &t : typed)
                runs.push_back(ChildRun{QString::fromLatin1(view), t, {}, checker, {}, {}, {}, fromWithin});
        const size_t together = platforms.size();
        for (size_t first = 0; first < runs.size(); first += together) {
            const size_t end = std::min(runs.size(), first + together);
            for (size_t i = first; i < end; ++i)
                start(runs[i], platforms[i - first]);
            for (size_t i = first; i < end; ++i) {
                const QStringList wrong = finish(runs[i]);
                EXPECT_TRUE(wrong.isEmpty()) << runs[i].name() << ": " << wrong.join(QStringLiteral("; ")).toStdString() << "\n"
                                             << runs[i].output.toStdString() << firstError(runs[i].report);
            }
        }
    }

    // The checker's first error, with where it was.
    static std::string firstError(const QString &report)
    {
        const qsizetype freed = report.indexOf(QRegularExpression(QStringLiteral("free'd|Invalid free|Mismatched free")));
        const qsizetype at = freed < 0 ? -1 : report.lastIndexOf(QStringLiteral("Invalid "), freed);
        return at < 0 ? std::string() : report.mid(at, 6000).toStdString();
    }

    // The offscreen platform, n times.
    static QList<QProcessEnvironment> offscreen(int n)
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return QList<QProcessEnvironment>(n, env);
    }

    static QStringList memoryChecker()
    {
        const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
        if (valgrind.isEmpty())
            return {};
        return {valgrind, QStringLiteral("--tool=memcheck"), QStringLiteral("--num-callers=40")};
    }
};

TEST_F(ProgramEnd, ClosingTheWindowOverATypedJobBoxEndsTheProgramWhole)
{
    runEveryView({QStringLiteral("1007"), QStringLiteral("9999")}, {}, offscreen(4));
}

// The program ended from within (a folder prompt refused: "This will
// terminate this application."), the window never closed: the same whole end.
TEST_F(ProgramEnd, EndedFromWithinOverATypedJobBoxTheProgramEndsWhole)
{
    const QStringList checker = memoryChecker();
    runEveryView({QStringLiteral("1007")}, checker, offscreen(checker.isEmpty() ? 4 : 3), true);
}

TEST_F(ProgramEnd, UnderAMemoryCheckerTheEndTouchesNoFreedMemory)
{
    const QStringList checker = memoryChecker();
    if (checker.isEmpty())
        GTEST_SKIP() << "valgrind is not installed";
    runEveryView({QStringLiteral("1005")}, checker, offscreen(3));
}

// On X, the text selected in the box is the X selection the program owns
// until its end. Each program has an X server of its own, so that none
// takes the selection from another.
TEST_F(ProgramEnd, OnAnXServerUnderAMemoryCheckerTheEndTouchesNoFreedMemory)
{
    const QStringList checker = memoryChecker();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (checker.isEmpty() || xvfb.isEmpty())
        GTEST_SKIP() << "valgrind or Xvfb is not installed";
    QProcess servers[3];
    QList<QProcessEnvironment> platforms;
    for (QProcess &server : servers) {
        const QString display = test::startXServer(server, xvfb);
        if (display.isEmpty())
            continue;
        QProcessEnvironment x;
        x.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        x.insert(QStringLiteral("DISPLAY"), display);
        platforms << x;
    }
    if (!platforms.isEmpty())
        runEveryView({QStringLiteral("1005")}, checker, platforms);
    for (QProcess &server : servers) {
        server.terminate();
        server.waitForFinished();
    }
    if (platforms.isEmpty())
        GTEST_SKIP() << "Xvfb could not be started";
}

} // namespace
