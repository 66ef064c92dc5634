#pragma once

#include "shop/ChangedMeanwhile.h"

#include "dos/files/DosContext.h"
#include "platform/Outcome.h"
#include "platform/db/Row.h"
#include "platform/db/TableDef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace dk::db { class Database; }
namespace dk::dos { class SaveJournal; }

namespace dk::shop {

// Texts of a record by column name: what the boxes hold, or what the row
// holds as the labels show it.
using Values = QHash<QString, QString>;

// What the editor knows of one field: the caption that names it in
// messages, and the type and size of what it holds. A bound field takes
// them from the table's layout.
struct FieldRule {
    QString column;
    QString caption;             // plain, without the access key
    bool bound = true;
    db::FieldType type = db::FieldType::Text;
    int size = 0;
};

// The store of one table's records that the maintenance views and the
// editable grids read, save and delete through: the field rules, required
// fields, the columns that may not repeat, a further rule of the owner, the
// row's write and the DOS write-back of compatible mode. A save is one
// BEGIN IMMEDIATE transaction: the row, then the DOS write-back, then
// commit; a refused or failed write-back rolls the row back, and a save that
// does not commit takes its DOS writes back (dos::SaveJournal; the next
// start or refresh does, when the program ends first), so the table and the
// DOS files never disagree.
class RecordEditor {
public:
    // Where the last save or remove stopped.
    enum class Step { None, Required, Check, Row, Dos, Commit };

    RecordEditor(const QString &table, const QString &keyField);

    QString table() const { return m_table; }
    QString keyField() const { return m_keyField; }

    // ---- rules ----
    void addField(const FieldRule &rule) { m_fields.push_back(rule); }
    QList<FieldRule> &fields() { return m_fields; }
    const FieldRule *fieldRule(const QString &column) const;
    // Reads the table's layout and the types of the bound fields; refused
    // (with the message) when the table or a field is missing, failed when
    // the database cannot be read.
    Outcome loadLayout(db::Database &db);
    const db::TableDef &tableDef() const { return m_def; }

    std::function<QStringList()> requiredFields;
    std::function<QStringList()> uniqueKey;                    // default: the key field
    // The forms the key field's value may stand in the table in (default:
    // as it is): the check of the unique key finds a row whose key is any of
    // them, so that a key stored in another form ("7" for "07") is found.
    std::function<QStringList(const QString &key)> keyForms;
    // The form the key field takes (default: any): the words refusing a
    // key in another form, or "". A new row's key, and a key the edit
    // changes, must pass it before anything is written; a key kept as it
    // was stored stands.
    std::function<QString(const QString &key)> keyFormProblem;
    std::function<QString(const Values &row)> duplicateText;
    std::function<Outcome(const Values &row)> validate;       // a further rule of the owner
    // Writes the row inside the editor's transaction (default: writeRowOf):
    // done, refused with the message for a row that cannot be stored as it
    // is (the transaction rolls back), or failed; a db::DbError thrown is a
    // failure.
    std::function<Outcome(db::Database &, const Values &row, bool isNew, qint64 &rid)> writeRow;
    // Deletes the row inside the editor's transaction (default: deleteRowOf):
    // done, or refused with the message for a row that may not go as it
    // stands (nothing is deleted: the transaction rolls back); a
    // db::DbError thrown is a failure.
    std::function<Outcome(db::Database &, qint64 rid)> deleteRow;
    // The DOS folder and the mode the write-back works with, asked for at
    // each save and remove; its owner hands them in. Left unset, no DOS file
    // follows the table.
    std::function<dos::Context()> writeBackContext;
    // The DOS write-back, run only in compatible mode, on that context on
    // the editor's connection inside its transaction (the row just written
    // is seen). stored: the row as it was before the edit. A write may clear
    // adding (the DOS file held the key already).
    std::function<Outcome(const dos::Context &, const Values &typed, const Values &stored, bool &adding)> writeDos;
    std::function<Outcome(const dos::Context &, const Values &stored)> deleteDos;
    // The words of a save or delete refused because the row was changed or
    // removed since the entry read it (read); default: changedMeanwhileText
    // of "this record".
    std::function<QString(const db::Row &read, bool removed, StaleAct act)> staleText;

    // ---- checks ----
    // The first required column left blank, or "".
    QString blankRequired(const Values &typed) const;
    // Each value against its column's type and size, the unique key and the
    // owner's rule. rid: the row's rowid, -1 for a new row.
    Outcome check(db::Database &db, const Values &row, qint64 rid) const;
    // The message for one value its column cannot hold, or "".
    static QString valueProblem(const QString &caption, db::FieldType type, int size, const QString &text);

    // ---- saving ----
    // typed: the values as entered; row: the values the row will hold;
    // stored: the row as it was. rid: -1 for a new row, set to its rowid
    // when done. read: the row as the entry read it (SELECT rowid AS RID,
    // * of the table), when the caller has it. A save or delete of a row
    // another station has removed since is refused (Outcome::stale) before
    // anything is written; so, in compatible mode, is one of a row changed
    // since, as the DOS write-back finds its records by the values the
    // entry read.
    Outcome save(db::Database &db, const Values &typed, const Values &row, const Values &stored, qint64 &rid,
                 const std::optional<db::Row> &read);
    Outcome remove(db::Database &db, qint64 rid, const Values &stored, const std::optional<db::Row> &read);
    // Several rows (stored: each as it was) in one transaction, with one
    // journal of their DOS writes: all go, or none.
    Outcome removeAll(db::Database &db, const QList<qint64> &rids, const QList<Values> &stored);
    Step failedAt() const { return m_failedAt; }
    // The column the last save's refusal is about (a value left blank, one
    // its column cannot hold, a key already used), or "".
    QString refusedColumn() const { return m_refusedColumn; }

    // The generic write: the row's table columns, inserted or updated by rowid.
    void writeRowOf(db::Database &db, const Values &row, bool isNew, qint64 &rid) const;
    void deleteRowOf(db::Database &db, qint64 rid) const;
    // The value a text is stored as in a column of that layout.
    static QVariant storageValue(const db::FieldDef *def, const QString &text);
    QString captionOf(const QString &column) const;

private:
    // The write-back's context on db: the owner's folder and mode, or none.
    dos::Context writeBackOn(db::Database &db) const;
    // Inside the transaction: stale when the row is gone, or (valuesToo)
    // no longer stands as read; compatible: the words name the DOS version's
    // refresh too.
    Outcome checkUnchanged(db::Database &db, qint64 rid, const db::Row &read, StaleAct act, bool valuesToo, bool compatible) const;
    // One row's delete and its DOS write-back, inside the transaction.
    Outcome removeStep(const dos::Context &dos, qint64 rid, const Values &stored, dos::SaveJournal &journal);
    // Runs steps (the rows, then their DOS write-back through the journal)
    // as one save on the context's connection: one transaction, committed
    // when they are done; m_failedAt follows them.
    Outcome writeThrough(const dos::Context &dos, const std::function<Outcome(dos::SaveJournal &)> &steps);

    QString m_table;
    QString m_keyField;
    db::TableDef m_def;
    QList<FieldRule> m_fields;
    Step m_failedAt = Step::None;
    mutable QString m_refusedColumn;
};

} // namespace dk::shop
