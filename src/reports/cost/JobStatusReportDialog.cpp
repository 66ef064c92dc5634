/*
 * A modal dialog that collects the options of the job status/location report and runs it. The
 * client list comes from JobStatusStore, filtered by the text box. m_clientIds holds each row's id
 * in row order, so the tick on row i stands for id i. m_allClients records whether All was the
 * last button pressed, until any row is unticked by hand; m_filling turns that tracking off while
 * code changes the ticks. Run checks the choices, copies them into a StatusReportComponent, closes
 * the dialog, then runs the report and shows any failure against the dialog's parent.
 */
#include "JobStatusReportDialog.h"
#include "shop/cost/JobStatusStore.h"
#include "StatusReportComponent.h"

#include "database/Messages.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/FailureBox.h"
#include "shop/DateRange.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dk::cost {

namespace {

const QString kCaption = QStringLiteral("Job Status/Location Report");
// A client's number holds 25 characters and its name 40: a filter longer
// than both with room for wildcards finds nothing more, and an unbounded one
// can outgrow the longest pattern the database compares.
constexpr int kFilterLength = 80;

} // namespace

// If the database file is missing, a message says so and the dialog is never built.
void JobStatusReportDialog::start(db::Database &db, QWidget *parent, bool preview, report::ReportControl *printer)
{
    if (!QFileInfo::exists(db.path())) {
        prompter().message(db.path() + QStringLiteral(" does not exist."), kCaption, help::locationReport(), Prompter::Icon::Critical,
                           Prompter::Buttons::Ok, parent);
        return;
    }
    // exec blocks until Run accepts the dialog or the user closes it.
    JobStatusReportDialog dialog(db, preview, printer, parent);
    dialog.exec();
}

JobStatusReportDialog::JobStatusReportDialog(db::Database &db, bool preview, report::ReportControl *printer, QWidget *parent)
    : HelpedDialog(help::locationReport(), parent), m_db(db), m_preview(preview), m_printer(printer)
{
    setObjectName(QStringLiteral("frmJobStatusSel"));
    setWindowTitle(kCaption);
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMaximizeButtonHint);

    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(kCaption, this);
    title->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f3a68, stop:1 #8aa4cf);"
                                        " color: white; font-weight: bold; padding: 4px;"));
    v->addWidget(title);
    auto *instructions = new QLabel(QStringLiteral(
        "Select the customer to report on.  Filter the list below to narrow your selection.  This will search by customer "
        "name or acct number.  Use * for any run of characters and ? for any one character: \"ACME*\" lists ACME and "
        "ACMEWEST, \"010?1\" lists 01011 and 010A1."), this);
    instructions->setWordWrap(true);
    v->addWidget(instructions);

    auto *filter = new QHBoxLayout;
    // Starting with "*" makes the first fill list every client, by the wildcard rule the
    // instructions describe.
    txtFilter = new QLineEdit(QStringLiteral("*"), this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setMaxLength(kFilterLength);
    txtFilter->installEventFilter(this);
    btnFilter = new QToolButton(this);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setText(QStringLiteral("Filter"));
    btnFilter->setToolTip(QStringLiteral("Click here to filter selection..."));
    filter->addWidget(txtFilter, 1);
    filter->addWidget(btnFilter);
    v->addLayout(filter);

    auto *clients = new QLabel(QStringLiteral("Clients"), this);
    clients->setAlignment(Qt::AlignCenter);
    clients->setStyleSheet(QStringLiteral("background: grey; color: white; font-weight: bold;"));
    v->addWidget(clients);
    lstClients = new QListWidget(this);
    lstClients->setObjectName(QStringLiteral("lstClients"));
    lstClients->setMinimumHeight(150);
    v->addWidget(lstClients, 1);
    auto *allNone = new QHBoxLayout;
    const char *names[2] = {"All", "None"};
    for (int i = 0; i < 2; ++i) {
        btnSelectClients[i] = new QPushButton(QString::fromLatin1(names[i]), this);
        btnSelectClients[i]->setObjectName(QStringLiteral("btnSelectClients%1").arg(i));
        // Not auto-default, so Enter does not press these buttons when they have the focus.
        btnSelectClients[i]->setAutoDefault(false);
        allNone->addWidget(btnSelectClients[i]);
        // i is captured by value: button 0 ticks every row and button 1 clears every tick.
        connect(btnSelectClients[i], &QPushButton::clicked, this, [this, i] { selectAll(i == 0); });
    }
    allNone->addStretch(1);
    v->addLayout(allNone);

    auto *dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("Start Dates:"), this), 0, 0);
    const char *options[2] = {"All", "Range:"};
    for (int i = 0; i < 2; ++i) {
        optDates[i] = new QRadioButton(QString::fromLatin1(options[i]), this);
        optDates[i]->setObjectName(QStringLiteral("optDates%1").arg(i));
        dates->addWidget(optDates[i], i, 1);
        txtDate[i] = new QDateEdit(this);
        txtDate[i]->setObjectName(QStringLiteral("txtDate%1").arg(i));
        txtDate[i]->setCalendarPopup(true);
        txtDate[i]->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        // Both dates start at today, so an untouched range covers that single day.
        txtDate[i]->setDate(clock().today());
        // Only the button that was turned on calls datesChosen, once per change.
        connect(optDates[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                datesChosen();
        });
    }
    dates->addWidget(txtDate[0], 1, 2);
    dates->addWidget(new QLabel(QStringLiteral("to"), this), 1, 3);
    dates->addWidget(txtDate[1], 1, 4);
    dates->setColumnStretch(5, 1);
    v->addLayout(dates);

    chkActive = new QCheckBox(QStringLiteral("Active Jobs Only"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    chkActive->setChecked(true);
    v->addWidget(chkActive);
    btnRun = new QPushButton(QStringLiteral("Run"), this);
    btnRun->setObjectName(QStringLiteral("btnRun"));
    btnRun->setAutoDefault(false);
    auto *run = new QHBoxLayout;
    run->addStretch(1);
    run->addWidget(btnRun);
    v->addLayout(run);

    connect(btnFilter, &QToolButton::clicked, this, &JobStatusReportDialog::fillClients);
    connect(btnRun, &QPushButton::clicked, this, &JobStatusReportDialog::runReport);
    // Only unticking a row clears m_allClients; ticking every row by hand leaves it false, so the
    // ticked ids are passed on instead.
    connect(lstClients, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_filling && item->checkState() == Qt::Unchecked)
            m_allClients = false;
    });
    resize(460, 520);

    // Checking All fires toggled and datesChosen runs again, so the range date boxes start
    // disabled.
    fillClients();
    optDates[0]->setChecked(true);
    datesChosen();
}

void JobStatusReportDialog::fillClients()
{
    // m_filling stops itemChanged from clearing m_allClients while the rows are created unticked.
    m_filling = true;
    lstClients->setUpdatesEnabled(false);
    lstClients->clear();
    m_clientIds.clear();
    try {
        // The filter is trimmed before it is passed, so spaces around a pattern are ignored.
        for (const ClientEntry &c : JobStatusStore(m_db).clients(txtFilter->text().trimmed())) {
            // Id 01011 with name ACME shows as "01011-ACME"; a client without a name shows its id
            // alone.
            auto *item = new QListWidgetItem(c.name.isEmpty() ? c.id : c.id + QLatin1Char('-') + c.name, lstClients);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // m_clientIds grows row by row together with the list, so index i stays the id of row
            // i.
            m_clientIds << c.id;
        }
    } catch (const db::DbError &e) {
        // The rows added before the failure stay in the list.
        viewkit::showFailure(Outcome::failed(e), viewkit::FailureKind::Error, this, kCaption);
    }
    if (lstClients->count() > 0)
        lstClients->setCurrentRow(0);
    lstClients->setUpdatesEnabled(true);
    m_filling = false;
}

QStringList JobStatusReportDialog::tickedClients() const
{
    QStringList ids;
    for (int i = 0; i < lstClients->count(); ++i)
        if (lstClients->item(i)->checkState() == Qt::Checked)
            ids << m_clientIds.value(i);
    return ids;
}

void JobStatusReportDialog::selectAll(bool on)
{
    const int current = lstClients->currentRow();
    // The dialog is disabled during the loop, and the current row is saved before it and restored
    // after it.
    setEnabled(false);
    m_filling = true;
    lstClients->setUpdatesEnabled(false);
    for (int i = 0; i < lstClients->count(); ++i)
        lstClients->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    lstClients->setUpdatesEnabled(true);
    m_filling = false;
    // This is set after the loop because itemChanged is muted while the loop runs.
    m_allClients = on;
    lstClients->setCurrentRow(current);
    setEnabled(true);
}

void JobStatusReportDialog::datesChosen()
{
    const bool range = optDates[1]->isChecked();
    for (QDateEdit *d : txtDate)
        d->setEnabled(range);
}

void JobStatusReportDialog::handTo(StatusReportComponent &c) const
{
    c.setActiveOnly(chkActive->isChecked());
    c.setAllClients(m_allClients);
    c.setAllDates(optDates[0]->isChecked());
    c.setTitle(kCaption);
    // Ids are passed only when All is not in effect.
    if (!m_allClients)
        c.setClients(tickedClients());
    // Both dates are set even when All Dates is chosen; the range text is "All Dates" or the first
    // date, " - ", and the last date.
    c.setLastDate(txtDate[1]->date());
    c.setDateRangeText(c.allDates() ? QStringLiteral("All Dates")
                                    : shop::dateText(txtDate[0]->date()) + QStringLiteral(" - ") + shop::dateText(txtDate[1]->date()));
    c.setFirstDate(txtDate[0]->date());
    c.setParentForm(parentWidget());
    c.setHeadingsOnEveryPage(true);
    c.setPrinter(m_printer);
    c.setPreview(m_preview);
}

bool JobStatusReportDialog::runReport()
{
    // After All was pressed no tick is needed; otherwise at least one client must be ticked.
    if (!m_allClients && tickedClients().isEmpty()) {
        prompter().message(QStringLiteral("No clients selected"), kCaption, helpPlace(), Prompter::Icon::Warning, Prompter::Buttons::Ok, this);
        return false;
    }
    // Equal dates pass; only a first date after the last one is refused.
    if (optDates[1]->isChecked() && txtDate[0]->date() > txtDate[1]->date()) {
        prompter().message(QStringLiteral("The first start date is after the last one."), kCaption, helpPlace(), Prompter::Icon::Warning,
                           Prompter::Buttons::Ok, this);
        return false;
    }
    StatusReportComponent component(m_db);
    handTo(component);
    // The parent is read before accept closes the dialog, and any failure is shown against that
    // parent.
    QWidget *owner = parentWidget();
    accept();
    const Outcome outcome = component.run();
    viewkit::showFailure(outcome, viewkit::FailureKind::Error, owner, kCaption);
    return true;
}

bool JobStatusReportDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtFilter) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter in the filter box refilters the list and is consumed, so it never reaches the
            // dialog's default button.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                fillClients();
                txtFilter->selectAll();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Queued so that the select-all runs after the focus event has been handled.
            QMetaObject::invokeMethod(txtFilter, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dk::cost
