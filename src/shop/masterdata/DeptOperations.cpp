/*
 * Guards deleting a department, or changing its id, while operations in OPN still refer to it.
 * Both entry points read the department row by rowid. They match OPN and DEPTSTD rows on every key
 * form of its id. A refusal names the department and lists its operations. A rowid with no
 * department row passes through without a check.
 */
#include "DeptOperations.h"

#include "platform/db/Database.h"
#include "platform/text/Numbers.h"

#include <QStringList>

#include <optional>

namespace dk::masterdata {

namespace {

// Department ids are matched and compared in their two-character key form.
constexpr int kIdWidth = 2;
// How many operations the words name; the rest are counted.
constexpr int kNamed = 5;

// The condition on a DEPTID column that finds the department's id in any
// of the forms a key may stand in ("04", "4").
QString idIn(const QString &deptId, QVariantList *params)
{
    // Adds one placeholder per key form and binds each form into params in order, so two forms
    // such as "04" and "4" give "DEPTID IN (?, ?)".
    QStringList marks;
    for (const QString &form : text::keyForms(deptId, kIdWidth)) {
        marks << QStringLiteral("?");
        *params << form;
    }
    return QStringLiteral("DEPTID IN (%1)").arg(marks.join(QStringLiteral(", ")));
}

// The department's operations in words: "1 operation (001 Packing and
// delivery)", "7 operations (001 ..., 002 ..., and 2 more)"; "" when none.
QString operationsOf(db::Database &db, const QString &deptId)
{
    QVariantList params;
    const QString where = idIn(deptId, &params);
    QStringList named;
    int count = 0;
    for (const db::Row &r : db.query(QStringLiteral("SELECT OPN, \"DESC\" FROM OPN WHERE %1 ORDER BY OPN").arg(where), params)) {
        // Every row is counted, but only the first five by OPN order are named.
        if (++count <= kNamed)
            named << (r.text(QStringLiteral("OPN")).trimmed() + QLatin1Char(' ') + r.text(QStringLiteral("DESC")).trimmed()).trimmed();
    }
    if (count == 0)
        return {};
    // For seven operations, five are named and "and 2 more" is added, giving "7 operations (001
    // ..., ..., and 2 more)".
    if (count > kNamed)
        named << QStringLiteral("and %1 more").arg(count - kNamed);
    // A count of 1 takes the singular "operation".
    return QStringLiteral("%1 %2 (%3)")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("operation") : QStringLiteral("operations"), named.join(QStringLiteral(", ")));
}

struct Department {
    QString id;
    QString name;
};

std::optional<Department> departmentOf(db::Database &db, qint64 rid)
{
    const auto r = db.first(QStringLiteral("SELECT DEPTID, DEPT FROM DEPTS WHERE rowid = ?"), {rid});
    if (!r)
        return std::nullopt;
    return Department{r->text(QStringLiteral("DEPTID")).trimmed(), r->text(QStringLiteral("DEPT")).trimmed()};
}

QString named(const Department &d)
{
    // An empty name leaves out the parentheses: "Department 04" rather than "Department 04 ()".
    return d.name.isEmpty() ? QStringLiteral("Department %1").arg(d.id) : QStringLiteral("Department %1 (%2)").arg(d.id, d.name);
}

} // namespace

Outcome deleteDepartment(db::Database &db, qint64 rid)
{
    const std::optional<Department> d = departmentOf(db, rid);
    // A rowid no longer in DEPTS has no department to check. The delete still runs and removes no
    // row.
    if (!d) {
        db.exec(QStringLiteral("DELETE FROM DEPTS WHERE rowid = ?"), {rid});
        return Outcome::done();
    }
    if (const QString ops = operationsOf(db, d->id); !ops.isEmpty())
        return Outcome::refused(QStringLiteral("%1 has %2, so it was not deleted. Delete its operations in Operations first.")
                                    .arg(named(*d), ops));
    QVariantList params;
    const QString where = idIn(d->id, &params);
    // The standards are removed under every key form of the id, so none is left for a later
    // department of the same number.
    db.exec(QStringLiteral("DELETE FROM DEPTSTD WHERE %1").arg(where), params);
    db.exec(QStringLiteral("DELETE FROM DEPTS WHERE rowid = ?"), {rid});
    return Outcome::done();
}

Outcome checkDepartmentId(db::Database &db, qint64 rid, const QString &newId)
{
    const std::optional<Department> d = departmentOf(db, rid);
    // Both ids are compared in key form and without regard to case, so typing "4" for "04" counts
    // as no change and needs no check. A missing row also passes.
    if (!d || text::keyForm(newId, kIdWidth).compare(text::keyForm(d->id, kIdWidth), Qt::CaseInsensitive) == 0)
        return Outcome::done();
    if (const QString ops = operationsOf(db, d->id); !ops.isEmpty())
        return Outcome::refused(QStringLiteral("%1 has %2, so its Dept ID was not changed to %3. Delete its operations in "
                                               "Operations first, or add %3 as a new department.")
                                    .arg(named(*d), ops, text::keyForm(newId, kIdWidth)));
    return Outcome::done();
}

} // namespace dk::masterdata
