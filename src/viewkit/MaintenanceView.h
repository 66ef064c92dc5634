#pragma once

#include "MaintenanceSave.h"
#include "MaintenanceWriteBack.h"
#include "shop/RecordEditor.h"
#include "shop/RecordSource.h"

#include "platform/db/TableDef.h"
#include "viewkit/HostedView.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class QFrame;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dk::db { class Database; }

namespace dk::viewkit {

class NavigationBar;
class SpinBuddy;

// One field of a maintenance view: its caption, the label that shows the
// stored value in browse mode and the box that edits it.
struct Field {
    QString column;              // the table's column (or, unbound, the member's own name)
    QString caption;             // with its access key, "&Product ID:"
    QLabel *captionLabel = nullptr;
    QLabel *display = nullptr;
    QLineEdit *edit = nullptr;
    SpinBuddy *spin = nullptr;
    bool bound = true;           // false: the member fills the label and the box itself
    db::FieldType type = db::FieldType::Text;
    int size = 0;                // characters a text column holds
    bool allowEmptyText = true;  // an empty text is stored as "" (else as Null)

    bool isNumber() const;
};

// The record-maintenance view: one row of a table at a time, browse and edit
// modes, a navigation bar with its keys, and the check-save-cancel-delete
// flow with the DOS write-back of compatible mode. The storage rules (the
// checks, the row's write, the write-back and their order) are the shop's
// record store's (shop::RecordEditor); the save step (MaintenanceSave) runs
// it and says what went wrong, and the DOS write-back step is the member's
// (MaintenanceWriteBack), which hands it to the shop's write-backs.
// After a refused or failed save the entry stays on screen. A member view
// builds its fields in its constructor, supplies its rules through the
// virtual functions and ends with finishSetup().
//
// Keys (the view sees them before the focused box does): F2 edit; Home, End
// first and last (browse mode); PgUp, PgDn previous and next, with Ctrl the
// first and last; Ins add; Esc cancel; F10 save; Alt+D delete (browse mode,
// after a question); Ctrl+F find. A key or button that acts on the rows
// first lets the member settle what it was given to choose them by.
//
// Leaving a row that is being edited (a move, an add, a find) runs the save
// step first when anything was changed, so that no change reaches the table
// without the checks and the write-back; when the save is refused the view
// stays on the row. Leaving the view itself (another view, Exit) takes the
// same step, and a refusal there asks whether to discard the edit. A refresh
// never does: it leaves the entry as typed, and the view reads its rows again
// once the entry ends (saved or cancelled), keeping the row shown. A row
// re-read in place that another station or the DOS version has removed
// gives way to the nearest one, and the view says so under the record,
// naming both, until the user moves on; a delete's question names the row
// Yes deletes.
class MaintenanceView : public viewkit::HostedView, public MaintenanceSave, public MaintenanceWriteBack {
    Q_OBJECT
public:
    enum class Mode { Browse, Editing, Adding };

    ~MaintenanceView() override;

    Mode mode() const { return m_mode; }
    bool isEditing() const override { return m_mode != Mode::Browse; }
    int helpContext() const override { return m_helpContext; }
    bool mayHost() override;
    void afterHosted() override;
    bool mayLeave() override;
    void refreshWhenEntryEnds() override { m_refreshDue = true; }

    // The steps of the keys and buttons.
    void startEdit();
    // fromKey: Ins, which does nothing while a row is being added; the bar's
    // add starts the new row afresh.
    void addRecord(bool fromKey = false);
    bool save();
    void cancel();
    // A member with its own delete (several tables in one transaction) replaces it.
    virtual void deleteCurrent();
    void moveFirst();
    void moveLast();
    void movePrevious();
    void moveNext();
    void findRecord();

    const shop::RecordSource &records() const { return m_source; }
    const Field *field(const QString &column) const;
    QString tableName() const { return m_table; }
    QString keyField() const { return m_keyField; }

protected:
    MaintenanceView(const QString &table, const QString &keyField, int helpContext, QWidget *parent = nullptr);

    // ---- building (the member's constructor) ----
    // Adds a field at grid row and column (0 left, 1 right); colSpan 2 spans
    // both columns (and n, n columns of fields). name gives the widgets their names: "lbl" + name for the
    // label, "txt" + name for the box, "aac" + name for the spin arrows.
    // width 0 sizes the box by its maximum length.
    Field &addField(const QString &column, const QString &name, const QString &caption, int maxLength, int row, int col,
                    int colSpan = 1, int width = 0, bool spin = false);
    QGridLayout *fieldGrid() const { return m_grid; }
    // The strip above the record frame (hidden until a member asks for it).
    QFrame *filterPanel();
    // Save and Cancel, side by side. A member may place them in the field
    // grid; otherwise they stand below the fields on the right.
    QWidget *actionButtons() const { return m_actions; }
    void setFrameShadowOffset(int px) { m_tabShadow = px; }
    // The header strip (Edit button and navigation bar) and the bar itself,
    // for a member that adds to them or hides a button.
    QFrame *headerPanel() const { return m_header; }
    NavigationBar *navigationBar() const { return m_nav; }
    // Reads the field layouts, installs the key preview and shows the first row.
    void finishSetup();

    // ---- what a member supplies ----
    // The save step's rules (required fields, row values, unique key,
    // duplicate text, a further rule, the row's write and delete) are
    // MaintenanceSave's; the DOS write-back step is MaintenanceWriteBack's.
    // True: when leaving an edited row (a move, another record) finds the
    // save refused, the user is asked whether to discard the edit (and go
    // on) or to stay in it.
    virtual bool offerDiscardOnLeave() const { return false; }
    // After every change of the shown row, a new empty row included.
    virtual void currentRowChanged() {}
    // Whether a new row can be started now (an operation needs a department).
    virtual bool canAdd() { return true; }
    // After every switch between browse and edit mode, and after every move
    // (a member that sets its own buttons or shows its own boxes).
    virtual void modeChanged(bool browse) {}
    // Values of the member's own boxes that are not fields (a multi-line
    // description, say), counted as typed.
    virtual shop::Values memberValues() const { return {}; }
    // What one row of the view is, in the words that tell of it ("record",
    // "line", "job").
    virtual QString recordNoun() const { return QStringLiteral("record"); }
    // A row named so that the user knows which one it is: by default the
    // noun nameRecordsBy gave (else recordNoun), the key and the name
    // column, "department 02 (Press)".
    virtual QString recordName(const db::Row &row) const;
    // Reads the rows again, keeping the row shown (the nearest one when it
    // is gone): requery() by default. A member that shows more than the
    // rows (a header) reads that too.
    virtual void readRowsAgain();
    // Keys the member handles itself after the key map passed them on.
    virtual bool memberKey(QObject *watched, QKeyEvent *e) { return false; }
    // Before a key or a button of the view acts on its rows (edit, add,
    // save, delete, a move, find; Esc and Cancel only leave the edit): a
    // member whose rows are those of a choice made in a box of its own (a
    // job number) takes what was typed there and not yet entered as Enter
    // takes it. False keeps the key or button from acting.
    virtual bool settleChoice() { return true; }

    // ---- for members ----
    // The words recordName names a row by: noun ("department") and the
    // column that says what the row is called.
    void nameRecordsBy(const QString &noun, const QString &nameColumn);
    // Reads the rows again in place (readRowsAgain): after a refresh, or
    // after a save or delete found the row changed meanwhile. When the row
    // shown is gone, the nearest one is shown and the view says so, naming
    // both.
    void rereadInPlace();
    // "Delete Rows", the row shown named under the question; true on Yes.
    bool askToDeleteShown();
    shop::RecordSource &source() { return m_source; }
    void setRecordSource(const QString &sql, const QVariantList &params = {});
    // The rows of the table (or those meeting where), in the order of the
    // key columns, read a page at a time: for tables of any size.
    void setRecordTable(const QStringList &keys, const QString &where = {}, const QVariantList &params = {});
    void clearRecordSource();
    // Reads the rows again and shows the row shown before (the nearest one
    // when it is gone); false (after a message) when they cannot be read.
    bool requery();
    // After the member replaced the record source: the first row is shown
    // and becomes the row an abandoned add returns to.
    void showFirstRow();
    shop::Values typedValues() const;
    shop::Values storedValues() const;
    // The row being edited as it was read when the edit began (none while
    // adding): a save that writes from it is refused when another station
    // changed the row since.
    const std::optional<db::Row> &entryRow() const { return m_entryRow; }
    QString keyOf(int index) const;
    // Runs the save step when a changed row is being edited; true when the
    // view is in browse mode afterwards.
    bool leaveEdit();
    static QVariant storageValue(const db::FieldDef *def, const QString &text);
    QString captionOf(const QString &column) const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFrame();
    void showCurrent();
    void setBrowseMode(bool browse);
    // Leaves the edit, moves, shows the row; a read that fails is said.
    void goTo(const std::function<void()> &move);
    bool tryMove(const std::function<void()> &move);
    void afterDelete(int deletedIndex);
    // The entry has ended: a refresh that came during it is made now.
    void entryEnded();
    // A save refused because another station changed the row since the
    // entry read it: the user chooses to drop the entry and see the row as
    // it stands now (true), or to stay in the entry.
    bool showAsItStands(const Outcome &outcome);
    // After a save refused for a value of the record: the keys go to its
    // box (a key already used, a value its column cannot hold).
    void keysToRefusedBox();
    // The note under the record; "" hides it.
    void showNote(const QString &text);
    bool keyMap(const QKeyEvent *e, bool act);
    bool loadLayout();
    void realign();

    QString m_table;
    QString m_keyField;
    int m_helpContext = 0;
    Outcome m_loadError;

    shop::RecordSource m_source;
    QList<Field> m_fields;
    Mode m_mode = Mode::Browse;
    qint64 m_bookmark = -1;  // the row to return to when an add is cancelled
    shop::Values m_editStart;      // the boxes when editing started
    std::optional<db::Row> m_entryRow; // the row being edited, as read when editing started
    bool m_refreshDue = false;     // a refresh came during the entry
    bool m_staleAsked = false;     // the last save found the row changed meanwhile and asked what to do
    bool m_reshown = false;        // ... and the user dropped the entry to see the row as it stands
    bool m_refusedSeen = false;    // a save of this entry was refused: leaving it reads the rows again
    QString m_nameNoun;            // nameRecordsBy's
    QString m_nameColumn;
    qint64 m_notedRid = -1;        // the row the note introduced (-1: none left)

    QWidget *m_block = nullptr;
    QFrame *m_filter = nullptr;
    QFrame *m_tab = nullptr;
    QFrame *m_header = nullptr;
    QGridLayout *m_grid = nullptr;
    QWidget *m_actions = nullptr;
    QLabel *m_note = nullptr;      // a row gone: which, and which is shown now
    QToolButton *m_btnEdit = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnCancel = nullptr;
    NavigationBar *m_nav = nullptr;
    int m_tabShadow = 2;
};

} // namespace dk::viewkit
