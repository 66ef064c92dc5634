/*
 * Launcher double for tests: start records every call, failed ones included, failing programs
 * marked missing; open records its target and always succeeds.
 */
#include "RecordingLauncher.h"

namespace dk::test {

Outcome RecordingLauncher::start(const QString &program, const QStringList &args)
{
    m_calls.push_back({program, args});
    if (m_missing.contains(program))
        return Outcome::failed(QStringLiteral("The program %1 was not found.").arg(program));
    return Outcome::done();
}

Outcome RecordingLauncher::open(const QString &target)
{
    m_opened << target;
    return Outcome::done();
}

} // namespace dk::test
