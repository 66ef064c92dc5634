#include "ShellState.h"

#include <QStandardPaths>

namespace dk::shell {

ShellState &shellState()
{
    static ShellState s;
    return s;
}

namespace {

// The desktop's system information program, or "" when there is none.
QString systemInfoProgram()
{
    for (const char *p : {"hardinfo", "gnome-system-monitor", "lshw-gtk", "kinfocenter"}) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(p));
        if (!exe.isEmpty())
            return exe;
    }
    return {};
}

} // namespace

QString sysInfoPath()
{
    const auto &find = shellState().findSysInfo;
    return find ? find() : systemInfoProgram();
}

} // namespace dk::shell
