/*
 * Maintains break codes in a modeless, single-instance dialog with two grids. The standard grid
 * shows the fixed codes with read-only descriptions looked up by record number. The other grid
 * lists the remaining codes, plus an empty last row for adding one; the Delete key removes the
 * selected rows. Each code cell's edit commits through its CellEditDelegate to commitStd or
 * commitOther, which write through storeCode using BreakCodeStore on a short-lived DbAccess. A
 * custom item role on each code cell ties the row to its record id. Changes to other codes
 * renumber the codes and rebuild both grids on the next event-loop turn, and closing renumbers
 * once more.
 */
#include "frmConcur.h"

#include "BreakCodeNumbering.h"
#include "BreakCodeStore.h"
#include "viewkit/CellEditDelegate.h"
#include "viewkit/DbAccess.h"
#include "viewkit/GridStyle.h"
#include "viewkit/Notices.h"

#include "database/Utils4.h"
#include "viewkit/WidgetUtils.h"
#include "viewkit/Shell.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;

namespace {

// A QPointer clears itself when the dialog is deleted (WA_DeleteOnClose), so Start then builds a
// fresh one.
QPointer<frmConcur> g_instance;

// Holds the record id on each column-0 item; an item without it, like the trailing new-code row's,
// yields an invalid QVariant.
constexpr int kRidRole = Qt::UserRole + 1;

// Slot 0 is a placeholder so the record number indexes the table directly: recnum 3 gives "Start
// Shift", while 0 or 6 gives an empty string.
QString standardName(int recnum)
{
    static const char *names[] = {"", "Lunch", "Break", "Start Shift", "End Shift", "Shift Information"};
    return recnum >= 1 && recnum <= 5 ? QString::fromLatin1(names[recnum]) : QString();
}

QTableWidget *makeGrid(const QStringList &headers, QWidget *parent)
{
    auto *g = new QTableWidget(0, headers.size(), parent);
    g->setHorizontalHeaderLabels(headers);
    styleGrid(g);
    return g;
}

// Reparents the grid into a panel beneath a centred grey title; the zero margins and spacing make
// the title sit flush on the grid.
QWidget *gridPanel(const QString &caption, QTableWidget *grid, const QString &name, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *title = new QLabel(caption, panel);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("background-color: rgb(128, 128, 128); color: white; font-weight: bold; padding: 2px;"));
    v->addWidget(title);
    grid->setParent(panel);
    v->addWidget(grid);
    return panel;
}

} // namespace

// Null when no dialog is open; unlike Start, it never creates one.
frmConcur *frmConcur::instance()
{
    return g_instance.data();
}

// The first call builds the dialog over the shell's main window, or with no owner when there is no
// shell, and centres it after showing it. Later calls re-show the existing one. Either way it is
// raised and activated.
frmConcur *frmConcur::Start()
{
    if (!g_instance) {
        QWidget *owner = viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
        g_instance = new frmConcur(owner);
        g_instance->show();
        CenterWindow(g_instance);
    } else {
        g_instance->show();
    }
    g_instance->raise();
    g_instance->activateWindow();
    return g_instance;
}

frmConcur::frmConcur(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmConcur"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Break Code Maintenance"));
    setModal(false);
    setProperty("helpContext", 25);

    m_std = makeGrid({QStringLiteral("Code"), QStringLiteral("Description")}, this);
    m_std->setObjectName(QStringLiteral("grdStd"));
    m_std->verticalHeader()->hide();
    m_std->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_std->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_std->setSelectionMode(QAbstractItemView::SingleSelection);
    m_std->setColumnWidth(0, 70);
    m_std->horizontalHeader()->setStretchLastSection(true);
    m_std->setItemDelegateForColumn(0, new CellEditDelegate(5, [this](const QModelIndex &i, const QString &t) {
        return commitStd(i.row(), t);
    }, m_std));
    // Fits the header plus five 20-pixel rows and 4 pixels, one row for each standard name: with a
    // 24-pixel header, 24 + 100 + 4 = 128.
    m_std->setFixedHeight(m_std->horizontalHeader()->sizeHint().height() + 5 * 20 + 4);

    m_other = makeGrid({QStringLiteral("Code")}, this);
    m_other->setObjectName(QStringLiteral("grdOther"));
    m_other->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_other->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_other->horizontalHeader()->setStretchLastSection(true);
    m_other->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_other->verticalHeader()->setFixedWidth(22);
    m_other->setItemDelegateForColumn(0, new CellEditDelegate(5, [this](const QModelIndex &i, const QString &t) {
        return commitOther(i.row(), t);
    }, m_other));
    // Same height as a minimum only, because this panel takes the layout's stretch and grows with
    // the window.
    m_other->setMinimumHeight(m_other->horizontalHeader()->sizeHint().height() + 5 * 20 + 4);
    // Lets eventFilter catch the Delete key for this grid.
    m_other->installEventFilter(this);

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnAction"));
    ok->setAutoDefault(false);
    ok->setFixedSize(74, 24);
    // Closes rather than accepts, so closeEvent's renumbering runs on OK as well.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 10);
    v->setSpacing(10);
    v->addWidget(gridPanel(QStringLiteral("Standard Codes"), m_std, QStringLiteral("pnlStd"), this));
    v->addWidget(gridPanel(QStringLiteral("Other Codes"), m_other, QStringLiteral("pnlOther"), this), 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    v->addLayout(bottom);
    resize(280, 360);

    loadGrids();
}

// Rebuilds both grids from scratch. If either read throws, the warning is shown and both lists
// stay empty, but the new-code row is still added.
void frmConcur::loadGrids()
{
    QList<BreakCodeRow> standard, others;
    try {
        DbAccess db;
        BreakCodeStore store(*db);
        standard = store.standardCodes();
        others = store.otherCodes();
    } catch (const db::DbError &e) {
        warn(e.text(), this);
    }
    m_std->setRowCount(0);
    for (const auto &r : standard) {
        const int row = m_std->rowCount();
        m_std->insertRow(row);
        auto *code = new QTableWidgetItem(r.code);
        code->setData(kRidRole, r.rid);
        m_std->setItem(row, 0, code);
        m_std->setItem(row, 1, readOnlyItem(standardName(r.recnum)));
    }
    m_other->setRowCount(0);
    QStringList marks;
    for (const auto &r : others) {
        const int row = m_other->rowCount();
        m_other->insertRow(row);
        auto *code = new QTableWidgetItem(r.code);
        code->setData(kRidRole, r.rid);
        m_other->setItem(row, 0, code);
        // Each stored row gets an empty vertical header label, so only the trailing row is marked
        // with "*".
        marks << QString();
    }
    // The empty row at the end takes a new code.
    m_other->insertRow(m_other->rowCount());
    m_other->setItem(m_other->rowCount() - 1, 0, new QTableWidgetItem(QString()));
    marks << QStringLiteral("*");
    m_other->setVerticalHeaderLabels(marks);
}

// The rebuild waits until control returns to the event loop, so rows and items are not replaced
// while the commit callback that asked for it is still running.
void frmConcur::reloadLater()
{
    QTimer::singleShot(0, this, [this] { loadGrids(); });
}

// Returns true only when the store reports done. A refusal warns and leaves the grid as typed. A
// failure, including a thrown DbError, warns and reloads.
bool frmConcur::storeCode(qint64 rid, const QString &code)
{
    Outcome o;
    try {
        DbAccess db;
        o = BreakCodeStore(*db).setCode(rid, code);
    } catch (const db::DbError &e) {
        o = Outcome::failed(e);
    }
    if (o.ok())
        return true;
    warn(o, this);
    // A code the rules refuse stays in its cell to be corrected; after a
    // failure the grids show what the table holds.
    if (o.isFailed())
        reloadLater();
    return false;
}

// Standard rows always carry a record id. A successful edit here neither renumbers nor reloads; it
// only calls breakCodesChanged.
bool frmConcur::commitStd(int row, const QString &code)
{
    if (!storeCode(m_std->item(row, 0)->data(kRidRole).toLongLong(), code))
        return false;
    breakCodesChanged();
    return true;
}

bool frmConcur::commitOther(int row, const QString &code)
{
    // The trailing row's item has no record id, so -1 is passed for it.
    const QVariant ridValue = m_other->item(row, 0) ? m_other->item(row, 0)->data(kRidRole) : QVariant();
    if (!storeCode(ridValue.isValid() ? ridValue.toLongLong() : -1, code))
        return false;
    // The rebuild runs even when renumbering warns, so the grid shows the stored code and a fresh
    // empty row after it.
    if (const QString err = RenumberBreakCodes(); !err.isEmpty())
        warn(err, this);
    reloadLater();
    return true;
}

// Selected rows without a record id, such as the trailing row, are skipped: selecting rows 0, 2
// and the trailing row removes two records. Nothing to remove means no database access.
void frmConcur::deleteSelectedOthers()
{
    QList<qint64> rids;
    for (const auto &index : m_other->selectionModel()->selectedRows(0)) {
        const QVariant rid = m_other->item(index.row(), 0) ? m_other->item(index.row(), 0)->data(kRidRole) : QVariant();
        if (rid.isValid())
            rids << rid.toLongLong();
    }
    if (rids.isEmpty())
        return;
    Outcome o;
    try {
        DbAccess db;
        o = BreakCodeStore(*db).remove(rids);
    } catch (const db::DbError &e) {
        o = Outcome::failed(e);
    }
    if (!o.ok()) {
        warn(o, this);
        reloadLater();
        return;
    }
    // Renumbering runs only after a successful removal; a failed one just reloads what the table
    // holds.
    if (const QString err = RenumberBreakCodes(); !err.isEmpty())
        warn(err, this);
    reloadLater();
}

bool frmConcur::eventFilter(QObject *watched, QEvent *event)
{
    // Keys typed into an open cell editor go to the editor, not to the grid.
    if (watched == m_other && event->type() == QEvent::KeyPress) {
        // Delete is consumed here; every other key goes on to the default handling.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            deleteSelectedOthers();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape goes through close, so closeEvent's renumbering and instance reset run as they do for OK.
void frmConcur::reject()
{
    close();
}

void frmConcur::closeEvent(QCloseEvent *event)
{
    // m_closing makes the renumbering run once even if closeEvent comes again. g_instance is
    // cleared only when it still points at this dialog.
    if (!m_closing) {
        m_closing = true;
        if (const QString err = RenumberBreakCodes(); !err.isEmpty())
            warn(err, this);
        if (g_instance == this)
            g_instance = nullptr;
    }
    event->accept();
}

} // namespace dk::masterdata
