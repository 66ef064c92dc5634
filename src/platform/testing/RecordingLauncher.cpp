#include "RecordingLauncher.h"

namespace dk::test {

bool RecordingLauncher::start(const QString &program, const QStringList &args, QString *error)
{
    m_calls.push_back({program, args});
    if (m_missing.contains(program)) {
        if (error)
            *error = QStringLiteral("The program %1 was not found.").arg(program);
        return false;
    }
    return true;
}

bool RecordingLauncher::open(const QString &target, QString *error)
{
    m_opened << target;
    Q_UNUSED(error);
    return true;
}

} // namespace dk::test
