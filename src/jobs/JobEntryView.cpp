/*
 * Shows and edits job register records (JOBLOG) on a maintenance form: five date boxes with
 * calendar buttons, a due time, client, CSR, product and stock codes with search buttons and
 * looked-up names, a description and a closed-job box. Rows come from the record source;
 * currentRowChanged fills the unbound boxes and showLookups the names, and modeChanged switches
 * buttons and widgets between browsing and editing. A save runs beforeCheck, validateRow, then
 * writeRow and writeDos, all of which read the form through record into a JobRecord that JobStore
 * writes. Keys reach the view through eventFilter and jobKey, and leaving certain boxes applies
 * their entry rules.
 */
#include "JobEntryView.h"

#include "CalendarBuddy.h"
#include "shop/jobs/JobNumbers.h"
#include "shop/jobs/WipTable.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "database/RecordKeys.h"
#include "platform/clock/Clock.h"
#include "platform/files/ShopFiles.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"
#include "shop/DateRange.h"
#include "shop/DosWriteContext.h"
#include "shop/EntryText.h"
#include "viewkit/FailureBox.h"
#include "viewkit/HelpOf.h"
#include "shop/jobs/JobLoaders.h"
#include "viewkit/LookupDialog.h"
#include "viewkit/NavigationBar.h"
#include "viewkit/RecordChanged.h"
#include "viewkit/Notices.h"
#include "viewkit/Shell.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/UserFileDialog.h"
#include "viewkit/WidgetUtils.h"
#include "platform/text/HoursMinutes.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpacerItem>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <functional>

namespace dk::jobs {

using viewkit::NavigationBar;
using shop::Values;

namespace {

// The date columns are shown and typed as text and are unbound: currentRowChanged fills them and
// record parses them; DUEDATE must stay last, as record takes any column after BINDDATE for the
// due date.
const QStringList kDateColumns = {QStringLiteral("STARTDATE"), QStringLiteral("PROOFDATE"), QStringLiteral("PRESSDATE"),
                                  QStringLiteral("BINDDATE"), QStringLiteral("DUEDATE")};

// The boxes that name a record by its key: the product's and the stock item's.
const std::pair<QString, RecordKey> kCodeKeys[] = {{QStringLiteral("PRODCODE"), recordKey::Product},
                                                   {QStringLiteral("STOCKNO"), recordKey::Stock}};

// "17:00" as the masked box gives it; a null time when blank or not a time.
QTime timeOf(const QString &typed, bool *blank)
{
    *blank = CalendarBuddy::isBlank(typed);
    // The blank test comes first, so the caller can tell an empty box, which is allowed, from one
    // that holds a bad time.
    return text::readTypedTime(typed).time();
}

// One entry per search button: the index of kSearches is the index of btnSearch and of the lookup
// dialogs (0 client, 1 product, 2 CSR, 3 stock, 4 job).
struct SearchSpec {
    const char *column;   // the box the key goes into ("" for the job search)
    const char *source, *option1, *option2, *col1, *col2, *hdr1, *hdr2, *title;
};

const SearchSpec kSearches[5] = {
    {"ACCTNO", "SELECT * FROM CLIENT ORDER BY CLIENTID", "By Acct No", "By Acct Name", "CLIENTID", "NAME", "Acct No", "Acct Name", "Search for Client"},
    {"PRODCODE", "SELECT * FROM PROD ORDER BY PRODUCTID", "By Product ID", "By Product Description", "PRODUCTID", "DESC", "Prod ID", "Description", "Search for Product"},
    {"CSRCODE", "SELECT * FROM SALESMEN ORDER BY SLSID", "By CSR ID", "By CSR Name", "SLSID", "SLSNAME", "CSR ID", "CSR Name", "Search for CSR"},
    {"STOCKNO", "SELECT * FROM STOCK ORDER BY STOCKID", "By Stock ID", "By Stock Description", "STOCKID", "DESC", "Stock ID", "Description", "Search for Stock"},
    {"", "SELECT * FROM JOBLOG ORDER BY JOB", "By Job No", "By Job Desc", "JOB", "DESC", "Job No", "Description", "Search for Job Number"},
};

QToolButton *searchButton(const QString &name)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Search"));
    b->setFocusPolicy(Qt::NoFocus);
    // Out of the tab order, like the calendar buttons.
    b->setFixedSize(20, 20);
    return b;
}

QLabel *nameLabel(const QString &name)
{
    auto *l = new QLabel;
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0); background: transparent;"));
    return l; // as wide as its name: the form gives it that room before any other
}

// Puts a widget after the box (and its buddy) in a field's cell.
void addToCell(QLineEdit *edit, QWidget *w)
{
    // The field's cell must have a QHBoxLayout; each widget goes in before the layout's last item,
    // so the widgets added to a cell keep the order they were added in.
    auto *h = qobject_cast<QHBoxLayout *>(edit->parentWidget()->layout());
    h->insertWidget(h->count() - 1, w);
}

// The job number of a job being saved or deleted, as the store takes it:
// only a number in its stored form of eight digits, so that "12" never
// stands for job 00000012; the refusal is the one the save check shows.
CheckedJobNumber savedJobNumber(const QString &text)
{
    // A non-empty text from checkJobNumber is the refusal; only when it is empty is the text
    // turned into a number.
    if (const QString problem = JobStore::checkJobNumber(text); !problem.isEmpty())
        return {std::nullopt, Outcome::refused(problem)};
    return checkedJobNumber(text);
}

} // namespace

// 0 gives "No jobs on file", 1 gives "1 job on file", and larger counts are written with the
// user's locale grouping, such as "1,234 jobs on file" in an English locale.
QString jobCounterText(qint64 n)
{
    if (n == 0)
        return QStringLiteral("No jobs on file");
    if (n == 1)
        return QStringLiteral("1 job on file");
    return QLocale().toString(n) + QStringLiteral(" jobs on file");
}

JobEntryView::JobEntryView(QWidget *parent) : MaintenanceView(QStringLiteral("JOBLOG"), QStringLiteral("JOB"), 15, parent)
{
    setObjectName(QStringLiteral("frmJobLog"));
    m_toolbar = new viewkit::ToolbarLayout(this);
    m_toolbar->setObjectName(QStringLiteral("ToolBar"));
    // A toolbar layout that cannot be read is only logged; the view is still built.
    if (const QString err = m_toolbar->loadLayout(viewkit::ToolbarLayout::layoutPath(QStringLiteral("JobLog.tb"))); !err.isEmpty())
        qWarning("%s", qPrintable(err));
    for (int b = 0; b < m_toolbar->bandCount(); ++b)
        m_toolbar->band(b)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_toolbar, &viewkit::ToolbarLayout::toolClicked, this, [this](const QString &name, bool) { toolClicked(name); });

    // The wait cursor is restored before the warning, so the message is not shown under it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome loaded = withSharedDatabase([this](db::Database &db) {
        // The job log loader is called only when one has been set.
        if (jobs::jobLoaders().loadJobLog)
            jobs::jobLoaders().loadJobLog(db);
        // Load progress goes to the status bar only when there is a shell to show it.
        return loadJobLookups(db, &m_lookups, [](const QString &status) {
            if (viewkit::shell())
                viewkit::shell()->setStatus(status);
        });
    });
    QApplication::restoreOverrideCursor();
    viewkit::warn(loaded, this);

    buildForm();
    setRecordSource(QStringLiteral("SELECT rowid AS RID, * FROM JOBLOG ORDER BY JOB"));
    // A job gone since the entry read it is told in the words of the job
    // register's own refusals.
    editor().staleText = [](const db::Row &read, bool removed, shop::StaleAct act) {
        return removed ? shop::jobGoneText(read.text(QStringLiteral("JOB")).trimmed())
                       : shop::changedMeanwhileText(QStringLiteral("job"), false, act, shop::dosContext().compatible);
    };
    finishSetup();
}

JobEntryView::~JobEntryView() = default;

void JobEntryView::buildForm()
{
    // The eight header buttons: the bar without its find button.
    NavigationBar *nav = navigationBar();
    if (QToolButton *find = nav->button(NavigationBar::Find))
        find->parentWidget()->hide();
    nav->button(NavigationBar::Add)->setToolTip(QStringLiteral("Add New Record"));
    nav->button(NavigationBar::Cancel)->setToolTip(QStringLiteral("Cancel Add/Edit"));
    // The edit button is found by name; modeChanged and jobKey use it without a null check, so the
    // header must hold a button named btnEdit.
    m_btnEdit = findChild<QToolButton *>(QStringLiteral("btnEdit"));
    lblNumJobs = new QLabel(headerPanel());
    lblNumJobs->setObjectName(QStringLiteral("lblNumJobs"));
    lblNumJobs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblNumJobs->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0); background: transparent;"));
    lblNumJobs->setMinimumWidth(120);
    headerPanel()->layout()->addWidget(lblNumJobs);

    // Each date box is unbound, masked to 99/99/9999 and given a calendar button; the buttons are
    // kept in m_calendars so modeChanged can show them only while a job is edited.
    auto date = [this](const QString &column, const QString &name, const QString &caption, int row, int col) {
        viewkit::Field &f = addField(column, name, caption, 10, row, col, 1, 84);
        f.bound = false;
        QLineEdit *e = f.edit;
        e->setInputMask(QStringLiteral("99/99/9999"));
        auto *buddy = new CalendarBuddy(e);
        buddy->setObjectName(QStringLiteral("aac") + name);
        addToCell(e, buddy);
        m_calendars << buddy;
    };
    date(QStringLiteral("STARTDATE"), QStringLiteral("StartDate"), QStringLiteral("S&tart Date:"), 0, 0);
    date(QStringLiteral("PROOFDATE"), QStringLiteral("ProofDate"), QStringLiteral("Pr&oof Date:"), 0, 2);
    date(QStringLiteral("PRESSDATE"), QStringLiteral("PressDate"), QStringLiteral("P&ress Date:"), 1, 0);
    date(QStringLiteral("BINDDATE"), QStringLiteral("BindDate"), QStringLiteral("&Bind Date:"), 1, 2);
    date(QStringLiteral("DUEDATE"), QStringLiteral("DueDate"), QStringLiteral("D&ue Date:"), 2, 0);
    {
        // The due time is unbound too; currentRowChanged and applyEntryRules fill a blank one with
        // 17:00.
        viewkit::Field &f = addField(QStringLiteral("DUETIME"), QStringLiteral("DueTime"), QStringLiteral("&Due Time:"), 5, 2, 2, 1, 50);
        f.bound = false;
        f.edit->setInputMask(QStringLiteral("99:99"));
    }
    addField(QStringLiteral("ACCTNO"), QStringLiteral("AcctNo"), QStringLiteral("&Acct No:"), 10, 3, 0, 1, 92);
    // Search buttons take the index of their kSearches entry, not their place on the form.
    btnSearch[0] = searchButton(QStringLiteral("btnSearch0"));
    addToCell(box(QStringLiteral("ACCTNO")), btnSearch[0]);
    addField(QStringLiteral("JOB"), QStringLiteral("JobNo"), QStringLiteral("Job No:"), 8, 3, 2, 1, 74);
    btnSearch[4] = searchButton(QStringLiteral("btnSearch4"));
    addToCell(box(QStringLiteral("JOB")), btnSearch[4]);

    auto *grid = fieldGrid();
    auto *nameCaption = new QLabel(QStringLiteral("Acct Name:"));
    nameCaption->setProperty("role", QStringLiteral("caption"));
    nameCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblName = new QLabel;
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setProperty("role", QStringLiteral("display"));
    lblName->setIndent(0); // in line with the boxes' texts
    lblName->setFixedHeight(22);
    grid->addWidget(nameCaption, 4, 0);
    grid->addWidget(lblName, 4, 1, 1, 3);
    // The closed-job box is not a field: memberValues gives its state to the save as STATUS.
    chkStatus = new QCheckBox(QStringLiteral("&Closed Job"));
    chkStatus->setObjectName(QStringLiteral("chkStatus"));
    chkStatus->setStyleSheet(QStringLiteral("font-weight: bold; background: transparent;"));
    grid->addWidget(chkStatus, 4, 4, 1, 2, Qt::AlignRight);

    addField(QStringLiteral("PHONE"), QStringLiteral("Phone"), QStringLiteral("P&hone:"), 14, 5, 0, 1, 110);
    addField(QStringLiteral("CSRCODE"), QStringLiteral("CSR"), QStringLiteral("CSR:"), 2, 5, 2, 1, 36).display->setObjectName(QStringLiteral("lblCSRCode"));
    btnSearch[2] = searchButton(QStringLiteral("btnSearch2"));
    addToCell(box(QStringLiteral("CSRCODE")), btnSearch[2]);
    lblCSR = nameLabel(QStringLiteral("lblCSR"));
    addToCell(box(QStringLiteral("CSRCODE")), lblCSR);

    addField(QStringLiteral("PRODCODE"), QStringLiteral("ProdCode"), QStringLiteral("&Prod Code:"), 2, 6, 0, 3, 30);
    btnSearch[1] = searchButton(QStringLiteral("btnSearch1"));
    addToCell(box(QStringLiteral("PRODCODE")), btnSearch[1]);
    lblProdDesc = nameLabel(QStringLiteral("lblProdDesc"));
    addToCell(box(QStringLiteral("PRODCODE")), lblProdDesc);

    addField(QStringLiteral("QUOTENO"), QStringLiteral("Quote"), QStringLiteral("&Quote:"), 8, 7, 0, 1, 74);
    addField(QStringLiteral("QTY"), QStringLiteral("Qty"), QStringLiteral("Qt&y:"), 8, 7, 2, 1, 70, true);
    addField(QStringLiteral("ESTCOST"), QStringLiteral("EstCost"), QStringLiteral("E&st Cost:"), 8, 8, 0, 1, 74, true);
    addField(QStringLiteral("ESTHRS"), QStringLiteral("EstHrs"), QStringLiteral("&Est Hrs:"), 8, 8, 2, 1, 70, true);
    addField(QStringLiteral("STOCKNO"), QStringLiteral("StockID"), QStringLiteral("Stoc&k ID:"), 4, 9, 0, 3, 44);
    btnSearch[3] = searchButton(QStringLiteral("btnSearch3"));
    addToCell(box(QStringLiteral("STOCKNO")), btnSearch[3]);
    lblStockDesc = nameLabel(QStringLiteral("lblStockDesc"));
    addToCell(box(QStringLiteral("STOCKNO")), lblStockDesc);

    auto *descCaption = new QLabel(QStringLiteral("&Job Desc:"));
    descCaption->setProperty("role", QStringLiteral("caption"));
    descCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto *descCell = new QWidget;
    auto *dh = new QHBoxLayout(descCell);
    dh->setContentsMargins(0, 0, 0, 0);
    lblDescription = new QLabel(descCell);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setProperty("role", QStringLiteral("display"));
    lblDescription->setIndent(0);
    lblDescription->setWordWrap(true);
    lblDescription->setTextFormat(Qt::PlainText);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtDescription = new QPlainTextEdit(descCell);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    // The description shows in three lines, at a width of its own that the
    // text does not change (so that the form keeps its shape from job to
    // job), narrower on a small window; the whole of a longer one is in the
    // tooltip of the label and scrolls in the box.
    for (QWidget *w : {static_cast<QWidget *>(lblDescription), static_cast<QWidget *>(txtDescription)}) {
        w->setFixedHeight(58);
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    txtDescription->setTabChangesFocus(true);
    // setPlainText fires textChanged again, but then the text is 255 characters, so the handler
    // stops there. Example: pasting 300 characters keeps the first 255 with the cursor after the
    // last.
    connect(txtDescription, &QPlainTextEdit::textChanged, this, [this] {
        // The column holds 255 characters; more is not taken.
        const QString t = txtDescription->toPlainText();
        if (t.size() > 255) {
            QTextCursor c = txtDescription->textCursor();
            txtDescription->setPlainText(t.left(255));
            c.setPosition(255);
            txtDescription->setTextCursor(c);
        }
    });
    dh->addWidget(lblDescription);
    dh->addWidget(txtDescription);
    descCaption->setBuddy(txtDescription);
    grid->addWidget(descCaption, 10, 0);
    grid->addWidget(descCell, 10, 1, 1, 3);
    // With both description widgets' width policy Ignored, the cell has no width hint of its own;
    // this spacer gives the cell its width.
    grid->addItem(new QSpacerItem(231, 0, QSizePolicy::Preferred, QSizePolicy::Minimum), 10, 1, 1, 3);
    grid->addWidget(actionButtons(), 10, 4, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->setVerticalSpacing(3);
    grid->setContentsMargins(10, 6, 12, 6);

    // Buttons 0 to 4 call search with their own index.
    for (int i = 0; i < 5; ++i)
        connect(btnSearch[i], &QToolButton::clicked, this, [this, i] { search(i); });
    // From Stock ID, Tab goes on to the description box.
    setTabOrder(box(QStringLiteral("STOCKNO")), txtDescription);
}

// Null for a column with no field; text then gives an empty string.
QLineEdit *JobEntryView::box(const QString &column) const
{
    const viewkit::Field *f = field(column);
    return f ? f->edit : nullptr;
}

QString JobEntryView::text(const QString &column) const
{
    QLineEdit *b = box(column);
    return b ? b->text() : QString();
}

// The job number as stored in the current row, not as the box shows it; used to spot a changed
// number, to delete and to print a ticket.
QString JobEntryView::storedJob() const
{
    return records().hasCurrent() ? records().current().text(QStringLiteral("JOB")) : QString();
}

QString JobEntryView::counterText() const
{
    return lblNumJobs->text();
}

bool JobEntryView::mayHost()
{
    // Starts as Checking, so the message names a step even if checkWIP fails before it sets one.
    WipStep failedAt = WipStep::Checking;
    const Outcome wip = withSharedDatabase([&](db::Database &db) { return checkWIP(db, &failedAt); });
    if (!wip.ok()) {
        const QString text = wip.message() + wipStepText(failedAt);
        // A database failure shows as an error, a refusal as a warning; either way the view is not
        // opened.
        if (wip.isFailed())
            viewkit::showFailure(text, viewkit::FailureKind::Error, this);
        else
            viewkit::warn(text, this);
        return false;
    }
    return MaintenanceView::mayHost();
}

void JobEntryView::reentered()
{
    // Chosen again in the list bar: the jobs read afresh, from the first.
    if (mode() == Mode::Browse) {
        requery();
        showFirstRow();
    }
}

void JobEntryView::refreshOpenView()
{
    // A job being entered is left alone (it is read again when it has been
    // saved or cancelled); a job browsed stays the job shown, and one gone
    // meanwhile gives way to the nearest, which the view says.
    if (mode() == Mode::Browse)
        rereadInPlace();
}

QString JobEntryView::recordName(const db::Row &row) const
{
    // The number, and the client and the first line of the description
    // that tell a job from its neighbours.
    QStringList what;
    // Example: job 00001234 with client name N and description D gives "job 00001234 (N, D)"; with
    // both blank, "job 00001234".
    for (const QString &c : {QStringLiteral("ACCTNAME"), QStringLiteral("DESC")})
        if (const QString t = row.text(c).trimmed(); !t.isEmpty())
            what << t;
    const QString job = QStringLiteral("job ") + row.text(QStringLiteral("JOB")).trimmed();
    return what.isEmpty() ? job : QStringLiteral("%1 (%2)").arg(job, what.join(QStringLiteral(", ")));
}

// ---- the record ------------------------------------------------------------

void JobEntryView::currentRowChanged()
{
    const bool adding = mode() == Mode::Adding;
    // While a job is added nothing of the current row is shown: the date boxes, description and
    // names are cleared.
    const bool has = records().hasCurrent() && !adding;
    for (const QString &c : kDateColumns) {
        const QString t = has ? shop::dateText(records().current().date(c)) : QString();
        const viewkit::Field *f = field(c);
        // The date boxes are unbound, so both the browse display and the edit box are set here.
        f->display->setText(t);
        f->edit->setText(t);
    }
    QString due;
    if (has && !records().current().isNull(QStringLiteral("DUETIME")))
        due = text::clockText(records().current().time(QStringLiteral("DUETIME")));
    field(QStringLiteral("DUETIME"))->display->setText(due);
    // A job without a due time is due at the end of the day.
    field(QStringLiteral("DUETIME"))->edit->setText(due.isEmpty() ? QStringLiteral("17:00") : due);
    if (adding) {
        // A new job starts today and open.
        field(QStringLiteral("STARTDATE"))->edit->setText(shop::dateText(clock().today()));
        chkStatus->setChecked(false);
    } else if (has) {
        // Any STATUS other than 0 ticks the closed box.
        chkStatus->setChecked(records().current().integer(QStringLiteral("STATUS")) != 0);
    }
    const QString desc = has ? records().current().text(QStringLiteral("DESCRIPTION")) : QString();
    lblDescription->setText(desc);
    lblDescription->setToolTip(desc);
    txtDescription->setPlainText(desc);
    // The account shown is remembered, so clientChanged fills the phone only when the account
    // really changes.
    m_lastAcct = text(QStringLiteral("ACCTNO"));
    showLookups();
}

void JobEntryView::showLookups()
{
    const bool has = records().hasCurrent() && mode() != Mode::Adding;
    const QString acct = text(QStringLiteral("ACCTNO"));
    // The client's own name and phone when the account is known; the job's
    // stored ones otherwise. Nothing here writes the job.
    if (m_lookups.client.has(acct)) {
        lblName->setText(m_lookups.client.name(acct));
        field(QStringLiteral("PHONE"))->display->setText(m_lookups.client.extraOf(acct));
    } else {
        lblName->setText(has && mode() != Mode::Adding ? records().current().text(QStringLiteral("ACCTNAME")) : QString());
        // While editing, the phone display is left as it is.
        if (mode() == Mode::Browse)
            field(QStringLiteral("PHONE"))->display->setText(has ? records().current().text(QStringLiteral("PHONE")) : QString());
    }
    lblProdDesc->setText(m_lookups.prod.name(text(QStringLiteral("PRODCODE"))));
    lblCSR->setText(m_lookups.csr.name(text(QStringLiteral("CSRCODE"))));
    lblStockDesc->setText(m_lookups.stock.name(text(QStringLiteral("STOCKNO"))));
}

// A new account number brings its client's phone into the phone box.
void JobEntryView::clientChanged()
{
    const QString acct = text(QStringLiteral("ACCTNO"));
    // An account left unchanged, or one not in the client list, leaves the phone box alone, so a
    // phone the user typed is kept.
    if (acct != m_lastAcct && m_lookups.client.has(acct))
        box(QStringLiteral("PHONE"))->setText(m_lookups.client.extraOf(acct));
    m_lastAcct = acct;
    showLookups();
}

void JobEntryView::modeChanged(bool browse)
{
    const bool has = records().hasCurrent();
    const bool adding = mode() == Mode::Adding;
    NavigationBar *nav = navigationBar();
    const int index = records().index();
    const int count = records().count();
    const bool onRow = browse && has;
    // The move buttons follow the row's place. Example: on row 0 of 1, First, Previous, Next and
    // Last are all off; on row 2 of 10, all four are on.
    m_btnEdit->setEnabled(onRow);
    nav->setButtonEnabled(NavigationBar::First, onRow && index > 0);
    nav->setButtonEnabled(NavigationBar::Previous, onRow && index > 0);
    nav->setButtonEnabled(NavigationBar::Next, onRow && index < count - 1);
    nav->setButtonEnabled(NavigationBar::Last, onRow && index < count - 1);
    nav->setButtonEnabled(NavigationBar::Add, browse);
    nav->setButtonEnabled(NavigationBar::Delete, onRow);
    nav->setButtonEnabled(NavigationBar::Cancel, !browse);
    nav->setButtonEnabled(NavigationBar::Save, !browse);
    // The code searches (0 to 3) work only while editing; the job search (4) only while browsing.
    for (int i = 0; i < 4; ++i)
        btnSearch[i]->setEnabled(!browse);
    btnSearch[4]->setEnabled(browse);
    // The job number names the job's lines and DOS files: it is typed (or
    // drawn) for a new job only.
    box(QStringLiteral("JOB"))->setReadOnly(!adding);
    chkStatus->setEnabled(!browse);
    for (auto *c : m_calendars)
        c->setVisible(!browse);
    lblDescription->setVisible(browse);
    txtDescription->setVisible(!browse);
    // The counter is reset on each change of mode, from the number of rows read.
    lblNumJobs->setText(jobCounterText(count));
    if (!browse)
        m_lastAcct = text(QStringLiteral("ACCTNO"));
}

Values JobEntryView::memberValues() const
{
    // The two values that are not fields: the description text and the closed box as "1" or "0",
    // which record reads back.
    return {{QStringLiteral("DESCRIPTION"), txtDescription->toPlainText()},
            {QStringLiteral("STATUS"), chkStatus->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}};
}

// ---- entry rules -----------------------------------------------------------

void JobEntryView::applyEntryRules()
{
    if (QLineEdit *b = box(QStringLiteral("ACCTNO")))
        b->setText(b->text().toUpper());
    if (QLineEdit *b = box(QStringLiteral("CSRCODE")))
        b->setText(b->text().toUpper());
    // Product and stock codes are padded to their key width.
    for (const auto &[column, key] : kCodeKeys)
        if (QLineEdit *b = box(column))
            b->setText(shop::paddedCode(b->text(), key.width));
    if (QLineEdit *b = box(QStringLiteral("DUETIME")); b && CalendarBuddy::isBlank(b->text()))
        b->setText(QStringLiteral("17:00"));
    // A new job's number is put into its stored form; text that is not a job number stays as
    // typed, trimmed, for the save checks to refuse.
    if (QLineEdit *b = box(QStringLiteral("JOB")); b && mode() == Mode::Adding)
        b->setText(typedJobNumber(b->text()).value_or(b->text().trimmed()));
}

// Leaving the job-number box of a new job: an empty box draws the next
// number; a number typed is given its eight digits and must not be on file.
void JobEntryView::jobNumberExitRule()
{
    QLineEdit *b = box(QStringLiteral("JOB"));
    // m_inExitRule keeps a nested call from running the rule again while it is still running.
    if (!b->isVisible() || mode() != Mode::Adding || m_inExitRule)
        return;
    m_inExitRule = true;
    const QString typed = b->text();
    if (typed.isEmpty()) {
        QString drawn;
        // The next number is drawn with the break job number from the program state; if drawing
        // fails, the box stays empty and the warning is shown.
        const Outcome o = withSharedDatabase([&](db::Database &db) { return nextJobNo(db, state().breakJob(), &drawn); });
        if (o.ok())
            b->setText(drawn);
        else
            viewkit::warn(o, this);
    } else if (const std::optional<QString> job = typedJobNumber(typed); !job) {
        // A number that cannot be read is cleared with a beep, so that leaving the empty box later
        // draws a number.
        QApplication::beep();
        b->clear();
    } else {
        b->setText(*job);
        // A number already in the register is refused with a message, and the box keeps it for the
        // user to type over.
        if (JobStore(sharedDatabase(), state().breakJob()).jobExists(b->text())) {
            QApplication::beep();
            prompter().message(QStringLiteral("Job '%1' already exist.  Please assign a new job or blank this field to let the system assign one automatically.")
                                   .arg(b->text()),
                               programTitle(), viewkit::helpOf(this), Prompter::Icon::Information, Prompter::Buttons::Ok, this);
            // Back in Job No, its number selected to be typed over, once the
            // move out of the box has ended (the box drops its selection as
            // it loses the focus).
            QTimer::singleShot(0, b, [b] {
                b->setFocus(Qt::OtherFocusReason);
                b->selectAll();
            });
        }
    }
    m_inExitRule = false;
}

// ---- saving ----------------------------------------------------------------

void JobEntryView::beforeCheck()
{
    // A new job with a blank number draws the next one as it is written,
    // inside the save's transaction (JobStore::writeJob).
    applyEntryRules();
    // The client's name label follows the account as it stands after the entry rules.
    if (m_lookups.client.has(text(QStringLiteral("ACCTNO"))))
        lblName->setText(m_lookups.client.name(text(QStringLiteral("ACCTNO"))));
}

Outcome JobEntryView::record(const Values &row, JobRecord *job) const
{
    // The first bad value returns a refusal and leaves job partly filled; the caller uses job only
    // after done.
    auto fail = [](const QString &message) { return Outcome::refused(message); };
    job->job = row.value(QStringLiteral("JOB")).trimmed();
    for (const QString &c : kDateColumns) {
        const QString t = row.value(c);
        const QDate d = CalendarBuddy::dateOf(t);
        // A blank date box gives a null date; a box that is not blank and not a date, such as
        // "13/45/2020", is refused with its caption.
        if (!CalendarBuddy::isBlank(t) && !d.isValid())
            return fail(QStringLiteral("%1 \"%2\" is not a date (mm/dd/yyyy).").arg(captionOf(c), t));
        if (c == QLatin1String("STARTDATE")) job->startDate = d;
        else if (c == QLatin1String("PROOFDATE")) job->proofDate = d;
        else if (c == QLatin1String("PRESSDATE")) job->pressDate = d;
        else if (c == QLatin1String("BINDDATE")) job->bindDate = d;
        else job->dueDate = d;
    }
    bool blank = false;
    job->dueTime = timeOf(row.value(QStringLiteral("DUETIME")), &blank);
    if (!blank && !job->dueTime.isValid())
        return fail(QStringLiteral("Due Time \"%1\" is not a time of day (hh:mm).").arg(row.value(QStringLiteral("DUETIME"))));
    job->acctNo = row.value(QStringLiteral("ACCTNO"));
    // The client's name goes with its account number; an account the client
    // list does not know keeps the name the job had.
    job->acctName = m_lookups.client.has(job->acctNo)
                        ? m_lookups.client.name(job->acctNo).left(25)
                        : (mode() == Mode::Adding || !records().hasCurrent() ? QString() : records().current().text(QStringLiteral("ACCTNAME")));
    job->phone = row.value(QStringLiteral("PHONE"));
    job->prodCode = row.value(QStringLiteral("PRODCODE"));
    job->quoteNo = row.value(QStringLiteral("QUOTENO"));
    // A blank Est Hrs is stored as "0"; any other text is passed on as typed.
    job->estHrs = row.value(QStringLiteral("ESTHRS")).trimmed().isEmpty() ? QStringLiteral("0") : row.value(QStringLiteral("ESTHRS"));
    job->csrCode = row.value(QStringLiteral("CSRCODE"));
    job->stockNo = row.value(QStringLiteral("STOCKNO"));
    job->description = row.value(QStringLiteral("DESCRIPTION"));
    job->closed = row.value(QStringLiteral("STATUS")) == QLatin1String("1");
    const QString qty = row.value(QStringLiteral("QTY"));
    // Qty: blank means 1, "3" gives 3, and "2.5" or text that is not a number is refused.
    if (qty.trimmed().isEmpty()) {
        job->qty = 1;
    } else {
        const auto v = shop::entryNumber(qty);
        if (!v || *v != std::floor(*v))
            return fail(QStringLiteral("Qty must be a whole number (\"%1\" is not).").arg(qty.trimmed()));
        job->qty = qint64(*v);
    }
    const QString cost = row.value(QStringLiteral("ESTCOST"));
    if (cost.trimmed().isEmpty()) {
        // Est Cost: blank means 0, and any number is taken, fractions too.
        job->estCost = 0;
    } else {
        const auto v = shop::entryNumber(cost);
        if (!v)
            return fail(QStringLiteral("Est Cost must be a number (\"%1\" is not).").arg(cost.trimmed()));
        job->estCost = *v;
    }
    return Outcome::done();
}

QString JobEntryView::validateRow(const Values &row)
{
    JobRecord job;
    // Form values are checked first, then codes, then the job number, then the job as a whole by
    // JobStore::checkJob.
    const Outcome read = record(row, &job);
    if (!read)
        return read.message();
    // The product and stock codes name records by their keys: digits only,
    // filled out. A code the job was saved with stands as it is.
    for (const auto &[column, key] : kCodeKeys) {
        const QString code = row.value(column).trimmed();
        // A code unchanged from the stored job is not checked, so a job saved with a code in an
        // older form can still be edited.
        const bool kept = mode() == Mode::Editing && records().hasCurrent() && code == records().current().text(column).trimmed();
        if (!code.isEmpty() && !kept && !dk::keyOf(code, key.width))
            return keyFormText(captionOf(column), key.width);
    }
    // The number typed is compared with the stored one; the JOB box is read-only while editing, so
    // this catches a row whose values were changed another way.
    if (mode() == Mode::Editing && job.job != storedJob())
        return QStringLiteral("The job number of a saved job cannot be changed.");
    if (mode() == Mode::Adding && job.job.isEmpty())
        job.job = QStringLiteral("00000000"); // stands for the number the save draws
    return JobStore::checkJob(job);
}

QString JobEntryView::duplicateText(const Values &row) const
{
    return QStringLiteral("Job '%1' already exist.  Please assign a new job or blank this field to let the system assign one automatically.")
        .arg(row.value(QStringLiteral("JOB")));
}

Outcome JobEntryView::writeRow(db::Database &db, const Values &row, bool isNew, qint64 &rid)
{
    JobRecord job;
    const Outcome read = record(row, &job);
    if (!read)
        return read;
    // A new job with a blank number has none: the save draws one.
    std::optional<JobNumber> number, stored;
    // Only a new job with a blank number goes to the store with no number, for writeJob to draw
    // one; any other number must pass the eight-digit check.
    if (!isNew || !job.job.isEmpty()) {
        const CheckedJobNumber typed = savedJobNumber(job.job);
        if (!typed.number)
            return typed.refusal;
        number = typed.number;
    }
    // An edited job also passes its stored number, so the store can find the row being replaced.
    if (!isNew) {
        const CheckedJobNumber current = savedJobNumber(storedJob());
        if (!current.number)
            return current.refusal;
        stored = current.number;
    }
    const Outcome o = JobStore::writeJob(db, job, number, stored, state().breakJob(), &rid);
    // writeDos reads the written row by this rid.
    m_writtenRid = rid;
    return o;
}

// In compatible mode the job as saved goes into the DOS job register too,
// so that the DOS version sees it and the refresh reads the same values back.
Outcome JobEntryView::writeDos(const dos::Context &dos, const shop::Values &, const shop::Values &, bool &)
{
    return JobStore::writeJobToDos(*dos.db, m_writtenRid, dos);
}

void JobEntryView::deleteCurrent()
{
    if (mode() != Mode::Browse || !records().hasCurrent())
        return;
    // The question names the job and what goes with it: its lines, whose
    // bookings and minutes leave every store with them.
    QString lines;
    try {
        // Reading the lines to name them can fail; the question then uses a general sentence
        // instead of stopping the delete.
        lines = JobStore::linesWords(JobStore(sharedDatabase(), state().breakJob()).linesOf(storedJob()));
    } catch (const db::DbError &) {
        lines = QStringLiteral("Its labour and material lines are deleted with it.");
    }
    if (!viewkit::confirmDelete({recordName(records().current()), lines}, this))
        return;
    // A stored number that is not in eight-digit form is not deleted: its refusal takes the place
    // of the delete's outcome and is shown by the warning below.
    const CheckedJobNumber job = savedJobNumber(storedJob());
    // The job as shown: one another station changed or deleted since is not
    // deleted, and is shown as it stands.
    const db::Row shown = records().current();
    const Outcome deleted = job.number ? withSharedDatabase([&](db::Database &db) {
        return JobStore(db, state().breakJob()).deleteJob(*job.number, shop::dosContext(), shown);
    })
                                       : job.refusal;
    // A job changed or removed by another station is not deleted; the view rereads and shows it as
    // it now stands, staying on it.
    if (deleted.isStale()) {
        viewkit::tellNotDeleted(deleted, recordNoun(), this);
        rereadInPlace();
        setFocus();
        return;
    }
    viewkit::warn(deleted, this);
    // After a delete, or a refusal, the list is read again from the first job.
    requery();
    showFirstRow();
    setFocus();
}

// ---- searches --------------------------------------------------------------

viewkit::LookupDialog *JobEntryView::dialog(int index)
{
    // Each dialog is built on first use and kept; the four code dialogs are filled once from the
    // lookup tables read at load, and the job dialog (index 4) has no table and reads its list
    // from the query.
    if (!m_dialogs[index]) {
        auto *d = new viewkit::LookupDialog(viewkit::helpOf(this), this);
        d->setObjectName(QStringLiteral("frmLookup%1").arg(index));
        const LookupTable *t = index == 0 ? &m_lookups.client : index == 1 ? &m_lookups.prod
                               : index == 2 ? &m_lookups.csr : index == 3 ? &m_lookups.stock : nullptr;
        if (t)
            for (int i = 0; i < t->keys.size(); ++i)
                d->addItem(t->keys.at(i), t->descs.at(i));
        m_dialogs[index] = d;
    }
    return m_dialogs[index];
}

void JobEntryView::search(int index)
{
    // Keys and buttons both come here, so a disabled search or an index outside 0 to 4 does
    // nothing.
    if (index < 0 || index > 4 || !btnSearch[index]->isEnabled())
        return;
    const SearchSpec &s = kSearches[index];
    viewkit::LookupRequest r;
    r.vsRecordSource = QString::fromLatin1(s.source);
    r.vsOption1 = QString::fromLatin1(s.option1);
    r.vsOption2 = QString::fromLatin1(s.option2);
    r.vsCol1 = QString::fromLatin1(s.col1);
    r.vsCol2 = QString::fromLatin1(s.col2);
    r.vsHdr1 = QString::fromLatin1(s.hdr1);
    r.vsHdr2 = QString::fromLatin1(s.hdr2);
    r.vsTitle = QString::fromLatin1(s.title);
    r.vbDestroy = false;
    r.vbShow = true;
    // The job list is read afresh at every search; the others keep the lists read at load.
    r.vbLoad = index == 4;
    QString result;
    try {
        if (index == 4) {
            r.vsSelected = text(QStringLiteral("JOB"));
            // Job numbers are shown in their eight-digit form.
            r.vsFormat1 = QStringLiteral("00000000");
        } else {
            r.vsSelected = text(QString::fromLatin1(s.column));
        }
        result = dialog(index)->lookUp(r);
    } catch (const db::DbError &e) {
        viewkit::warn(Outcome::failed(e), this);
    }
    if (!result.isEmpty()) {
        if (index == 4) {
            // The job chosen is found among the rows read and the source moved to its rid; a job
            // not among them leaves the view where it was.
            for (int i = 0; i < records().count(); ++i) {
                if (records().row(i).text(QStringLiteral("JOB")) == result) {
                    source().moveToRid(records().row(i).integer(QStringLiteral("RID")));
                    requery();
                    break;
                }
            }
        } else {
            QLineEdit *b = box(QString::fromLatin1(s.column));
            // A key longer than the box allows is refused, not cut.
            if (result.size() > b->maxLength()) {
                viewkit::warn(QStringLiteral("%1 \"%2\" is longer than the %3 characters a job can hold; it was not taken.")
                                  .arg(captionOf(QString::fromLatin1(s.column)), result)
                                  .arg(b->maxLength()),
                              this);
            } else {
                b->setText(result);
                // A client chosen from the search also brings in its phone, as typing a new
                // account does.
                if (index == 0)
                    clientChanged();
            }
        }
    }
    showLookups();
}

// ---- keys and tools --------------------------------------------------------

JobEntryView::KeyAction JobEntryView::jobKey(QKeyEvent *e, bool act)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    NavigationBar *nav = navigationBar();
    auto enabled = [&](NavigationBar::Position p) { return nav->button(p)->isEnabled(); };
    const bool browse = mode() == Mode::Browse;
    // A key whose button is disabled is swallowed and does nothing; a key pressed with modifiers
    // it does not take is passed on.
    auto button = [&](NavigationBar::Position p, bool modsOk, const std::function<void()> &step) {
        if (!enabled(p))
            return KeyAction::Swallow;
        if (!modsOk && mods)
            return KeyAction::PassOn;
        if (act)
            step();
        return KeyAction::Swallow;
    };
    switch (e->key()) {
    case Qt::Key_F2:
        if (!m_btnEdit->isEnabled())
            return KeyAction::PassOn;
        if (act)
            startEdit();
        return KeyAction::Swallow;
    // Home is swallowed while First is disabled; with First on, Home alone while browsing moves to
    // the first row, and Home with a modifier is passed on. End does the same with Last.
    case Qt::Key_Home:
        if (!enabled(NavigationBar::First))
            return KeyAction::Swallow;
        return browse && !mods ? button(NavigationBar::First, false, [this] { moveFirst(); }) : KeyAction::PassOn;
    case Qt::Key_End:
        if (!enabled(NavigationBar::Last))
            return KeyAction::Swallow;
        return browse && !mods ? button(NavigationBar::Last, false, [this] { moveLast(); }) : KeyAction::PassOn;
    case Qt::Key_PageUp: return button(NavigationBar::Previous, false, [this] { movePrevious(); });
    case Qt::Key_PageDown: return button(NavigationBar::Next, false, [this] { moveNext(); });
    // Insert, Escape and F10 act with any modifiers held.
    case Qt::Key_Insert: return button(NavigationBar::Add, true, [this] { addRecord(true); });
    case Qt::Key_Escape: return button(NavigationBar::Cancel, true, [this] { cancel(); });
    case Qt::Key_F10: return button(NavigationBar::Save, true, [this] { save(); });
    // Only Alt+D deletes; D without Alt, or Alt with other modifiers while Delete is on, is passed
    // on.
    case Qt::Key_D:
        if (!(mods & Qt::AltModifier))
            return KeyAction::PassOn;
        if (!enabled(NavigationBar::Delete))
            return KeyAction::Swallow;
        if (mods != Qt::AltModifier)
            return KeyAction::PassOn;
        if (act)
            deleteCurrent();
        return KeyAction::Swallow;
    case Qt::Key_F:
        // No find key in this view: Ctrl+F goes to the box.
        return mods & Qt::ControlModifier ? KeyAction::PassOn : KeyAction::NotMine;
    case Qt::Key_F4:
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F11:
        // These keys act only with no modifiers: F4 opens printer setup, F5 prints a ticket, and
        // F6, F7 and F11 click the toolbar's PREVIEW, PRINTER and FORM tools.
        if (mods)
            return KeyAction::PassOn;
        if (act) {
            switch (e->key()) {
            case Qt::Key_F4: toolClicked(QStringLiteral("SETUP")); break;
            case Qt::Key_F5: toolClicked(QStringLiteral("JOBTICKET")); break;
            case Qt::Key_F6: m_toolbar->click(QStringLiteral("PREVIEW")); break;
            case Qt::Key_F7: m_toolbar->click(QStringLiteral("PRINTER")); break;
            default: m_toolbar->click(QStringLiteral("FORM")); break;
            }
        }
        return KeyAction::Swallow;
    default:
        return KeyAction::NotMine;
    }
}

bool JobEntryView::ticketToPreview() const
{
    // With no PREVIEW tool on the bar a ticket is previewed; otherwise the tool's checked state
    // chooses preview or printer.
    return !m_toolbar->tool(QStringLiteral("PREVIEW")) || m_toolbar->isChecked(QStringLiteral("PREVIEW"));
}

void JobEntryView::toolClicked(const QString &name)
{
    if (name == QLatin1String("SETUP")) {
        m_report.printerSetup(this);
    } else if (name == QLatin1String("JOBTICKET")) {
        printJobTicket(ticketToPreview() ? TicketDestination::Preview : TicketDestination::Printer);
    } else if (name == QLatin1String("PDF")) {
        // Nothing is asked for a job that has no ticket yet.
        if (mode() == Mode::Adding) {
            viewkit::showFailure(ticketOfAJobBeingEntered(), viewkit::FailureKind::Error, this);
            return;
        }
        // The user chooses the file; an empty name means the save was cancelled, and nothing is
        // printed.
        const QString file = viewkit::userFileToSave(QStringLiteral("Save Job Ticket"), ticketPdfName(storedJob()),
                                                     QStringLiteral("PDF files (*.pdf)"), files::reportFileWords(), this);
        if (!file.isEmpty())
            printJobTicket(TicketDestination::Pdf, file);
    }
    // The form is the view's one page: FORM only shows it.
    if (mode() != Mode::Browse && field(QStringLiteral("STARTDATE"))->edit->isVisible() && name == QLatin1String("FORM"))
        field(QStringLiteral("STARTDATE"))->edit->setFocus();
}

Outcome JobEntryView::printJobTicket(TicketDestination destination, const QString &pdfFile)
{
    // The ticket shows the job as stored: a job being added has no ticket
    // yet, and one being edited prints as it was saved (its number cannot
    // change in the edit).
    const Outcome outcome = mode() == Mode::Adding ? ticketOfAJobBeingEntered()
                                                   : renderJobTicket(m_report, storedJob(), destination, pdfFile);
    viewkit::showFailure(outcome, viewkit::FailureKind::Error, this);
    return outcome;
}

bool JobEntryView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        // act is true only for a KeyPress, so the ShortcutOverride only claims the key.
        const KeyAction a = jobKey(ke, event->type() == QEvent::KeyPress);
        if (a == KeyAction::Swallow) {
            ke->accept();
            return true;
        }
        // A passed-on key skips the base view's filter and goes straight to the widget.
        if (a == KeyAction::PassOn)
            return false;
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // The focus lost to another window or to a popup, such as a calendar, runs no exit rule;
        // so does any leaving while browsing.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || mode() == Mode::Browse)
            break;
        if (watched == box(QStringLiteral("JOB"))) {
            jobNumberExitRule();
        } else if (watched == box(QStringLiteral("ACCTNO")) || watched == box(QStringLiteral("CSRCODE"))) {
            // Account and CSR codes are upper-cased on leaving; a changed account also brings in
            // its phone.
            auto *b = static_cast<QLineEdit *>(watched);
            b->setText(b->text().toUpper());
            clientChanged();
        } else if (watched == box(QStringLiteral("PRODCODE")) || watched == box(QStringLiteral("STOCKNO"))) {
            // A code of digits is filled out ("8" is 08); any other text
            // stays as typed, for the save to refuse.
            for (const auto &[column, key] : kCodeKeys)
                if (watched == box(column))
                    box(column)->setText(shop::paddedCode(text(column), key.width));
            showLookups();
        } else if (watched == box(QStringLiteral("DUETIME")) && CalendarBuddy::isBlank(text(QStringLiteral("DUETIME")))) {
            // A due time left blank becomes 17:00 at once, as the save would make it.
            box(QStringLiteral("DUETIME"))->setText(QStringLiteral("17:00"));
        }
        break;
    }
    default:
        break;
    }
    return MaintenanceView::eventFilter(watched, event);
}

void JobEntryView::resizeEvent(QResizeEvent *event)
{
    // The toolbar is placed by hand across the top, and the view's top margin keeps its contents
    // below the toolbar at its current height.
    const int h = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(0, 0, width(), h);
    setContentsMargins(0, h, 0, 0);
    MaintenanceView::resizeEvent(event);
}

} // namespace dk::jobs
