#pragma once

#include "database/JobNumbers.h"
#include "shop/labour/BookingCodes.h"

#include "viewkit/HostedView.h"

#include "platform/Outcome.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dk::db { class Database; }
namespace dk::viewkit {
class EmployeePicker;
class ToolbarLayout;
} // namespace dk::viewkit

namespace dk::labour {

class TimeCardLookups;
struct MaterialEntry;
struct TimeEntry;

// The time card: labour time and paper use booked by hand, for one employee
// and one job at a time. Three panels, each switched by its tool or its key:
// employee, date and job (F3); operation, start and end time (F4); material
// and quantity (F5). A key or tool takes the focus to its panel, switching
// it on when it is off; pressed again in its panel, it switches the panel
// off. The employee panel stays on while no other panel is, so that the
// focus always stands in a box of the card that the user can see, and Tab
// runs round the boxes of the card without leaving it. The keys act only
// without Shift, Ctrl and Alt and never reach the focused box. Beside each
// Save stand the employee and the job the booking goes to. Codes not on file
// are booked all the same (in compatible mode a job may reach the DOS files
// before the database), and the label beside the picker says so; a code too
// long for the tables is refused. A save that fails or is refused keeps the
// entry on screen.
//
// A booking typed and not saved (a time or a quantity in its boxes, its
// panel on or off) is an entry in progress. Leaving the card (another view,
// Exit, the window closed, a repair or an import that closes the views)
// takes each such booking's save step with its checks, and the bookings
// made are told on the status line as Save tells them; when a save is
// refused, the user chooses to discard the booking or to stay in it. A
// refresh re-reads only the job list and leaves the bookings as typed.
class TimeCardView : public viewkit::HostedView {
    Q_OBJECT
public:
    explicit TimeCardView(QWidget *parent = nullptr);

    int helpContext() const override { return 14; }
    void afterHosted() override;
    void refreshOpenView() override;
    bool isEditing() const override;
    bool mayLeave() override;
    bool refreshKeepsEdit() const override { return true; }

    // The pickers' lists and their lookups.
    void fillCombos();
    void findInJob();

    // The panels' boxes enabled or disabled (the tools are left as they are).
    void enableEmplPanel(bool on);
    void enableTimePanel(bool on);
    void enableMatlPanel(bool on);
    bool saveTime();
    bool saveMatl();

    viewkit::ToolbarLayout *toolBar() const { return m_toolBar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The time and the material panel work alike: a code picker, the boxes
    // of the entry, Save and Cancel, and the tool that switches them.
    struct EntryPanel {
        int tool = 0;                           // the tool's position
        const char *toolName = "";
        BookingCode code = BookingCode::Operation;
        int codeWidth = 0;                      // a numeric code is filled to so many digits
        bool beepUnlisted = false;              // a code no list item begins with beeps
        void (TimeCardView::*show)() = nullptr;  // shows what the code stands for
        QFrame *frame = nullptr;
        QComboBox *picker = nullptr;
        QLabel *label = nullptr;                // what the code stands for
        QList<QLineEdit *> boxes;               // emptied when an entry ends
        QPushButton *save = nullptr;
        QPushButton *cancel = nullptr;
        QLabel *bookedFor = nullptr;            // the employee and job beside Save
        bool saveEnabled = false;               // Save's state, kept while the panel is off
    };
    // What a picker's code stands for, as its label says it.
    struct Note {
        QString text;
        bool missing = false; // a code not on file
    };

    void buildForm();
    void loadLastEntry();
    void saveLastEntry();
    void showEmplName();
    void showOpn();
    void showMatl();
    bool describe(QComboBox *picker, QLabel *label, const std::function<Note(TimeCardLookups &, const QString &)> &lookUp);
    void calcElapsed();
    void showTimeNote();
    void showBookedFor();
    void qtyChanged();
    // The job typed, through the job-number rule; an empty box and a code
    // too long for the tables are refused as the other boxes are.
    CheckedJobNumber typedJob() const;
    TimeEntry typedTime(const JobNumber &job) const;
    MaterialEntry typedMatl(const JobNumber &job) const;
    // Why the entry as typed cannot be booked, or "".
    QString timeProblem() const;
    QString matlProblem() const;
    bool book(const std::function<Outcome(db::Database &)> &save, const QString &booked);
    void tellBooked(const QStringList &booked);
    void saveOrExplain(EntryPanel &panel, const QString &why);
    void toolClicked(const QString &name);
    bool functionKey(QKeyEvent *e, bool act);
    // The panel's key or tool: to the panel, or the panel off when the focus is in it.
    void panelKey(int position, bool emptyWhenOff);
    void switchPanel(int position, bool on);
    void switchOff(int position, bool empty);
    QFrame *panelFrame(int position) const;
    QWidget *panelBox(int position) const;
    // The first box of the first panel that is on.
    QWidget *firstOpenBox() const;
    // The focus to the box it last stood in, or to the first open box.
    void focusBox();
    void enablePanel(EntryPanel &panel, bool on);
    void endEntry(EntryPanel &panel);
    // The box a refusal of the entry's save is about (null for none).
    QWidget *refusedBox(const EntryPanel &panel) const;
    void keysToRefusedBox(const EntryPanel &panel);
    // Something typed into the entry's boxes and not saved.
    static bool typedIn(const EntryPanel &panel);
    QString padEntry(QComboBox *picker, int width);
    bool refuseLongCode(BookingCode code, QComboBox *picker, QLabel *label, bool say);
    void lookUpJob();
    void jobEntered();
    bool codeEntered(EntryPanel &panel, bool byEnter);
    void realign();
    void beep();
    static void note(QLabel *label, const QString &text, bool missing);

    viewkit::ToolbarLayout *m_toolBar = nullptr;
    QWidget *m_background = nullptr;
    QFrame *m_form = nullptr;
    QFrame *m_pnlEmpl = nullptr;
    QFrame *m_pnlTime = nullptr;
    QFrame *m_pnlMatl = nullptr;
    viewkit::EmployeePicker *m_cboEmplID = nullptr;
    QLabel *m_lblEmplName = nullptr;
    QDateEdit *m_txtDate = nullptr;
    QComboBox *m_cboJob2 = nullptr;
    QLabel *m_lblJobDesc = nullptr;
    QLabel *m_lblOrderAmt = nullptr;
    QComboBox *m_cboOpn = nullptr;
    QLabel *m_lblOpn = nullptr;
    QLineEdit *m_txtTimeIn = nullptr;
    QLineEdit *m_txtTimeOut = nullptr;
    QLabel *m_lblElapsed = nullptr;
    QLabel *m_lblTimeNote = nullptr;
    QPushButton *m_btnTimeSave = nullptr;
    QPushButton *m_btnTimeCancel = nullptr;
    QComboBox *m_cboMatl = nullptr;
    QLabel *m_lblMatl = nullptr;
    QLineEdit *m_txtQty = nullptr;
    QPushButton *m_btnMatlSave = nullptr;
    QPushButton *m_btnMatlCancel = nullptr;

    EntryPanel m_time;
    EntryPanel m_matl;
    // The order of entry, panel by panel: Tab's round.
    QList<QWidget *> m_entryOrder;
    QPointer<QWidget> m_lastBox;
    QString m_namedEmpl; // the employee id the name label was looked up for
    QString m_jobShownOnFile; // the job number the job label found on file (a booking on it rests on it)
    QString m_booked;    // what the last booking made said on the status line

    bool m_allowClick = true;
};

} // namespace dk::labour
