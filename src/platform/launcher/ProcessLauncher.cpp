#include "Launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <signal.h>

namespace dk {

bool ProcessLauncher::start(const QString &program, const QStringList &args, QString *error)
{
    QString exe = program;
    if (!QFileInfo(exe).isAbsolute())
        exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable()) {
        if (error)
            *error = QStringLiteral("The program %1 was not found.").arg(program);
        return false;
    }
    qint64 pid = 0;
    if (!QProcess::startDetached(exe, args, QString(), &pid)) {
        if (error)
            *error = QStringLiteral("The program %1 could not be started.").arg(program);
        return false;
    }
    m_started.insert(program, pid);
    return true;
}

bool ProcessLauncher::isRunning(const QString &program) const
{
    const qint64 pid = m_started.value(program, 0);
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

bool ProcessLauncher::open(const QString &target, QString *error)
{
    return start(QStringLiteral("xdg-open"), {target}, error);
}

} // namespace dk
