#include "TimeCardView.h"
#include "viewkit/FormBackground.h"

#include "JobList.h"
#include "shop/labour/LabourTimes.h"
#include "shop/labour/MaterialEntryStore.h"
#include "shop/labour/TimeCardLookups.h"
#include "TimeCardParts.h"
#include "shop/labour/TimeEntryStore.h"

#include "database/JobNumbers.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "shop/DosWriteContext.h"
#include "viewkit/EmployeePicker.h"
#include "shop/EntryText.h"
#include "viewkit/FailureBox.h"
#include "viewkit/FillCombo.h"
#include "viewkit/FocusReturn.h"
#include "viewkit/Notices.h"
#include "viewkit/RefreshHold.h"
#include "viewkit/SettingsKeys.h"
#include "viewkit/Shell.h"
#include "viewkit/ToolbarLayout.h"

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
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace dk::labour {

using namespace timecard;

namespace {
const char *kStyle = R"(
#pnlForm { background-color: rgb(236, 233, 216); border: 1px solid rgb(64, 64, 64); }
#pnlEmpl, #pnlTime, #pnlMatl { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(222, 229, 238),
                               stop:1 rgb(188, 201, 218)); border: 1px solid rgb(96, 96, 96); }
QLabel[role="caption"] { font-weight: bold; background: transparent; }
QLabel[role="value"] { color: rgb(128, 0, 0); background: transparent; }
QLabel[role="value"][missing="true"] { color: rgb(176, 0, 0); font-style: italic; }
QLabel[role="booking"] { color: rgb(0, 0, 128); background: transparent; }
QLineEdit:disabled { color: rgb(160, 160, 160); }
)";

enum Tool { EmployeeTool = 0, TimeTool = 1, MaterialTool = 2 };

// Key presses reach an editable combo box before its line edit.
bool isBox(const QObject *watched, const QComboBox *combo)
{
    return watched == combo || watched == combo->lineEdit();
}

// The text a masked time box holds: "08:00", or with its prompt characters.
QString maskedText(const QLineEdit *e)
{
    return e->displayText();
}
} // namespace

TimeCardView::TimeCardView(QWidget *parent) : HostedView(parent)
{
    setObjectName(QStringLiteral("frmTimeCard"));
    letViewHoldFocus();
    setStyleSheet(QString::fromLatin1(kStyle));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_toolBar = new viewkit::ToolbarLayout(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    v->addWidget(m_toolBar);
    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("Background"));
    // The background takes no focus: typing always lands in a box.
    m_background->setFocusPolicy(Qt::NoFocus);
    v->addWidget(m_background, 1);
    buildForm();

    if (const QString why = m_toolBar->loadLayout(viewkit::ToolbarLayout::layoutPath(QStringLiteral("TimeCard.tb")));
        !why.isEmpty())
        viewkit::warn(why, this);
    connect(m_toolBar, &viewkit::ToolbarLayout::toolClicked, this, [this](const QString &name, bool) { toolClicked(name); });

    loadJobList(m_cboJob2, this);
    m_allowClick = true;
    fillCombos();
    m_txtDate->setDate(clock().today());
    m_lblElapsed->clear();
    // The card opens on the employee panel, the other two off.
    enableEmplPanel(true);
    enableTimePanel(false);
    enableMatlPanel(false);
    for (int p : {EmployeeTool, TimeTool, MaterialTool})
        m_toolBar->setChecked(p, p == EmployeeTool);
    loadLastEntry();
    showBookedFor();

    for (auto *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);
}

void TimeCardView::buildForm()
{
    m_form = new QFrame(m_background);
    m_form->setObjectName(QStringLiteral("pnlForm"));
    auto *fv = new QVBoxLayout(m_form);
    fv->setContentsMargins(10, 10, 10, 10);
    fv->setSpacing(8);

    QGridLayout *g = nullptr;
    m_pnlEmpl = panel(QStringLiteral("pnlEmpl"), &g);
    m_cboEmplID = new viewkit::EmployeePicker;
    m_cboEmplID->setMaxVisibleItems(12);
    m_cboEmplID->setFixedWidth(70);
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
    addCaptioned(g, QStringLiteral("&Empl ID:"), m_cboEmplID, 0, 0);
    g->addWidget(m_lblEmplName, 0, 2, 1, 2);
    addCaptioned(g, QStringLiteral("&Date:"), m_txtDate, 1, 0);
    g->addWidget(caption(QStringLiteral("Order Amt:"), nullptr), 1, 2);
    g->addWidget(m_lblOrderAmt, 1, 3);
    addCaptioned(g, QStringLiteral("&Job No:"), m_cboJob2, 2, 0);
    g->addWidget(m_lblJobDesc, 2, 2, 2, 2, Qt::AlignTop);
    g->setColumnStretch(3, 1);
    g->setRowMinimumHeight(3, 14);
    fv->addWidget(m_pnlEmpl);

    m_pnlTime = panel(QStringLiteral("pnlTime"), &g);
    m_cboOpn = picker(QStringLiteral("cboOpn"), 80);
    m_lblOpn = valueLabel(QStringLiteral("lblOpn"));
    m_txtTimeIn = timeBox(QStringLiteral("txtTimeIn"));
    m_txtTimeOut = timeBox(QStringLiteral("txtTimeOut"));
    m_lblElapsed = valueLabel(QStringLiteral("lblElapsed"));
    m_lblElapsed->setMinimumWidth(48);
    // What is wrong with a time typed, in words.
    m_lblTimeNote = valueLabel(QStringLiteral("lblTimeNote"));
    m_lblTimeNote->setWordWrap(true);
    m_lblTimeNote->setMinimumWidth(120);
    codeRow(g, QStringLiteral("Dept/&Opn:"), m_cboOpn, m_lblOpn, 3);
    addCaptioned(g, QStringLiteral("&Start Time:"), m_txtTimeIn, 1, 0);
    addCaptioned(g, QStringLiteral("E&nd Time:"), m_txtTimeOut, 1, 2);
    g->addWidget(m_lblTimeNote, 1, 4);
    g->addWidget(caption(QStringLiteral("Total Time:"), nullptr), 2, 0);
    g->addWidget(m_lblElapsed, 2, 1);
    QLabel *timeFor = nullptr;
    g->addLayout(saveAndCancel(QStringLiteral("Time"), m_btnTimeSave, m_btnTimeCancel, timeFor), 2, 2, 1, 3);
    g->setColumnStretch(4, 1);
    fv->addWidget(m_pnlTime);

    m_pnlMatl = panel(QStringLiteral("pnlMatl"), &g);
    m_cboMatl = picker(QStringLiteral("cboMatl"), 80);
    m_lblMatl = valueLabel(QStringLiteral("lblMatl"));
    m_txtQty = new QLineEdit;
    m_txtQty->setObjectName(QStringLiteral("txtQty"));
    m_txtQty->setInputMask(QStringLiteral("00000000;_"));
    m_txtQty->setFixedWidth(80);
    codeRow(g, QStringLiteral("&Matl Code:"), m_cboMatl, m_lblMatl, 2);
    addCaptioned(g, QStringLiteral("&Qty:"), m_txtQty, 1, 0);
    QLabel *matlFor = nullptr;
    g->addLayout(saveAndCancel(QStringLiteral("Matl"), m_btnMatlSave, m_btnMatlCancel, matlFor), 1, 2, 1, 2);
    g->setColumnStretch(3, 1);
    fv->addWidget(m_pnlMatl);

    // The order of entry, panel by panel.
    m_entryOrder = {m_cboEmplID, m_txtDate, m_cboJob2, m_cboOpn, m_txtTimeIn, m_txtTimeOut, m_btnTimeSave,
                    m_btnTimeCancel, m_cboMatl, m_txtQty, m_btnMatlSave, m_btnMatlCancel};
    for (qsizetype i = 1; i < m_entryOrder.size(); ++i)
        setTabOrder(m_entryOrder[i - 1], m_entryOrder[i]);

    m_time = {.tool = TimeTool, .toolName = "TIME", .code = BookingCode::Operation, .codeWidth = 5, .beepUnlisted = false,
              .show = &TimeCardView::showOpn, .frame = m_pnlTime, .picker = m_cboOpn, .label = m_lblOpn,
              .boxes = {m_txtTimeIn, m_txtTimeOut}, .save = m_btnTimeSave, .cancel = m_btnTimeCancel, .bookedFor = timeFor};
    m_matl = {.tool = MaterialTool, .toolName = "MATERIAL", .code = BookingCode::Material, .codeWidth = 4, .beepUnlisted = true,
              .show = &TimeCardView::showMatl, .frame = m_pnlMatl, .picker = m_cboMatl, .label = m_lblMatl,
              .boxes = {m_txtQty}, .save = m_btnMatlSave, .cancel = m_btnMatlCancel, .bookedFor = matlFor};

    // A pick from the list, a typed character or Enter shows the name.
    connect(m_cboEmplID, &viewkit::EmployeePicker::picked, this, [this] { showEmplName(); });
    // Beside Save: the employee and the job as the boxes hold them now.
    connect(m_cboEmplID, &QComboBox::editTextChanged, this, [this] { showBookedFor(); });
    connect(m_cboJob2, &QComboBox::editTextChanged, this, [this] { showBookedFor(); });
    // A choice from a list shows what it stands for (not while a typed code
    // is being filled out).
    const std::pair<QComboBox *, void (TimeCardView::*)()> lookups[] = {
        {m_cboJob2, &TimeCardView::findInJob}, {m_cboOpn, &TimeCardView::showOpn}, {m_cboMatl, &TimeCardView::showMatl}};
    for (const auto &[box, show] : lookups)
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, show = show](int) {
            if (m_allowClick)
                (this->*show)();
        });
    for (QLineEdit *box : {m_txtTimeIn, m_txtTimeOut})
        connect(box, &QLineEdit::textChanged, this, [this] {
            calcElapsed();
            showTimeNote();
        });
    connect(m_txtQty, &QLineEdit::textChanged, this, [this] { qtyChanged(); });
    connect(m_btnTimeSave, &QPushButton::clicked, this, [this] {
        if (saveTime())
            endEntry(m_time);
        else
            keysToRefusedBox(m_time);
    });
    connect(m_btnTimeCancel, &QPushButton::clicked, this, [this] { endEntry(m_time); });
    connect(m_btnMatlSave, &QPushButton::clicked, this, [this] {
        if (saveMatl())
            endEntry(m_matl);
        else
            keysToRefusedBox(m_matl);
    });
    connect(m_btnMatlCancel, &QPushButton::clicked, this, [this] { endEntry(m_matl); });
    m_btnTimeSave->setEnabled(false);
    m_btnMatlSave->setEnabled(false);
}

void TimeCardView::afterHosted()
{
    focusBox();
}

void TimeCardView::beep()
{
    QApplication::beep();
}

void TimeCardView::note(QLabel *label, const QString &text, bool missing)
{
    label->setText(text);
    label->setProperty("missing", missing);
    label->style()->unpolish(label);
    label->style()->polish(label);
}

// ---- lists and lookups -----------------------------------------------------

void TimeCardView::fillCombos()
{
    try {
        db::Database &db = sharedDatabase();
        TimeCardLookups lookups(db);
        Outcome why = m_cboEmplID->fill(db);
        if (why)
            why = viewkit::fillCombo(m_cboOpn, lookups.operations(), QStringLiteral("DEPTID"), QStringLiteral("OPN"));
        if (why)
            why = viewkit::fillCombo(m_cboOpn, lookups.breakCodes(), QStringLiteral("OPCODE"), {}, false);
        if (why)
            why = viewkit::fillCombo(m_cboMatl, lookups.stockItems(), QStringLiteral("STOCKID"));
        viewkit::showFailure(why, viewkit::FailureKind::Error, this);
    } catch (const Error &e) {
        viewkit::warn(Outcome::failed(e), this);
    }
    m_cboOpn->setCurrentIndex(m_cboOpn->count() ? 0 : -1);
    showEmplName();
    showOpn();
    showMatl();
}

// Shows in the label what the code in the picker stands for, as lookUp
// finds it; false, with the label emptied, when no code is typed.
bool TimeCardView::describe(QComboBox *picker, QLabel *label, const std::function<Note(TimeCardLookups &, const QString &)> &lookUp)
{
    const QString code = picker->currentText().trimmed();
    if (code.isEmpty()) {
        note(label, QString(), false);
        return false;
    }
    try {
        db::Database &db = sharedDatabase();
        TimeCardLookups lookups(db);
        const Note n = lookUp(lookups, code);
        note(label, n.text, n.missing);
    } catch (const Error &e) {
        viewkit::warn(Outcome::failed(e), this);
    }
    return true;
}

void TimeCardView::showEmplName()
{
    describe(m_cboEmplID, m_lblEmplName, [](TimeCardLookups &lookups, const QString &id) -> Note {
        if (const auto name = lookups.employeeName(id))
            return {*name};
        return {QStringLiteral("Employee %1 is not on file").arg(id), true};
    });
    m_namedEmpl = m_cboEmplID->emplId();
    showBookedFor();
}

void TimeCardView::findInJob()
{
    m_jobShownOnFile.clear();
    const bool typed = describe(m_cboJob2, m_lblJobDesc, [this](TimeCardLookups &lookups, const QString &job) -> Note {
        // A text that is no job number is named as Save would refuse it.
        const CheckedJobNumber checked = checkedJobNumber(job);
        if (!checked.number) {
            beep();
            m_lblOrderAmt->clear();
            return {checked.refusal.message(), true};
        }
        if (const auto j = lookups.job(job)) {
            m_lblOrderAmt->setText(QLocale(QLocale::English).toString(j->qty));
            m_jobShownOnFile = checked.number->text();
            return {j->desc};
        }
        if (const auto breakJob = typedJobNumber(state().breakCodes[5]); breakJob && typedJobNumber(job) == breakJob) {
            m_lblOrderAmt->clear();
            return {QStringLiteral("Break")};
        }
        beep();
        m_lblOrderAmt->setText(QStringLiteral("0"));
        return {QStringLiteral("Job %1 is not on file").arg(job), true};
    });
    if (!typed)
        m_lblOrderAmt->clear();
}

void TimeCardView::showOpn()
{
    describe(m_cboOpn, m_lblOpn, [this](TimeCardLookups &lookups, const QString &code) -> Note {
        if (const auto opn = lookups.operation(code))
            return {*opn};
        if (const auto b = lookups.breakCode(code))
            return {QStringLiteral("Break Code %1").arg(*b)};
        beep();
        return {QStringLiteral("Operation %1 is not on file").arg(code), true};
    });
}

void TimeCardView::showMatl()
{
    describe(m_cboMatl, m_lblMatl, [](TimeCardLookups &lookups, const QString &code) -> Note {
        if (const auto desc = lookups.stockDesc(code))
            return {*desc};
        return {QStringLiteral("Not on file: booked as NON-STOCK"), true};
    });
}

// ---- remembered employee and job -------------------------------------------

void TimeCardView::loadLastEntry()
{
    const QString empl = viewkit::readSetting(viewkit::keys::EmplID);
    if (!empl.isEmpty()) {
        const int i = m_cboEmplID->findText(empl, Qt::MatchFixedString);
        if (i >= 0)
            m_cboEmplID->setCurrentIndex(i);
        else if (m_cboEmplID->count() > 0)
            m_cboEmplID->setCurrentIndex(0);
        showEmplName();
    }
    const QString job = viewkit::readSetting(viewkit::keys::Job);
    if (job.isEmpty())
        return;
    m_cboJob2->setEditText(job);
    lookUpJob();
}

void TimeCardView::saveLastEntry()
{
    // Kept of the card's own accord as the boxes are left, for the next
    // time it opens: a settings file that does not take them keeps what it
    // held, and the card opens on that.
    (void)viewkit::writeSettings({{viewkit::keys::EmplID, m_cboEmplID->currentText()}, {viewkit::keys::Job, m_cboJob2->currentText()}});
}

// ---- panels ----------------------------------------------------------------

void TimeCardView::enableEmplPanel(bool on)
{
    m_cboEmplID->setEnabled(on);
    m_txtDate->setEnabled(on);
    m_txtDate->setCalendarPopup(on);
    m_cboJob2->setEnabled(on);
}

void TimeCardView::enableTimePanel(bool on)
{
    enablePanel(m_time, on);
}

void TimeCardView::enableMatlPanel(bool on)
{
    enablePanel(m_matl, on);
}

void TimeCardView::enablePanel(EntryPanel &p, bool on)
{
    if (p.picker->isEnabled())
        p.saveEnabled = p.save->isEnabled();
    p.picker->setEnabled(on);
    p.frame->setEnabled(on);
    p.save->setEnabled(on && p.saveEnabled);
    p.cancel->setEnabled(on);
}

QFrame *TimeCardView::panelFrame(int position) const
{
    return position == EmployeeTool ? m_pnlEmpl : position == TimeTool ? m_pnlTime : m_pnlMatl;
}

QWidget *TimeCardView::panelBox(int position) const
{
    return position == EmployeeTool ? static_cast<QWidget *>(m_cboEmplID) : position == TimeTool ? m_cboOpn : m_cboMatl;
}

QWidget *TimeCardView::firstOpenBox() const
{
    for (int p : {EmployeeTool, TimeTool, MaterialTool})
        if (m_toolBar->isChecked(p))
            return panelBox(p);
    return m_cboEmplID;
}

void TimeCardView::focusBox()
{
    QWidget *box = m_lastBox;
    if (!box || !box->isEnabled() || !box->isVisibleTo(this))
        box = firstOpenBox();
    box->setFocus(Qt::OtherFocusReason);
}

void TimeCardView::switchPanel(int position, bool on)
{
    m_toolBar->setChecked(position, on);
    if (position == EmployeeTool)
        enableEmplPanel(on);
    else
        enablePanel(position == TimeTool ? m_time : m_matl, on);
}

// A panel off; with empty, its entry boxes emptied as well. When no panel
// would be left on, the employee panel comes on (or stays on). The focus
// moves to the first open box before the panel's boxes are disabled, so that
// it never passes to a widget outside the card.
void TimeCardView::switchOff(int position, bool empty)
{
    m_toolBar->setChecked(position, false);
    if (!m_toolBar->isChecked(EmployeeTool) && !m_toolBar->isChecked(TimeTool) && !m_toolBar->isChecked(MaterialTool))
        switchPanel(EmployeeTool, true);
    if (m_toolBar->isChecked(position))
        return; // the employee panel, the only one on
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus) || panelFrame(position)->isAncestorOf(focus))
        firstOpenBox()->setFocus(Qt::OtherFocusReason);
    switchPanel(position, false);
    if (position == EmployeeTool || !empty)
        return;
    EntryPanel &p = position == TimeTool ? m_time : m_matl;
    for (QLineEdit *box : p.boxes)
        box->clear();
    p.saveEnabled = false;
}

void TimeCardView::panelKey(int position, bool emptyWhenOff)
{
    QWidget *box = panelBox(position);
    if (!m_toolBar->isChecked(position)) {
        switchPanel(position, true);
        box->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // On, with the focus elsewhere: the key takes the focus to it.
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || !panelFrame(position)->isAncestorOf(focus)) {
        box->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    switchOff(position, emptyWhenOff);
    if (m_toolBar->isChecked(position)) // the employee panel, which stays while no other is on
        box->setFocus(Qt::ShortcutFocusReason);
}

void TimeCardView::toolClicked(const QString &name)
{
    for (int position : {EmployeeTool, TimeTool, MaterialTool}) {
        if (m_toolBar->toolName(position) != name)
            continue;
        // The tool has inverted its own checked state; the panel decides.
        m_toolBar->setChecked(position, !m_toolBar->isChecked(position));
        panelKey(position, false); // a click never empties a box
    }
}

// An entry saved or cancelled: its panel goes off, empty.
void TimeCardView::endEntry(EntryPanel &p)
{
    switchOff(p.tool, true);
}

bool TimeCardView::typedIn(const EntryPanel &p)
{
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    for (const QLineEdit *box : p.boxes)
        if (maskedText(box).contains(digit))
            return true;
    return false;
}

bool TimeCardView::isEditing() const
{
    return typedIn(m_time) || typedIn(m_matl);
}

bool TimeCardView::mayLeave()
{
    QStringList booked;
    bool stays = false;
    for (EntryPanel *p : {&m_time, &m_matl}) {
        if (!typedIn(*p))
            continue;
        // The save step of Save itself: its checks, then the booking, or
        // the refusal said.
        const bool saved = p == &m_time ? saveTime() : saveMatl();
        if (saved) {
            booked << m_booked;
        } else if (!viewkit::confirmDiscard(this)) {
            keysToRefusedBox(*p);
            stays = true;
            break;
        }
        endEntry(*p);
    }
    tellBooked(booked);
    return !stays;
}

// The bookings saved on the way out are told as Save tells each, together
// on the status line.
void TimeCardView::tellBooked(const QStringList &booked)
{
    viewkit::Shell *shell = viewkit::shell();
    if (booked.isEmpty() || !shell)
        return;
    QString text = booked.first();
    for (qsizetype i = 1; i < booked.size(); ++i) {
        QString next = booked.at(i);
        next[0] = next.at(0).toLower();
        text += QStringLiteral("; ") + next;
    }
    shell->setStatus(text);
}

// The box of the entry that a refusal of its save is about: the job, as the
// card checks it first, then the value the booking's own check names; none
// when the entry is sound and the save failed for another cause.
QWidget *TimeCardView::refusedBox(const EntryPanel &p) const
{
    const CheckedJobNumber job = typedJob();
    if (!job.number)
        return m_cboJob2;
    if (&p == &m_time) {
        switch (TimeEntryStore::problem(typedTime(*job.number)).field) {
        case TimeEntryStore::Field::Employee: return m_cboEmplID;
        case TimeEntryStore::Field::Date: return m_txtDate;
        case TimeEntryStore::Field::Operation: return m_cboOpn;
        case TimeEntryStore::Field::Start: return m_txtTimeIn;
        case TimeEntryStore::Field::End: return m_txtTimeOut;
        case TimeEntryStore::Field::None: return nullptr;
        }
        return nullptr;
    }
    switch (MaterialEntryStore::problem(typedMatl(*job.number)).field) {
    case MaterialEntryStore::Field::Employee: return m_cboEmplID;
    case MaterialEntryStore::Field::Material: return m_cboMatl;
    case MaterialEntryStore::Field::Quantity: return m_txtQty;
    case MaterialEntryStore::Field::None: return nullptr;
    }
    return nullptr;
}

// After a refusal of the entry's save, the keys go on in the box the refusal
// is about (the end time left empty, the job that is no job number), its
// panel switched on: a time or quantity left half typed as the user typed
// it, not selected, the caret at its first blank; a value typed in full and
// a code selected, to be typed again. Otherwise (a failure of another
// cause) the focus stays where the user was.
void TimeCardView::keysToRefusedBox(const EntryPanel &p)
{
    QWidget *box = refusedBox(p);
    if (!box)
        return;
    if (!box->isEnabled())
        switchPanel(m_pnlEmpl->isAncestorOf(box) ? int(EmployeeTool) : p.tool, true);
    viewkit::giveFocusBack(box);
    if (auto *code = qobject_cast<QComboBox *>(box)) {
        code->lineEdit()->selectAll();
    } else if (auto *typed = qobject_cast<QLineEdit *>(box)) {
        const qsizetype blank = maskedText(typed).indexOf(QLatin1Char('_'));
        if (blank >= 0)
            typed->setCursorPosition(int(blank));
        else
            typed->selectAll();
    }
}

// ---- time and material -----------------------------------------------------

void TimeCardView::calcElapsed()
{
    const QString el = elapsedOf(maskedText(m_txtTimeIn), maskedText(m_txtTimeOut));
    m_lblElapsed->setText(el);
    m_btnTimeSave->setEnabled(!el.isEmpty() && m_pnlTime->isEnabled());
}

// Says what is wrong with the start time, or else the end time, typed in
// full or left half typed.
void TimeCardView::showTimeNote()
{
    QString said;
    const std::pair<QLineEdit *, const char *> boxes[] = {{m_txtTimeIn, "Start"}, {m_txtTimeOut, "End"}};
    for (const auto &[box, name] : boxes) {
        const QString text = maskedText(box);
        const bool typed = text.contains(QRegularExpression(QStringLiteral("[0-9]")));
        const bool whole = !text.contains(QLatin1Char('_'));
        if (!typed || (!whole && box->hasFocus()))
            continue;
        if (const QString why = clockTimeReason(text); !why.isEmpty()) {
            said = QStringLiteral("%1 %2: %3.").arg(QString::fromLatin1(name), text, why);
            break;
        }
    }
    note(m_lblTimeNote, said, !said.isEmpty());
}

// The employee and the job a booking goes to, as the boxes hold them: what
// Save takes ("For 05, job 00001006"; the name in its tip).
void TimeCardView::showBookedFor()
{
    const QString empl = m_cboEmplID->emplId();
    const QString job = m_cboJob2->currentText().trimmed();
    const QString text = QStringLiteral("For %1, %2")
                             .arg(empl.isEmpty() ? QStringLiteral("no employee") : empl,
                                  job.isEmpty() ? QStringLiteral("no job") : QStringLiteral("job ") + job);
    QString tip = QStringLiteral("Saved for employee %1").arg(empl);
    if (!empl.isEmpty() && empl == m_namedEmpl && !m_lblEmplName->property("missing").toBool())
        tip += QLatin1Char(' ') + m_lblEmplName->text();
    tip += QStringLiteral(" on job %1").arg(job);
    for (EntryPanel *p : {&m_time, &m_matl}) {
        if (p->bookedFor) {
            p->bookedFor->setText(text);
            p->bookedFor->setToolTip(tip);
        }
    }
}

void TimeCardView::qtyChanged()
{
    bool ok = false;
    const qint64 q = m_txtQty->text().trimmed().toLongLong(&ok);
    m_btnMatlSave->setEnabled(ok && q != 0 && m_pnlMatl->isEnabled());
}

CheckedJobNumber TimeCardView::typedJob() const
{
    const QString typed = m_cboJob2->currentText();
    if (typed.trimmed().isEmpty())
        return {std::nullopt, Outcome::refused(QStringLiteral("Choose the job first."))};
    if (const QString why = bookingCodeProblem(BookingCode::Job, typed); !why.isEmpty())
        return {std::nullopt, Outcome::refused(why)};
    return checkedJobNumber(typed);
}

TimeEntry TimeCardView::typedTime(const JobNumber &job) const
{
    return {m_cboEmplID->currentText(), m_txtDate->date(), job, m_cboOpn->currentText(), maskedText(m_txtTimeIn),
            maskedText(m_txtTimeOut), job.text() == m_jobShownOnFile};
}

MaterialEntry TimeCardView::typedMatl(const JobNumber &job) const
{
    return {m_cboEmplID->currentText(), job, m_cboMatl->currentText(), m_txtQty->text(), job.text() == m_jobShownOnFile};
}

QString TimeCardView::timeProblem() const
{
    const CheckedJobNumber job = typedJob();
    return job.number ? TimeEntryStore::check(typedTime(*job.number)) : job.refusal.message();
}

QString TimeCardView::matlProblem() const
{
    const CheckedJobNumber job = typedJob();
    return job.number ? MaterialEntryStore::check(typedMatl(*job.number)) : job.refusal.message();
}

// Writes a booking; a refusal or failure is shown (and the entry stays), a
// booking made is told on the status line.
bool TimeCardView::book(const std::function<Outcome(db::Database &)> &save, const QString &booked)
{
    viewkit::RefreshHold hold; // no refresh from the DOS files while the booking is written
    Outcome result;
    try {
        db::Database &db = sharedDatabase();
        result = save(db);
    } catch (const Error &err) {
        result = Outcome::failed(err);
    }
    if (!result) {
        viewkit::warn(result, this);
        // A booking that rested on its job: the job is looked up again, so
        // that one another station deleted or archived is said beside it.
        if (!m_jobShownOnFile.isEmpty())
            findInJob();
        return false;
    }
    m_booked = booked;
    if (auto *s = viewkit::shell())
        s->setStatus(booked);
    return true;
}

bool TimeCardView::saveTime()
{
    const CheckedJobNumber job = typedJob();
    if (!job.number) {
        viewkit::warn(job.refusal, this);
        return false;
    }
    const TimeEntry e = typedTime(*job.number);
    return book([&](db::Database &db) { return TimeEntryStore(db, shop::dosContext()).save(e, clock().now()); },
                QStringLiteral("Booked %1 for employee %2 on job %3")
                    .arg(m_lblElapsed->text(), bookedEmployee(e.emplId).value_or(e.emplId.trimmed()), e.job.text()));
}

bool TimeCardView::saveMatl()
{
    padEntry(m_cboMatl, 4);
    const CheckedJobNumber job = typedJob();
    if (!job.number) {
        viewkit::warn(job.refusal, this);
        return false;
    }
    const MaterialEntry e = typedMatl(*job.number);
    return book([&](db::Database &db) { return MaterialEntryStore(db, shop::dosContext()).save(e, clock().now()); },
                QStringLiteral("Booked %1 sheets of %2 on job %3").arg(e.quantity.trimmed(), e.matlCode.trimmed(), e.job.text()));
}

// Enter in the last box of an entry: Save when it may, else what is
// missing, and the keys to the box it is about.
void TimeCardView::saveOrExplain(EntryPanel &p, const QString &why)
{
    if (p.save->isEnabled()) {
        p.save->click();
    } else if (p.frame->isEnabled()) {
        viewkit::warn(why, this);
        keysToRefusedBox(p);
    }
}

// ---- picker entry ----------------------------------------------------------

// Fills out a numeric code in a picker, without a choice from its list, and
// returns the text.
QString TimeCardView::padEntry(QComboBox *picker, int width)
{
    m_allowClick = false;
    picker->setEditText(shop::paddedCode(picker->currentText(), width));
    m_allowClick = true;
    return picker->currentText();
}

// A code too long for the tables a booking writes is refused: its label
// says so, its text is selected to be typed again and, with say, a message
// tells it. False when the code fits.
bool TimeCardView::refuseLongCode(BookingCode code, QComboBox *picker, QLabel *label, bool say)
{
    const QString why = bookingCodeProblem(code, picker->currentText());
    if (why.isEmpty())
        return false;
    beep();
    note(label, why, true);
    picker->lineEdit()->selectAll();
    if (say)
        viewkit::warn(why, this);
    return true;
}

// Shows the job typed; one not in the list beeps.
void TimeCardView::lookUpJob()
{
    if (m_cboJob2->findText(m_cboJob2->currentText(), Qt::MatchFixedString) < 0)
        beep();
    findInJob(); // says plainly when the job is not on file
}

void TimeCardView::jobEntered()
{
    if (m_cboJob2->currentText().trimmed().isEmpty()) {
        beep();
        return;
    }
    padEntry(m_cboJob2, 8);
    m_cboJob2->lineEdit()->selectAll();
    if (refuseLongCode(BookingCode::Job, m_cboJob2, m_lblJobDesc, true)) {
        m_lblOrderAmt->clear();
        return;
    }
    lookUpJob();
}

// A code typed in an entry panel's picker (by Enter, or left): filled out
// and shown; true when an item of the list begins with it, else its text is
// selected to be typed again. A code too long for the tables is refused,
// with a message when it came by Enter.
bool TimeCardView::codeEntered(EntryPanel &p, bool byEnter)
{
    if (p.picker->currentText().trimmed().isEmpty()) {
        beep();
        return false;
    }
    // An operation code too long is refused as typed: filling it out would
    // drop its leading zero and name another operation ("020021" is not 20021).
    if (p.code == BookingCode::Operation && refuseLongCode(p.code, p.picker, p.label, byEnter))
        return false;
    const QString code = padEntry(p.picker, p.codeWidth);
    if (refuseLongCode(p.code, p.picker, p.label, byEnter))
        return false;
    (this->*p.show)();
    for (int i = 0; i < p.picker->count(); ++i)
        if (p.picker->itemText(i).startsWith(code, Qt::CaseInsensitive))
            return true;
    if (p.beepUnlisted)
        beep();
    p.picker->lineEdit()->selectAll();
    return false;
}

// ---- keys ------------------------------------------------------------------

bool TimeCardView::functionKey(QKeyEvent *e, bool act)
{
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
    if (act)
        panelKey(position, true);
    return true;
}

// Tab and Shift+Tab run round the boxes and buttons of the panels that are
// on, and never leave the card.
bool TimeCardView::focusNextPrevChild(bool next)
{
    // The card going out of sight (another view chosen) lets the focus go
    // on to the window, as any view does: it is not kept in a box no one
    // sees, and the box the card goes back to is the one the user left.
    if (!isVisible())
        return HostedView::focusNextPrevChild(next);
    QList<QWidget *> ring;
    for (QWidget *w : m_entryOrder)
        if (w->isEnabled() && w->isVisibleTo(this))
            ring << w;
    if (ring.isEmpty())
        return HostedView::focusNextPrevChild(next);
    const QWidget *focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < ring.size(); ++i)
        if (focus && (ring[i] == focus || ring[i]->isAncestorOf(focus)))
            at = i;
    const qsizetype n = ring.size();
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    ring[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TimeCardView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto *ke = static_cast<QKeyEvent *>(event);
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
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // Enter presses the focused button, as Space does.
        for (QPushButton *b : {m_btnTimeSave, m_btnTimeCancel, m_btnMatlSave, m_btnMatlCancel}) {
            if (watched == b && enter) {
                b->click();
                return true;
            }
        }
        if (isBox(watched, m_cboJob2) && enter) {
            jobEntered();
            return true;
        }
        // A code entered goes on to the entry's first box.
        auto toEntry = [this](EntryPanel &p) {
            if (codeEntered(p, true)) {
                p.boxes.first()->setFocus();
                p.boxes.first()->selectAll();
            }
            return true;
        };
        if (isBox(watched, m_cboOpn) && enter)
            return toEntry(m_time);
        if (isBox(watched, m_cboMatl) && (enter || ke->key() == Qt::Key_Backspace))
            return toEntry(m_matl);
        if (watched == m_txtQty && enter) {
            saveOrExplain(m_matl, matlProblem());
            return true;
        }
        // Tab and Enter leave the date for the job, whatever section of the date has the caret.
        if ((watched == m_txtDate || (watched->parent() == m_txtDate)) && !ke->modifiers()
            && (enter || ke->key() == Qt::Key_Tab)) {
            m_cboJob2->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (watched == m_txtTimeIn && enter) {
            m_txtTimeOut->setFocus();
            return true;
        }
        if (watched == m_txtTimeOut && enter) {
            saveOrExplain(m_time, timeProblem());
            return true;
        }
        break;
    }
    case QEvent::FocusIn: {
        // The card itself passes the focus on to a box (the shell gives the
        // view the focus after a refresh, say).
        if (watched == this) {
            QTimer::singleShot(0, this, [this] {
                if (hasFocus())
                    focusBox();
            });
            break;
        }
        if (auto *got = qobject_cast<QWidget *>(watched))
            for (QWidget *w : m_entryOrder)
                if (w == got || w->isAncestorOf(got))
                    m_lastBox = w;
        // A box entered shows its text selected, so typing replaces it; a
        // box given the focus back (after a dialog, say) is as it was left.
        QLineEdit *le = nullptr;
        if (watched == m_txtTimeIn || watched == m_txtTimeOut || watched == m_txtQty)
            le = static_cast<QLineEdit *>(watched);
        for (QComboBox *c : {static_cast<QComboBox *>(m_cboEmplID), m_cboJob2, m_cboOpn, m_cboMatl})
            if (isBox(watched, c))
                le = c->lineEdit();
        if (le)
            viewkit::selectOnEntry(le, event);
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        if (watched == m_cboEmplID) {
            saveLastEntry();
        } else if (watched == m_cboJob2) {
            saveLastEntry();
            if (!m_cboJob2->currentText().trimmed().isEmpty()) {
                padEntry(m_cboJob2, 8);
                if (refuseLongCode(BookingCode::Job, m_cboJob2, m_lblJobDesc, false))
                    m_lblOrderAmt->clear();
                else
                    lookUpJob();
            }
        } else if (watched == m_txtTimeIn || watched == m_txtTimeOut) {
            QTimer::singleShot(0, this, [this] { showTimeNote(); }); // a time left half typed
        } else {
            for (EntryPanel *p : {&m_time, &m_matl})
                if (watched == p->picker && p->picker->isEnabled() && !p->picker->currentText().trimmed().isEmpty())
                    codeEntered(*p, false);
        }
        break;
    }
    case QEvent::Resize:
        if (watched == m_background)
            realign();
        break;
    default:
        break;
    }
    return HostedView::eventFilter(watched, event);
}

void TimeCardView::refreshOpenView()
{
    loadJobList(m_cboJob2, this);
}

// ---- layout ----------------------------------------------------------------

void TimeCardView::realign()
{
    const QSize s = m_form->sizeHint().boundedTo(m_background->size());
    m_form->setGeometry(QRect(QPoint((m_background->width() - s.width()) / 2, (m_background->height() - s.height()) / 2), s));
    update();
}

void TimeCardView::resizeEvent(QResizeEvent *event)
{
    HostedView::resizeEvent(event);
    realign();
}

void TimeCardView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    viewkit::paintFormBackground(p, this);
    viewkit::paintPanelShadow(p, QRect(m_background->pos() + m_form->pos(), m_form->size()));
}

} // namespace dk::labour
