/*
 * Wires the record editor's hooks to this object's virtual members, so that the editor's checks,
 * row write and row delete call whatever a derived class overrides. runSave and runRemove both go
 * through runEditorStep. It clears the noted failure step, opens the shared database and hands
 * m_failedAt to the step by reference. storeRecord and removeRecord by default pass the work to
 * the editor's save or remove and copy out where the editor stopped. The failure box and its words
 * then use the optional m_failureKind callback for that step, or FailureKind::Error when no
 * callback is set.
 */
#include "MaintenanceSave.h"
#include "ProgramStores.h"

#include "database/ProgramState.h"
#include "database/RecordKeys.h"
#include "platform/text/Numbers.h"

#include "platform/db/DbError.h"

namespace dk::viewkit {

// Each hook captures this and calls a virtual member when the editor invokes it, so a derived
// class's overrides take part in every save and delete the editor runs.
MaintenanceSave::MaintenanceSave(const QString &table, const QString &keyField) : m_editor(table, keyField)
{
    followProgramDos(m_editor);
    m_editor.requiredFields = [this] { return requiredFields(); };
    m_editor.uniqueKey = [this] { return uniqueKey(); };
    // The forms are computed with the key column's text width, so a numeric key column (width 0)
    // gets its forms without any zero filling.
    m_editor.keyForms = [this](const QString &key) { return text::keyForms(key, keyWidth()); };
    m_editor.keyFormProblem = [this](const QString &key) {
        const KeyTakes takes = keyTakes();
        // Anything passes every key. Digits tests keyOf and DigitsOrLetters tests codeKeyOf, both
        // at the column's width. An empty result means no problem; otherwise the text names the
        // key box's caption and says whether letters are allowed.
        if (takes == KeyTakes::Anything || (takes == KeyTakes::Digits ? keyOf(key, keyWidth()) : codeKeyOf(key, keyWidth())))
            return QString();
        return keyFormText(m_editor.captionOf(m_editor.keyField()), keyWidth(), takes == KeyTakes::DigitsOrLetters);
    };
    m_editor.duplicateText = [this](const shop::Values &row) { return duplicateText(row); };
    m_editor.validate = [this](const shop::Values &row) {
        const QString problem = validateRow(row);
        // An empty message from validateRow lets the save go on; any text refuses it with that
        // text.
        return problem.isEmpty() ? Outcome::done() : Outcome::refused(problem);
    };
    m_editor.writeRow = [this](db::Database &db, const shop::Values &row, bool isNew, qint64 &rid) {
        return writeRow(db, row, isNew, rid);
    };
    m_editor.deleteRow = [this](db::Database &db, qint64 rid) { return deleteRow(db, rid); };
}

MaintenanceSave::~MaintenanceSave() = default;

int MaintenanceSave::keyWidth() const
{
    // Only a Text key column has a width here; a numeric key, or a key column the table definition
    // lacks, gives 0, and nothing is filled.
    const db::FieldDef *key = m_editor.tableDef().field(m_editor.keyField());
    return key && key->type == db::FieldType::Text ? key->size : 0;
}

QString MaintenanceSave::storedKey(const QString &typed) const
{
    return text::keyForm(typed, keyWidth());
}

shop::Values MaintenanceSave::withStoredKey(shop::Values values) const
{
    const QString key = m_editor.keyField();
    // A values map without the key column comes back unchanged; the map is taken by value, so the
    // caller's copy is never altered.
    if (values.contains(key))
        values[key] = storedKey(values.value(key));
    return values;
}

Outcome MaintenanceSave::writeRow(db::Database &db, const shop::Values &row, bool isNew, qint64 &rid)
{
    // Done unless writeRowOf throws; a thrown db::DbError is the failure case the declaration
    // describes.
    m_editor.writeRowOf(db, row, isNew, rid);
    return Outcome::done();
}

Outcome MaintenanceSave::deleteRow(db::Database &db, qint64 rid)
{
    m_editor.deleteRowOf(db, rid);
    return Outcome::done();
}

Outcome MaintenanceSave::storeRecord(db::Database &db, const shop::Values &typed, const shop::Values &row,
                                     const shop::Values &stored, qint64 &rid, const std::optional<db::Row> &read,
                                     shop::RecordEditor::Step &stoppedAt)
{
    const Outcome o = m_editor.save(db, typed, row, stored, rid, read);
    // Read straight after the save, so stoppedAt reflects this call and not an earlier one.
    stoppedAt = m_editor.failedAt();
    return o;
}

Outcome MaintenanceSave::removeRecord(db::Database &db, qint64 rid, const shop::Values &stored, const std::optional<db::Row> &read,
                                      shop::RecordEditor::Step &stoppedAt)
{
    const Outcome o = m_editor.remove(db, rid, stored, read);
    stoppedAt = m_editor.failedAt();
    return o;
}

Outcome MaintenanceSave::runEditorStep(const std::function<Outcome(db::Database &, shop::RecordEditor::Step &)> &step)
{
    // Reset before the database is opened, so an open that throws leaves None as the step.
    m_failedAt = shop::RecordEditor::Step::None;
    try {
        db::Database &db = sharedDatabase();
        return step(db, m_failedAt);
    } catch (const db::DbError &e) {
        // A db::DbError thrown from inside the step also lands here, with m_failedAt as far as the
        // step had set it.
        return Outcome::failed(e); // the database could not be opened
    }
}

Outcome MaintenanceSave::runSave(const shop::Values &typed, const shop::Values &row, const shop::Values &stored, qint64 &rid,
                                 const std::optional<db::Row> &read)
{
    // The lambda captures by reference; runEditorStep calls it before returning, so the references
    // are still valid.
    return runEditorStep([&](db::Database &db, shop::RecordEditor::Step &stoppedAt) {
        return storeRecord(db, typed, row, stored, rid, read, stoppedAt);
    });
}

Outcome MaintenanceSave::runRemove(qint64 rid, const shop::Values &stored, const std::optional<db::Row> &read)
{
    return runEditorStep(
        [&](db::Database &db, shop::RecordEditor::Step &stoppedAt) { return removeRecord(db, rid, stored, read, stoppedAt); });
}

void MaintenanceSave::showSaveFailure(const Outcome &outcome, QWidget *parent) const
{
    // The kind follows m_failedAt from the last runSave or runRemove.
    showFailure(outcome, m_failureKind ? m_failureKind(m_failedAt) : FailureKind::Error, parent);
}

QString MaintenanceSave::saveFailureText(const Outcome &outcome) const
{
    return failureText(outcome, m_failureKind ? m_failureKind(m_failedAt) : FailureKind::Error);
}

} // namespace dk::viewkit
