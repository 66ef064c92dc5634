#include "ProcessState.h"

#include <QFile>

#include <sys/resource.h>

namespace dk::test {

char processState(qint64 id)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The state follows the name, which is in parentheses and may hold any.
    const QByteArray line = stat.readAll();
    const int nameEnd = line.lastIndexOf(')');
    return nameEnd > 0 && nameEnd + 2 < line.size() ? line.at(nameEnd + 2) : 0;
}

double processorSeconds()
{
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

} // namespace dk::test
