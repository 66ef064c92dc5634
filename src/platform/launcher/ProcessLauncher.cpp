#include "Launcher.h"
#include "DetachedStart.h"
#include "GivenEnvironment.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <signal.h>

namespace dk {

Outcome ProcessLauncher::start(const QString &program, const QStringList &args)
{
    QString exe = program;
    if (!QFileInfo(exe).isAbsolute())
        exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable())
        return Outcome::failed(QStringLiteral("The program %1 was not found.").arg(program));
    // It gets the environment and the limits the program was given:
    // nothing the program set for its own sake.
    const qint64 pid = startDetached(exe, args, givenEnvironment());
    if (pid < 0)
        return Outcome::failed(QStringLiteral("The program %1 could not be started.").arg(program));
    m_started.insert(program, pid);
    return Outcome::done();
}

bool ProcessLauncher::isRunning(const QString &program) const
{
    const qint64 pid = m_started.value(program, 0);
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

Outcome ProcessLauncher::open(const QString &target)
{
    return start(QStringLiteral("xdg-open"), {target});
}

} // namespace dk
