/*
 * Shows the terminals with open operations: a terminal list on top, and below it the selected
 * terminal's operations beside a bar chart of open counts per terminal. loadTerminals reads the
 * terminals from the program database into m_terminals, rebuilds the list and the chart, and loads
 * the first terminal's operations. Selecting a row calls loadTerminal for that row. A toolbar
 * layout read from "terminals.tb" drives the chart, lock, refresh and list-style tools, and its
 * second band is offered as the list's context menu; F2, F3, F5 and F6 do the same jobs. Problems
 * come back as text and are shown as a warning message.
 */
#include "TerminalStatusView.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/HelpOf.h"
#include "viewkit/Shell.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/WidgetUtils.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QPainter>
#include <QSplitter>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace dk::shift {

namespace {
// How the view words a failure of the terminal store: a refusal (a damaged
// status file) as it stands, a failure as "Error: N: description".
QString failureText(const Outcome &outcome)
{
    // A success gives an empty text, which callers treat as no problem.
    if (outcome)
        return QString();
    // A failure with error number 0 is also shown by its message alone.
    if (outcome.isRefused() || outcome.errorNumber() == 0)
        return outcome.message();
    return QStringLiteral("Error: %1: %2").arg(outcome.errorNumber()).arg(outcome.errorDescription());
}

// A terminal's picture: a small screen, darker for the numbers from 63 on.
QIcon terminalIcon(bool high, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is drawn on a 32-unit grid scaled to size; at size 16 each unit is half a pixel.
    const qreal s = size / 32.0;
    p.setPen(QPen(QColor(52, 64, 84), 1.5 * s));
    p.setBrush(high ? QColor(120, 150, 200) : QColor(170, 210, 170));
    p.drawRoundedRect(QRectF(4 * s, 4 * s, 24 * s, 17 * s), 2 * s, 2 * s);
    p.setBrush(QColor(200, 200, 190));
    p.drawRect(QRectF(8 * s, 23 * s, 16 * s, 5 * s));
    return QIcon(pm);
}

} // namespace

// lblNoTerminals is built on lstTerms' viewport, so lstTerms must be declared before it in the
// class.
TerminalStatusView::TerminalStatusView(QWidget *parent)
    : HostedView(parent), m_toolBar(new viewkit::ToolbarLayout(this)), m_splitter(new QSplitter(Qt::Vertical, this)),
      m_lower(new QSplitter(Qt::Horizontal, m_splitter)), lstTerms(new QListWidget(m_splitter)),
      lstTerm(new QTreeWidget(m_lower)), chtTerms(new QChartView(m_lower)),
      lblNoTerminals(new QLabel(QStringLiteral("No terminal has operations open."), lstTerms->viewport()))
{
    setObjectName(QStringLiteral("frmTermStatus"));
    setWindowTitle(QStringLiteral("Terminal Status"));
    resize(604, 426);
    letViewHoldFocus();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_toolBar);
    outer->addWidget(m_splitter, 1);
    // Moves the list to the top; m_lower, the splitter's first child, would otherwise come first.
    m_splitter->insertWidget(0, lstTerms);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);

    lstTerms->setObjectName(QStringLiteral("lstTerms"));
    lstTerms->setResizeMode(QListView::Adjust);
    lstTerms->setMovement(QListView::Static);
    lstTerms->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstTerms, &QListWidget::currentRowChanged, this, [this](int row) {
        // m_loading blocks loads while loadTerminals clears and refills the list, and row -1 comes
        // from a cleared list.
        if (!m_loading && row >= 0) {
            const QString problem = loadTerminal(row);
            if (!problem.isEmpty())
                showMessage(problem);
        }
    });
    connect(lstTerms, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu appears only when the layout has a second band, and it offers that band's
        // actions.
        if (QToolBar *views = m_toolBar->bandCount() > 1 ? m_toolBar->band(1) : nullptr) {
            QMenu menu(this);
            menu.addActions(views->actions());
            menu.exec(lstTerms->viewport()->mapToGlobal(at));
        }
    });

    lstTerm->setObjectName(QStringLiteral("lstTerm"));
    lstTerm->setRootIsDecorated(false);
    lstTerm->setHeaderLabels({QStringLiteral("Employee"), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Job #"),
                              QStringLiteral("Op Code"), QStringLiteral("Description")});
    // Each column as wide as its widest text; the description takes the rest.
    for (int i = 0; i < 5; ++i)
        lstTerm->header()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    lstTerm->header()->setStretchLastSection(true);

    lblNoTerminals->setObjectName(QStringLiteral("lblNoTerminals"));
    lblNoTerminals->setWordWrap(true);
    lblNoTerminals->setMargin(8);
    // The note sits at the top of the viewport's own layout, and loadTerminals shows it only when
    // there are no terminals.
    auto *noteLayout = new QVBoxLayout(lstTerms->viewport());
    noteLayout->addWidget(lblNoTerminals, 0, Qt::AlignTop);
    lblNoTerminals->hide();

    chtTerms->setObjectName(QStringLiteral("chtTerms"));
    chtTerms->setRenderHint(QPainter::Antialiasing);
    chtTerms->chart()->setTitle(QStringLiteral("Terminal Activity"));
    chtTerms->chart()->legend()->hide();
    chtTerms->chart()->setMargins(QMargins(2, 2, 2, 2));
    chtTerms->chart()->setBackgroundRoundness(0);
    chtTerms->setMinimumWidth(180);

    // A problem loading the layout is reported, but the view is still built.
    const QString problem = m_toolBar->loadLayout(viewkit::ToolbarLayout::layoutPath(QStringLiteral("terminals.tb")));
    if (!problem.isEmpty())
        showMessage(problem);
    // The list styles are offered as the terminal list's context menu.
    if (m_toolBar->bandCount() > 1)
        m_toolBar->band(1)->hide();
    m_lower->setStretchFactor(0, 3);
    m_lower->setStretchFactor(1, 2);
    connect(m_toolBar, &viewkit::ToolbarLayout::toolClicked, this, [this](const QString &name, bool) { onTool(name); });
    // Starts in style 0, large icons.
    setListStyle(0);

    cHourGlass busy;
    const QString loaded = loadTerminals();
    if (!loaded.isEmpty())
        showMessage(loaded);
}

TerminalSource TerminalStatusView::source() const
{
    return {state().mode == 1, state().dosDir};
}

QString TerminalStatusView::loadTerminals()
{
    const QString dbPath = state().dbPath;
    viewkit::Shell *sh = viewkit::shell();
    // The function returns before anything is cleared, so the list keeps its old contents;
    // loadTerminal makes the same check.
    if (!QFileInfo::exists(dbPath) || !state().db)
        return QStringLiteral("File %1 not found.").arg(dbPath);
    if (sh) {
        sh->setStatus(QStringLiteral("Retrieving Terminals"));
        sh->setProgressMin(0);
    }
    cHourGlass busy;
    // A listing error is kept, but the list and chart are still rebuilt from m_terminals as
    // listTerminals left it.
    QString error = failureText(listTerminals(*state().db, source(), &m_terminals));
    m_loading = true;
    lstTerms->setUpdatesEnabled(false);
    lstTerms->clear();
    lstTerm->clear();
    if (sh && !m_terminals.isEmpty())
        sh->setProgressMax(int(m_terminals.size()));
    for (int i = 0; i < m_terminals.size(); ++i) {
        const Terminal &t = m_terminals[i];
        if (sh)
            sh->setProgress(i + 1);
        // Items are added in m_terminals order, so a list row equals the terminal index that
        // loadTerminal receives.
        auto *item = new QListWidgetItem(terminalIcon(t.number >= 63, 32), QStringLiteral("Terminal #") + t.key, lstTerms);
        item->setData(Qt::UserRole, i);
    }
    fillChart();
    lblNoTerminals->setVisible(m_terminals.isEmpty());
    lstTerms->setUpdatesEnabled(true);
    // Loading ends before setCurrentRow, so the row change can load a terminal again.
    m_loading = false;
    if (!m_terminals.isEmpty()) {
        lstTerms->setCurrentRow(0);
        lstTerms->scrollToItem(lstTerms->item(0));
        const QString listed = loadTerminal(0);
        if (!listed.isEmpty())
            error = listed;
    }
    if (sh) {
        sh->setProgress(0);
        sh->setStatus(QString());
    }
    return error;
}

QString TerminalStatusView::loadTerminal(int index)
{
    // An index out of range gives an empty text and leaves the operations list as it is.
    if (index < 0 || index >= m_terminals.size())
        return {};
    const QString dbPath = state().dbPath;
    if (!QFileInfo::exists(dbPath) || !state().db)
        return QStringLiteral("File %1 not found.").arg(dbPath);
    const Terminal &t = m_terminals[index];
    viewkit::Shell *sh = viewkit::shell();
    if (sh)
        sh->setStatus(QStringLiteral("Retrieving for Terminal #") + t.key);
    cHourGlass busy;
    QList<TerminalOperation> ops;
    const QString error = failureText(terminalOperations(*state().db, source(), t, &ops));
    lstTerm->setUpdatesEnabled(false);
    lstTerm->clear();
    // The operations list is refilled from ops even when the read reported a failure.
    for (const TerminalOperation &op : ops)
        new QTreeWidgetItem(lstTerm, {op.employee, op.date, op.time, op.job, op.opCode, op.description});
    lstTerm->setUpdatesEnabled(true);
    if (sh) {
        sh->setProgress(0);
        sh->setStatus(QString());
    }
    return error;
}

void TerminalStatusView::reentered()
{
    const QString problem = loadTerminals();
    if (!problem.isEmpty())
        showMessage(problem);
}

void TerminalStatusView::afterHosted()
{
    if (viewkit::Shell *sh = viewkit::shell())
        sh->setStatus(QString());
}

void TerminalStatusView::fillChart()
{
    QChart *chart = chtTerms->chart();
    // Series and axes are removed first, so each load builds the chart from empty.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    // The axis maximum stays 5 when there is nothing to chart.
    m_chartMax = 5;
    if (m_terminals.isEmpty()) {
        // Nothing to chart: no axes, and the title says why.
        chart->setTitle(QStringLiteral("No terminal has operations open"));
        return;
    }
    chart->setTitle(QStringLiteral("Terminal Activity"));
    auto *set = new QBarSet(QStringLiteral("Open"));
    QStringList categories;
    int highest = 0;
    for (const Terminal &t : m_terminals) {
        *set << t.openCount;
        categories << t.key;
        highest = std::max(highest, t.openCount);
    }
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(QStringLiteral("Terminal #"));
    auto *y = new QValueAxis;
    // The maximum is the next multiple of 5 strictly above the highest count: 7 gives 10, 10 gives
    // 15, 0 gives 5. Six ticks then step by a fifth of it, for example 0, 2, 4, 6, 8, 10.
    m_chartMax = (highest / 5 + 1) * 5;
    y->setRange(0, m_chartMax);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTickCount(6);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

void TerminalStatusView::toggleChart()
{
    QAction *tool = m_toolBar->tool(QStringLiteral("CHART"));
    // With a CHART tool its checked state decides; without one the chart flips its current
    // visibility.
    const bool on = tool ? tool->isChecked() : !chtTerms->isVisible();
    chtTerms->setVisible(on);
}

void TerminalStatusView::toggleLock()
{
    QAction *tool = m_toolBar->tool(QStringLiteral("LOCK"));
    // With no LOCK tool the splitters stay unlocked.
    const bool locked = tool && tool->isChecked();
    // Disabling every handle of both splitters fixes the pane sizes.
    for (QSplitter *s : {m_splitter, m_lower})
        for (int i = 0; i < s->count(); ++i)
            s->handle(i)->setEnabled(!locked);
}

void TerminalStatusView::setListStyle(int style)
{
    m_style = style;
    // Style 0 is icon mode with 32-pixel icons on a 96×64 grid; style 1 is list mode with 16-pixel
    // icons flowing left to right; style 2 is the same flowing top to bottom. Every style wraps.
    const int icon = style == 0 ? 32 : 16;
    lstTerms->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    lstTerms->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    lstTerms->setWrapping(true);
    lstTerms->setIconSize(QSize(icon, icon));
    lstTerms->setGridSize(style == 0 ? QSize(96, 64) : QSize());
    if (m_toolBar->bandCount() > 1) {
        // The first three tools of the second band are checked as a set by style index, and VIEW
        // takes the icon of the tool at the current style's index.
        for (int i = 0; i < 3; ++i)
            m_toolBar->setChecked(i, i == style, 1);
        QAction *view = m_toolBar->tool(QStringLiteral("VIEW"));
        QAction *shown = m_toolBar->tool(m_toolBar->toolName(style, 1));
        if (view && shown)
            view->setIcon(shown->icon());
    }
}

void TerminalStatusView::onTool(const QString &name)
{
    if (name == QLatin1String("CHART"))
        toggleChart();
    else if (name == QLatin1String("LOCK"))
        toggleLock();
    else if (name == QLatin1String("REFRESH")) {
        const QString problem = loadTerminals();
        if (!problem.isEmpty())
            showMessage(problem);
    } else if (name == QLatin1String("VIEW"))
        setListStyle((m_style + 1) % 3);
    else if (name == QLatin1String("VIEWLARGE"))
        setListStyle(0);
    else if (name == QLatin1String("VIEWSMALL"))
        setListStyle(1);
    else if (name == QLatin1String("VIEWLIST"))
        setListStyle(2);
}

void TerminalStatusView::keyPressEvent(QKeyEvent *event)
{
    // Any Shift, Ctrl or Alt sends the key to the base view.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        HostedView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_F2:
        // F2 and F3 flip the tool's check before toggling, so the tool and the pane stay in step.
        if (QAction *t = m_toolBar->tool(QStringLiteral("CHART")))
            t->setChecked(!t->isChecked());
        toggleChart();
        break;
    case Qt::Key_F3:
        if (QAction *t = m_toolBar->tool(QStringLiteral("LOCK")))
            t->setChecked(!t->isChecked());
        toggleLock();
        break;
    case Qt::Key_F5:
        onTool(QStringLiteral("REFRESH"));
        break;
    case Qt::Key_F6:
        setListStyle((m_style + 1) % 3);
        break;
    case Qt::Key_F7:
    // F7 and F8 are accepted here and do nothing.
    case Qt::Key_F8:
        break;
    default:
        HostedView::keyPressEvent(event);
        return;
    }
    // Only keys handled in the switch reach this point; every other key has already gone to the
    // base view.
    event->accept();
}

void TerminalStatusView::showMessage(const QString &text)
{
    prompter().message(text, programTitle(), viewkit::helpOf(this), Prompter::Icon::Warning, Prompter::Buttons::Ok, this);
}

} // namespace dk::shift
