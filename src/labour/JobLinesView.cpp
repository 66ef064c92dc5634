#include "JobLinesView.h"

#include "JobList.h"
#include "shop/labour/LabourTimes.h"

#include "database/JobNumbers.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "shop/DateRange.h"
#include "database/ProgramState.h"
#include "shop/DosWriteContext.h"
#include "shop/EntryText.h"
#include "viewkit/Notices.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace dk::labour {

using shop::Values;
using shop::dateText;

namespace {
const QString kEmpl = QStringLiteral("EMPLID");
const QString kDate = QStringLiteral("DATE");
const QString kCode = QStringLiteral("CODE");
const QString kStart = QStringLiteral("START");
const QString kEnd = QStringLiteral("END");
const QString kElapsed = QStringLiteral("ELAPSED");

QLabel *headerCaption(const QString &text)
{
    auto *l = new QLabel(text);
    l->setProperty("role", QStringLiteral("caption"));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel *headerValue(const QString &name, int width)
{
    auto *l = new QLabel;
    l->setObjectName(name);
    l->setProperty("role", QStringLiteral("display"));
    l->setFixedSize(width, 22);
    return l;
}

QString dateOf(const db::Row &r, const QString &column)
{
    return r.isNull(column) ? QString() : dateText(r.date(column));
}
} // namespace

JobLinesView::JobLinesView(QWidget *parent) : MaintenanceView(QStringLiteral("JOB"), QStringLiteral("ID"), 22, parent)
{
    setObjectName(QStringLiteral("frmJob"));
    buildHeader();
    auto unbound = [this](const QString &column, const QString &name, const QString &caption, int maxLength, int row,
                          int col, int width, const QString &mask = QString()) {
        viewkit::Field &f = addField(column, name, caption, maxLength, row, col, 1, width);
        f.bound = false;
        if (!mask.isEmpty())
            f.edit->setInputMask(mask);
    };
    // Sized to fit the default window: three fields a row.
    unbound(kEmpl, QStringLiteral("EmplID"), QStringLiteral("&Empl ID:"), 3, 0, 0, 44);
    unbound(kDate, QStringLiteral("Date"), QStringLiteral("&Date:"), 10, 0, 1, 90);
    unbound(kCode, QStringLiteral("OpCode"), QStringLiteral("&Op Codes:"), 8, 0, 2, 66);
    unbound(kStart, QStringLiteral("StartTime"), QStringLiteral("&Start Time:"), 5, 1, 0, 52, QStringLiteral("99:99;_"));
    unbound(kEnd, QStringLiteral("EndTime"), QStringLiteral("E&nd Time:"), 5, 1, 1, 52, QStringLiteral("99:99;_"));
    unbound(kElapsed, QStringLiteral("Elapsed"), QStringLiteral("Ela&psed:"), 5, 1, 2, 52, QStringLiteral("99:99;_"));
    fieldGrid()->addWidget(actionButtons(), 2, 4, 1, 2, Qt::AlignRight);
    setFrameShadowOffset(4);
    for (const QString &c : {kStart, kEnd})
        connect(field(c)->edit, &QLineEdit::textEdited, this, [this] { timesEdited(); });
    // A line the database does not take is said as the check of the line
    // failing; a failure of the DOS files or of the commit as any other.
    setSaveFailureKind([](shop::RecordEditor::Step step) {
        const bool lineStep = step == shop::RecordEditor::Step::Check || step == shop::RecordEditor::Step::Row;
        return lineStep ? viewkit::FailureKind::Validation : viewkit::FailureKind::Error;
    });
    finishSetup();
    m_cboJob2->setJobs(jobsOnFile(this));
    showJob(m_cboJob2->count() > 0 ? m_cboJob2->itemText(0) : QString());
}

void JobLinesView::buildHeader()
{
    QFrame *strip = filterPanel();
    auto *g = new QGridLayout(strip);
    g->setContentsMargins(12, 8, 12, 8);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    m_cboJob2 = new viewkit::JobPicker(strip);
    m_cboJob2->setFixedWidth(104);
    auto *jobCaption = headerCaption(QStringLiteral("&Job No:"));
    jobCaption->setBuddy(m_cboJob2);
    m_lblClient = headerValue(QStringLiteral("lblClient"), 210);
    m_lblDesc = headerValue(QStringLiteral("lblDesc"), 210);
    // The whole description, on a second line when it needs one.
    m_lblDesc->setWordWrap(true);
    m_lblDesc->setMinimumHeight(22);
    m_lblDesc->setMaximumHeight(QWIDGETSIZE_MAX);
    m_lblStock = headerValue(QStringLiteral("lblStock"), 210);
    m_lblStartDate = headerValue(QStringLiteral("lblStartDate"), 90);
    m_lblProofDate = headerValue(QStringLiteral("lblProofDate"), 90);
    m_lblDueDate = headerValue(QStringLiteral("lblDueDate"), 90);
    m_lblQty = headerValue(QStringLiteral("lblQty"), 90);
    m_lblCost = headerValue(QStringLiteral("lblCost"), 90);
    // The note has a row of its own across the strip: its length never
    // moves the columns, and a long one takes a second line.
    m_lblNote = new QLabel(strip);
    m_lblNote->setObjectName(QStringLiteral("lblNote"));
    m_lblNote->setStyleSheet(QStringLiteral("color: rgb(176, 0, 0); font-style: italic; background: transparent;"));
    m_lblNote->setWordWrap(true);
    m_lblNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    m_lblNote->setMinimumHeight(m_lblNote->fontMetrics().height());
    g->addWidget(jobCaption, 0, 0);
    g->addWidget(m_cboJob2, 0, 1, Qt::AlignLeft);
    g->addWidget(headerCaption(QStringLiteral("Client:")), 1, 0);
    g->addWidget(m_lblClient, 1, 1);
    g->addWidget(headerCaption(QStringLiteral("Desc:")), 2, 0);
    g->addWidget(m_lblDesc, 2, 1);
    g->addWidget(headerCaption(QStringLiteral("Stock:")), 3, 0);
    g->addWidget(m_lblStock, 3, 1);
    g->addWidget(m_lblNote, 5, 0, 1, 5);
    g->addWidget(headerCaption(QStringLiteral("Start:")), 0, 2);
    g->addWidget(m_lblStartDate, 0, 3);
    g->addWidget(headerCaption(QStringLiteral("Proof:")), 1, 2);
    g->addWidget(m_lblProofDate, 1, 3);
    g->addWidget(headerCaption(QStringLiteral("Due:")), 2, 2);
    g->addWidget(m_lblDueDate, 2, 3);
    g->addWidget(headerCaption(QStringLiteral("Qty:")), 3, 2);
    g->addWidget(m_lblQty, 3, 3);
    g->addWidget(headerCaption(QStringLiteral("Cost:")), 4, 2);
    g->addWidget(m_lblCost, 4, 3);
    g->setColumnStretch(4, 1);
    // A job entered or chosen in the box: its lines are shown, unless the
    // line being edited keeps the view (the box goes back to the job shown).
    // The job shown entered again: its lines as they stand now, the line
    // shown staying the line shown.
    connect(m_cboJob2, &viewkit::JobPicker::jobChosen, this, [this] {
        if (m_cboJob2->job() != m_job)
            showJob(m_cboJob2->job());
        else if (!isEditing())
            rereadInPlace();
    });
    // While a line is open, the box holds the line's job: a number typed or
    // pasted there, or a job chosen in its list, is refused, so that the
    // line is saved to the job the box shows.
    m_cboJob2->setHoldsJob([this] {
        if (!isEditing())
            return false;
        m_lblNote->setText(lineOpenNote());
        return true;
    });
    // A number not on file is said in the note; the lines shown stay.
    m_cboJob2->setNotOnFileNotice([this](const QString &number) {
        m_lblNote->setText(m_job.isEmpty() ? QStringLiteral("Job %1 is not on file").arg(number)
                                           : QStringLiteral("Job %1 is not on file; still showing job %2").arg(number, m_job));
    });
}

void JobLinesView::afterHosted()
{
    MaintenanceView::afterHosted();
    if (mode() == Mode::Browse) {
        // Brought to the front or chosen again: the jobs and the lines as
        // they stand now (another station may have changed them, and in
        // stand-alone mode no refresh reads them).
        refreshOpenView();
        m_cboJob2->setFocus();
        m_cboJob2->lineEdit()->selectAll();
    }
}

bool JobLinesView::showJob(const QString &job)
{
    if (!leaveEdit()) {
        m_cboJob2->putJob(m_job);
        return false;
    }
    m_job = job.trimmed();
    m_cboJob2->putJob(m_job);
    showLines();
    return true;
}

void JobLinesView::showLines()
{
    readLines();
    showFirstRow();
}

void JobLinesView::readLines()
{
    std::optional<db::Row> header;
    if (!m_job.isEmpty()) {
        try {
            db::Database &db = sharedDatabase();
            header = LabourLineStore(db).header(m_job);
        } catch (const Error &e) {
            viewkit::warn(Outcome::failed(e), this);
        }
        setRecordSource(LabourLineStore::linesSql(), {m_job});
    } else {
        clearRecordSource();
    }
    m_jobOnFile = header.has_value();
    showHeader(header);
    requery();
}

void JobLinesView::showHeader(const std::optional<db::Row> &h)
{
    const QLocale en(QLocale::English);
    m_lblClient->setText(h ? h->text(QStringLiteral("ACCTNAME")) : QString());
    m_lblDesc->setText(h ? h->text(QStringLiteral("DESC")) : QString());
    m_lblDesc->setToolTip(m_lblDesc->text());
    m_lblStock->setText(h ? h->text(QStringLiteral("STOCK")) : QString());
    m_lblStartDate->setText(h ? dateOf(*h, QStringLiteral("STARTDATE")) : QString());
    m_lblProofDate->setText(h ? dateOf(*h, QStringLiteral("PROOFDATE")) : QString());
    m_lblDueDate->setText(h ? dateOf(*h, QStringLiteral("DUEDATE")) : QString());
    m_lblQty->setText(h && !h->isNull(QStringLiteral("QTY")) ? en.toString(h->integer(QStringLiteral("QTY"))) : QString());
    m_lblCost->setText(h && !h->isNull(QStringLiteral("ESTCOST"))
                           ? QStringLiteral("$") + en.toString(qRound64(h->number(QStringLiteral("ESTCOST"))))
                           : QString());
    if (m_job.isEmpty())
        m_lblNote->setText(QString());
    else if (!h)
        m_lblNote->setText(QStringLiteral("Job %1 is not on file").arg(m_job));
    else
        m_lblNote->clear();
}

void JobLinesView::refreshOpenView()
{
    // A line being edited is left alone (the view is read again when it has
    // been saved or cancelled); a number being typed in the job box stays as
    // it is, and the line shown stays the line shown.
    if (isEditing())
        return;
    m_cboJob2->setJobs(jobsOnFile(this));
    rereadInPlace();
}

QString JobLinesView::recordName(const db::Row &row) const
{
    const LabourLine l = LabourLineStore::fromRow(row);
    return QStringLiteral("the line of job %1 for %2").arg(l.job.trimmed(), LabourLineStore::lineText(l));
}

// ---- lines -----------------------------------------------------------------

QStringList JobLinesView::requiredFields() const
{
    return {kEmpl, kDate, kCode, kStart, kEnd, kElapsed};
}

LineValues JobLinesView::typedLine() const
{
    LineValues v;
    v.emplId = field(kEmpl)->edit->text().trimmed();
    v.date = entryDate(field(kDate)->edit->text());
    v.start = field(kStart)->edit->displayText();
    v.end = field(kEnd)->edit->displayText();
    v.elapsed = field(kElapsed)->edit->displayText();
    v.code = field(kCode)->edit->text().trimmed();
    return v;
}

LabourLine JobLinesView::storedLine() const
{
    if (mode() == Mode::Adding || !records().hasCurrent()) {
        LabourLine l;
        l.job = m_job;
        return l;
    }
    return LabourLineStore::fromRow(records().current());
}

Outcome JobLinesView::storeRecord(db::Database &db, const Values &, const Values &, const Values &, qint64 &rid,
                                  const std::optional<db::Row> &read, shop::RecordEditor::Step &stoppedAt)
{
    // The line is saved by the store's one road: its checks, the line with
    // its transaction and minutes, and in compatible mode the DOS files.
    stoppedAt = shop::RecordEditor::Step::Check;
    if (field(kDate)->edit->text().trimmed().size() && !typedLine().date.isValid())
        return Outcome::refused(QStringLiteral("The date \"%1\" is not a day of the calendar. Type it as mm/dd/yyyy.")
                                    .arg(field(kDate)->edit->text().trimmed()));
    const CheckedJobNumber job = checkedJobNumber(m_job);
    if (!job.number)
        return job.refusal;
    // The line as the entry read it: the store refuses the save when
    // another station changed the line since.
    const LabourLine before = read ? LabourLineStore::fromRow(*read) : storedLine();
    LabourLine line = rid < 0 ? LabourLine{} : before;
    line.values = typedLine();
    const Outcome saved = LabourLineStore(db).save(*job.number, line, before, shop::dosContext(), &stoppedAt, m_jobOnFile);
    if (saved.ok())
        rid = line.id;
    return saved;
}

Outcome JobLinesView::removeRecord(db::Database &db, qint64 rid, const Values &, const std::optional<db::Row> &shown,
                                   shop::RecordEditor::Step &stoppedAt)
{
    // The line as shown: the store refuses the delete when another station
    // changed or deleted the line since.
    return LabourLineStore(db).remove(rid, shop::dosContext(), &stoppedAt,
                                      shown ? std::optional<LabourLine>(LabourLineStore::fromRow(*shown)) : std::nullopt);
}

bool JobLinesView::canAdd()
{
    if (m_job.isEmpty()) {
        QApplication::beep();
        return false;
    }
    return true;
}

void JobLinesView::timesEdited()
{
    // The elapsed time follows the times as they are typed; it can be
    // corrected afterwards.
    const QString el = elapsedOf(field(kStart)->edit->displayText(), field(kEnd)->edit->displayText());
    if (!el.isEmpty())
        field(kElapsed)->edit->setText(el);
}

void JobLinesView::currentRowChanged()
{
    auto set = [this](const QString &column, const QString &text) {
        field(column)->display->setText(text);
        field(column)->edit->setText(text);
    };
    const bool has = mode() != Mode::Adding && records().hasCurrent();
    const LabourLine l = storedLine();
    set(kEmpl, has ? l.values.emplId : QString());
    set(kDate, has ? dateText(l.values.date) : (mode() == Mode::Adding ? dateText(clock().today()) : QString()));
    set(kCode, has ? l.values.code : QString());
    set(kStart, has ? l.values.start : QString());
    set(kEnd, has ? l.values.end : QString());
    set(kElapsed, has ? l.values.elapsed : QString());
    if (!m_job.isEmpty() && records().isEmpty() && mode() != Mode::Adding && m_lblNote->text().isEmpty())
        m_lblNote->setText(QStringLiteral("No lines are booked on this job."));
    else if (m_lblNote->text() == QLatin1String("No lines are booked on this job.") && !records().isEmpty())
        m_lblNote->clear();
}

QString JobLinesView::lineOpenNote() const
{
    return QStringLiteral("The line must be saved or cancelled first; still showing job %1").arg(m_job);
}

void JobLinesView::modeChanged(bool browse)
{
    // The line saved or cancelled: the job box takes numbers again.
    if (browse && m_lblNote->text() == lineOpenNote())
        m_lblNote->clear();
}

bool JobLinesView::settleChoice()
{
    // A number typed into the job box is taken as Enter takes it. The key or
    // button then acts on the job the box shows, unless the number is not
    // on file or the line being edited kept the view on its job (what
    // stopped it has been said).
    if (!m_cboJob2->typing())
        return true;
    const QString typed = typedJobNumber(m_cboJob2->currentText()).value_or(QString());
    return m_cboJob2->settle() && m_job == typed;
}

} // namespace dk::labour
