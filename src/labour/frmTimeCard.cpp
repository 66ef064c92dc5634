/*
 * Builds and runs a time card form: three framed panels (employee, date and job; operation with
 * start and end time; material with quantity) centred on a background below a toolbar. The tools
 * and F3, F4 and F5 switch each panel's boxes on or off. The pickers look their codes up in the
 * database and show what they stand for in value labels, marking codes not on file. Save writes
 * through TimeEntryStore or MaterialEntryStore and reports on the shell's status line. One event
 * filter, installed on the view and its children, handles the keys, selects a box's text on focus,
 * pads codes on focus loss and re-centres the form on resize. m_allowClick, when false, stops the
 * pickers' activated handlers from running their lookups.
 */
#include "frmTimeCard.h"
#include "viewkit/FormBackground.h"

#include "JobList.h"
#include "LabourTimes.h"
#include "MaterialEntryStore.h"
#include "TimeEntryStore.h"

#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "viewkit/DbAccess.h"
#include "viewkit/FillCombo.h"
#include "viewkit/Notices.h"
#include "viewkit/RefreshHold.h"
#include "viewkit/SettingsKeys.h"
#include "viewkit/Shell.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/WidgetUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace dk::labour {

namespace {
// The value labels' colour depends on their "missing" property; note() sets it and repolishes the
// label so that the italic red rule takes effect.
const char *kStyle = R"(
#pnlForm { background-color: rgb(236, 233, 216); border: 1px solid rgb(64, 64, 64); }
#pnlEmpl, #pnlTime, #pnlMatl { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(222, 229, 238),
                               stop:1 rgb(188, 201, 218)); border: 1px solid rgb(96, 96, 96); }
QLabel[role="caption"] { font-weight: bold; background: transparent; }
QLabel[role="value"] { color: rgb(128, 0, 0); background: transparent; }
QLabel[role="value"][missing="true"] { color: rgb(176, 0, 0); font-style: italic; }
QLineEdit:disabled { color: rgb(160, 160, 160); }
)";

// The tools' positions on the toolbar; functionKey maps F3, F4 and F5 onto them, and togglePanel
// and setChecked take them as positions.
enum Tool { EmployeeTool = 0, TimeTool = 1, MaterialTool = 2 };

// Right-aligned bold caption; its buddy lets the '&' mnemonic move the focus to that box, and a
// null buddy suits a caption over a value that is only shown.
QLabel *caption(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    l->setProperty("role", QStringLiteral("caption"));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(buddy);
    return l;
}

QLabel *valueLabel(const QString &name)
{
    auto *l = new QLabel;
    l->setObjectName(name);
    l->setProperty("role", QStringLiteral("value"));
    return l;
}

// Editable picker whose typed text is never added to the list (NoInsert); with no completer, Qt's
// own inline completion is off and completion is left to this view's code.
QComboBox *picker(const QString &name, int width)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    c->setMaxVisibleItems(12);
    c->setFixedWidth(width);
    return c;
}

// Mask "99:99" requires all four digits, so the box is only acceptable when complete; unfilled
// positions show the blank character '_'.
QLineEdit *timeBox(const QString &name)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setInputMask(QStringLiteral("99:99;_"));
    e->setFixedWidth(60);
    return e;
}

// The grid comes back through the out parameter so that the caller fills it; the frame's object
// name is what the style sheet selects on.
QFrame *panel(const QString &name, QGridLayout **grid)
{
    auto *f = new QFrame;
    f->setObjectName(name);
    *grid = new QGridLayout(f);
    (*grid)->setContentsMargins(10, 8, 10, 8);
    (*grid)->setHorizontalSpacing(6);
    (*grid)->setVerticalSpacing(6);
    return f;
}

// Key presses reach an editable combo box before its line edit.
bool isBox(const QObject *watched, const QComboBox *combo)
{
    // The filter sits on both the combo and its line edit, so a key or focus event may arrive on
    // either and both must count as the picker.
    return watched == combo || watched == combo->lineEdit();
}

// The text a masked time box holds: "08:00", or with its prompt characters.
QString maskedText(const QLineEdit *e)
{
    // displayText, unlike text(), keeps the mask's blank characters, so a half-typed time reaches
    // elapsedOf and the stores as it is shown.
    return e->displayText();
}
} // namespace

// Builds the form first, then the toolbar layout, the lists and the initial state; the event
// filter is installed last so that it covers every child created by then.
frmTimeCard::frmTimeCard(QWidget *parent) : HostedView(parent)
{
    setObjectName(QStringLiteral("frmTimeCard"));
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QString::fromLatin1(kStyle));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_toolBar = new viewkit::ToolbarLayout(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    v->addWidget(m_toolBar);
    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("Background"));
    m_background->setFocusPolicy(Qt::StrongFocus);
    v->addWidget(m_background, 1);
    buildForm();

    // A layout that fails to load only warns; the view is still built.
    if (const QString why = m_toolBar->loadLayout(viewkit::ToolbarLayout::layoutPath(QStringLiteral("TimeCard.tb")));
        !why.isEmpty())
        viewkit::warn(why, this);
    connect(m_toolBar, &viewkit::ToolbarLayout::toolClicked, this, [this](const QString &name, bool) { toolClicked(name); });

    // The job list is filled before FillCombos and LoadLastEntry, which look texts up in the
    // pickers.
    loadJobList(m_cboJob2, this);
    m_allowClick = true;
    FillCombos();
    // The date starts at today by the program's clock.
    m_txtDate->setDate(clock().today());
    m_lblElapsed->clear();
    // All three panels start off, and their tools are unchecked to match.
    EnableEmplPanel(false);
    EnableTimePanel(false);
    EnableMatlPanel(false);
    for (int p : {EmployeeTool, TimeTool, MaterialTool})
        m_toolBar->setChecked(p, false);
    // Runs after FillCombos because the remembered employee id is looked for in the filled list.
    LoadLastEntry();

    // Only widgets that exist now get the filter; it includes the combos' line edits and the date
    // edit's inner line edit, which the key handling relies on.
    for (auto *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);
}

void frmTimeCard::buildForm()
{
    // The form is a child of the background but in no layout; realign sizes and centres it by
    // hand.
    m_form = new QFrame(m_background);
    m_form->setObjectName(QStringLiteral("pnlForm"));
    auto *fv = new QVBoxLayout(m_form);
    fv->setContentsMargins(10, 10, 10, 10);
    fv->setSpacing(8);

    QGridLayout *g = nullptr;
    m_pnlEmpl = panel(QStringLiteral("pnlEmpl"), &g);
    m_cboEmplID = picker(QStringLiteral("cboEmplID"), 70);
    m_lblEmplName = valueLabel(QStringLiteral("lblEmplName"));
    m_txtDate = new QDateEdit;
    m_txtDate->setObjectName(QStringLiteral("txtDate"));
    m_txtDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    m_txtDate->setCalendarPopup(true);
    m_txtDate->setFixedWidth(110);
    m_cboJob2 = picker(QStringLiteral("cboJob2"), 100);
    m_lblJobDesc = valueLabel(QStringLiteral("lblJobDesc"));
    m_lblJobDesc->setWordWrap(true);
    m_lblJobDesc->setMinimumWidth(150);
    m_lblOrderAmt = valueLabel(QStringLiteral("lblOrderAmt"));
    g->addWidget(caption(QStringLiteral("&Empl ID:"), m_cboEmplID), 0, 0);
    g->addWidget(m_cboEmplID, 0, 1);
    g->addWidget(m_lblEmplName, 0, 2, 1, 2);
    g->addWidget(caption(QStringLiteral("&Date:"), m_txtDate), 1, 0);
    g->addWidget(m_txtDate, 1, 1);
    g->addWidget(caption(QStringLiteral("Order Amt:"), nullptr), 1, 2);
    g->addWidget(m_lblOrderAmt, 1, 3);
    g->addWidget(caption(QStringLiteral("&Job No:"), m_cboJob2), 2, 0);
    g->addWidget(m_cboJob2, 2, 1);
    // The job description spans rows 2 and 3 and wraps; row 3's minimum height leaves room for a
    // second line.
    g->addWidget(m_lblJobDesc, 2, 2, 2, 2, Qt::AlignTop);
    g->setColumnStretch(3, 1);
    g->setRowMinimumHeight(3, 14);
    fv->addWidget(m_pnlEmpl);

    m_pnlTime = panel(QStringLiteral("pnlTime"), &g);
    m_cboOpn = picker(QStringLiteral("cboOpn"), 80);
    m_lblOpn = valueLabel(QStringLiteral("lblOpn"));
    m_lblOpn->setMinimumWidth(150);
    m_txtTimeIn = timeBox(QStringLiteral("txtTimeIn"));
    m_txtTimeOut = timeBox(QStringLiteral("txtTimeOut"));
    m_lblElapsed = valueLabel(QStringLiteral("lblElapsed"));
    m_lblElapsed->setMinimumWidth(48);
    m_btnTimeSave = new QPushButton(QStringLiteral("Save"));
    m_btnTimeSave->setObjectName(QStringLiteral("btnTime0"));
    m_btnTimeCancel = new QPushButton(QStringLiteral("Cancel"));
    m_btnTimeCancel->setObjectName(QStringLiteral("btnTime1"));
    g->addWidget(caption(QStringLiteral("Dept/&Opn:"), m_cboOpn), 0, 0);
    g->addWidget(m_cboOpn, 0, 1);
    g->addWidget(m_lblOpn, 0, 2, 1, 3);
    g->addWidget(caption(QStringLiteral("&Start Time:"), m_txtTimeIn), 1, 0);
    g->addWidget(m_txtTimeIn, 1, 1);
    g->addWidget(caption(QStringLiteral("E&nd Time:"), m_txtTimeOut), 1, 2);
    g->addWidget(m_txtTimeOut, 1, 3);
    g->addWidget(caption(QStringLiteral("Total Time:"), nullptr), 2, 0);
    g->addWidget(m_lblElapsed, 2, 1);
    auto *tb = new QHBoxLayout;
    tb->addStretch(1);
    tb->addWidget(m_btnTimeSave);
    tb->addWidget(m_btnTimeCancel);
    g->addLayout(tb, 2, 2, 1, 3);
    g->setColumnStretch(4, 1);
    fv->addWidget(m_pnlTime);

    m_pnlMatl = panel(QStringLiteral("pnlMatl"), &g);
    m_cboMatl = picker(QStringLiteral("cboMatl"), 80);
    m_lblMatl = valueLabel(QStringLiteral("lblMatl"));
    m_lblMatl->setMinimumWidth(150);
    m_txtQty = new QLineEdit;
    m_txtQty->setObjectName(QStringLiteral("txtQty"));
    // Mask digit '0' is optional, so the quantity takes up to eight digits; text() drops the
    // blanks, which qtyChanged relies on when parsing.
    m_txtQty->setInputMask(QStringLiteral("00000000;_"));
    m_txtQty->setFixedWidth(90);
    m_btnMatlSave = new QPushButton(QStringLiteral("Save"));
    m_btnMatlSave->setObjectName(QStringLiteral("btnMatl0"));
    m_btnMatlCancel = new QPushButton(QStringLiteral("Cancel"));
    m_btnMatlCancel->setObjectName(QStringLiteral("btnMatl1"));
    g->addWidget(caption(QStringLiteral("&Matl Code:"), m_cboMatl), 0, 0);
    g->addWidget(m_cboMatl, 0, 1);
    g->addWidget(m_lblMatl, 0, 2, 1, 2);
    g->addWidget(caption(QStringLiteral("&Qty:"), m_txtQty), 1, 0);
    g->addWidget(m_txtQty, 1, 1);
    auto *mb = new QHBoxLayout;
    mb->addStretch(1);
    mb->addWidget(m_btnMatlSave);
    mb->addWidget(m_btnMatlCancel);
    g->addLayout(mb, 1, 2, 1, 2);
    g->setColumnStretch(3, 1);
    fv->addWidget(m_pnlMatl);

    // Not auto-default, so Enter is left to the event filter instead of pressing a button that
    // happens to hold the focus.
    for (auto *b : {m_btnTimeSave, m_btnTimeCancel, m_btnMatlSave, m_btnMatlCancel}) {
        b->setAutoDefault(false);
        b->setFixedSize(62, 24);
    }
    // The order of entry, panel by panel.
    QWidget *order[] = {m_cboEmplID, m_txtDate, m_cboJob2, m_cboOpn, m_txtTimeIn, m_txtTimeOut, m_btnTimeSave,
                        m_btnTimeCancel, m_cboMatl, m_txtQty, m_btnMatlSave, m_btnMatlCancel};
    // Chains the twelve widgets pairwise into eleven tab links, panel by panel.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // activated comes only from the user choosing an item, not from programmatic text changes; the
    // employee lookup is the only one run regardless of m_allowClick.
    connect(m_cboEmplID, qOverload<int>(&QComboBox::activated), this, [this](int) { ShowEmplName(); });
    connect(m_cboJob2, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (m_allowClick)
            FindInJob();
    });
    connect(m_cboOpn, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (m_allowClick)
            ShowOpn();
    });
    connect(m_cboMatl, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (m_allowClick)
            ShowMatl();
    });
    // Each change to either time recomputes the total and Save's enabled state.
    connect(m_txtTimeIn, &QLineEdit::textChanged, this, [this] { CalcElapsed(); });
    connect(m_txtTimeOut, &QLineEdit::textChanged, this, [this] { CalcElapsed(); });
    connect(m_txtQty, &QLineEdit::textChanged, this, [this] { qtyChanged(); });
    // The entry ends only when the save succeeds; a failure leaves the boxes and the panel as they
    // are.
    connect(m_btnTimeSave, &QPushButton::clicked, this, [this] {
        if (SaveTime())
            endTimeEntry();
    });
    connect(m_btnTimeCancel, &QPushButton::clicked, this, [this] { endTimeEntry(); });
    connect(m_btnMatlSave, &QPushButton::clicked, this, [this] {
        if (SaveMatl())
            endMatlEntry();
    });
    connect(m_btnMatlCancel, &QPushButton::clicked, this, [this] { endMatlEntry(); });
    // Save stays off until CalcElapsed or qtyChanged finds something to book.
    m_btnTimeSave->setEnabled(false);
    m_btnMatlSave->setEnabled(false);
}

void frmTimeCard::afterHosted()
{
    // The view itself takes the focus so that keys reach the filter installed on it.
    setFocus();
}

void frmTimeCard::beep()
{
    QApplication::beep();
}

// A property change does not restyle a widget by itself; unpolish and polish reapply the
// [missing="true"] rule.
void frmTimeCard::note(QLabel *label, const QString &text, bool missing)
{
    label->setText(text);
    label->setProperty("missing", missing);
    label->style()->unpolish(label);
    label->style()->polish(label);
}

// ---- lists and lookups -----------------------------------------------------

void frmTimeCard::FillCombos()
{
    // The four fills are chained so that the first failure stops the rest and is warned about
    // once; a thrown Error is warned about too, and the labels below are refreshed either way.
    try {
        viewkit::DbAccess db;
        QString why = viewkit::FillCombo(m_cboEmplID, db->query(QStringLiteral("SELECT EMPLID FROM EMPLOYEES ORDER BY EMPLID")),
                                         QStringLiteral("EMPLID"));
        if (why.isEmpty())
            why = viewkit::FillCombo(m_cboOpn, db->query(QStringLiteral("SELECT DEPTID, OPN FROM OPN ORDER BY DEPTID, OPN")),
                                     QStringLiteral("DEPTID"), QStringLiteral("OPN"));
        // The operation picker also receives CONCUR's op codes after the OPN entries; ShowOpn
        // looks codes up in the same two tables.
        if (why.isEmpty())
            why = viewkit::FillCombo(m_cboOpn, db->query(QStringLiteral("SELECT OPCODE FROM CONCUR ORDER BY RECNUM")),
                                     QStringLiteral("OPCODE"), {}, false);
        if (why.isEmpty())
            why = viewkit::FillCombo(m_cboMatl, db->query(QStringLiteral("SELECT STOCKID FROM STOCK ORDER BY STOCKID")),
                                     QStringLiteral("STOCKID"));
        if (!why.isEmpty())
            viewkit::warn(why, this);
    } catch (const Error &e) {
        viewkit::warn(e.text(), this);
    }
    // The first operation is selected when the list has any, else none (-1).
    m_cboOpn->setCurrentIndex(m_cboOpn->count() ? 0 : -1);
    ShowEmplName();
    ShowOpn();
    ShowMatl();
}

void frmTimeCard::ShowEmplName()
{
    const QString id = m_cboEmplID->currentText().trimmed();
    // An empty id clears the label instead of reporting it missing.
    if (id.isEmpty()) {
        note(m_lblEmplName, QString(), false);
        return;
    }
    try {
        viewkit::DbAccess db;
        const auto r = db->first(QStringLiteral("SELECT NAME FROM EMPLOYEES WHERE EMPLID = ?"), {id});
        // A found name is shown plainly; an id not on file is shown as a missing note; a database
        // error only warns and leaves the label as it was.
        if (r)
            note(m_lblEmplName, r->text(QStringLiteral("NAME")).trimmed(), false);
        else
            note(m_lblEmplName, QStringLiteral("Employee %1 is not on file").arg(id), true);
    } catch (const Error &e) {
        viewkit::warn(e.text(), this);
    }
}

void frmTimeCard::FindInJob()
{
    const QString job = m_cboJob2->currentText().trimmed();
    if (job.isEmpty()) {
        note(m_lblJobDesc, QString(), false);
        m_lblOrderAmt->clear();
        return;
    }
    try {
        viewkit::DbAccess db;
        const auto r = db->first(QStringLiteral("SELECT \"DESC\", QTY FROM JOBLOG WHERE JOB = ?"), {job});
        // The order quantity is formatted with English grouping, e.g. 12500 shows as "12,500".
        if (r) {
            note(m_lblJobDesc, r->text(QStringLiteral("DESC")).trimmed(), false);
            m_lblOrderAmt->setText(QLocale(QLocale::English).toString(r->integer(QStringLiteral("QTY"))));
        } else if (paddedCode(job, 8) == paddedCode(state().gBreakCodes[5], 8)) {
            note(m_lblJobDesc, QStringLiteral("Break"), false);
            m_lblOrderAmt->clear();
        } else {
            // Any other unknown job beeps, is marked missing and shows an order amount of "0".
            beep();
            note(m_lblJobDesc, QStringLiteral("Job %1 is not on file").arg(job), true);
            m_lblOrderAmt->setText(QStringLiteral("0"));
        }
    } catch (const Error &e) {
        viewkit::warn(e.text(), this);
    }
}

void frmTimeCard::ShowOpn()
{
    const QString code = m_cboOpn->currentText().trimmed();
    if (code.isEmpty()) {
        note(m_lblOpn, QString(), false);
        return;
    }
    try {
        viewkit::DbAccess db;
        // The code is matched against DEPTID and OPN run together, so DEPTID "A1" with OPN "200"
        // matches the code "A1200".
        const auto r = db->first(QStringLiteral("SELECT DEPTS.DEPT, OPN.\"DESC\" FROM DEPTS INNER JOIN OPN ON DEPTS.DEPTID = OPN.DEPTID "
                                                "WHERE OPN.DEPTID || OPN.OPN = ?"),
                                 {code});
        if (r) {
            note(m_lblOpn, r->text(QStringLiteral("DEPT")).trimmed() + QLatin1Char('\n') + r->text(QStringLiteral("DESC")).trimmed(),
                 false);
            return;
        }
        // Only when no operation matches is the code tried as a CONCUR op code, shown by its
        // RECNUM.
        const auto b = db->first(QStringLiteral("SELECT RECNUM FROM CONCUR WHERE OPCODE = ?"), {code});
        if (b) {
            note(m_lblOpn, QStringLiteral("Break Code %1").arg(b->integer(QStringLiteral("RECNUM"))), false);
            return;
        }
        // Found in neither table: beep and a missing note.
        beep();
        note(m_lblOpn, QStringLiteral("Operation %1 is not on file").arg(code), true);
    } catch (const Error &e) {
        viewkit::warn(e.text(), this);
    }
}

void frmTimeCard::ShowMatl()
{
    const QString code = m_cboMatl->currentText().trimmed();
    if (code.isEmpty()) {
        note(m_lblMatl, QString(), false);
        return;
    }
    try {
        viewkit::DbAccess db;
        const auto r = db->first(QStringLiteral("SELECT \"DESC\" FROM STOCK WHERE STOCKID = ?"), {code});
        // An unknown material gets a missing note but no beep here; matlEntered beeps for codes
        // that begin no list item.
        if (r)
            note(m_lblMatl, r->text(QStringLiteral("DESC")).trimmed(), false);
        else
            note(m_lblMatl, QStringLiteral("Not on file: booked as NON-STOCK"), true);
    } catch (const Error &e) {
        viewkit::warn(e.text(), this);
    }
}

// ---- remembered employee and job -------------------------------------------

void frmTimeCard::LoadLastEntry()
{
    const QString empl = viewkit::readSetting(viewkit::keys::EmplID);
    if (!empl.isEmpty()) {
        // MatchFixedString is an exact, case-insensitive match; a remembered id not in the list is
        // replaced by the first id.
        const int i = m_cboEmplID->findText(empl, Qt::MatchFixedString);
        if (i >= 0)
            m_cboEmplID->setCurrentIndex(i);
        else if (m_cboEmplID->count() > 0)
            m_cboEmplID->setCurrentIndex(0);
        ShowEmplName();
    }
    const QString job = viewkit::readSetting(viewkit::keys::Job);
    if (job.isEmpty())
        return;
    // The remembered job is put back even when the list lacks it, with a beep, and FindInJob then
    // describes it or marks it missing.
    m_cboJob2->setEditText(job);
    if (m_cboJob2->findText(job, Qt::MatchFixedString) < 0)
        beep();
    FindInJob();
}

void frmTimeCard::SaveLastEntry()
{
    // Called on focus loss from either picker, before the job is padded, so the setting holds the
    // text as typed.
    viewkit::writeSetting(viewkit::keys::EmplID, m_cboEmplID->currentText());
    viewkit::writeSetting(viewkit::keys::Job, m_cboJob2->currentText());
}

// ---- panels ----------------------------------------------------------------

void frmTimeCard::EnableEmplPanel(bool on)
{
    m_cboEmplID->setEnabled(on);
    m_txtDate->setEnabled(on);
    // The calendar popup is switched off with the box so that a disabled date cannot be changed
    // through it.
    m_txtDate->setCalendarPopup(on);
    m_cboJob2->setEnabled(on);
}

void frmTimeCard::EnableTimePanel(bool on)
{
    // Save's state is recorded only while the panel is on, so switching off and on again restores
    // it: with complete times Save is on, off records true, and on enables Save again.
    if (m_cboOpn->isEnabled())
        m_timeSaveEnabled = m_btnTimeSave->isEnabled();
    m_cboOpn->setEnabled(on);
    m_pnlTime->setEnabled(on);
    m_btnTimeSave->setEnabled(on && m_timeSaveEnabled);
    m_btnTimeCancel->setEnabled(on);
}

void frmTimeCard::EnableMatlPanel(bool on)
{
    // Same rule as the time panel: Save's state is recorded only while the panel is on and
    // restored when it comes back.
    if (m_cboMatl->isEnabled())
        m_matlSaveEnabled = m_btnMatlSave->isEnabled();
    m_cboMatl->setEnabled(on);
    m_pnlMatl->setEnabled(on);
    m_btnMatlSave->setEnabled(on && m_matlSaveEnabled);
    m_btnMatlCancel->setEnabled(on);
}

void frmTimeCard::toolClicked(const QString &name)
{
    // The tool has inverted its own checked state.
    const bool on = m_toolBar->isChecked(name);
    if (name == QLatin1String("EMPLOYEE")) {
        EnableEmplPanel(on);
        // Switching the employee panel off leaves the focus where it was; the other two panels
        // send it to the background.
        if (m_cboEmplID->isEnabled())
            m_cboEmplID->setFocus();
    } else if (name == QLatin1String("TIME")) {
        EnableTimePanel(on);
        m_cboOpn->isEnabled() ? m_cboOpn->setFocus() : m_background->setFocus();
    } else if (name == QLatin1String("MATERIAL")) {
        EnableMatlPanel(on);
        m_cboMatl->isEnabled() ? m_cboMatl->setFocus() : m_background->setFocus();
    }
}

void frmTimeCard::togglePanel(int position)
{
    // Function keys flip the tool's checked state here themselves, since no tool click took place.
    const bool on = !m_toolBar->isChecked(position);
    m_toolBar->setChecked(position, on);
    switch (position) {
    case EmployeeTool:
        EnableEmplPanel(on);
        if (on)
            m_cboEmplID->setFocus();
        break;
    case TimeTool:
        EnableTimePanel(on);
        if (on) {
            m_cboOpn->setFocus();
        } else {
            m_background->setFocus();
            // Switching off by key clears the entry and forgets Save's state, so the next time the
            // panel comes on Save waits for new times.
            m_txtTimeIn->clear();
            m_txtTimeOut->clear();
            m_timeSaveEnabled = false;
        }
        break;
    case MaterialTool:
        EnableMatlPanel(on);
        if (on) {
            m_cboMatl->setFocus();
        } else {
            m_background->setFocus();
            m_txtQty->clear();
            m_matlSaveEnabled = false;
        }
        break;
    default:
        break;
    }
}

void frmTimeCard::endTimeEntry()
{
    // The boxes are cleared before the panel goes off, so CalcElapsed sets Save's state from the
    // empty boxes before EnableTimePanel records it.
    m_toolBar->setChecked(TimeTool, false);
    m_txtTimeIn->clear();
    m_txtTimeOut->clear();
    EnableTimePanel(false);
    m_background->setFocus();
}

void frmTimeCard::endMatlEntry()
{
    m_toolBar->setChecked(MaterialTool, false);
    // Clearing the quantity makes qtyChanged's parse fail and turn Save off, so EnableMatlPanel
    // then records Save as off.
    m_txtQty->clear();
    EnableMatlPanel(false);
    m_background->setFocus();
}

// ---- time and material -----------------------------------------------------

void frmTimeCard::CalcElapsed()
{
    // An empty result from elapsedOf means nothing to book and turns Save off; so does a panel
    // that is off.
    const QString el = elapsedOf(maskedText(m_txtTimeIn), maskedText(m_txtTimeOut));
    m_lblElapsed->setText(el);
    m_btnTimeSave->setEnabled(!el.isEmpty() && m_pnlTime->isEnabled());
}

void frmTimeCard::qtyChanged()
{
    bool ok = false;
    // The quantity must parse and be nonzero: "" and "0" both leave Save off, and the mask lets in
    // no sign.
    const qint64 q = m_txtQty->text().trimmed().toLongLong(&ok);
    m_btnMatlSave->setEnabled(ok && q != 0 && m_pnlMatl->isEnabled());
}

bool frmTimeCard::SaveTime()
{
    // Held for the whole function, through the write and the status message.
    viewkit::RefreshHold hold; // no refresh from the DOS files while the booking is written
    TimeEntry e;
    e.emplId = m_cboEmplID->currentText();
    e.date = m_txtDate->date();
    e.job = m_cboJob2->currentText();
    e.opCode = m_cboOpn->currentText();
    e.start = maskedText(m_txtTimeIn);
    e.end = maskedText(m_txtTimeOut);
    Outcome result;
    try {
        viewkit::DbAccess db;
        TimeEntryStore store(*db);
        // The entry is stamped with the clock's current time; a thrown Error becomes a failed
        // Outcome so that both failures take the same warning path.
        result = store.save(e, clock().now());
    } catch (const Error &err) {
        result = Outcome::failed(err);
    }
    // On failure the message is shown and false is returned, so the Save handler keeps the entry
    // on screen.
    if (!result) {
        viewkit::warn(result.message(), this);
        return false;
    }
    if (auto *s = viewkit::shell())
        s->setStatus(QStringLiteral("Booked %1 for employee %2 on job %3").arg(m_lblElapsed->text(), e.emplId.trimmed(), e.job.trimmed()));
    return true;
}

bool frmTimeCard::SaveMatl()
{
    viewkit::RefreshHold hold; // no refresh from the DOS files while the booking is written
    m_allowClick = false;
    // The material code is padded to 4 before it is read into the entry, so the padded code is
    // what gets booked.
    m_cboMatl->setEditText(paddedCode(m_cboMatl->currentText(), 4));
    m_allowClick = true;
    MaterialEntry e;
    e.emplId = m_cboEmplID->currentText();
    e.job = m_cboJob2->currentText();
    e.matlCode = m_cboMatl->currentText();
    e.quantity = m_txtQty->text();
    Outcome result;
    try {
        viewkit::DbAccess db;
        MaterialEntryStore store(*db);
        result = store.save(e, clock().now());
    } catch (const Error &err) {
        result = Outcome::failed(err);
    }
    if (!result) {
        viewkit::warn(result.message(), this);
        return false;
    }
    if (auto *s = viewkit::shell())
        s->setStatus(QStringLiteral("Booked %1 sheets of %2 on job %3").arg(e.quantity.trimmed(), e.matlCode.trimmed(), e.job.trimmed()));
    return true;
}

// ---- picker entry ----------------------------------------------------------

bool frmTimeCard::jobEntered()
{
    const QString text = m_cboJob2->currentText();
    // Returns true on every path, so Enter in the job picker is always consumed and never moves
    // the focus.
    if (text.trimmed().isEmpty()) {
        beep();
        return true;
    }
    m_allowClick = false;
    // The job is padded to 8 before it is looked up in the list and in JOBLOG.
    m_cboJob2->setEditText(paddedCode(text, 8));
    m_allowClick = true;
    if (m_cboJob2->findText(m_cboJob2->currentText(), Qt::MatchFixedString) >= 0) {
        m_cboJob2->lineEdit()->selectAll();
        FindInJob();
        return true;
    }
    // A job missing from the list beeps here, and FindInJob beeps again if JOBLOG lacks it too.
    beep();
    m_cboJob2->lineEdit()->selectAll();
    FindInJob(); // says plainly that the job is not on file
    return true;
}

bool frmTimeCard::opnEntered()
{
    const QString text = m_cboOpn->currentText();
    // An empty code beeps and returns false, so the focus stays in the picker.
    if (text.trimmed().isEmpty()) {
        beep();
        return false;
    }
    m_allowClick = false;
    m_cboOpn->setEditText(paddedCode(text, 5));
    m_allowClick = true;
    const QString code = m_cboOpn->currentText();
    ShowOpn();
    // Accepted when any list item begins with the padded code, compared without regard to case;
    // the label has already been set by ShowOpn.
    for (int i = 0; i < m_cboOpn->count(); ++i)
        if (m_cboOpn->itemText(i).startsWith(code, Qt::CaseInsensitive))
            return true;
    m_cboOpn->lineEdit()->selectAll();
    return false;
}

bool frmTimeCard::matlEntered()
{
    const QString text = m_cboMatl->currentText();
    // Works like opnEntered with width 4, but also beeps when no list item begins with the code.
    if (text.trimmed().isEmpty()) {
        beep();
        return false;
    }
    m_allowClick = false;
    m_cboMatl->setEditText(paddedCode(text, 4));
    m_allowClick = true;
    ShowMatl();
    const QString code = m_cboMatl->currentText();
    for (int i = 0; i < m_cboMatl->count(); ++i)
        if (m_cboMatl->itemText(i).startsWith(code, Qt::CaseInsensitive))
            return true;
    beep();
    m_cboMatl->lineEdit()->selectAll();
    return false;
}

bool frmTimeCard::emplKey(QKeyEvent *e)
{
    const QString t = e->text();
    // Only a single printable ASCII character is completed here; every other key falls through to
    // the combo as usual.
    if (t.size() != 1 || t.at(0).unicode() < 32 || t.at(0).unicode() > 127)
        return false;
    QLineEdit *edit = m_cboEmplID->lineEdit();
    // The prefix is the text before any selected completion plus the new character, so each key
    // extends what was typed and not the completed tail.
    const QString prefix = (edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text()) + t;
    completeComboText(m_cboEmplID, prefix);
    ShowEmplName();
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    // Once two characters are typed, the focus moves on to the date; returning true keeps the
    // combo from inserting the character again.
    if (caret >= 2)
        m_txtDate->setFocus();
    return true;
}

// ---- keys ------------------------------------------------------------------

bool frmTimeCard::functionKey(QKeyEvent *e, bool act)
{
    // A function key with Shift, Ctrl or Alt is not ours and passes through.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods)
        return false;
    int position = -1;
    switch (e->key()) {
    case Qt::Key_F3: position = EmployeeTool; break;
    case Qt::Key_F4: position = TimeTool; break;
    case Qt::Key_F5: position = MaterialTool; break;
    default: return false;
    }
    // With act false only the claim on the key is made (for ShortcutOverride); the toggle happens
    // on the KeyPress.
    if (act)
        togglePanel(position);
    return true;
}

bool frmTimeCard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Accepting the override keeps application shortcuts from taking F3 to F5, so the KeyPress
        // reaches this filter.
        if (functionKey(ke, false)) {
            ke->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (functionKey(ke, true))
            return true;
        // Both the main Return key and the keypad Enter count as Enter.
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (isBox(watched, m_cboEmplID) && emplKey(ke))
            return true;
        if (isBox(watched, m_cboJob2) && enter)
            return jobEntered();
        // The focus moves on to the start time only when the code begins a list item; otherwise it
        // stays with the code selected.
        if (isBox(watched, m_cboOpn) && enter) {
            if (opnEntered()) {
                m_txtTimeIn->setFocus();
                m_txtTimeIn->selectAll();
            }
            return true;
        }
        // The focus moves on to the quantity only when matlEntered accepts the code.
        if (isBox(watched, m_cboMatl) && (enter || ke->key() == Qt::Key_Backspace)) {
            if (matlEntered()) {
                m_txtQty->setFocus();
                m_txtQty->selectAll();
            }
            return true;
        }
        // Enter in the quantity saves when Save is on; otherwise, while the panel is on, it shows
        // the store's check message for the entry as typed.
        if (watched == m_txtQty && enter) {
            if (m_btnMatlSave->isEnabled())
                m_btnMatlSave->click();
            else if (m_pnlMatl->isEnabled())
                viewkit::warn(MaterialEntryStore::check({m_cboEmplID->currentText(), m_cboJob2->currentText(),
                                                         m_cboMatl->currentText(), m_txtQty->text()}),
                              this);
            return true;
        }
        // Tab and Enter leave the date for the job, whatever section of the date has the caret.
        if ((watched == m_txtDate || (watched->parent() == m_txtDate)) && !ke->modifiers()
            && (enter || ke->key() == Qt::Key_Tab)) {
            m_cboJob2->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Enter in the start time moves to the end time; in the end time it saves, or explains
        // through TimeEntryStore::check why it cannot.
        if ((watched == m_txtTimeIn || watched == m_txtTimeOut) && enter) {
            if (watched == m_txtTimeIn)
                m_txtTimeOut->setFocus();
            else if (m_btnTimeSave->isEnabled())
                m_btnTimeSave->click();
            else if (m_pnlTime->isEnabled())
                viewkit::warn(TimeEntryStore::check({m_cboEmplID->currentText(), m_txtDate->date(), m_cboJob2->currentText(),
                                                     m_cboOpn->currentText(), maskedText(m_txtTimeIn), maskedText(m_txtTimeOut)}),
                              this);
            return true;
        }
        break;
    }
    case QEvent::FocusIn: {
        // A box that gets the focus shows its text selected, so typing replaces it.
        QLineEdit *le = nullptr;
        // Only the time and quantity boxes and the pickers' line edits select their text on focus.
        if (watched == m_txtTimeIn || watched == m_txtTimeOut || watched == m_txtQty)
            le = static_cast<QLineEdit *>(watched);
        for (QComboBox *c : {m_cboEmplID, m_cboJob2, m_cboOpn, m_cboMatl})
            if (isBox(watched, c))
                le = c->lineEdit();
        if (le)
            QTimer::singleShot(0, le, [le] { le->selectAll(); });
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Opening the list popup or switching windows does not count as leaving the box, so no
        // padding, beep or lookup happens.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        if (watched == m_cboEmplID) {
            SaveLastEntry();
        } else if (watched == m_cboJob2) {
            // The setting is written before padding; a non-empty job is then padded to 8, beeps if
            // it is not listed, and is described.
            SaveLastEntry();
            const QString text = m_cboJob2->currentText();
            if (!text.trimmed().isEmpty()) {
                m_allowClick = false;
                m_cboJob2->setEditText(paddedCode(text, 8));
                m_allowClick = true;
                if (m_cboJob2->findText(m_cboJob2->currentText(), Qt::MatchFixedString) < 0)
                    beep();
                FindInJob();
            }
        } else if (watched == m_cboOpn && m_cboOpn->isEnabled()) {
            if (!m_cboOpn->currentText().trimmed().isEmpty())
                opnEntered();
        } else if (watched == m_cboMatl && m_cboMatl->isEnabled()) {
            if (!m_cboMatl->currentText().trimmed().isEmpty())
                matlEntered();
        }
        break;
    }
    case QEvent::Resize:
        // Each resize of the background re-centres the form, which sits in no layout.
        if (watched == m_background)
            realign();
        break;
    default:
        break;
    }
    // Every event, handled or not, is also passed to the base filter unless returned earlier.
    return HostedView::eventFilter(watched, event);
}

void frmTimeCard::refreshOpenView()
{
    // Only the job list is re-read; the panels and their boxes keep what was typed.
    loadJobList(m_cboJob2, this);
}

// ---- layout ----------------------------------------------------------------

void frmTimeCard::realign()
{
    // The form takes its size hint, cut down to the background's size, and is centred: an 800x600
    // background with a 500x400 hint places it at (150, 100).
    const QSize s = m_form->sizeHint().boundedTo(m_background->size());
    m_form->setGeometry(QRect(QPoint((m_background->width() - s.width()) / 2, (m_background->height() - s.height()) / 2), s));
    // Repaints the view so that the shadow drawn in paintEvent follows the form.
    update();
}

void frmTimeCard::resizeEvent(QResizeEvent *event)
{
    HostedView::resizeEvent(event);
    realign();
}

void frmTimeCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    viewkit::paintFormBackground(p, this);
    // The form's position is relative to the background, so the background's own position is added
    // to get the shadow rectangle in the view's coordinates.
    viewkit::paintPanelShadow(p, QRect(m_background->pos() + m_form->pos(), m_form->size()));
}

} // namespace dk::labour
