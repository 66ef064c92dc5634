/*
 * Edits the stock markup percentages. A grid edits the STOCKMARKUP rows through a record-table
 * model, and a box holds the default material markup, kept both in the settings and in the program
 * state. Update All sets every row to the box's value and then saves it as the default.
 * Synchronize passes the stored default to StockMarkupStore and reloads the grid. One modeless
 * dialog exists at a time, tracked by a QPointer that clears itself when the dialog is deleted on
 * close.
 */
#include "StockMarkupDialog.h"

#include "shop/masterdata/StockMarkupStore.h"

#include "viewkit/CellEditDelegate.h"
#include "viewkit/RecordTableModel.h"
#include "viewkit/GridStyle.h"
#include "shop/EntryText.h"
#include "viewkit/Notices.h"
#include "viewkit/SettingsKeys.h"

#include "database/ProgramState.h"

#include "viewkit/FocusReturn.h"
#include "viewkit/WidgetUtils.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;
using shop::Values;

namespace {

// This is null until start() creates the dialog, and null again once the dialog is deleted on
// close, since QPointer tracks deletion.
QPointer<StockMarkupDialog> g_instance;

} // namespace

double matlMarkup()
{
    // The default is read from the program state, not from the settings.
    return state().materialMarkup;
}

Outcome setMatlMarkup(double percent)
{
    // The value is narrowed to float before it is written and kept, so the setting and the state
    // hold the same rounded number.
    const float markup = float(percent);
    const Outcome kept = writeSetting(keys::MatlMarkup, numberText(markup));
    // The state changes only once the setting is written, so a failed write leaves the program's
    // default as it was.
    if (kept)
        state().materialMarkup = markup;
    return kept;
}

StockMarkupDialog *StockMarkupDialog::instance()
{
    return g_instance.data();
}

StockMarkupDialog *StockMarkupDialog::start()
{
    // The dialog is created and centred only the first time; a later call shows the existing one
    // again, for example after it was hidden.
    if (!g_instance) {
        g_instance = new StockMarkupDialog;
        g_instance->show();
        centerWindow(g_instance);
    } else {
        g_instance->show();
    }
    // Either way, the dialog is brought to the front and activated.
    g_instance->raise();
    g_instance->activateWindow();
    return g_instance;
}

// With no parent, the dialog is a top-level window; WA_DeleteOnClose below deletes it on close,
// which clears g_instance.
StockMarkupDialog::StockMarkupDialog() : HelpedDialog(HelpPlace::topic(24), nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmStockMarkup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Stock Markup Screen"));
    setModal(false);

    // The markups through the record editor: the grid takes what the
    // table's rules take, and says why it refuses the rest.
    m_model = new RecordTableModel(QStringLiteral("STOCKMARKUP"), QStringLiteral("STOCKID"), this);
    m_model->setColumns({{QStringLiteral("STOCKID"), QStringLiteral("Stock ID")},
                         {QStringLiteral("DESC"), QStringLiteral("Description")},
                         {QStringLiteral("MARKUP"), QStringLiteral("% Markup"), true, Qt::AlignRight | Qt::AlignVCenter}});
    m_model->setQuery(StockMarkupStore::gridSql());
    shop::RecordEditor &rules = m_model->editor();
    rules.uniqueKey = [] { return QStringList(); };
    // No DOS file holds the markups.
    rules.writeBackContext = nullptr;
    rules.validate = [](const Values &row) {
        // A markup is a number; a blank one is no markup.
        // The same rule as the default box, which takes only digits and a point.
        if (row.contains(QStringLiteral("MARKUP")) && !(shop::entryNumber(row.value(QStringLiteral("MARKUP"))).value_or(-1) >= 0))
            return Outcome::refused(
                QStringLiteral("% Markup must be a number of 0 or more (\"%1\" is not).").arg(row.value(QStringLiteral("MARKUP")).trimmed()));
        return Outcome::done();
    };
    // Every outcome the model emits goes to warn, with this dialog as the parent.
    connect(m_model, &RecordTableModel::outcome, this, [this](const Outcome &o) { warn(o, this); });

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdView"));
    m_grid->setModel(m_model);
    styleGrid(m_grid);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(0, 70);
    m_grid->setColumnWidth(2, 80);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setItemDelegateForColumn(2, new CellEditDelegate(14, {}, m_grid));

    auto *caption = new QLabel(QStringLiteral("Default &Markup:"), this);
    m_txtMarkup = new QLineEdit(this);
    m_txtMarkup->setObjectName(QStringLiteral("txtMarkup"));
    m_txtMarkup->setFixedWidth(60);
    // The box starts from the default held in the program state.
    m_txtMarkup->setText(shop::plainNumber(matlMarkup()));
    // The dialog filters the box's events; see eventFilter for its focus and key handling.
    m_txtMarkup->installEventFilter(this);
    caption->setBuddy(m_txtMarkup);

    auto *update = new QPushButton(QStringLiteral("&Update All"), this);
    update->setObjectName(QStringLiteral("btnAction0"));
    update->setToolTip(QStringLiteral("Update all values with default stock markup"));
    auto *sync = new QPushButton(QStringLiteral("&Synchronize"), this);
    sync->setObjectName(QStringLiteral("btnAction1"));
    sync->setToolTip(QStringLiteral("Synchronize the Markups with stock table"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnAction2"));
    for (auto *b : {update, sync, close})
        b->setAutoDefault(false);
    connect(update, &QPushButton::clicked, this, &StockMarkupDialog::updateAll);
    connect(sync, &QPushButton::clicked, this, &StockMarkupDialog::synchronize);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    v->addWidget(m_grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(caption);
    bottom->addWidget(m_txtMarkup);
    bottom->addStretch(1);
    bottom->addWidget(update);
    bottom->addWidget(sync);
    bottom->addWidget(close);
    v->addLayout(bottom);
    resize(440, 280);

    // The grid is loaded once here; Update All and Synchronize reload it afterwards.
    loadGrid();
}

void StockMarkupDialog::loadGrid()
{
    warn(m_model->reload(), this);
}

void StockMarkupDialog::normalizeMarkupBox()
{
    // Text that entryNumber cannot read is replaced by the current default; readable text is
    // rewritten in plainNumber form.
    const auto v = shop::entryNumber(m_txtMarkup->text());
    m_txtMarkup->setText(shop::plainNumber(v ? *v : matlMarkup()));
}

void StockMarkupDialog::updateAll()
{
    normalizeMarkupBox();
    // After normalizing, the box holds a number, so value_or matters only if that text still
    // cannot be read.
    const double m = shop::entryNumber(m_txtMarkup->text()).value_or(matlMarkup());
    Outcome o;
    try {
        db::Database &db = sharedDatabase();
        o = StockMarkupStore(db).setAll(m);
    } catch (const db::DbError &e) {
        o = Outcome::failed(e);
    }
    // On failure, the grid is reloaded to show what the table now holds, and the default is left
    // alone.
    if (!o.ok()) {
        warn(o, this);
        loadGrid();
        return;
    }
    loadGrid();
    // The default is saved only after every row took the new markup; if the setting fails, the
    // rows keep the new value and the warning says so.
    if (const Outcome kept = setMatlMarkup(m); !kept) {
        // The box shows the default the settings hold.
        m_txtMarkup->setText(shop::plainNumber(matlMarkup()));
        warn(QStringLiteral("Every stock markup is now %1, but the default markup stays %2. %3")
                 .arg(shop::plainNumber(m), shop::plainNumber(matlMarkup()), kept.errorDescription()),
             this);
    }
}

void StockMarkupDialog::synchronize()
{
    // The stored default is used, not the box, so a value typed but not applied is ignored.
    const double d = matlMarkup();
    try {
        db::Database &db = sharedDatabase();
        warn(StockMarkupStore(db).synchronize(d), this);
    } catch (const db::DbError &e) {
        warn(Outcome::failed(e), this);
    }
    // The grid is reloaded after success and failure alike.
    loadGrid();
}

bool StockMarkupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtMarkup) {
        if (event->type() == QEvent::FocusIn) {
            viewkit::selectOnEntry(m_txtMarkup, event);
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the box rewrites it as a number, or restores the default.
            normalizeMarkupBox();
        } else if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            // Return and Enter are swallowed here, so they reach neither the box nor the dialog.
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
                return true;
            const QString t = ke->text();
            if (ke->key() == Qt::Key_Backspace || t.isEmpty() || !t.at(0).isPrint())
                return false;   // editing and moving keys keep their meaning
            if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                return false;
            // Returning true drops the key: a second point is refused, so "12.5" takes no further
            // point.
            if (t == QLatin1String("."))
                return m_txtMarkup->text().contains(QLatin1Char('.'));
            // Any other printable key is let through only if it is a single ASCII digit, so
            // letters, a minus sign and non-Latin digits are dropped.
            return !(t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128);
        }
    }
    // Events of other objects, and the box's focus events after the handling above, go on to
    // QDialog.
    return QDialog::eventFilter(watched, event);
}

} // namespace dk::masterdata
