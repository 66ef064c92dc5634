#pragma once

#include "viewkit/HostedView.h"

#include "platform/Outcome.h"

#include <QList>
#include <functional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dk::db { class Database; }
namespace dk::viewkit { class ToolbarLayout; }

namespace dk::labour {

class TimeCardLookups;
struct MaterialEntry;
struct TimeEntry;

// The time card: labour time and paper use booked by hand, for one employee
// and one job at a time. Three panels, each switched on and off by its tool
// or its key: employee, date and job (F3); operation, start and end time
// (F4); material and quantity (F5). The keys act only without Shift, Ctrl
// and Alt and never reach the focused box. Codes not on file are booked all
// the same (in compatible mode a job may reach the DOS files before the
// database), and the label beside the picker says so. A save that fails or
// is refused keeps the entry on screen.
class frmTimeCard : public viewkit::HostedView {
    Q_OBJECT
public:
    explicit frmTimeCard(QWidget *parent = nullptr);

    int helpContext() const override { return 14; }
    void afterHosted() override;
    void refreshOpenView() override;

    // The pickers' lists and their lookups.
    void FillCombos();
    void FindInJob();

    // The panels, as the tools and keys switch them.
    void EnableEmplPanel(bool on);
    void EnableTimePanel(bool on);
    void EnableMatlPanel(bool on);
    bool SaveTime();
    bool SaveMatl();

    viewkit::ToolbarLayout *toolBar() const { return m_toolBar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The time and the material panel work alike: a code picker, the boxes
    // of the entry, Save and Cancel, and the tool that switches them.
    struct EntryPanel {
        int tool = 0;                           // the tool's position
        const char *toolName = "";
        int codeWidth = 0;                      // a numeric code is filled to so many digits
        bool beepUnlisted = false;              // a code no list item begins with beeps
        void (frmTimeCard::*show)() = nullptr;  // shows what the code stands for
        QFrame *frame = nullptr;
        QComboBox *picker = nullptr;
        QList<QLineEdit *> boxes;               // emptied when an entry ends
        QPushButton *save = nullptr;
        QPushButton *cancel = nullptr;
        bool saveEnabled = false;               // Save's state, kept while the panel is off
    };
    // What a picker's code stands for, as its label says it.
    struct Note {
        QString text;
        bool missing = false; // a code not on file
    };

    void buildForm();
    void LoadLastEntry();
    void SaveLastEntry();
    void ShowEmplName();
    void ShowOpn();
    void ShowMatl();
    bool describe(QComboBox *picker, QLabel *label, const std::function<Note(TimeCardLookups &, const QString &)> &lookUp);
    void CalcElapsed();
    void qtyChanged();
    TimeEntry typedTime() const;
    MaterialEntry typedMatl() const;
    bool book(const std::function<Outcome(db::Database &)> &save, const QString &booked);
    void saveOrExplain(EntryPanel &panel, const QString &why);
    void toolClicked(const QString &name);
    bool functionKey(QKeyEvent *e, bool act);
    void togglePanel(int position);
    void enablePanel(EntryPanel &panel, bool on);
    void endEntry(EntryPanel &panel);
    QString padEntry(QComboBox *picker, int width);
    void lookUpJob();
    void jobEntered();
    bool codeEntered(EntryPanel &panel);
    bool emplKey(QKeyEvent *e);
    void realign();
    void beep();
    static void note(QLabel *label, const QString &text, bool missing);

    viewkit::ToolbarLayout *m_toolBar = nullptr;
    QWidget *m_background = nullptr;
    QFrame *m_form = nullptr;
    QFrame *m_pnlEmpl = nullptr;
    QFrame *m_pnlTime = nullptr;
    QFrame *m_pnlMatl = nullptr;
    QComboBox *m_cboEmplID = nullptr;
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
    QPushButton *m_btnTimeSave = nullptr;
    QPushButton *m_btnTimeCancel = nullptr;
    QComboBox *m_cboMatl = nullptr;
    QLabel *m_lblMatl = nullptr;
    QLineEdit *m_txtQty = nullptr;
    QPushButton *m_btnMatlSave = nullptr;
    QPushButton *m_btnMatlCancel = nullptr;

    EntryPanel m_time;
    EntryPanel m_matl;

    bool m_allowClick = true;
};

} // namespace dk::labour
