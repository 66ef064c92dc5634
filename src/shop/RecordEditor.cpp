/*
 * Checks and writes the records of one table and keeps the DOS files of compatible mode in step
 * with it. save, remove and removeAll run their steps inside writeThrough, which hands them a
 * SaveJournal on the context's connection and moves m_failedAt as they go; save runs the
 * required-field and key-form checks first, then, inside the transaction, the staleness check,
 * check, the row write and the DOS write-back. The owner's callbacks replace the default row write
 * and delete or add checks and texts, and the type checks and the generic write only see the
 * columns loadLayout read into m_def.
 */
#include "RecordEditor.h"

#include "shop/EntryText.h"

#include "dos/files/SaveJournal.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SchemaSql.h"

#include <cmath>

namespace dk::shop {

using db::FieldType;

namespace {

QString quoted(const QString &identifier)
{
    return db::schema_sql::quoteIdent(identifier);
}

bool isNumberType(FieldType t)
{
    // Every type but Text and Memo is checked and stored as a number.
    return t != FieldType::Text && t != FieldType::Memo;
}

} // namespace

RecordEditor::RecordEditor(const QString &table, const QString &keyField) : m_table(table), m_keyField(keyField)
{
}

const FieldRule *RecordEditor::fieldRule(const QString &column) const
{
    // Columns match without regard to case; the first rule for a column wins.
    for (const auto &f : m_fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString RecordEditor::captionOf(const QString &column) const
{
    const FieldRule *f = fieldRule(column);
    return f && !f->caption.isEmpty() ? f->caption : column;
}

Outcome RecordEditor::loadLayout(db::Database &db)
{
    try {
        if (!db.hasTable(m_table))
            return Outcome::refused(QStringLiteral("The table %1 is missing from the database.").arg(m_table));
        m_def = db.tableDef(m_table);
        for (auto &f : m_fields) {
            // An unbound field keeps the type and size its rule was given; a bound one takes the
            // layout's.
            if (!f.bound)
                continue;
            const db::FieldDef *fd = m_def.field(f.column);
            if (!fd)
                return Outcome::refused(QStringLiteral("The table %1 has no field %2.").arg(m_table, f.column));
            f.type = fd->type;
            f.size = fd->size;
        }
        return Outcome::done();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
}

QString RecordEditor::valueProblem(const QString &caption, FieldType type, int size, const QString &text)
{
    if (!isNumberType(type)) {
        // A size of 0 sets no limit; with size 10 an eleven-character text is refused.
        if (size > 0 && text.size() > size)
            return QStringLiteral("%1 \"%2\" is too long: it can have at most %3 characters.").arg(caption, text).arg(size);
        return {};
    }
    // A blank number passes here; blankRequired is what refuses blanks.
    if (text.trimmed().isEmpty())
        return {};
    const auto v = entryNumber(text);
    if (!v)
        return QStringLiteral("%1 must be a number (\"%2\" is not).").arg(caption, text.trimmed());
    auto whole = [&](double lo, double hi) -> QString {
        // For Byte, "256" is refused as above 255, and "3.5" is refused because floor(3.5) is 3,
        // not 3.5.
        if (std::floor(*v) != *v || *v < lo || *v > hi)
            return QStringLiteral("%1 must be a whole number from %2 to %3.").arg(caption).arg(qint64(lo)).arg(qint64(hi));
        return {};
    };
    switch (type) {
    case FieldType::Byte: return whole(0, 255);
    case FieldType::Integer: return whole(-32768, 32767);
    case FieldType::Long: return whole(-2147483648.0, 2147483647.0);
    case FieldType::Single:
        // Single only has a magnitude limit, near the largest float; the other number types take
        // any finite value.
        if (std::fabs(*v) > 3.4e38)
            return QStringLiteral("%1 is too large.").arg(caption);
        return {};
    default: return {};
    }
}

QString RecordEditor::blankRequired(const Values &typed) const
{
    if (!requiredFields)
        return {};
    // A required column missing from typed reads as an empty text, so it counts as blank.
    for (const QString &col : requiredFields())
        if (typed.value(col).trimmed().isEmpty())
            return col;
    return {};
}

Outcome RecordEditor::check(db::Database &db, const Values &row, qint64 rid) const
{
    m_refusedColumn.clear();
    QStringList checked;
    for (const auto &f : m_fields) {
        if (!row.contains(f.column))
            continue;
        // Columns checked through a rule are noted upper-cased, so the second loop skips them
        // whatever their case.
        checked << f.column.toUpper();
        const db::FieldDef *fd = f.bound ? m_def.field(f.column) : nullptr;
        const FieldType type = fd ? fd->type : f.type;
        const int size = fd ? fd->size : f.size;
        if (const QString p = valueProblem(captionOf(f.column), type, size, row.value(f.column)); !p.isEmpty()) {
            m_refusedColumn = f.column;
            return Outcome::refused(p);
        }
    }
    // Then come the row's other columns that the layout knows, named by their column in the
    // message; columns the layout lacks are not checked. QHash order is not fixed, so when two
    // columns are bad either may be reported.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const db::FieldDef *fd = m_def.field(it.key());
        if (!fd || checked.contains(it.key().toUpper()))
            continue;
        if (const QString p = valueProblem(it.key(), fd->type, fd->size, it.value()); !p.isEmpty()) {
            m_refusedColumn = it.key();
            return Outcome::refused(p);
        }
    }
    try {
        // An empty key list skips the duplicate search.
        const QStringList key = uniqueKey ? uniqueKey() : QStringList{m_keyField};
        if (!key.isEmpty()) {
            QStringList conditions;
            QVariantList params;
            for (const QString &c : key) {
                // Only the key field's value is widened through keyForms: forms "7" and "07" make
                // its condition IN (?, ?) with both bound.
                const QStringList forms = keyForms && c.compare(m_keyField, Qt::CaseInsensitive) == 0 ? keyForms(row.value(c))
                                                                                                   : QStringList{row.value(c)};
                QStringList marks;
                for (const QString &form : forms) {
                    marks << QStringLiteral("?");
                    // Each form is bound as the column stores it, so a number column compares
                    // numbers; a column missing from the layout binds the text.
                    params << storageValue(m_def.field(c), form);
                }
                conditions << quoted(c) + QStringLiteral(" IN (%1)").arg(marks.join(QLatin1String(", ")));
            }
            // The last mark is rowid <> ?, so the row being edited never counts as its own
            // duplicate; a new row passes -1.
            params << rid;
            const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2 AND rowid <> ?")
                                    .arg(quoted(m_table), conditions.join(QLatin1String(" AND ")));
            if (db.first(sql, params)) {
                // With several key columns, the first is named as refused.
                m_refusedColumn = key.first();
                return Outcome::refused(duplicateText ? duplicateText(row)
                                                      : QStringLiteral("%1 already exists.").arg(row.value(m_keyField)));
            }
        }
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
    // The owner's rule runs only once every other check has passed.
    if (validate)
        return validate(row);
    return Outcome::done();
}

dos::Context RecordEditor::writeBackOn(db::Database &db) const
{
    // Without writeBackContext the context carries no folder and is not compatible, so no DOS step
    // runs, but it still holds the connection that writeThrough and removeStep use.
    return writeBackContext ? writeBackContext().on(db) : dos::Context{{}, false, &db};
}

Outcome RecordEditor::checkUnchanged(db::Database &db, qint64 rid, const db::Row &read, StaleAct act, bool valuesToo,
                                     bool compatible) const
{
    // Read in the same shape as the entry's read (RID, then every column), so sameRecord compares
    // like with like.
    const auto now = db.first(QStringLiteral("SELECT rowid AS RID, * FROM %1 WHERE rowid = ?").arg(quoted(m_table)), {rid});
    if (now && (!valuesToo || sameRecord(read, *now)))
        return Outcome::done();
    const bool removed = !now;
    if (staleText)
        return Outcome::stale(staleText(read, removed, act), removed);
    return changedMeanwhile(QStringLiteral("record"), removed, act, compatible);
}

Outcome RecordEditor::save(db::Database &db, const Values &typed, const Values &row, const Values &stored, qint64 &rid,
                           const std::optional<db::Row> &read)
{
    // m_failedAt moves ahead before each stage, so a refusal or failure leaves it at the stage
    // that stopped.
    m_failedAt = Step::Required;
    m_refusedColumn.clear();
    if (const QString blank = blankRequired(typed); !blank.isEmpty()) {
        m_refusedColumn = blank;
        return Outcome::refused(QStringLiteral("%1 must not be blank.").arg(captionOf(blank)));
    }
    const bool isNew = rid < 0;
    // The key form is checked before the transaction, and only for a new row or a changed key, so
    // a key stored earlier in another form can still be saved.
    if (const QString key = row.value(m_keyField); keyFormProblem && (isNew || key != stored.value(m_keyField))) {
        if (const QString why = keyFormProblem(key); !why.isEmpty()) {
            m_failedAt = Step::Check;
            m_refusedColumn = m_keyField;
            return Outcome::refused(why);
        }
    }
    // The caller's rid changes only after the whole save succeeds; a refused or failed insert
    // leaves it at -1.
    qint64 newRid = rid;
    const dos::Context dos = writeBackOn(db);
    const Outcome o = writeThrough(dos, [&](dos::SaveJournal &journal) {
        // A row removed since is not written again; in compatible mode the
        // write-back finds the DOS records by the row as the entry read it,
        // so a row changed since is not written over either.
        m_failedAt = Step::Row;
        // Values are compared, not only presence, just when the DOS write-back will run.
        if (!isNew && read)
            if (Outcome o = checkUnchanged(db, rid, *read, StaleAct::Save, dos.compatible && writeDos, dos.compatible); !o.ok())
                return o;
        // The checks run inside the transaction, so that no other station
        // can take the key between the check and the write.
        m_failedAt = Step::Check;
        if (Outcome o = check(db, row, rid); !o.ok())
            return o;
        m_failedAt = Step::Row;
        if (!writeRow)
            writeRowOf(db, row, isNew, newRid);
        else if (Outcome o = writeRow(db, row, isNew, newRid); !o.ok())
            return o;
        if (!dos.compatible || !writeDos)
            return Outcome::done();
        m_failedAt = Step::Dos;
        // writeDos may clear adding through its reference; the copy keeps isNew unchanged.
        bool adding = isNew;
        return journal.run([&] { return writeDos(dos, typed, stored, adding); });
    });
    if (o.ok())
        rid = newRid;
    return o;
}

Outcome RecordEditor::remove(db::Database &db, qint64 rid, const Values &stored, const std::optional<db::Row> &read)
{
    const dos::Context dos = writeBackOn(db);
    return writeThrough(dos, [&](dos::SaveJournal &journal) {
        m_failedAt = Step::Row;
        if (read)
            if (Outcome o = checkUnchanged(db, rid, *read, StaleAct::Delete, dos.compatible && deleteDos, dos.compatible); !o.ok())
                return o;
        return removeStep(dos, rid, stored, journal);
    });
}

Outcome RecordEditor::removeAll(db::Database &db, const QList<qint64> &rids, const QList<Values> &stored)
{
    const dos::Context dos = writeBackOn(db);
    return writeThrough(dos, [&](dos::SaveJournal &journal) {
        // The first refused or failed row ends the loop; a missing stored entry gives an empty
        // Values. No staleness check is made here.
        for (qsizetype i = 0; i < rids.size(); ++i)
            if (Outcome o = removeStep(dos, rids[i], stored.value(i), journal); !o.ok())
                return o;
        return Outcome::done();
    });
}

Outcome RecordEditor::removeStep(const dos::Context &dos, qint64 rid, const Values &stored, dos::SaveJournal &journal)
{
    m_failedAt = Step::Row;
    if (!deleteRow)
        deleteRowOf(*dos.db, rid);
    else if (Outcome o = deleteRow(*dos.db, rid); !o.ok())
        return o;
    if (!dos.compatible || !deleteDos)
        return Outcome::done();
    m_failedAt = Step::Dos;
    return journal.run([&] { return deleteDos(dos, stored); });
}

Outcome RecordEditor::writeThrough(const dos::Context &dos, const std::function<Outcome(dos::SaveJournal &)> &steps)
{
    const Outcome o = dos::SaveJournal::save(dos, [&](dos::SaveJournal &journal) {
        if (Outcome o = steps(journal); !o.ok())
            return o;
        // Commit is recorded only after every step is done, and it stays there unless the save
        // reports success, which clears it to None.
        m_failedAt = Step::Commit;
        return Outcome::done();
    });
    if (o.ok())
        m_failedAt = Step::None;
    return o;
}

void RecordEditor::deleteRowOf(db::Database &db, qint64 rid) const
{
    db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_table)), {rid});
}

QVariant RecordEditor::storageValue(const db::FieldDef *def, const QString &text)
{
    if (!def)
        return text;
    if (!isNumberType(def->type)) {
        // An empty text is stored as Null unless the column allows zero-length text.
        if (text.isEmpty() && !def->allowZeroLength)
            return QVariant();
        return text;
    }
    const auto v = entryNumber(text);
    // A blank or unreadable number is stored as Null.
    if (!v)
        return QVariant();
    switch (def->type) {
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    // Whole-number columns get the rounded value: "7.6" is stored as 8.
    case FieldType::AutoNumber: return qint64(std::llround(*v));
    default: return *v;
    }
}

void RecordEditor::writeRowOf(db::Database &db, const Values &row, bool isNew, qint64 &rid) const
{
    QStringList names;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const db::FieldDef *fd = m_def.field(it.key());
        // Columns the layout does not know are left out, and the layout's spelling of each name is
        // used.
        if (!fd)
            continue;
        names << fd->name;
        values << storageValue(fd, it.value());
    }
    if (isNew) {
        db.insert(m_table, names, values);
        rid = db.lastInsertId();
        return;
    }
    QStringList sets;
    for (const QString &n : names)
        sets << quoted(n) + QStringLiteral(" = ?");
    values << rid;
    // An update that touches no row means the row is gone; it is thrown as a database error
    // instead of passing as a save.
    if (db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(m_table), sets.join(QLatin1String(", "))),
                values) == 0)
        throw db::DbError(3167, QStringLiteral("Record is deleted."));
}

} // namespace dk::shop
