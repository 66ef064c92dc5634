#include "ProgramState.h"

namespace dk {

ProgramState &state()
{
    static ProgramState s;
    return s;
}

QString ProgramState::breakJob() const
{
    const QString code = gBreakCodes[5].isEmpty() ? QStringLiteral("99999") : gBreakCodes[5];
    bool ok = false;
    const qlonglong n = code.trimmed().toLongLong(&ok);
    return ok ? QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')) : code;
}

} // namespace dk
