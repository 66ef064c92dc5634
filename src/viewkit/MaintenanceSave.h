#pragma once

#include "FailureBox.h"
#include "shop/RecordEditor.h"

#include "platform/Outcome.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace dk::db { class Database; }

namespace dk::viewkit {

// The save step of a maintenance view, apart from its widgets: the storage
// rules a member supplies (the fields that may not be blank, the values the
// row will hold, the columns that may not repeat, a further rule, the row's
// write and delete) wired into the record editor, and the run of the
// editor's one BEGIN IMMEDIATE transaction (the row, the DOS write-back, the
// commit) on the program's database, with the box that says why it did not
// go through. After a refusal or a failure the database and the DOS files
// are as they were, and the view keeps the entry on screen to be corrected
// or cancelled.
class MaintenanceSave {
public:
    virtual ~MaintenanceSave();

    const shop::RecordEditor &editor() const { return m_editor; }

protected:
    MaintenanceSave(const QString &table, const QString &keyField);

    // ---- what a member supplies ----
    // Columns whose box may not be blank.
    virtual QStringList requiredFields() const = 0;
    // Runs first in the save step (a member may tidy its boxes here).
    virtual void beforeCheck() {}
    // The values the row will hold, from what was typed (ids padded, blank
    // numbers made 0...). Keys that are not columns of the table are not written.
    virtual shop::Values rowValues(const shop::Values &typed) const { return typed; }
    // Columns that together may not repeat in the table.
    virtual QStringList uniqueKey() const { return {m_editor.keyField()}; }
    virtual QString duplicateText(const shop::Values &row) const = 0;
    // A further rule of the member; the message to show, or "".
    virtual QString validateRow(const shop::Values &row) { return {}; }
    // Writes the row (inside the caller's transaction): done, refused with
    // the message (the transaction rolls back) or failed; a db::DbError
    // thrown is a failure. rid: the row's rowid, set for a new row.
    virtual Outcome writeRow(db::Database &db, const shop::Values &row, bool isNew, qint64 &rid);
    // Deletes the row (inside the caller's transaction): done, or refused
    // with the message (nothing is deleted; the transaction rolls back).
    virtual Outcome deleteRow(db::Database &db, qint64 rid);
    // The whole save of the row, one transaction with the DOS write-back
    // inside: by default the record editor's (the checks and the steps
    // above, then the write-back step). A member whose rows a store of the
    // shop saves whole hands the save to it here, and says where a save
    // that was not done stopped (stoppedAt, which picks the failure box).
    // rid and read as for runSave.
    virtual Outcome storeRecord(db::Database &db, const shop::Values &typed, const shop::Values &row, const shop::Values &stored,
                                qint64 &rid, const std::optional<db::Row> &read, shop::RecordEditor::Step &stoppedAt);
    // The same of a delete.
    virtual Outcome removeRecord(db::Database &db, qint64 rid, const shop::Values &stored, const std::optional<db::Row> &read,
                                 shop::RecordEditor::Step &stoppedAt);

    // ---- the key ----
    // The key as every store holds it, whichever view it is typed in: a
    // whole number typed short is filled out with zeros to the width of the
    // key's text column, as the help says (text::keyForm; department 8 is
    // 08). The save stores the key in this form, hands it to the DOS
    // write-back in it and finds a key already used in any of its forms
    // (text::keyForms, "7" for "07"), so that a record stored in another
    // form is one record with it; Find looks for it in this form first.
    QString storedKey(const QString &typed) const;
    // The values of a save with the key in that form.
    shop::Values withStoredKey(shop::Values values) const;
    // What the key takes, when it is a key of the shop's records
    // (RecordKeys.h): digits only, filled out to the width of the key's
    // column, or (where the DOS layout keeps text) those or a code of
    // letters and digits. A new key, or one the edit changes, is checked by
    // that rule and any other text refused in its words, naming the key's
    // box; a key kept as it was stored stands.
    enum class KeyTakes { Anything, Digits, DigitsOrLetters };
    virtual KeyTakes keyTakes() const { return KeyTakes::Anything; }

    // ---- running it ----
    shop::RecordEditor &editor() { return m_editor; }
    const db::TableDef &tableDef() const { return m_editor.tableDef(); }
    // typed: the values as entered; row: the values the row will hold;
    // stored: the row as shown before the edit. rid: -1 for a new row, set
    // to its rowid when done. read: the record as the entry read it (none
    // for a new row); a save or delete that writes from it is refused
    // (Outcome::stale) when another station changed the record since.
    Outcome runSave(const shop::Values &typed, const shop::Values &row, const shop::Values &stored, qint64 &rid,
                    const std::optional<db::Row> &read);
    Outcome runRemove(qint64 rid, const shop::Values &stored, const std::optional<db::Row> &read);
    // Where the last save or delete stopped (None when the database could
    // not be opened).
    shop::RecordEditor::Step failedAt() const { return m_failedAt; }
    // Says why the last save or delete did not go through (nothing when done).
    void showSaveFailure(const Outcome &outcome, QWidget *parent) const;
    // The words of that box.
    QString saveFailureText(const Outcome &outcome) const;
    // The kind of failure box for the step a save or delete stopped at
    // (default: FailureKind::Error at every step).
    void setSaveFailureKind(std::function<FailureKind(shop::RecordEditor::Step)> kind) { m_failureKind = std::move(kind); }

private:
    // The width of the key's text column (0: no text column, nothing filled).
    int keyWidth() const;
    // Runs a save or delete on the program's database and notes where it
    // failed; a database that cannot be opened is a failure.
    Outcome runEditorStep(const std::function<Outcome(db::Database &, shop::RecordEditor::Step &)> &step);
    shop::RecordEditor m_editor;
    shop::RecordEditor::Step m_failedAt = shop::RecordEditor::Step::None;
    std::function<FailureKind(shop::RecordEditor::Step)> m_failureKind;
};

} // namespace dk::viewkit
