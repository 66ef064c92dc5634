#include "Launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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
    if (!QProcess::startDetached(exe, args)) {
        if (error)
            *error = QStringLiteral("The program %1 could not be started.").arg(program);
        return false;
    }
    return true;
}

bool ProcessLauncher::open(const QString &target, QString *error)
{
    return start(QStringLiteral("xdg-open"), {target}, error);
}

} // namespace dk
