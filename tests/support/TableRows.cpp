/*
 * Takes a snapshot of a database as sorted text rows for each table, and reports what one snapshot
 * gained or lost against another, so a failing test prints the change and not two whole dumps.
 */
#include "TableRows.h"

namespace dk::test {

QMap<QString, QStringList> rowsOf(db::Database &db)
{
    QMap<QString, QStringList> rows;
    for (const QString &t : db.tableNames()) {
        QStringList list;
        // NOT INDEXED makes the read scan the table itself, so that an index out of step with it
        // neither hides nor adds rows.
        for (const auto &r : db.query(QStringLiteral("SELECT * FROM \"%1\" NOT INDEXED").arg(t))) {
            QStringList values;
            for (const QVariant &v : r.values())
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            list << values.join(QLatin1Char('|'));
        }
        list.sort();
        // Sorted and keyed in capitals, so neither row order nor the case of a table name counts
        // as a change.
        rows.insert(t.toUpper(), list);
    }
    return rows;
}

std::string rowChanges(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &now)
{
    QStringList out;
    // A table on one side only still shows, with all its rows gained or all lost.
    QStringList tables = before.keys() + now.keys();
    tables.removeDuplicates();
    for (const QString &t : tables) {
        // Rows compare as whole strings, e.g. was {a, b} and is {b, c} give "T +1: c" and "T -1:
        // a".
        const QStringList was = before.value(t), is = now.value(t);
        QStringList gained, lost;
        for (const QString &r : is)
            if (!was.contains(r))
                gained << r;
        for (const QString &r : was)
            if (!is.contains(r))
                lost << r;
        // Only the first three rows are printed; the count gives how many there are in all.
        if (!gained.isEmpty())
            out << QStringLiteral("%1 +%2: %3").arg(t).arg(gained.size()).arg(gained.mid(0, 3).join(QStringLiteral(" / ")));
        if (!lost.isEmpty())
            out << QStringLiteral("%1 -%2: %3").arg(t).arg(lost.size()).arg(lost.mid(0, 3).join(QStringLiteral(" / ")));
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

} // namespace dk::test
