// crash_child SCENARIO FOLDER [ARGS...]: one operation of the crash tests,
// run in a process of its own so that the test can kill it (Scenarios.h).
#include "Scenarios.h"

#include "platform/Services.h"
#include "platform/files/SystemCause.h"
#include "shell/ProgramApplication.h"
#include "platform/testing/EngineLockWatch.h"
#include "platform/testing/RecordingLauncher.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <cstdio>
#include <cstdlib>

using namespace dk::crashchild;

namespace dk::crashchild {

namespace {
QHash<QString, ScenarioFunction> &registry()
{
    static QHash<QString, ScenarioFunction> r;
    return r;
}
} // namespace

ScenarioRegistration::ScenarioRegistration(const char *name, ScenarioFunction run)
{
    registry().insert(QString::fromLatin1(name), run);
}

ScenarioFunction scenarioNamed(const QString &name)
{
    return registry().value(name);
}

} // namespace dk::crashchild

int main(int argc, char **argv)
{
    // As every program of ours.
    dk::files::keepRunningAtFileSizeLimit();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    dk::shell::ProgramApplication app(argc, argv);
    // Nothing the child does may drop the database engine's locks: it stops
    // at once, saying what did, and the test that ran it fails.
    dk::test::watchEngineLocks([](const QString &words) {
        std::fprintf(stderr, "crash_child: %s\n", words.toLocal8Bit().constData());
        std::abort();
    });
    QApplication::setOrganizationName(QStringLiteral("Halvorsten"));
    QApplication::setApplicationName(QStringLiteral("Dravick"));
    if (argc < 3) {
        std::fputs("usage: crash_child SCENARIO FOLDER [ARGS...]\n", stderr);
        return 2;
    }
    // Nothing the start-up would launch (the DOS export tool) is started.
    dk::test::RecordingLauncher recording;
    dk::installLauncher(&recording);

    ChildArgs a;
    a.folder = QString::fromLocal8Bit(argv[2]);
    if (!a.folder.endsWith(QLatin1Char('/')))
        a.folder += QLatin1Char('/');
    for (int i = 3; i < argc; ++i)
        a.args << QString::fromLocal8Bit(argv[i]);
    // The station's settings are the shop folder's.
    if (qEnvironmentVariableIsEmpty("DRAVICK_SETTINGS"))
        qputenv("DRAVICK_SETTINGS", QFile::encodeName(a.folder + QStringLiteral("settings.ini")));
    if (ScenarioFunction run = scenarioNamed(QString::fromLocal8Bit(argv[1])))
        return run(a);
    std::fprintf(stderr, "crash_child: no scenario \"%s\"\n", argv[1]);
    return 2;
}
