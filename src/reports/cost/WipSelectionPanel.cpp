/*
 * The selection panel of the work-in-process views. It has four rows (date range, sort, job
 * status, job range), each a checkable button that swaps a summary label for an options panel.
 * criteria() reads the options and boxes into a WipCriteria, and setCriteria writes one back;
 * Reset loads the defaults for today. Closing a row or pressing Apply settles the ranges: dates
 * are put in order, and job numbers are padded, checked and ordered. applyClicked is emitted only
 * when that succeeds. An event filter keeps the job boxes to digits and editing keys.
 */
#include "WipSelectionPanel.h"

#include "database/JobNumbers.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "viewkit/AcceleratorSettle.h"
#include "viewkit/DateBoxes.h"
#include "viewkit/DateRangeRow.h"
#include "viewkit/FocusReturn.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dk::cost {

WipSelectionPanel::WipSelectionPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WipSelectionPanel"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(3);

    // Row 0: the date range, its two boxes under the options so that the
    // open row fits the smallest window.
    pnlDates = addRow(rows, 0, QStringLiteral("Date Range: "), lblDates, QStringLiteral("All Dates"));
    // Both date boxes are kept in txtDate so that criteria() and showDateRange can read them.
    auto *dates = new viewkit::DateRangeRow({}, viewkit::DateBoxMode::Disable, pnlDates);
    for (int i = 0; i < 2; ++i)
        txtDate[i] = dates->dateBox(i);
    // rangeBelow true puts the date boxes under the options. The job boxes further down sit beside
    // theirs.
    fillPanel(pnlDates, QStringLiteral("optDates"), {QStringLiteral("All &Dates"), QStringLiteral("Ra&nge:")}, optDates,
              [this](int id) { showDateRange(id == 1); }, dates, true);
    // Row 1: the sort order.
    pnlSort = addRow(rows, 1, QStringLiteral("Sort by: "), lblSort, QStringLiteral("Job"));
    fillPanel(pnlSort, QStringLiteral("optSort"), {QStringLiteral("Dat&e"), QStringLiteral("&Job")}, optSort,
              [this](int) { showSort(); });
    // Row 2: the job status.
    pnlStatus = addRow(rows, 2, QStringLiteral("Job Status: "), lblStatus, QStringLiteral("Open"));
    fillPanel(pnlStatus, QStringLiteral("optStatus"), {QStringLiteral("&Open"), QStringLiteral("&Closed"), QStringLiteral("&Both")},
              optStatus, [this](int) { showStatus(); });
    // Row 3: the job range.
    pnlJobs = addRow(rows, 3, QStringLiteral("Job Range: "), lblJobs, QStringLiteral("All Jobs"));
    auto *jobs = new QWidget(pnlJobs);
    auto *jobBoxes = new QHBoxLayout(jobs);
    jobBoxes->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        txtJob[i] = new QLineEdit(jobs);
        txtJob[i]->setObjectName(QStringLiteral("txtJob%1").arg(i));
        txtJob[i]->setMaxLength(8);
        // The width of nine zeros plus padding fits the eight-character limit.
        txtJob[i]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 12);
        txtJob[i]->installEventFilter(this);
        // Apply's and Reset's accelerators settle the box as their clicks do.
        viewkit::settleOnAccelerators(txtJob[i], [box = txtJob[i]] {
            settleJob(box);
            return true;
        });
        if (i == 1)
            jobBoxes->addWidget(new QLabel(QStringLiteral("to"), jobs));
        jobBoxes->addWidget(txtJob[i]);
    }
    fillPanel(pnlJobs, QStringLiteral("optJobs"), {QStringLiteral("A&ll Jobs"), QStringLiteral("Ran&ge:")}, optJobs,
              [this](int id) { showJobRange(id == 1); }, jobs, false);

    m_foot = new QHBoxLayout;
    m_foot->setSpacing(6);
    m_foot->addStretch(1);
    btnReset = new QPushButton(QStringLiteral("&Reset"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnApply = new QPushButton(QStringLiteral("&Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    m_foot->addWidget(btnReset);
    m_foot->addWidget(btnApply);
    rows->addLayout(m_foot);
    connect(btnReset, &QPushButton::clicked, this, [this] { resetToDefaults(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { apply(); });

    // Runs last because setCriteria touches every row's widgets.
    resetToDefaults();
}

// Builds one row: a checkable button named btnSel<index>, a summary label and a hidden options
// panel. The label shows until the button opens the row through setRowOpen. All buttons share the
// width of the widest caption, "Date Range: ".
QWidget *WipSelectionPanel::addRow(QVBoxLayout *rows, int index, const QString &caption, QLabel *&label, const QString &labelText)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *b = new QToolButton(this);
    b->setObjectName(QStringLiteral("btnSel%1").arg(index));
    b->setText(caption);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("Date Range: ")) + 24);
    btnSel[index] = b;
    label = new QLabel(labelText, this);
    label->setObjectName(QStringLiteral("lblRow%1").arg(index));
    label->setStyleSheet(QStringLiteral("color: #804000; background: transparent;"));
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlRow%1").arg(index));
    panel->hide();
    row->addWidget(b);
    row->addWidget(label, 1);
    row->addWidget(panel, 1);
    rows->addLayout(row);
    connect(b, &QToolButton::clicked, this, [this, index](bool down) { setRowOpen(index, down); });
    return panel;
}

// Each radio button's id in the group is its index, so picked receives 0, 1, 2 and so on. For
// example, the date row's "Ra&nge:" is id 1, which showDateRange(id == 1) takes as range on.
// options must have room for captions.size() entries.
void WipSelectionPanel::fillPanel(QWidget *panel, const QString &optionName, const QStringList &captions, QRadioButton **options,
                                  const std::function<void(int)> &picked, QWidget *range, bool rangeBelow)
{
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto *l = new QHBoxLayout;
    auto *g = new QButtonGroup(panel);
    for (int i = 0; i < captions.size(); ++i) {
        options[i] = new QRadioButton(captions[i], panel);
        options[i]->setObjectName(optionName + QString::number(i));
        l->addWidget(options[i]);
        g->addButton(options[i], i);
    }
    if (range && !rangeBelow)
        l->addWidget(range);
    l->addStretch(1);
    v->addLayout(l);
    if (range && rangeBelow)
        v->addWidget(range);
    // idClicked fires only on clicks, not on setChecked, so setCriteria refreshes each label
    // itself.
    connect(g, &QButtonGroup::idClicked, this, picked);
}

WipCriteria WipSelectionPanel::criteria() const
{
    WipCriteria c;
    c.dateRange = optDates[1]->isChecked();
    c.first = txtDate[0]->date();
    c.last = txtDate[1]->date();
    c.sort = optSort[0]->isChecked() ? WipCriteria::ByDate : WipCriteria::ByJob;
    // Option 1 gives Closed and option 2 gives Both; otherwise the status is Open.
    c.status = optStatus[1]->isChecked() ? WipCriteria::Closed : optStatus[2]->isChecked() ? WipCriteria::Both : WipCriteria::Open;
    c.jobRange = optJobs[1]->isChecked();
    // The job texts are padded as they are read, so a box still holding raw typing yields the same
    // value it would after settling.
    c.firstJob = padJob(txtJob[0]->text());
    c.lastJob = padJob(txtJob[1]->text());
    return c;
}

void WipSelectionPanel::setCriteria(const WipCriteria &c)
{
    txtDate[0]->setDate(c.first);
    txtDate[1]->setDate(c.last);
    optDates[c.dateRange ? 1 : 0]->setChecked(true);
    showDateRange(c.dateRange);
    optSort[c.sort == WipCriteria::ByJob ? 1 : 0]->setChecked(true);
    showSort();
    // The status value is used directly as the option index, clamped to 0..2.
    optStatus[qBound(0, c.status, 2)]->setChecked(true);
    showStatus();
    txtJob[0]->setText(c.firstJob);
    txtJob[1]->setText(c.lastJob);
    optJobs[c.jobRange ? 1 : 0]->setChecked(true);
    showJobRange(c.jobRange);
}

void WipSelectionPanel::resetToDefaults()
{
    setCriteria(WipCriteria::defaults(clock().today()));
}

QString WipSelectionPanel::rangeText(const QString &first, const QString &last)
{
    // "10" and "20" give "From 10 to 20"; equal ends give just the one text.
    return first != last ? QStringLiteral("From ") + first + QStringLiteral(" to ") + last : first;
}

void WipSelectionPanel::showDateRange(bool range)
{
    if (range) {
        lblDates->setText(rangeText(shop::dateText(txtDate[0]->date()), shop::dateText(txtDate[1]->date())));
    } else {
        lblDates->setText(QStringLiteral("All Dates"));
    }
    // The boxes keep their dates for a later range.
    for (QDateEdit *d : txtDate)
        d->setEnabled(range);
}

void WipSelectionPanel::showJobRange(bool range)
{
    if (range) {
        lblJobs->setText(rangeText(txtJob[0]->text(), txtJob[1]->text()));
    } else {
        lblJobs->setText(QStringLiteral("All Jobs"));
    }
    for (QLineEdit *e : txtJob)
        e->setEnabled(range);
}

void WipSelectionPanel::showSort()
{
    lblSort->setText(optSort[0]->isChecked() ? QStringLiteral("Date") : QStringLiteral("Job"));
}

void WipSelectionPanel::showStatus()
{
    lblStatus->setText(optStatus[1]->isChecked()   ? QStringLiteral("Closed")
                       : optStatus[2]->isChecked() ? QStringLiteral("Open and Closed")
                                                   : QStringLiteral("Open"));
}

QString WipSelectionPanel::padJob(const QString &text)
{
    // Uses the job number typedJobNumber makes of the text when it makes one, otherwise the text
    // trimmed as typed.
    return typedJobNumber(text).value_or(text.trimmed());
}

void WipSelectionPanel::settleJob(QLineEdit *box)
{
    box->setText(padJob(box->text()));
}

bool WipSelectionPanel::checkJobRange()
{
    for (QLineEdit *e : txtJob) {
        // Job 00000000 does not exist: a range must start at job 1.
        const std::optional<QString> job = typedJobNumber(e->text());
        // Rejects a box that does not read as a job number as well as the all-zero job. The job
        // row is reopened so that the offending box can take focus with its text selected.
        if (!job || *job == QStringLiteral("00000000")) {
            QApplication::beep();
            btnSel[3]->setChecked(true);
            pnlJobs->show();
            lblJobs->hide();
            e->setFocus();
            e->selectAll();
            return false;
        }
    }
    return true;
}

bool WipSelectionPanel::settleRange(int index)
{
    // Only when the date row closes with a range chosen and the last date lies before the first:
    // the two dates are swapped.
    if (index == 0 && optDates[1]->isChecked() && txtDate[1]->date() < txtDate[0]->date()) {
        const QDate a = txtDate[0]->date();
        txtDate[0]->setDate(txtDate[1]->date());
        txtDate[1]->setDate(a);
    }
    // Every row other than the job row, and the job row with All Jobs, always closes.
    if (index != 3 || !optJobs[1]->isChecked())
        return true;
    for (QLineEdit *e : txtJob)
        settleJob(e);
    if (!checkJobRange())
        return false;
    // Compares the settled texts as numbers. A first box of 200 and a last of 30 are swapped.
    if (txtJob[1]->text().toLongLong() < txtJob[0]->text().toLongLong()) {
        const QString a = txtJob[0]->text();
        txtJob[0]->setText(txtJob[1]->text());
        txtJob[1]->setText(a);
    }
    return true;
}

void WipSelectionPanel::setRowOpen(int index, bool down)
{
    // When the job row is closed and its check fails, checkJobRange checks the button again and
    // reshows the panel. The row therefore stays open.
    btnSel[index]->setChecked(down);
    QWidget *panels[4] = {pnlDates, pnlSort, pnlStatus, pnlJobs};
    QLabel *labels[4] = {lblDates, lblSort, lblStatus, lblJobs};
    if (!down && !settleRange(index))
        return;
    panels[index]->setVisible(down);
    labels[index]->setVisible(!down);
    // After opening or closing, the summary label is rebuilt from the current option and boxes.
    if (index == 0)
        showDateRange(optDates[1]->isChecked());
    if (index == 3)
        showJobRange(optJobs[1]->isChecked());
    if (down)
        panels[index]->setFocus();
}

void WipSelectionPanel::apply()
{
    // What the rows' close would make of the ranges, open rows or not.
    if (!settleRange(0) || !settleRange(3))
        return;
    // The labels are refreshed because settling may have swapped either range.
    showDateRange(optDates[1]->isChecked());
    showJobRange(optJobs[1]->isChecked());
    emit applyClicked();
}

bool WipSelectionPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // Only the two job boxes are filtered; any other watched object goes to the default handling.
    const int i = box == txtJob[0] ? 0 : box == txtJob[1] ? 1 : -1;
    if (i < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // After the mouse press has placed the cursor; not when the focus
        // is given back (after a dialog, say).
        viewkit::selectOnEntry(box, event);
        break;
    case QEvent::FocusOut:
        settleJob(box);
        break;
    case QEvent::ShortcutOverride: {
        // Ctrl+V and the like reach the key filter below, not the box. An
        // Alt chord is left to the accelerators of the view's buttons
        // (Alt+A for "&Apply"); one that is none comes as a key and beeps.
        auto *k = static_cast<QKeyEvent *>(event);
        // Accepting the override makes the chord arrive here as a KeyPress, where it is beeped and
        // swallowed, so pasting is blocked.
        if (k->modifiers() & Qt::ControlModifier) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter in the first box moves to the second. In the second it settles the box and closes
        // the job row, which runs the range check and may keep the row open.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (i == 0) {
                txtJob[1]->setFocus();
            } else {
                settleJob(box);
                setRowOpen(3, false);
            }
            return true;
        }
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab
            || k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Home || k->key() == Qt::Key_End
            || k->key() == Qt::Key_Delete)
            return false;
        const QString t = k->text();
        // A single digit typed without Ctrl or Alt passes through; letters, punctuation and other
        // chords fall through to the beep.
        if (t.size() == 1 && t[0].isDigit() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // Function keys go on to the view (F3, F5 ...).
        if (t.isEmpty() && k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35)
            return false;
        QApplication::beep();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The two formulas both work-in-process reports receive, each taking its text from the criteria.
QList<report::FormulaAssignment> wipFormulas(const WipCriteria &criteria)
{
    return {{QStringLiteral("DateRange"), criteria.dateRangeText()}, {QStringLiteral("Criteria"), criteria.criteriaText()}};
}

} // namespace dk::cost
