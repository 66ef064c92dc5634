/*
 * Builds the shift view on the EmployeeReportView frame: a header that picks one day, a footer of
 * eight figures, and a grid over SHIFTDAY. Two days are kept. m_date is the day the controls show,
 * set by Apply, calendar clicks, leaving the box, the presets and the walk tools. m_appliedDay is
 * copied from it by takeCriteria and is what buildResult and prepareReport use. buildResult fills
 * the result tables for the applied day and employee and keeps the returned figures. bindResult
 * shows that employee's rows, and calcTotals writes the kept figures into the footer labels.
 */
#include "ShiftDayView.h"
#include "shop/shift/ShiftResults.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "platform/report/SelectionFormula.h"
#include "shop/DateRange.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk::shift {

namespace {

// Each column gives a caption, a SHIFTDAY field, a display format (empty for plain) and a width.
QList<viewkit::GridColumn> dayColumns()
{
    return {
        {QStringLiteral("Job #"), QStringLiteral("JOB"), QString(), 70, {}},
        {QStringLiteral("Opn/Stock"), QStringLiteral("CODE"), QString(), 70, {}},
        {QStringLiteral("Dept/Oper/Stock"), QStringLiteral("DSC"), QString(), 200, {}},
        {QStringLiteral("Qty"), QStringLiteral("Q"), QString(), 70, {}},
        {QStringLiteral("Start"), QStringLiteral("TIMEIN"), QString(), 50, {}},
        {QStringLiteral("Stop"), QStringLiteral("TIMEOUT"), QString(), 50, {}},
        {QStringLiteral("Total"), QStringLiteral("ELAP"), QString(), 50, {}},
        {QStringLiteral("Value"), QStringLiteral("V"), QStringLiteral("currency"), 80, {}},
    };
}

// This ink is set on each figure value label's palette in buildFooter; the captions keep the
// default colour.
const QColor kFigureInk(128, 64, 64);

} // namespace

ShiftDayView::ShiftDayView(QWidget *parent)
    : EmployeeReportView(QStringLiteral("frmShift"), QStringLiteral("Shift Report"), QStringLiteral("Shift.tb"),
                         QStringLiteral("Could not create temporary data file for Shift Report."), parent)
{
    buildHeader();
    buildFooter();
    finishSetup(dayColumns());
}

void ShiftDayView::buildHeader()
{
    QFrame *header = headerPanel();
    QGridLayout *g = headerGrid();

    cmbDates = new QComboBox(header);
    cmbDates->setObjectName(QStringLiteral("cmbDates"));
    // dayChosen tests these entries by index (0 today, 1 yesterday, 2 specific), so reordering
    // them changes which entry shows the date box.
    cmbDates->addItems({QStringLiteral("Today"), QStringLiteral("Yesterday"), QStringLiteral("Specific Date")});
    auto *datesLabel = new QLabel(QStringLiteral("&Dates:"), header);
    datesLabel->setBuddy(cmbDates);
    for (int i = 0; i < 2; ++i) {
        txtDate[i] = new QDateEdit(header);
        txtDate[i]->setObjectName(QStringLiteral("txtDate%1").arg(i));
        txtDate[i]->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        txtDate[i]->setCalendarPopup(true);
    }
    // The second box stays hidden and holds the latest day that NEXT and LAST can reach.
    txtDate[1]->hide();
    // Leaving the date box takes its day; the calendar's pick shows it at once.
    txtDate[0]->installEventFilter(this);
    connect(txtDate[0], &QDateEdit::editingFinished, this, [this] { m_date = txtDate[0]->date(); });
    connect(txtDate[0]->calendarWidget(), &QCalendarWidget::clicked, this, [this] {
        m_date = txtDate[0]->date();
        refreshView();
    });
    lblDates = new QLabel(header);
    lblDates->setObjectName(QStringLiteral("lblDates"));
    btnApply = new QPushButton(QStringLiteral("&Apply"), header);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    // Apply reads the box again, so a typed day is taken even if the box never lost focus.
    connect(btnApply, &QPushButton::clicked, this, [this] {
        m_date = txtDate[0]->date();
        refreshView();
    });

    auto *dates = new QHBoxLayout;
    dates->setSpacing(6);
    dates->addWidget(cmbDates);
    dates->addWidget(txtDate[0]);
    dates->addWidget(lblDates, 1);
    g->addWidget(datesLabel, 1, 0);
    g->addLayout(dates, 1, 1, 1, 3);
    g->addWidget(btnApply, 1, 4);
    // Column 3 takes the spare header width, since the dates row spans columns 1 to 3.
    g->setColumnStretch(3, 1);
    // activated fires only on a user choice, so fillCriteria calls dayChosen itself after setting
    // the index.
    connect(cmbDates, qOverload<int>(&QComboBox::activated), this, [this](int) { dayChosen(); });
}

void ShiftDayView::buildFooter()
{
    auto *footer = new QFrame(formPanel());
    footer->setObjectName(QStringLiteral("pnlFooter"));
    auto *g = new QGridLayout(footer);
    g->setContentsMargins(10, 4, 10, 6);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(2);
    // Puts the caption at (row, column) and the value label at column + 1; for example "Hrs
    // Logged:" at (0, 2) puts its value at (0, 3). It returns the value label.
    auto figure = [&](const char *caption, const char *name, int row, int column) {
        auto *value = new QLabel(footer);
        // These object names are what figureLabel looks up.
        value->setObjectName(QString::fromLatin1(name));
        QPalette p = value->palette();
        p.setColor(QPalette::WindowText, kFigureInk);
        value->setPalette(p);
        g->addWidget(new QLabel(QString::fromLatin1(caption), footer), row, column);
        g->addWidget(value, row, column + 1);
        return value;
    };
    lblChargeable = figure("Chargeable Hrs:", "lblChargeable", 0, 0);
    lblHrsLogged = figure("Hrs Logged:", "lblHrsLogged", 0, 2);
    lblEmpEff = figure("Eff-T,P,NP,NC:", "lblEmpEff", 1, 0);
    lblHrsAttended = figure("Hrs Attended:", "lblHrsAttended", 1, 2);
    lblHrsNotLogged = figure("Hrs Not Logged:", "lblHrsNotLogged", 2, 0);
    lblHrsUnaccounted = figure("Hrs Unaccounted:", "lblHrsUnaccounted", 2, 2);
    lblTotQty = figure("Total Qty:", "lblTotQty", 3, 0);
    lblTotValue = figure("Total Value:", "lblTotValue", 3, 2);
    lblEmpEff->setToolTip(QStringLiteral("Double-Click to view definitions"));
    // The filter turns a double-click on the efficiency figure into the definitions message (see
    // eventFilter).
    lblEmpEff->installEventFilter(this);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    formLayout()->addWidget(footer);
}

QLabel *ShiftDayView::figureLabel(const QString &name) const
{
    // Searches all descendants by object name; returns null when no child has that name.
    return findChild<QLabel *>(name);
}

void ShiftDayView::fillCriteria()
{
    cmbDates->setCurrentIndex(0);
    dayChosen();
}

void ShiftDayView::takeCriteria()
{
    // The build and the printed ReportDate use this copy, so later changes to m_date do not affect
    // them until the next takeCriteria.
    m_appliedDay = m_date;
}

void ShiftDayView::dayChosen()
{
    const QDate today = clock().today();
    const int entry = cmbDates->currentIndex();
    const bool specific = entry == 2;
    // For Today and Yesterday both boxes get the same day, so the walk tools have no other day to
    // reach: first equals last.
    if (entry == 0 || entry == 1) {
        const QDate day = entry == 0 ? today : today.addDays(-1);
        txtDate[0]->setDate(day);
        txtDate[1]->setDate(day);
        lblDates->setText(shop::dateText(day));
    } else {
        lblDates->setText(shop::dateText(txtDate[0]->date()));
        txtDate[1]->setDate(txtDate[0]->date());
    }
    // Specific Date shows the editable box; the other entries show the day as label text instead.
    txtDate[0]->setVisible(specific);
    lblDates->setVisible(!specific);
    m_date = txtDate[0]->date();
    if (!isLoading())
        refreshView();
}

void ShiftDayView::moveDay(const QString &tool)
{
    const QDate first = txtDate[0]->date();
    const QDate last = txtDate[1]->date();
    // Example: first 1st, last 5th, m_date 3rd. PREV gives the 2nd and NEXT the 4th. At the 5th,
    // NEXT leaves m_date unchanged. An unknown tool name also changes nothing.
    if (tool == QLatin1String("FIRST"))
        m_date = first;
    else if (tool == QLatin1String("LAST"))
        m_date = last;
    else if (tool == QLatin1String("PREV") && first < m_date)
        m_date = m_date.addDays(-1);
    else if (tool == QLatin1String("NEXT") && last > m_date)
        m_date = m_date.addDays(1);
    // The view is refreshed on every call, even when the day did not move.
    refreshView();
}

Outcome ShiftDayView::attachTables(db::Database &result)
{
    createShiftDayTables(result);
    return Outcome::done();
}

Outcome ShiftDayView::buildResult(db::Database &result, int &step)
{
    db::Database *main = mainDatabase();
    if (!main)
        return databaseNotOpen();
    progressStep(step, QStringLiteral("Reading the day..."));
    // The figures returned here are kept for calcTotals, which showFigures calls.
    m_figures = fillShiftDayTables(*main, result, m_appliedDay, appliedEmployee(), state().breakCodes[1]);
    progressStep(step, QStringLiteral("Writing result file..."));
    return Outcome::done();
}

void ShiftDayView::bindResult(db::Database &)
{
    // Only the applied employee's rows are shown, in SEQ order; the list binds that employee to
    // the placeholder.
    gridModel()->setQuery(QStringLiteral("SELECT * FROM SHIFTDAY WHERE EMPLID = ? ORDER BY SEQ"), {appliedEmployee()});
}

void ShiftDayView::calcTotals()
{
    lblTotQty->setText(m_figures.qtyText());
    lblTotValue->setText(m_figures.valueText());
    lblChargeable->setText(m_figures.chargeableText());
    lblHrsLogged->setText(m_figures.loggedText());
    lblHrsAttended->setText(m_figures.attendedText());
    lblHrsUnaccounted->setText(m_figures.unaccountedText());
    lblHrsNotLogged->setText(m_figures.notLoggedText());
    lblEmpEff->setText(m_figures.efficiencyText());
}

bool ShiftDayView::prepareReport(report::ReportRun &run)
{
    const int scope = viewkit::askPrintScope(QStringLiteral("Print Report Employee Scope"), QStringLiteral("Employee"),
                                             QStringLiteral("Employees"), appliedEmployee());
    if (scope == viewkit::ScopeCancelled)
        return false;
    run.reportName = QStringLiteral("Shift.rpt");
    // The report reads the result database that buildResult filled.
    run.dataFiles.insert(1, resultDbPath());
    run.windowTitle = QStringLiteral("Tamberlund Shift Report");
    // The day the grid shows; each employee printed with the figures of his
    // own day.
    if (scope == viewkit::ScopeSelected)
        run.selectionFormula = QStringLiteral("{ShiftFig.EMPLID} = ") + report::formulaQuote(appliedEmployee());
    // The printed date is the applied day, the one the result was built for.
    run.formulas << report::FormulaAssignment{QStringLiteral("ReportDate"), shop::dateText(m_appliedDay)};
    return true;
}

bool ShiftDayView::viewKey(QKeyEvent *event)
{
    // Only Ctrl on its own qualifies; Ctrl+Shift+Home, for example, returns false and is left to
    // the caller.
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Home:
        moveDay(QStringLiteral("FIRST"));
        return true;
    case Qt::Key_PageUp:
        moveDay(QStringLiteral("PREV"));
        return true;
    case Qt::Key_PageDown:
        moveDay(QStringLiteral("NEXT"));
        return true;
    case Qt::Key_End:
        moveDay(QStringLiteral("LAST"));
        return true;
    default:
        return false;
    }
}

void ShiftDayView::viewTool(const QString &name)
{
    // Other tool names are ignored by this view.
    if (name == QLatin1String("FIRST") || name == QLatin1String("PREV") || name == QLatin1String("NEXT")
        || name == QLatin1String("LAST"))
        moveDay(name);
}

bool ShiftDayView::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is consumed here, so the label gets no other handling for it.
    if (watched == lblEmpEff && event->type() == QEvent::MouseButtonDblClick) {
        prompter().message(efficiencyDefinitions(), programTitle(), help::efficiency(), Prompter::Icon::Information,
                           Prompter::Buttons::Ok, this);
        return true;
    }
    // Focus leaving the box also stores its day, so a day typed and tabbed away from is where the
    // walk tools start.
    if (watched == txtDate[0] && event->type() == QEvent::FocusOut)
        m_date = txtDate[0]->date();
    // Every other event, including this focus-out, still goes to the base filter.
    return ReportView::eventFilter(watched, event);
}

} // namespace dk::shift
