/*
 * Gives the views their rows either from a fixed statement, read whole into m_rows, or from a
 * table read a page at a time in the order of m_keys and then rowid. In paged mode m_rows holds
 * one page and m_index the current row within it, while m_atStart and m_atEnd tell whether the
 * page reaches the ends of the table. A move past a page's edge reads the next page through
 * readPage, whose keyset condition beyond builds from the current row. Moves that need the
 * database reach it through withDb and the connection callback; requery takes the caller's
 * connection. Positions by number (count, index, row, setIndex) are worked out with count queries
 * and OFFSET instead of reading all rows.
 */
#include "RecordSource.h"

#include "platform/db/DbError.h"
#include "platform/db/SchemaSql.h"

#include <QHash>

#include <algorithm>

namespace dk::shop {

namespace {

// The alias select gives rowid; currentRid, keyValues and requery find rows by it.
const QString kRid = QStringLiteral("RID");

QString quoted(const QString &identifier)
{
    return db::schema_sql::quoteIdent(identifier);
}

// " WHERE " and the terms joined with AND, the table's own condition last
// (its values after the terms' in params); "" when there is no term.
QString whereClause(QStringList terms, const QString &where, const QVariantList &whereParams, QVariantList *params)
{
    if (!where.isEmpty()) {
        // The table's own condition is wrapped in parentheses so an OR inside it cannot bind
        // across the AND, and its values follow the terms' to match the order of the marks.
        terms << QStringLiteral("(") + where + QStringLiteral(")");
        *params << whereParams;
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

} // namespace

RecordSource::RecordSource(Connection connection) : m_connection(std::move(connection))
{
}

void RecordSource::setSource(const QString &sql, const QVariantList &params)
{
    // Rows already read stay until requery runs the new statement.
    m_table.clear();
    m_sql = sql;
    m_params = params;
    m_count = -1;
}

void RecordSource::setTable(const QString &table, const QStringList &keys, const QString &where, const QVariantList &params)
{
    m_sql.clear();
    m_params.clear();
    m_table = table;
    m_keys = keys;
    m_where = where;
    m_whereParams = params;
    clearRows();
}

void RecordSource::clearSource()
{
    m_sql.clear();
    m_params.clear();
    m_table.clear();
    m_keys.clear();
    m_where.clear();
    m_whereParams.clear();
    clearRows();
}

void RecordSource::clearRows()
{
    m_rows.clear();
    m_index = -1;
    // An empty source has no current row and stands at both ends; an m_count of -1 means the count
    // is to be read again.
    m_atStart = m_atEnd = true;
    m_count = -1;
}

void RecordSource::withDb(const std::function<void(db::Database &)> &f) const
{
    // With no connection, withDb throws instead of skipping the read.
    if (!m_connection)
        throw db::DbError(db::err::FileNotFound, QStringLiteral("The records have no database connection to be read from."));
    m_connection(f);
}

qint64 RecordSource::currentRid() const
{
    return hasCurrent() ? current().integer(kRid) : -1;
}

// ---- a table's pages ----

QString RecordSource::select() const
{
    return QStringLiteral("SELECT rowid AS RID, * FROM %1").arg(quoted(m_table));
}

QString RecordSource::orderBy(bool descending) const
{
    QStringList parts;
    for (const QString &k : m_keys)
        parts << quoted(k) + (descending ? QStringLiteral(" DESC") : QString());
    // The rowid last makes the order total, so paging by key never skips or repeats rows whose
    // keys are equal.
    parts << (descending ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString RecordSource::beyond(const db::Row &r, bool after, bool inclusive, QVariantList *params) const
{
    // The rows after (before) r in the order of the keys and the rowid, with
    // Null keys first as the order puts them: a comparison with a Null key
    // is written out, since (a, b) > (Null, 1) would select nothing.
    const QVariantList values = keyValues(r);
    QStringList columns;
    for (const QString &k : m_keys)
        columns << quoted(k);
    columns << QStringLiteral("rowid");
    QStringList alternatives;
    // There is one alternative per column: equal on the earlier columns, beyond on this one. With
    // key A and r holding A = 5 and rowid 12, reading after gives (A > 5) OR (A IS 5 AND rowid >
    // 12).
    for (int i = 0; i < columns.size(); ++i) {
        QStringList parts;
        QVariantList ps;
        for (int j = 0; j < i; ++j) {
            parts << columns[j] + QStringLiteral(" IS ?");
            ps << values[j];
        }
        const bool last = i == columns.size() - 1;
        const QVariant &v = values[i];
        // Inclusive only touches the last column, the rowid, so r itself is selected as well.
        if (last && inclusive) {
            parts << columns[i] + (after ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?"));
            ps << v;
        } else if (db::isNull(v)) {
            if (!after)
                continue;   // nothing sorts before a Null
            parts << columns[i] + QStringLiteral(" IS NOT NULL");
        } else if (after) {
            parts << columns[i] + QStringLiteral(" > ?");
            ps << v;
        } else {
            parts << QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(columns[i]);
            ps << v;
        }
        alternatives << QStringLiteral("(") + parts.join(QStringLiteral(" AND ")) + QStringLiteral(")");
        *params << ps;
    }
    // When every alternative was skipped, the condition is the constant 0, which selects no row.
    if (alternatives.isEmpty())
        return QStringLiteral("0");
    return QStringLiteral("(") + alternatives.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

QVariantList RecordSource::keyValues(const db::Row &r) const
{
    QVariantList v;
    for (const QString &k : m_keys)
        v << r.value(k);
    // The values come in the order of beyond's columns: the keys, then the rowid.
    v << r.value(kRid);
    return v;
}

db::Rows RecordSource::readPage(db::Database &db, const db::Row *from, bool forward, bool inclusive, int limit) const
{
    QStringList conditions;
    QVariantList params;
    if (from)
        conditions << beyond(*from, forward, inclusive, &params);
    QString sql = select() + whereClause(conditions, m_where, m_whereParams, &params);
    // A backward read sorts descending so LIMIT keeps the rows nearest r; the reverse puts them
    // back in ascending order.
    sql += orderBy(!forward) + QStringLiteral(" LIMIT ?");
    params << limit;
    db::Rows rows = db.query(sql, params);
    if (!forward)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

bool RecordSource::anyBefore(db::Database &db, const db::Row &r) const
{
    return !readPage(db, &r, false, false, 1).isEmpty();
}

void RecordSource::loadFrom(db::Database &db, const db::Row *from, bool inclusive)
{
    // One row more than a page tells whether more follow without counting: with a page of 50,
    // reading 51 rows means it is not at the end, and the extra row is dropped.
    db::Rows page = readPage(db, from, true, inclusive, m_pageSize + 1);
    m_atEnd = page.size() <= m_pageSize;
    if (!m_atEnd)
        page.removeLast();
    // The page is at the start when it is empty, when it began at the table's start, or when no
    // row precedes its first.
    m_atStart = page.isEmpty() || !from || !anyBefore(db, page.first());
    m_rows = page;
    m_index = m_rows.isEmpty() ? -1 : 0;
}

void RecordSource::loadBefore(db::Database &db, const db::Row &from)
{
    // This is the page ending just before from; its last row becomes current, and the end is
    // tested by reading one row past it.
    db::Rows page = readPage(db, &from, false, false, m_pageSize + 1);
    m_atStart = page.size() <= m_pageSize;
    if (!m_atStart)
        page.removeFirst();
    m_atEnd = page.isEmpty() || readPage(db, &page.last(), true, false, 1).isEmpty();
    m_rows = page;
    m_index = m_rows.size() - 1;
}

void RecordSource::requery(db::Database &db)
{
    m_count = -1;
    if (!isPaged()) {
        // Statement mode: the rows are read again and the row shown is kept by its RID.
        const db::Rows before = m_rows;
        const int at = hasCurrent() ? m_index : -1;
        m_rows = m_sql.isEmpty() ? db::Rows{} : db.query(m_sql, m_params);
        m_index = -1;
        m_atStart = m_atEnd = true;
        QHash<qint64, int> now;
        for (int i = 0; i < m_rows.size(); ++i)
            now.insert(m_rows[i].integer(kRid), i);
        // The row shown, else the nearest one still there in the order the
        // rows had: those after it first, then those before it.
        if (at >= 0) {
            // With rows R1 to R5 shown at R3, R3 itself is tried first, then R4 and R5, then R2
            // and R1.
            for (int i = at; i < before.size() && m_index < 0; ++i)
                m_index = now.value(before[i].integer(kRid), -1);
            for (int i = at - 1; i >= 0 && m_index < 0; --i)
                m_index = now.value(before[i].integer(kRid), -1);
        }
        // When no earlier row is left, the first row becomes current, or none when the result is
        // empty.
        if (m_index < 0)
            setIndex(0);
        return;
    }
    if (!hasCurrent()) {
        loadFrom(db, nullptr, true);
        return;
    }
    const db::Row keep = current();
    // The same row, wherever its keys put it now.
    QVariantList params{keep.value(kRid)};
    const QString sql = select() + whereClause({QStringLiteral("rowid = ?")}, m_where, m_whereParams, &params);
    // The row is looked up under the table's condition, so one that no longer matches it is
    // treated as gone.
    if (const auto row = db.first(sql, params)) {
        loadFrom(db, &*row, true);
        return;
    }
    // Gone: the row after it by key.
    loadFrom(db, &keep, true);
    if (m_rows.isEmpty()) {
        // Nothing at or after the row any more: the last page.
        loadBefore(db, keep);
        if (m_rows.isEmpty())
            loadFrom(db, nullptr, true);
    }
}

// ---- moves ----

bool RecordSource::isFirst() const
{
    return m_rows.isEmpty() || (m_atStart && m_index <= 0);
}

bool RecordSource::isLast() const
{
    return m_rows.isEmpty() || (m_atEnd && m_index >= m_rows.size() - 1);
}

void RecordSource::first()
{
    if (!isPaged()) {
        setIndex(0);
        return;
    }
    // When the page already reaches the start, no read is needed.
    if (m_atStart && !m_rows.isEmpty()) {
        m_index = 0;
        return;
    }
    withDb([this](db::Database &db) { loadFrom(db, nullptr, true); });
}

void RecordSource::last()
{
    if (!isPaged()) {
        setIndex(int(m_rows.size()) - 1);
        return;
    }
    if (m_atEnd && !m_rows.isEmpty()) {
        m_index = m_rows.size() - 1;
        return;
    }
    withDb([this](db::Database &db) {
        // The read goes backwards from the table's end, with no row to start from, so the page
        // found is the last one.
        db::Rows page = readPage(db, nullptr, false, false, m_pageSize + 1);
        m_atStart = page.size() <= m_pageSize;
        if (!m_atStart)
            page.removeFirst();
        m_atEnd = true;
        m_rows = page;
        m_index = m_rows.size() - 1;
    });
}

void RecordSource::next()
{
    if (m_rows.isEmpty())
        return;
    if (m_index + 1 < m_rows.size()) {
        ++m_index;
        return;
    }
    // Statement mode and the last page stop on the last row.
    if (!isPaged() || m_atEnd)
        return;
    const db::Row from = current();
    withDb([&](db::Database &db) {
        db::Rows page = readPage(db, &from, true, false, m_pageSize + 1);
        // When nothing follows the page, its last row stays current and is now known to be the
        // end.
        if (page.isEmpty()) {
            m_atEnd = true;
            return;
        }
        m_atEnd = page.size() <= m_pageSize;
        if (!m_atEnd)
            page.removeLast();
        m_atStart = false;
        m_rows = page;
        m_index = 0;
    });
}

void RecordSource::previous()
{
    if (m_rows.isEmpty())
        return;
    if (m_index > 0) {
        --m_index;
        return;
    }
    if (!isPaged() || m_atStart)
        return;
    const db::Row from = current();
    withDb([&](db::Database &db) {
        db::Rows page = readPage(db, &from, false, false, m_pageSize + 1);
        if (page.isEmpty()) {
            m_atStart = true;
            return;
        }
        m_atStart = page.size() <= m_pageSize;
        if (!m_atStart)
            page.removeFirst();
        m_atEnd = false;
        m_rows = page;
        m_index = m_rows.size() - 1;
    });
}

bool RecordSource::moveToRid(qint64 rid)
{
    if (rid < 0)
        return false;
    // The loaded rows are searched first, with no query.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].integer(kRid) == rid) {
            m_index = i;
            return true;
        }
    }
    if (!isPaged())
        return false;
    bool found = false;
    withDb([&](db::Database &db) {
        QVariantList params{rid};
        // A row that the table's condition filters out is not found, even if the rowid exists.
        const QString sql = select() + whereClause({QStringLiteral("rowid = ?")}, m_where, m_whereParams, &params);
        const auto row = db.first(sql, params);
        if (!row)
            return;
        loadFrom(db, &*row, true);
        found = true;
    });
    return found;
}

bool RecordSource::findKeyPrefix(const QString &text)
{
    return findByKey(text, false);
}

bool RecordSource::findKey(const QString &key)
{
    return findByKey(key, true);
}

bool RecordSource::findByKey(const QString &text, bool whole)
{
    if (!isPaged() || m_keys.isEmpty())
        return false;
    bool found = false;
    withDb([&](db::Database &db) {
        QVariantList params{text};
        // The query takes the nearest row, in full key order, whose first key column is at or
        // above the text; the case-insensitive test below then decides. For "AB", a first key
        // "ABC" passes as a prefix but not as a whole key.
        QString sql = select() + whereClause({quoted(m_keys.first()) + QStringLiteral(" >= ?")}, m_where, m_whereParams, &params);
        sql += orderBy(false) + QStringLiteral(" LIMIT 1");
        const auto row = db.first(sql, params);
        if (!row)
            return;
        const QString key = row->text(m_keys.first());
        if (whole ? key.compare(text, Qt::CaseInsensitive) != 0 : !key.startsWith(text, Qt::CaseInsensitive))
            return;
        loadFrom(db, &*row, true);
        found = true;
    });
    return found;
}

void RecordSource::afterRemoval()
{
    if (!isPaged()) {
        // Statement mode: after the reread, the position before the removed row's becomes current,
        // or 0.
        const int removed = m_index;
        withDb([this](db::Database &db) { requery(db); });
        setIndex(removed <= 0 ? 0 : removed - 1);
        return;
    }
    if (!hasCurrent()) {
        withDb([this](db::Database &db) { loadFrom(db, nullptr, true); });
        return;
    }
    const db::Row removed = current();
    m_count = -1;
    withDb([&](db::Database &db) {
        // Paged: this loads the page ending before the removed row, so the row before it becomes
        // current; with nothing before it, the first page is loaded.
        loadBefore(db, removed);
        if (m_rows.isEmpty())
            loadFrom(db, nullptr, true);
    });
}

// ---- by position ----

int RecordSource::count() const
{
    if (!isPaged())
        return m_rows.size();
    // The count is read once and cached until something sets m_count back to -1.
    if (m_count < 0) {
        withDb([this](db::Database &db) {
            QVariantList params;
            const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(quoted(m_table)) + whereClause({}, m_where, m_whereParams, &params);
            m_count = db.scalar(sql, params).toInt();
        });
    }
    return m_count;
}

int RecordSource::index() const
{
    if (!isPaged() || !hasCurrent())
        return m_index;
    // In paged mode the position is the number of matching rows that sort before the current one.
    int before = 0;
    withDb([&](db::Database &db) {
        QVariantList params;
        const QString earlier = beyond(current(), false, false, &params);
        const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(quoted(m_table)) + whereClause({earlier}, m_where, m_whereParams, &params);
        before = db.scalar(sql, params).toInt();
    });
    return before;
}

const db::Row &RecordSource::row(int i) const
{
    if (!isPaged())
        return m_rows.at(i);
    // The row is returned by reference to one reused object per thread, so the next call on that
    // thread overwrites it; past the end it is an empty Row.
    static thread_local db::Row found;
    found = db::Row();
    withDb([&](db::Database &db) {
        QVariantList params;
        QString sql = select() + whereClause({}, m_where, m_whereParams, &params);
        sql += orderBy(false) + QStringLiteral(" LIMIT 1 OFFSET ?");
        params << i;
        if (const auto r = db.first(sql, params))
            found = *r;
    });
    return found;
}

int RecordSource::indexOfRid(qint64 rid) const
{
    if (rid < 0)
        return -1;
    if (!isPaged()) {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].integer(kRid) == rid)
                return i;
        return -1;
    }
    // A copy does the search, so this source keeps its page and current row.
    RecordSource probe = *this;
    if (!probe.moveToRid(rid))
        return -1;
    return probe.index();
}

void RecordSource::setIndex(int i)
{
    if (!isPaged()) {
        // Statement mode clamps the index: asking for 10 among 4 rows gives 3.
        m_index = m_rows.isEmpty() ? -1 : qBound(0, i, int(m_rows.size()) - 1);
        return;
    }
    const int n = count();
    if (n == 0) {
        clearRows();
        return;
    }
    // Paged: the clamped row is read by offset, then a page is loaded starting at it.
    const db::Row target = row(qBound(0, i, n - 1));
    withDb([&](db::Database &db) { loadFrom(db, &target, true); });
}

} // namespace dk::shop
