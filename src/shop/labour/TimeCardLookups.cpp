/*
 * Answers the time card's pickers and the codes typed into them with plain reads on the one
 * connection it holds. The list methods return rows in a fixed key order. Each lookup returns
 * trimmed text or a number from the first matching row, or no value when nothing matches. No
 * method writes, so the calls may come in any order.
 */
#include "TimeCardLookups.h"

#include "database/Employees.h"
#include "platform/db/Database.h"

namespace dk::labour {

db::Rows TimeCardLookups::operations()
{
    return m_db.query(QStringLiteral("SELECT DEPTID, OPN FROM OPN ORDER BY DEPTID, OPN"));
}

db::Rows TimeCardLookups::breakCodes()
{
    return m_db.query(QStringLiteral("SELECT OPCODE FROM CONCUR ORDER BY RECNUM"));
}

db::Rows TimeCardLookups::stockItems()
{
    return m_db.query(QStringLiteral("SELECT STOCKID FROM STOCK ORDER BY STOCKID"));
}

std::optional<QString> TimeCardLookups::employeeName(const QString &emplId)
{
    const auto card = employeeCard(m_db, emplId);
    if (!card)
        return std::nullopt;
    return card->name.trimmed();
}

std::optional<TimeCardLookups::Job> TimeCardLookups::job(const QString &job)
{
    // DESC is quoted because it is an SQL keyword. QTY becomes the job's quantity.
    const auto r = m_db.first(QStringLiteral("SELECT \"DESC\", QTY FROM JOBLOG WHERE JOB = ?"), {job});
    if (!r)
        return std::nullopt;
    return Job{r->text(QStringLiteral("DESC")).trimmed(), r->integer(QStringLiteral("QTY"))};
}

std::optional<QString> TimeCardLookups::operation(const QString &code)
{
    // The typed code is matched against the department id and operation number joined end to end,
    // so DEPTID "04" with OPN "001" matches "04001". The inner join finds nothing when the
    // operation's department row is missing.
    const auto r = m_db.first(QStringLiteral("SELECT DEPTS.DEPT, OPN.\"DESC\" FROM DEPTS INNER JOIN OPN ON DEPTS.DEPTID = OPN.DEPTID "
                                             "WHERE OPN.DEPTID || OPN.OPN = ?"),
                              {code});
    if (!r)
        return std::nullopt;
    // The department's name and the operation's description go on separate lines, split by a
    // newline.
    return r->text(QStringLiteral("DEPT")).trimmed() + QLatin1Char('\n') + r->text(QStringLiteral("DESC")).trimmed();
}

std::optional<qint64> TimeCardLookups::breakCode(const QString &code)
{
    const auto r = m_db.first(QStringLiteral("SELECT RECNUM FROM CONCUR WHERE OPCODE = ?"), {code});
    if (!r)
        return std::nullopt;
    return r->integer(QStringLiteral("RECNUM"));
}

std::optional<QString> TimeCardLookups::stockDesc(const QString &stockId)
{
    const auto r = m_db.first(QStringLiteral("SELECT \"DESC\" FROM STOCK WHERE STOCKID = ?"), {stockId});
    if (!r)
        return std::nullopt;
    return r->text(QStringLiteral("DESC")).trimmed();
}

} // namespace dk::labour
