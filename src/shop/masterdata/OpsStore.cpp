/*
 * Reads and writes each department operation's standard in DEPTSTD, keyed by department id and
 * operation, and supplies the department list statement. writeStandard looks the pair up before
 * choosing between update and insert.
 */
#include "OpsStore.h"

#include "platform/db/Database.h"

namespace dk::masterdata {

QString OpsStore::departmentsSql()
{
    return QStringLiteral("SELECT rowid AS RID, DEPTID, DEPT FROM DEPTS ORDER BY DEPTID");
}

std::optional<double> OpsStore::standard(const QString &deptId, const QString &opn) const
{
    const auto r = m_db.first(QStringLiteral("SELECT STD FROM DEPTSTD WHERE DEPTID = ? AND OPN = ?"), {deptId, opn});
    // A missing row and a row with a null STD both give nullopt, so callers cannot tell them
    // apart.
    if (!r || r->isNull(QStringLiteral("STD")))
        return std::nullopt;
    return r->number(QStringLiteral("STD"));
}

void OpsStore::writeStandard(const QString &deptId, const QString &opn, double std)
{
    if (m_db.first(QStringLiteral("SELECT rowid FROM DEPTSTD WHERE DEPTID = ? AND OPN = ?"), {deptId, opn}))
        m_db.exec(QStringLiteral("UPDATE DEPTSTD SET STD = ? WHERE DEPTID = ? AND OPN = ?"), {std, deptId, opn});
    else
        m_db.insert(QStringLiteral("DEPTSTD"), {"DEPTID", "OPN", "STD"}, {deptId, opn, std});
}

} // namespace dk::masterdata
