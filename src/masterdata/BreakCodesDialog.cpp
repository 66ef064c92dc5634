/*
 * Runs the break-code maintenance dialog: a fixed grid of the standard codes and an editable,
 * growing grid of further codes, each backed by a RecordTableModel over CONCUR whose editor rules
 * check the codes and rewrite the DOS file. After a further code is stored or deleted, the codes
 * are renumbered and both grids reload on a later turn of the event loop. Closing the dialog
 * renumbers once more. The instance is kept in a guarded pointer that start creates or reuses.
 */
#include "BreakCodesDialog.h"

#include "BreakCodeNumbering.h"
#include "shop/masterdata/BreakCodeStore.h"
#include "viewkit/CellEditDelegate.h"
#include "database/ProgramState.h"
#include "viewkit/GridStyle.h"
#include "viewkit/Notices.h"
#include "viewkit/RecordTableModel.h"

#include "viewkit/WidgetUtils.h"
#include "viewkit/Shell.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;
using shop::Values;

namespace {

// The QPointer clears itself when the dialog, deleted on close, is destroyed, so the next start
// makes a new one.
QPointer<BreakCodesDialog> g_instance;

QString standardName(int recnum)
{
    // Index 0 is empty so RECNUM indexes the names directly; any RECNUM outside 1 to 5 gets an
    // empty text.
    static const char *names[] = {"", "Lunch", "Break", "Start Shift", "End Shift", "Shift Information"};
    return recnum >= 1 && recnum <= 5 ? QString::fromLatin1(names[recnum]) : QString();
}

QTableView *makeGrid(QAbstractItemModel *model, QWidget *parent)
{
    auto *g = new QTableView(parent);
    g->setModel(model);
    styleGrid(g);
    return g;
}

QWidget *gridPanel(const QString &caption, QTableView *grid, const QString &name, QWidget *parent)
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
    // Moves the grid, made with the dialog as parent, into the captioned panel.
    grid->setParent(panel);
    v->addWidget(grid);
    return panel;
}

} // namespace

BreakCodesDialog *BreakCodesDialog::instance()
{
    return g_instance.data();
}

BreakCodesDialog *BreakCodesDialog::start()
{
    if (!g_instance) {
        // Without a shell the dialog has no owner and opens as a top-level window.
        QWidget *owner = viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
        g_instance = new BreakCodesDialog(owner);
        g_instance->show();
        // Only a new dialog is centred; a reused one stays where it was.
        centerWindow(g_instance);
    } else {
        g_instance->show();
    }
    g_instance->raise();
    g_instance->activateWindow();
    return g_instance;
}

BreakCodesDialog::BreakCodesDialog(QWidget *owner) : HelpedDialog(HelpPlace::topic(25), owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmConcur"));
    // With WA_DeleteOnClose the dialog is destroyed on close, and g_instance then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Break Code Maintenance"));
    setModal(false);

    m_stdModel = makeModel(BreakCodeStore::standardSql(), true);
    m_otherModel = makeModel(BreakCodeStore::otherSql(), false);

    m_std = makeGrid(m_stdModel, this);
    m_std->setObjectName(QStringLiteral("grdStd"));
    m_std->verticalHeader()->hide();
    m_std->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_std->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_std->setSelectionMode(QAbstractItemView::SingleSelection);
    m_std->setColumnWidth(0, 70);
    m_std->horizontalHeader()->setStretchLastSection(true);
    m_std->setItemDelegateForColumn(0, new CellEditDelegate(5, {}, m_std));
    // Leaves room for the header and five rows of 20 pixels plus 4, matching the five standard
    // codes, with both scroll bars off.
    m_std->setFixedHeight(m_std->horizontalHeader()->sizeHint().height() + 5 * 20 + 4);

    m_other = makeGrid(m_otherModel, this);
    m_other->setObjectName(QStringLiteral("grdOther"));
    m_other->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_other->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_other->horizontalHeader()->setStretchLastSection(true);
    m_other->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_other->verticalHeader()->setFixedWidth(22);
    m_other->setItemDelegateForColumn(0, new CellEditDelegate(5, {}, m_other));
    m_other->setMinimumHeight(m_other->horizontalHeader()->sizeHint().height() + 5 * 20 + 4);
    // The filter catches Delete on this grid for deleteSelectedOthers.
    m_other->installEventFilter(this);

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnAction"));
    ok->setAutoDefault(false);
    ok->setFixedSize(74, 24);
    // OK closes rather than accepts, so the renumbering in closeEvent runs.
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

viewkit::RecordTableModel *BreakCodesDialog::makeModel(const QString &sql, bool standard)
{
    // Each code through the record editor: five characters that read as a
    // number, used by no other row.
    auto *m = new RecordTableModel(QStringLiteral("CONCUR"), QStringLiteral("OPCODE"), this);
    QList<TableColumn> columns{{QStringLiteral("OPCODE"), QStringLiteral("Code"), true}};
    if (standard) {
        TableColumn meaning{QStringLiteral("RECNUM"), QStringLiteral("Description")};
        meaning.text = [](const db::Row &r) { return standardName(int(r.integer(QStringLiteral("RECNUM")))); };
        columns << meaning;
    }
    m->setColumns(columns);
    m->setQuery(sql);
    // Only the further-codes grid gets a row for adding; the standard codes keep their five rows.
    m->setNewRow(!standard);
    shop::RecordEditor &rules = m->editor();
    // In compatible mode the DOS file is written again, whole, in each change's transaction.
    rules.writeDos = [](const dos::Context &dos, const Values &, const Values &, bool &) { return BreakCodeStore(*dos.db, dos).writeFile(); };
    rules.deleteDos = [](const dos::Context &dos, const Values &) { return BreakCodeStore(*dos.db, dos).writeFile(); };
    rules.duplicateText = [](const Values &row) { return BreakCodeStore::inUseText(row.value(QStringLiteral("OPCODE"))); };
    rules.validate = [](const Values &row) { return BreakCodeStore::checkFormat(row.value(QStringLiteral("OPCODE"))); };
    connect(m, &RecordTableModel::outcome, this, [this](const Outcome &o) {
        warn(o, this);
        // A code the rules refuse stays out; after a failure the grids show
        // what the table holds.
        if (o.isFailed())
            reloadLater();
    });
    // A stored standard code only needs the list and views refreshed. A stored further code may be
    // new, so the whole set is renumbered and the grids reload.
    connect(m, &RecordTableModel::recordStored, this, [this, standard] {
        if (standard) {
            breakCodesChanged();
            return;
        }
        warn(renumberBreakCodes(), this);
        reloadLater();
    });
    return m;
}

void BreakCodesDialog::loadGrids()
{
    // Stops at the first model that fails, so only one warning shows; the other grid then keeps
    // the rows it had.
    for (RecordTableModel *m : {m_stdModel, m_otherModel})
        if (const Outcome o = m->reload(); !o.ok()) {
            warn(o, this);
            return;
        }
}

void BreakCodesDialog::reloadLater()
{
    // A zero-time single shot runs the reload after the current signal and event handling return,
    // not inside the model's own handlers.
    QTimer::singleShot(0, this, [this] { loadGrids(); });
}

void BreakCodesDialog::deleteSelectedOthers()
{
    QList<int> rows;
    QStringList named;
    // The placeholder row for adding is skipped, so a selection that holds only that row deletes
    // nothing.
    for (const auto &index : m_other->selectionModel()->selectedRows(0))
        if (!m_otherModel->isNewRow(index.row())) {
            rows << index.row();
            named << QStringLiteral("break code %1").arg(m_otherModel->rowAt(index.row()).text(QStringLiteral("OPCODE")).trimmed());
        }
    // Nothing is asked when no stored row is selected, and declining the confirmation leaves
    // everything as it was.
    if (rows.isEmpty() || !confirmDelete(named, this))
        return;
    // A failed removal skips the renumbering and only reloads the grids.
    if (!m_otherModel->removeRecords(rows).ok()) {
        reloadLater();
        return;
    }
    // Closes the gaps the deleted rows left; for example, codes numbered 6, 7, 8 with 7 removed
    // become 6, 7.
    warn(renumberBreakCodes(), this);
    reloadLater();
}

bool BreakCodesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Keys typed into an open cell editor go to the editor, not to the grid.
    if (watched == m_other && event->type() == QEvent::KeyPress) {
        // Delete is handled by the dialog and is not passed on to the grid.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            deleteSelectedOthers();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BreakCodesDialog::reject()
{
    // Escape goes through close so that the renumbering in closeEvent runs, as it does for OK and
    // the title-bar button.
    close();
}

void BreakCodesDialog::closeEvent(QCloseEvent *event)
{
    // m_closing makes the renumbering and the reset of the instance run once, even if closeEvent
    // comes again.
    if (!m_closing) {
        m_closing = true;
        warn(renumberBreakCodes(), this);
        // Cleared only when this dialog is the recorded instance, so an older dialog closing
        // cannot drop a newer one.
        if (g_instance == this)
            g_instance = nullptr;
    }
    event->accept();
}

} // namespace dk::masterdata
