/*
 * Lists the jobs of the register under a chosen client, lets the user tick them and archives the
 * ticked ones through JobArchive. fillClientCombo loads the client ids and ends by calling
 * fillJobList, which rebuilds the job box and the list together, so an item's index is the same in
 * both. Ticks survive each refill through m_ticks, keyed by the job's register key and saved from
 * the list before it is cleared. archiveTicked prepares the archive structures, turns each ticked
 * key into a JobNumber, runs the archive with progress on the shell, then refills the list and
 * reports.
 */
#include "ArchiveJobsDialog.h"

#include "shop/jobs/JobNumbers.h"

#include "database/Messages.h"
#include "platform/db/DbError.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"
#include "shop/DosWriteContext.h"
#include "viewkit/FailureBox.h"
#include "viewkit/Notices.h"
#include "viewkit/Shell.h"
#include "viewkit/WidgetUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk::jobs {

ArchiveJobsDialog::ArchiveJobsDialog(QWidget *parent) : HelpedDialog(HelpPlace::topic(16), parent)
{
    setObjectName(QStringLiteral("frmArchive"));
    setWindowTitle(QStringLiteral("Archive Job"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *v = new QVBoxLayout(this);
    auto *frame = new QGroupBox(QStringLiteral("Search for"), this);
    auto *g = new QGridLayout(frame);
    cboClientID = new QComboBox(frame);
    cboClientID->setObjectName(QStringLiteral("cboClientID"));
    cboClientID->setEditable(true);
    cboClientID->setInsertPolicy(QComboBox::NoInsert);
    cboJobNo = new QComboBox(frame);
    cboJobNo->setObjectName(QStringLiteral("cboJobNo"));
    cboJobNo->setEditable(true);
    cboJobNo->setInsertPolicy(QComboBox::NoInsert);
    g->addWidget(new QLabel(QStringLiteral("Client:")), 0, 0);
    g->addWidget(cboClientID, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Job:")), 0, 2);
    g->addWidget(cboJobNo, 0, 3);
    g->setColumnStretch(1, 1);
    v->addWidget(frame);
    lstJob = new QListWidget(this);
    lstJob->setObjectName(QStringLiteral("lstJob"));
    v->addWidget(lstJob, 1);
    auto *h = new QHBoxLayout;
    // The indexes matter: 0 Archive, 1 Close, 2 Select All, 3 Deselect All, as the layout and the
    // connections below use them.
    const char *captions[4] = {"&Archive", "&Close", "&Select All", "&Deselect All"};
    for (int i = 0; i < 4; ++i) {
        btnAction[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        btnAction[i]->setObjectName(QStringLiteral("btnAction%1").arg(i));
        // No button becomes the dialog's default, so Return goes to keyPressEvent and to the job
        // box's own handler instead of pressing Archive or Close.
        btnAction[i]->setAutoDefault(false);
    }
    h->addWidget(btnAction[2]);
    h->addWidget(btnAction[3]);
    h->addStretch(1);
    h->addWidget(btnAction[0]);
    h->addWidget(btnAction[1]);
    v->addLayout(h);
    resize(440, 300);

    connect(btnAction[0], &QPushButton::clicked, this, &ArchiveJobsDialog::archiveTicked);
    connect(btnAction[1], &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAction[2], &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(btnAction[3], &QPushButton::clicked, this, [this] { selectAll(false); });
    // While fillClientCombo clears and fills the box, each text change would rebuild the list;
    // m_filling holds that back until it calls fillJobList once itself.
    connect(cboClientID, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            fillJobList();
    });
    // A job picked from the box is looked for quietly; one typed and ended with Return beeps when
    // no job starts with it.
    connect(cboJobNo, &QComboBox::activated, this, [this](int i) { findJob(cboJobNo->itemText(i), false); });
    connect(cboJobNo->lineEdit(), &QLineEdit::returnPressed, this, [this] { findJob(cboJobNo->currentText(), true); });
    fillClientCombo();
    // The Client box has the focus as the dialog opens, its "<All>" selected
    // as Tab leaves it: the first letters typed start a client's name.
    dk::selectAll(cboClientID);
}

void ArchiveJobsDialog::start()
{
    // The dialog is owned by the main window when there is a shell, else it has no parent, and it
    // runs modal.
    QWidget *owner = viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
    ArchiveJobsDialog dlg(owner);
    centerWindow(&dlg);
    dlg.exec();
}

void ArchiveJobsDialog::fillClientCombo(const QString &client)
{
    m_filling = true;
    cboClientID->clear();
    cboClientID->addItem(QStringLiteral("<All>"));
    try {
        // When the client ids cannot be read, a warning is shown and the box holds only "<All>".
        cboClientID->addItems(JobArchive(sharedDatabase()).clientIds());
    } catch (const db::DbError &e) {
        viewkit::warn(Outcome::failed(e), this);
    }
    // MatchFixedString is an exact match without regard to case: "acme" shows the item "ACME".
    const int shown = cboClientID->findText(client, Qt::MatchFixedString);
    if (shown >= 0)
        cboClientID->setCurrentIndex(shown);
    else
        cboClientID->setEditText(client); // a client typed stays as typed
    m_filling = false;
    fillJobList();
}

void ArchiveJobsDialog::fillJobList()
{
    // The ticks as the user left them, for the jobs listed again.
    for (int i = 0; i < lstJob->count(); ++i)
        m_ticks.insert(lstJob->item(i)->data(Qt::UserRole).toString(), lstJob->item(i)->checkState());
    // Box and list are cleared and filled in one loop, so item i of cboJobNo is row i of lstJob,
    // which findJob relies on.
    cboJobNo->clear();
    lstJob->clear();
    QList<ArchiveListJob> jobs;
    try {
        // A typed client is a value like any other: bound, quotes and all.
        jobs = JobArchive(sharedDatabase()).jobs(cboClientID->currentText());
    } catch (const db::DbError &e) {
        // On a read failure the box and list stay empty; the ticks saved above are kept.
        viewkit::warn(Outcome::failed(e), this);
        return;
    }
    for (const auto &j : jobs) {
        cboJobNo->addItem(j.job);
        auto *item = new QListWidgetItem(j.job + QStringLiteral(" - ") + j.desc, lstJob);
        item->setData(Qt::UserRole, j.job); // the register's key, whatever its length
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A job without a tick the user left on it starts ticked when it is closed.
        item->setCheckState(m_ticks.value(j.job, j.closed ? Qt::Checked : Qt::Unchecked));
    }
    if (lstJob->count() > 0)
        lstJob->scrollToTop();
}

void ArchiveJobsDialog::findJob(const QString &typed, bool beep)
{
    if (typed.trimmed().isEmpty())
        return;
    const std::optional<QString> job = typedJobNumber(typed);
    // When typedJobNumber gives no number the loop does not run and the text counts as not found;
    // else the first job in list order whose number starts with it, case aside, is chosen.
    for (int i = 0; job && i < cboJobNo->count(); ++i) {
        if (cboJobNo->itemText(i).startsWith(*job, Qt::CaseInsensitive)) {
            cboJobNo->setCurrentIndex(i);
            cboJobNo->lineEdit()->selectAll();
            lstJob->setCurrentRow(i);
            return;
        }
    }
    if (beep) {
        QApplication::beep();
        cboJobNo->setEditText(QString());
    }
}

void ArchiveJobsDialog::selectAll(bool on)
{
    for (int i = 0; i < lstJob->count(); ++i)
        lstJob->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QStringList ArchiveJobsDialog::tickedJobs() const
{
    QStringList jobs;
    for (int i = 0; i < lstJob->count(); ++i)
        if (lstJob->item(i)->checkState() == Qt::Checked)
            jobs << lstJob->item(i)->data(Qt::UserRole).toString();
    return jobs;
}

void ArchiveJobsDialog::archiveTicked()
{
    if (lstJob->count() == 0)
        return;
    // The archive structures are made before any job is read; a refusal is shown in its own words,
    // any other failure after a fixed first line.
    const Outcome prepared = withSharedDatabase([](db::Database &db) { return JobArchive(db).prepare(); });
    if (!prepared.ok()) {
        viewkit::warn(prepared.isRefused() ? prepared.message() : QStringLiteral("Could not create archive structures.\n") + prepared.message(), this);
        return;
    }
    // The numbers go to the archive as the job-number rule makes them; a
    // register key not in the form of eight digits names no job to archive.
    QList<JobNumber> jobs;
    // One ticked key that is not an eight-digit job number stops the whole run before any job is
    // archived.
    for (const QString &key : tickedJobs()) {
        const CheckedJobNumber job = checkedJobNumber(key);
        if (!isJobNumber(key) || !job.number) {
            viewkit::warn(Outcome::refused(QStringLiteral("Job %1 cannot be archived: a job number has eight digits.").arg(key.trimmed())), this);
            return;
        }
        jobs << *job.number;
    }
    // The dialog is disabled for the run, and processEvents in the callback lets the window
    // repaint while skipping user input, so no second run can start.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    viewkit::Shell *sh = viewkit::shell();
    if (sh && !jobs.isEmpty()) {
        sh->setProgressMin(0);
        sh->setProgressMax(int(jobs.size()));
        sh->setStatus(QStringLiteral("Archiving jobs..."));
    }
    const JobArchive::RunResult r = JobArchive(sharedDatabase()).archive(jobs, shop::dosContext(), [&](int done) {
        if (sh)
            sh->setProgress(done);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (sh) {
        sh->setProgress(0);
        sh->setStatus(QString());
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    QStringList ticked;
    for (const JobNumber &job : jobs)
        ticked << job.text();
    const QString told = archiveRunText(r, ticked);
    // The list of the jobs still on file, each with the tick the user left
    // on it, under the client chosen.
    if (r.outcome.ok())
        fillClientCombo(cboClientID->currentText());
    else
        fillJobList();
    // A job archived, or gone from the register, is no line of the list any
    // more: a job saved later under its number is listed as a new job.
    for (const QString &job : r.archived + r.skipped)
        m_ticks.remove(job);
    // Open views are refreshed when the run succeeded or archived at least one job before failing.
    if (sh && (r.outcome.ok() || !r.archived.isEmpty()))
        sh->refreshOpenViews();
    if (r.outcome.ok())
        prompter().message(told, programTitle(), helpPlace(), Prompter::Icon::Information, Prompter::Buttons::Ok, this);
    else
        viewkit::showFailure(told, viewkit::FailureKind::Error, this);
}

void ArchiveJobsDialog::keyPressEvent(QKeyEvent *e)
{
    // Esc closes the dialog, as in every other dialog (QDialog's own Esc).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Return in the client box picks the first client whose id starts with the text, case
        // aside, or beeps and empties the box.
        if (cboClientID->hasFocus() || cboClientID->lineEdit()->hasFocus()) {
            const QString t = cboClientID->currentText().trimmed();
            if (!t.isEmpty()) {
                const int i = cboClientID->findText(t, Qt::MatchStartsWith);
                if (i >= 0) {
                    cboClientID->setCurrentIndex(i);
                    cboClientID->lineEdit()->selectAll();
                } else {
                    QApplication::beep();
                    cboClientID->setEditText(QString());
                }
            }
        }
        // Return and Enter stop here wherever the focus is, so they never reach QDialog's own
        // handling.
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace dk::jobs
