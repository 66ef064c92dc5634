/*
 * Turns one set of listing choices into two things: the grid's SQL statement, and the report
 * engine's selection formula, sort fields and criteria line. gridSql and reportSortFields apply
 * the same rules: an optional status filter, an optional client filter, and the chosen sort
 * followed by the job number to break ties. Because both follow those rules, the grid and the
 * printout list the same rows in the same order. The grid statement's values are appended to the
 * caller's list in the same order as their placeholders. fillRun is the one call the report path
 * needs.
 */
#include "JobListingCriteria.h"

#include "platform/report/ReportRun.h"
#include "platform/db/RowInserter.h"
#include "platform/db/SchemaSql.h"

namespace dk::cost {

namespace {

// "JOBLOG.DESC" -> "JOBLOG"."DESC": the names come from the grid's columns.
QString columnSql(const QString &field)
{
    using db::schema_sql::quoteIdent;
    // Each part is quoted on its own, so a reserved word such as DESC still works as a column
    // name.
    return quoteIdent(field.section(QLatin1Char('.'), 0, 0)) + QLatin1Char('.') + quoteIdent(field.section(QLatin1Char('.'), 1));
}

// Sorting by the job itself needs no tiebreak, so both sort builders test against this field.
const QString kJobField = QStringLiteral("JOBLOG.JOB");

} // namespace

QString JobListingCriteria::gridSql(QVariantList *params) const
{
    // DESC is quoted because it is a reserved word in SQL.
    QString sql = QStringLiteral("SELECT JOB, STARTDATE, PROOFDATE, BINDDATE, DUEDATE, PRESSDATE, ACCTNAME, CSRCODE, "
                                 "\"DESC\", ESTCOST, STATUS FROM JOBLOG ");
    QStringList where;
    // A status of -1 adds no condition, so open and closed jobs both come back.
    if (status >= 0) {
        where << QStringLiteral("STATUS = ?");
        *params << status;
    }
    // The client names go into params in the same order as the placeholders: clients {"A", "B"}
    // gives ACCTNAME IN with two placeholders and appends "A" and then "B".
    if (!clients.isEmpty()) {
        for (const QString &c : clients)
            *params << c;
        where << (clients.size() == 1 ? QStringLiteral("ACCTNAME = ?")
                                      : QStringLiteral("ACCTNAME IN (%1)").arg(db::placeholders(int(clients.size()))));
    }
    // The conditions are joined with AND: status 0 with one client gives WHERE STATUS = ? AND
    // ACCTNAME = ?.
    if (!where.isEmpty())
        sql += QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    if (!sortField.isEmpty()) {
        const QString dir = descending ? QStringLiteral(" DESC") : QString();
        // Sorting by ACCTNAME descending gives ORDER BY the quoted JOBLOG.ACCTNAME DESC,
        // JOBLOG."JOB" DESC, so the tiebreak runs the same way as the main sort.
        sql += QStringLiteral("ORDER BY ") + columnSql(sortField) + dir;
        // Rows that tie keep the job order, in the grid as on paper.
        if (sortField != kJobField)
            sql += QStringLiteral(", JOBLOG.\"JOB\"") + dir;
    }
    return sql + QLatin1Char(';');
}

report::Selection JobListingCriteria::selection() const
{
    using report::Selection;
    QList<Selection> terms;
    if (status >= 0)
        terms << Selection::equals(QStringLiteral("JobLog.STATUS"), status);
    QVariantList names;
    for (const QString &c : clients)
        names << c;
    // The client term is added whether or not any client was chosen; allOf joins it with the
    // status term when there is one.
    terms << Selection::anyOf(QStringLiteral("JobLog.ACCTNAME"), names);
    return Selection::allOf(terms);
}

QStringList JobListingCriteria::reportSortFields() const
{
    if (sortField.isEmpty())
        return {};
    // This is the report's sort notation: descending by ACCTNAME gives -{JOBLOG.ACCTNAME} and then
    // -{JOBLOG.JOB}.
    const QString dir = descending ? QStringLiteral("-") : QStringLiteral("+");
    QStringList out{dir + QLatin1Char('{') + sortField + QLatin1Char('}')};
    if (sortField != kJobField)
        out << dir + QStringLiteral("{JOBLOG.JOB}");
    return out;
}

QString JobListingCriteria::criteriaLine() const
{
    // Any status other than 0 or 1 reads as All.
    const QString word = status == 0 ? QStringLiteral("Open") : status == 1 ? QStringLiteral("Closed") : QStringLiteral("All");
    const QString clientText = clients.isEmpty() ? QStringLiteral("All Clients") : clients.join(QStringLiteral(", "));
    return QStringLiteral("For %1 Jobs, %2.  Sorted by %3%4.")
        .arg(word, clientText, sortCaption, descending ? QStringLiteral(" descending") : QString());
}

void JobListingCriteria::fillRun(report::ReportRun &run) const
{
    // The selection formula replaces whatever the run held, while the sort fields and the Criteria
    // formula are appended to it.
    run.selectionFormula = selection().text();
    run.sortFields << reportSortFields();
    run.formulas << report::FormulaAssignment{QStringLiteral("Criteria"), criteriaLine()};
}

} // namespace dk::cost
