/*
 * Builds the job listing view: a header of client and sort combo boxes, open, closed and both
 * radio buttons, and a descending check box, above a grid fed by a query. Every change to those
 * controls goes through criteria(), which copies their current state into a JobListingCriteria.
 * refreshView gives that object's SQL to the grid, and prepareReport gives the same object to the
 * report run. The Loading guard, with the isLoading checks in the signal handlers, keeps the
 * controls from querying again while their lists are being filled. m_typeAhead stops the activated
 * handler from refreshing during type-ahead, because eventFilter refreshes afterwards itself. The
 * sort list is built from the grid's columns, so the columns must be set before fillLists runs.
 */
#include "JobListingView.h"
#include "StatusLightDelegate.h"

#include "viewkit/ListCombo.h"
#include "viewkit/WidgetUtils.h"
#include "platform/db/Database.h"
#include "platform/report/SelectionFormula.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>

namespace dk::cost {

namespace {

const QString kAll = QStringLiteral("<All>");

// The order matters: column 0 is the status column drawn by StatusLightDelegate, and the sort box
// lists these captions in this same order.
QList<viewkit::GridColumn> listColumns()
{
    return {
        {QStringLiteral("Open"), QStringLiteral("STATUS"), QString(), 40, 0},
        {QStringLiteral("Job #"), QStringLiteral("JOB"), QString(), 72, {}},
        {QStringLiteral("Date"), QStringLiteral("STARTDATE"), QStringLiteral("date"), 80, {}},
        {QStringLiteral("Proof"), QStringLiteral("PROOFDATE"), QStringLiteral("date"), 80, {}},
        {QStringLiteral("Press Date"), QStringLiteral("PRESSDATE"), QStringLiteral("date"), 80, {}},
        {QStringLiteral("Bind Date"), QStringLiteral("BINDDATE"), QStringLiteral("date"), 80, {}},
        {QStringLiteral("Due"), QStringLiteral("DUEDATE"), QStringLiteral("date"), 80, {}},
        {QStringLiteral("Client"), QStringLiteral("ACCTNAME"), QString(), 150, {}},
        {QStringLiteral("CSR"), QStringLiteral("CSRCODE"), QString(), 40, {}},
        {QStringLiteral("Description"), QStringLiteral("DESC"), QString(), 300, {}},
        {QStringLiteral("Price"), QStringLiteral("ESTCOST"), QStringLiteral("currency"), 80, {}},
    };
}

} // namespace

JobListingView::JobListingView(QWidget *parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("frmWIPList"));
    setWindowTitle(QStringLiteral("Job Listings"));
    setHelpContextId(27);
    loadToolbar(QStringLiteral("WIPList.tb"));
    setDestinationPositions(0, 1);
    // The face tools have nothing to switch in this view.
    toolBar()->setToolVisible(QStringLiteral("BYJOB"), false);
    toolBar()->setToolVisible(QStringLiteral("BYCUST"), false);
    buildHeader();

    // The columns must be set before fillLists, which builds the sort box and m_sortFields from
    // them.
    grid()->gridModel()->setColumns(listColumns());
    grid()->gridModel()->setSource([] { return mainDatabase(); });
    grid()->setItemDelegateForColumn(0, new StatusLightDelegate(grid()));
    grid()->applyColumnWidths();

    // While loading, the toggled signal from checking Both cannot trigger a refresh; the single
    // refreshView below fills the grid once.
    Loading loading(this);
    fillLists();
    optStatus[2]->setChecked(true);
    refreshView();
}

void JobListingView::buildHeader()
{
    QFrame *header = headerPanel();
    auto *g = new QGridLayout(header);
    g->setContentsMargins(10, 8, 10, 8);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);

    // The boxes give up width before anything overlaps: the whole header
    // fits the view's share of a 626 x 480 window.
    cboClient = viewkit::listCombo(QStringLiteral("cboClient"), header);
    cboClient->setMinimumWidth(130);
    cboClient->setMaximumWidth(230);
    cboClient->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboClient->setMinimumContentsLength(10);
    cboSort = viewkit::listCombo(QStringLiteral("cboSort"), header);
    cboSort->setMinimumWidth(130);
    cboSort->setMaximumWidth(230);
    cboSort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboSort->setMinimumContentsLength(10);
    auto *clientLabel = new QLabel(QStringLiteral("&Selected Client:"), header);
    clientLabel->setBuddy(cboClient);
    auto *sortLabel = new QLabel(QStringLiteral("S&ort Order:"), header);
    sortLabel->setBuddy(cboSort);

    // The "&" marks each button's Alt shortcut letter.
    const char *captions[3] = {"O&pen", "&Closed", "&Both"};
    auto *status = new QHBoxLayout;
    status->setSpacing(10);
    for (int i = 0; i < 3; ++i) {
        optStatus[i] = new QRadioButton(QString::fromLatin1(captions[i]), header);
        optStatus[i]->setObjectName(QStringLiteral("optStatus%1").arg(i));
        status->addWidget(optStatus[i]);
        // toggled fires for the button turned off as well as for the one turned on; only the one
        // turned on refreshes, so one click runs one query.
        connect(optStatus[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on && !isLoading())
                refreshView();
        });
    }
    status->addStretch(1);
    chkOrder = new QCheckBox(QStringLiteral("&Descending"), header);
    chkOrder->setObjectName(QStringLiteral("chkOrder"));

    g->addWidget(clientLabel, 0, 0);
    g->addWidget(cboClient, 0, 1);
    g->addLayout(status, 0, 3);
    g->addWidget(sortLabel, 1, 0);
    g->addWidget(cboSort, 1, 1);
    g->addWidget(chkOrder, 1, 3, Qt::AlignLeft);
    // Column 2 is an empty gap of at least 6 pixels; columns 1 and 4 share the spare width, so the
    // combo boxes grow together with the empty space to the right of the status row.
    g->setColumnMinimumWidth(2, 6);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);

    // Tab runs through the header before the grid.
    const QList<QWidget *> tabs{cboClient, optStatus[0], optStatus[1], optStatus[2], cboSort, chkOrder, grid()};
    for (int i = 1; i < tabs.size(); ++i)
        QWidget::setTabOrder(tabs[i - 1], tabs[i]);

    connect(chkOrder, &QCheckBox::toggled, this, [this] {
        if (!isLoading())
            refreshView();
    });
    for (QComboBox *box : {cboClient, cboSort}) {
        // A choice from the list (mouse or arrow keys).
        connect(box, &QComboBox::activated, this, [this] {
            // Any activated signal raised during type-ahead is ignored, because eventFilter
            // refreshes once itself after the completion.
            if (!isLoading() && !m_typeAhead)
                refreshView();
        });
        // Typing that edits the text itself (Backspace, Delete, pasting):
        // the grid follows the box as it now reads.
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (!isLoading())
                refreshView();
        });
        box->installEventFilter(this); // its keys come to the box, not to its line edit
    }
}

void JobListingView::fillLists()
{
    // The sort entries and m_sortFields are rebuilt together, so entry i of the box names field i
    // of the list; sortIndex and criteria rely on this.
    cboSort->clear();
    m_sortFields.clear();
    for (const viewkit::GridColumn &c : grid()->gridModel()->columns()) {
        // The column JOB gives JOBLOG.JOB, the same field that the criteria use to break ties.
        m_sortFields << QStringLiteral("JOBLOG.") + c.field;
        cboSort->addItem(c.caption);
    }
    // Entry 0 is the first grid column, STATUS.
    cboSort->setCurrentIndex(0);

    fillClients();
    cboClient->setCurrentIndex(0);
}

// "<All>" and every client name of the register; the client shown stays.
void JobListingView::fillClients()
{
    // The text is saved first because clear wipes it.
    const QString shown = cboClient->currentText();
    cboClient->clear();
    // "<All>" sits at index 0, which criteria() treats as no client filter.
    cboClient->addItem(kAll);
    try {
        if (db::Database *db = mainDatabase()) {
            const db::Rows rows = db->query(QStringLiteral("SELECT DISTINCT ACCTNAME FROM JOBLOG ORDER BY ACCTNAME"));
            QStringList names;
            for (const db::Row &r : rows) {
                // Names are trimmed, so register values that differ only in trailing spaces become
                // one entry; SQL DISTINCT alone would keep both.
                const QString name = r.text(QStringLiteral("ACCTNAME")).trimmed();
                if (!names.contains(name))
                    names << name;
            }
            cboClient->addItems(names);
        } else {
            showErrorBox(databaseNotOpen());
        }
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
    // A client that is no longer in the register stays in the box as typed text; clientIndex then
    // finds no entry matching that text and returns -1.
    const int i = cboClient->findText(shown);
    if (i >= 0)
        cboClient->setCurrentIndex(i);
    else
        cboClient->setEditText(shown);
}

void JobListingView::showEvent(QShowEvent *event)
{
    ReportView::showEvent(event);
    if (event->spontaneous())
        return; // the main window restored, say: nothing has changed here
    if (!m_shown) {
        m_shown = true; // the first showing: the constructor read them
        return;
    }
    {
        // fillClients runs under Loading so that its index changes do not refresh; one refreshView
        // follows, using the choices that were kept.
        Loading loading(this);
        fillClients();
    }
    refreshView();
}

int JobListingView::statusChoice() const
{
    if (optStatus[0]->isChecked())
        return 0;
    if (optStatus[1]->isChecked())
        return 1;
    return -1;
}

int JobListingView::clientIndex() const
{
    const int i = cboClient->currentIndex();
    // An index whose item text differs from the edit text means the user typed something that is
    // not in the list: index 3 "ACME" with the box reading "ACM" gives -1.
    return i >= 0 && cboClient->itemText(i) == cboClient->currentText() ? i : -1;
}

int JobListingView::sortIndex() const
{
    const int i = cboSort->currentIndex();
    // The bound check against m_sortFields keeps the m_sortFields[sort] read in criteria() within
    // range.
    return i >= 0 && i < m_sortFields.size() ? i : -1;
}

JobListingCriteria JobListingView::criteria() const
{
    JobListingCriteria c;
    c.status = statusChoice();
    const int client = clientIndex();
    // Index 0 is "<All>" and -1 is unmatched text; both leave clients empty, which means every
    // client.
    if (client > 0)
        c.clients << cboClient->itemText(client);
    const int sort = sortIndex();
    if (sort >= 0) {
        c.sortField = m_sortFields[sort];
        c.sortCaption = cboSort->itemText(sort);
    }
    c.descending = chkOrder->isChecked();
    return c;
}

QString JobListingView::listSql(QVariantList *params) const
{
    return criteria().gridSql(params);
}

void JobListingView::refreshView()
{
    QVariantList params;
    const QString sql = listSql(&params);
    try {
        // A failed query is shown in a message box rather than thrown out of the signal handler
        // that called this.
        gridModel()->setQuery(sql, params);
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

bool JobListingView::prepareReport(report::ReportRun &run)
{
    run.reportName = QStringLiteral("WIPList.rpt");
    run.windowTitle = QStringLiteral("Job Listing");
    // The report uses the same criteria as the grid, so the printout lists exactly the rows the
    // grid shows.
    criteria().fillRun(run);
    return true;
}

bool JobListingView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        QComboBox *box = nullptr;
        if (watched == cboClient)
            box = cboClient;
        else if (watched == cboSort)
            box = cboSort;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Only plain printable ASCII keys (codes 32 to 126) without Control or Alt are taken over:
        // "a" is, but Ctrl+C, the arrow keys and Backspace pass on to the box.
        if (box && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && text.size() == 1
            && text.at(0).unicode() >= 32 && text.at(0).unicode() < 127) {
            // Type-ahead: the key completes the text to the first entry that
            // begins with what was typed, or is dropped; the view follows.
            m_typeAhead = true;
            // m_typeAhead is set around the call so that the activated handler skips its refresh;
            // the single refresh follows just below.
            comboAutoComplete(box, text.at(0).unicode());
            m_typeAhead = false;
            refreshView();
            // The key is consumed here, so the box never inserts the character itself.
            return true;
        }
    }
    return ReportView::eventFilter(watched, event);
}

} // namespace dk::cost
