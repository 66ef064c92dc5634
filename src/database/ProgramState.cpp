#include "ProgramState.h"
#include "JobNumbers.h"

#include <QCoreApplication>

namespace dk {

namespace {
// The shared connection closes while the application object still stands:
// the database layer's own statics are gone by the time exit handlers run.
void closeSharedDatabase()
{
    state().db.reset();
}
} // namespace

ProgramState &state()
{
    static ProgramState s;
    static const bool closesAtExit = (qAddPostRoutine(closeSharedDatabase), true);
    (void)closesAtExit;
    return s;
}

db::Database &sharedDatabase()
{
    const ProgramState &s = state();
    if (!s.db || !s.db->isOpen())
        throw db::DbError(db::err::FileNotFound, QStringLiteral("The database '%1' is not open.").arg(s.dbPath));
    return *s.db;
}

Outcome withSharedDatabase(const std::function<Outcome(db::Database &)> &work)
{
    try {
        return work(sharedDatabase());
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
}

QString ProgramState::breakJob() const
{
    const QString code = breakCodes[5].isEmpty() ? QStringLiteral("99999") : breakCodes[5];
    return typedJobNumber(code).value_or(code);
}

} // namespace dk
