/*
 * Builds a modal job lookup: an editable combo of client names above a grid of jobs from JOBLOG.
 * Typing or picking a name refills the grid with that client's jobs and selects the first one. OK,
 * Enter in the name box or a double-click stores the job number of the grid's current row and
 * accepts, and start returns that number once exec ends. Both lists are read from the shared
 * database while the dialog is built.
 */
#include "ClientLookupDialog.h"
#include "HelpOf.h"

#include "LookupControls.h"

#include "database/ProgramState.h"
#include "viewkit/WidgetUtils.h"
#include "platform/db/Database.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace dk::viewkit {

QString ClientLookupDialog::start(QWidget *parent)
{
    // The dialog lives on the stack, so job() can still be read after exec returns; m_job stays
    // empty unless ok ran.
    ClientLookupDialog dlg(parent);
    dlg.exec();
    return dlg.job();
}

ClientLookupDialog::ClientLookupDialog(QWidget *parent) : HelpedDialog(helpOf(parent), parent)
{
    setObjectName(QStringLiteral("frmCustLookup"));
    setWindowTitle(QStringLiteral("Client Lookup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(QStringLiteral("Type in the customer name to search for a list of active jobs:"), this);
    cboCustomer = new QComboBox(this);
    cboCustomer->setObjectName(QStringLiteral("cboCustomer"));
    prepareLookupCombo(cboCustomer);
    new LookupTypeAhead(cboCustomer, {});
    cboCustomer->installEventFilter(this);
    connect(cboCustomer, &QComboBox::editTextChanged, this, &ClientLookupDialog::filterJobs);
    // activated also fires when the user picks an entry whose text is already shown, which
    // editTextChanged alone would miss.
    connect(cboCustomer, &QComboBox::activated, this, &ClientLookupDialog::filterJobs);

    m_jobs = new QStandardItemModel(0, 2, this);
    m_jobs->setHorizontalHeaderLabels({QStringLiteral("Job #"), QStringLiteral("Description")});
    grdJobs = new QTableView(this);
    grdJobs->setObjectName(QStringLiteral("grdJobs"));
    grdJobs->setModel(m_jobs);
    prepareLookupGrid(grdJobs);
    QPalette pal = grdJobs->palette();
    // The current row stays pale yellow with black text while the grid lacks the focus, since the
    // focus mostly sits in the name box.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(255, 255, 200));
        pal.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    grdJobs->setPalette(pal);
    connect(grdJobs, &QTableView::doubleClicked, this, &ClientLookupDialog::ok);

    btnAction[0] = new QPushButton(QStringLiteral("OK"), this);
    btnAction[1] = new QPushButton(QStringLiteral("Cancel"), this);
    btnAction[0]->setDefault(true);
    btnAction[1]->setAutoDefault(false);
    connect(btnAction[0], &QPushButton::clicked, this, &ClientLookupDialog::ok);
    connect(btnAction[1], &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAction[0]);
    buttons->addWidget(btnAction[1]);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(cboCustomer);
    layout->addWidget(grdJobs, 1);
    layout->addLayout(buttons);
    resize(460, 360);

    fillCustomers();
    filterJobs();
}

ClientLookupDialog::~ClientLookupDialog() = default;

void ClientLookupDialog::fillCustomers()
{
    // Signals are blocked so that clearing and filling the combo does not run filterJobs once for
    // each entry.
    const QSignalBlocker block(cboCustomer);
    cboCustomer->clear();
    // One entry per job, so a client with five jobs is listed five times;
    // jobs without a client name are left out of the list.
    db::Database &db = sharedDatabase();
    db.forEach(QStringLiteral("SELECT ACCTNAME FROM JOBLOG ORDER BY ACCTNAME"), {}, [this](const db::Row &row) {
        const QString name = row.text(QStringLiteral("ACCTNAME"));
        if (!name.isEmpty())
            cboCustomer->addItem(name);
        // Pending events are handled between rows so that the window keeps responding while a long
        // JOBLOG is read.
        QCoreApplication::processEvents();
        return true;
    });
    // No entry is selected and the text is empty, so the constructor's first filterJobs lists
    // every job.
    cboCustomer->setCurrentIndex(-1);
    cboCustomer->setEditText(QString());
}

void ClientLookupDialog::filterJobs()
{
    const QString name = cboCustomer->currentText();
    db::Database &db = sharedDatabase();
    const db::Rows rows = name.isEmpty()
        ? db.query(QStringLiteral("SELECT * FROM JOBLOG ORDER BY JOB"))
        : db.query(QStringLiteral("SELECT * FROM JOBLOG WHERE ACCTNAME = ? ORDER BY JOB"), {name});
    m_jobs->removeRows(0, m_jobs->rowCount());
    for (const auto &row : rows)
        m_jobs->appendRow({new QStandardItem(row.text(QStringLiteral("JOB"))), new QStandardItem(row.text(QStringLiteral("DESC")))});
    if (m_jobs->rowCount() > 0)
        grdJobs->setCurrentIndex(m_jobs->index(0, 0));
}

void ClientLookupDialog::ok()
{
    const QModelIndex current = grdJobs->currentIndex();
    // With no rows the result is empty. With rows but no current index, the first row is taken.
    // Column 0 holds the job number.
    m_job = m_jobs->rowCount() == 0 ? QString() : m_jobs->index(current.isValid() ? current.row() : 0, 0).data().toString();
    accept();
}

void ClientLookupDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centerWindow(this);
    cboCustomer->setFocus();
}

bool ClientLookupDialog::eventFilter(QObject *watched, QEvent *e)
{
    // Enter and Esc in the name box answer for the dialog's buttons.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // The filter is installed only on the name box, so these keys act only while that box has
        // them; every other key passes on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ok();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace dk::viewkit
