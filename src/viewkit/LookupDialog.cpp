/*
 * Shows a modal pick-list of rows read from the shared database: a key column and a description
 * column, each mirrored in an editable search box, with the radio buttons choosing which box is
 * visible. lookUp loads the rows into the model, can fill both boxes in step, runs the dialog and
 * returns the key of the current grid row when OK closes it. Typing, a choice from a box, Enter
 * and a move in the grid keep the boxes and the grid on one row through syncFind and rowChanged.
 * Those two share the m_syncing flag, so the changes they make do not call them again. One
 * program-wide instance is reused until a request unloads it.
 */
#include "LookupDialog.h"

#include "LookupControls.h"
#include "Shell.h"

#include "database/ProgramState.h"
#include "viewkit/WidgetUtils.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace dk::viewkit {

namespace {

// Item flag for a null database value; fillCombos leaves rows with a null key out of the boxes,
// and entryText reads it for a missing description.
constexpr int NullRole = Qt::UserRole + 1;

// QPointer turns null once the dialog is deleted, so the next shared lookup builds a new one.
QPointer<LookupDialog> g_shared;

void setStatus(const QString &text)
{
    if (shell())
        shell()->setStatus(text);
}


// Sends Enter in the key list to the dialog while a key format is set.
class KeyListEnter : public QObject {
public:
    KeyListEnter(QComboBox *combo, std::function<bool()> handler) : QObject(combo), m_handler(std::move(handler))
    {
        combo->installEventFilter(this); // the keys come to the box, not to its line edit
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Enter is used up only when the handler says so; otherwise the box handles it as usual.
        return (key == Qt::Key_Return || key == Qt::Key_Enter) && m_handler();
    }

private:
    std::function<bool()> m_handler;
};

} // namespace

// Pads a number to a format of zeros with an optional point: the zeros after the point set the
// decimals, the zeros before it the least count of whole digits. So "1001" with "00000000" gives
// "00001001", and "-3.5" with "000.00" gives "-003.50". Text that is not a finite number, or a
// format of another shape, comes back unchanged.
QString formatNumberText(const QString &text, const QString &format)
{
    static const QRegularExpression zeros(QStringLiteral("^(0+)(?:\\.(0+))?$"));
    const auto m = zeros.match(format);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!m.hasMatch() || !ok || !std::isfinite(value))
        return text;
    const int decimals = int(m.captured(2).size());
    // Formatted without its sign so the padding zeros go right before the digits; the sign is
    // added back at the end.
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    const int point = digits.indexOf('.');
    const int whole = point < 0 ? int(digits.size()) : point;
    if (whole < m.captured(1).size())
        digits.prepend(QString(m.captured(1).size() - whole, QLatin1Char('0')));
    return (value < 0 ? QStringLiteral("-") : QString()) + digits;
}

LookupDialog::LookupDialog(const HelpPlace &help, QWidget *parent) : HelpedDialog(help, parent)
{
    setObjectName(QStringLiteral("frmLookup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_model = new QStandardItemModel(0, 2, this);
    auto *options = new QHBoxLayout;
    auto *lists = new QVBoxLayout;
    for (int i = 0; i < 2; ++i) {
        optSearchBy[i] = new QRadioButton(this);
        optSearchBy[i]->setObjectName(QStringLiteral("optSearchBy%1").arg(i));
        options->addWidget(optSearchBy[i]);
        connect(optSearchBy[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optionChosen(i);
        });
        cboSearch[i] = new QComboBox(this);
        cboSearch[i]->setObjectName(QStringLiteral("cboSearch%1").arg(i));
        prepareLookupCombo(cboSearch[i]);
        lists->addWidget(cboSearch[i]);
        connect(cboSearch[i], &QComboBox::activated, this, [this] { syncFind(); });
        new LookupTypeAhead(cboSearch[i], [this] { syncFind(); });
    }
    // Only the description box syncs on every text change; the key box syncs through its
    // type-ahead, a choice from its list and Enter.
    connect(cboSearch[1], &QComboBox::editTextChanged, this, [this] { syncFind(); });
    // Enter in the key box searches for the number padded to the key format, and only while a key
    // format is set; keyEnter always returns true, so Enter is then used up.
    new KeyListEnter(cboSearch[0], [this] { return !m_format1.isEmpty() && keyEnter(); });
    cboSearch[1]->hide();

    grdView = new QTableView(this);
    grdView->setObjectName(QStringLiteral("grdView"));
    grdView->setModel(m_model);
    prepareLookupGrid(grdView);
    connect(grdView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
    connect(grdView, &QTableView::doubleClicked, this, [this] { finish(0); });

    chkOption = new QCheckBox(this);
    chkOption->setObjectName(QStringLiteral("chkOption"));
    btnAction[0] = new QPushButton(QStringLiteral("OK"), this);
    btnAction[1] = new QPushButton(QStringLiteral("Cancel"), this);
    // Neither button is a default button, so Enter typed in a box never presses OK.
    for (auto *b : btnAction) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(btnAction[0], &QPushButton::clicked, this, [this] { finish(0); });
    // Cancel goes through the overridden reject, as Esc and the close box do.
    connect(btnAction[1], &QPushButton::clicked, this, &LookupDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOption);
    buttons->addStretch();
    buttons->addWidget(btnAction[0]);
    buttons->addWidget(btnAction[1]);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(lists);
    layout->addWidget(grdView, 1);
    layout->addLayout(buttons);
    resize(420, 360);
}

LookupDialog::~LookupDialog() = default;

QString LookupDialog::lookUpWithSharedDialog(LookupRequest &request, const HelpPlace &help)
{
    if (!g_shared)
        g_shared = new LookupDialog(help, shell() ? shell()->mainWindow() : nullptr);
    // Checked again after lookUp, which runs a modal event loop; dlg is null if the dialog was
    // deleted meanwhile.
    QPointer<LookupDialog> dlg = g_shared;
    dlg->setHelp(help);
    const QString result = dlg->lookUp(request);
    // The request unloaded the dialog; deleting it also nulls g_shared.
    if (dlg && dlg->m_unloaded)
        delete dlg.data(); // the next call loads the program-wide dialog afresh
    return result;
}

QString LookupDialog::lookUp(LookupRequest &r)
{
    QString result;
    m_unloaded = false;
    {
        cHourGlass hourglass;
        m_format1 = r.vsFormat1;
        m_format2 = r.vsFormat2;
        setStatus(r.vsTitle + QStringLiteral("..."));
        setWindowTitle(r.vsTitle);
        optSearchBy[0]->setText(r.vsOption1);
        optSearchBy[1]->setText(r.vsOption2);
        chkOption->setText(r.vsChk);
        chkOption->setVisible(!r.vsChk.isEmpty());
        m_model->setHorizontalHeaderLabels({r.vsHdr1, r.vsHdr2});
        // A failed query clears the status text before the exception goes on to the caller.
        try {
            loadSource(r);
        } catch (...) {
            setStatus(QString());
            throw;
        }
        // With no rows the dialog is not shown and the result is empty.
        if (m_model->rowCount() == 0) {
            setStatus(QString());
            return {};
        }
        if (r.vbLoad)
            fillCombos();
        optSearchBy[0]->setChecked(true);
        optionChosen(0);
        // Only the key box's text is set; this moves no grid row by itself.
        if (!r.vsSelected.isEmpty())
            cboSearch[0]->setEditText(r.vsSelected);
        setStatus(QString());
    }
    if (r.vbShow) {
        exec();
        // After OK, the result is the key column of the current grid row, or of row 0 when none is
        // current; the check box comes back as "1" or "0" in vsChk.
        if (m_button == 0) {
            const QModelIndex current = grdView->currentIndex();
            result = m_model->index(current.isValid() ? current.row() : 0, 0).data().toString();
            r.vsChk = chkOption->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        }
    }
    if (r.vbDestroy)
        unload();
    return result;
}

void LookupDialog::loadSource(const LookupRequest &r)
{
    const QString source = r.vsRecordSource.trimmed();
    // A bare source name is wrapped, so "Jobs" becomes "SELECT * FROM Jobs"; text that starts with
    // SELECT, in any case, runs as given.
    const QString sql = source.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ? source : QStringLiteral("SELECT * FROM ") + source;
    db::Database &db = sharedDatabase();
    const db::Rows rows = db.query(sql);
    // Rebuilding the model moves the grid's current row; the flag stops rowChanged from copying
    // those rows into the boxes.
    const QScopedValueRollback<bool> quiet(m_syncing, true);
    m_model->removeRows(0, m_model->rowCount());
    m_model->setRowCount(int(rows.size()));
    const QString cols[2] = {r.vsCol1, r.vsCol2};
    for (int i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < 2; ++c) {
            const QVariant v = rows[i].value(cols[c]);
            auto *item = new QStandardItem(db::readText(v));
            item->setData(db::isNull(v), NullRole);
            m_model->setItem(i, c, item);
        }
    }
    if (m_model->rowCount() > 0)
        grdView->setCurrentIndex(m_model->index(0, 0));
}

void LookupDialog::addItem(const QString &key, const QString &description)
{
    cboSearch[0]->addItem(key);
    cboSearch[1]->addItem(description);
}

void LookupDialog::fillCombos()
{
    {
        const QScopedValueRollback<bool> quiet(m_syncing, true);
        cboSearch[0]->clear();
        cboSearch[1]->clear();
    }
    const int count = m_model->rowCount();
    if (count > 0 && shell()) {
        // With a single row the minimum is 0, so the range 0..1 is not empty; with more rows it
        // runs from 1 to the row count.
        shell()->setProgressMin(count == 1 ? 0 : 1);
        shell()->setProgressMax(count);
    }
    for (int n = 1; n <= count; ++n) {
        if (shell())
            shell()->setProgress(n);
        const QStandardItem *key = m_model->item(n - 1, 0);
        // Rows with a null key get no entry in either box, so box indexes can differ from grid
        // rows; namedRow maps an entry back to its row by its key.
        if (!key->data(NullRole).toBool()) {
            // The first item added becomes current and changes the description box's text; the
            // flag keeps that from running syncFind.
            const QScopedValueRollback<bool> quiet(m_syncing, true);
            // Added as a pair, so index i of the key box stands beside index i of the description
            // box.
            addItem(key->text(), entryText(n - 1, 1));
        }
        // Lets the progress bar repaint while a long list fills.
        QCoreApplication::processEvents();
    }
    if (shell())
        shell()->setProgress(0);
    if (count > 0) {
        cboSearch[0]->setCurrentIndex(0);
        cboSearch[1]->setCurrentIndex(0);
    }
    grdView->setCurrentIndex(m_model->index(0, 0));
}

int LookupDialog::activeList() const
{
    return optSearchBy[1]->isChecked() ? 1 : 0;
}

QString LookupDialog::entryText(int row, int column) const
{
    const QStandardItem *key = m_model->item(row, 0);
    const QStandardItem *item = m_model->item(row, column);
    // A keyed row with a null description reads "Description N/A for Job " plus its key, in the
    // description box and in every comparison.
    if (column == 1 && item->data(NullRole).toBool() && !key->data(NullRole).toBool())
        return QStringLiteral("Description N/A for Job ") + key->text();
    return item->text();
}

int LookupDialog::namedRow(int list, const QString &text) const
{
    // An empty box names no row, whatever rows have no key or description.
    if (text.isEmpty())
        return -1;
    // The entry of the list the box shows (the one chosen when the list
    // holds the text twice) names its row by the key it stands beside.
    QComboBox *box = cboSearch[list];
    int index = box->currentIndex();
    if (index < 0 || box->itemText(index).compare(text, Qt::CaseInsensitive) != 0)
        index = box->findText(text, Qt::MatchFixedString);
    // Both boxes are filled in pairs, so a description at index 3 gives the key at index 3, and
    // then the grid row holding that key.
    const QString key = index >= 0 ? cboSearch[0]->itemText(index) : QString();
    // When no entry matches, the text is compared with each row's own column, which also reaches
    // rows left out of the boxes for a null key.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (index >= 0 ? entryText(r, 0).compare(key, Qt::CaseInsensitive) == 0 : entryText(r, list).compare(text, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

bool LookupDialog::syncFind()
{
    // The box and grid changes made below would otherwise call back into this method through their
    // signals.
    if (m_syncing)
        return false;
    const int a = activeList();
    int row = -1;
    {
        const QScopedValueRollback<bool> quiet(m_syncing, true);
        QComboBox *active = cboSearch[a];
        QComboBox *other = cboSearch[1 - a];
        const QString text = active->currentText();
        const int index = text.isEmpty() ? -1 : active->findText(text, Qt::MatchFixedString);
        // The other list follows to the same index (the first case-insensitive match), or to no
        // entry when the text matches none.
        if (other->currentIndex() != index || index < 0)
            other->setCurrentIndex(index);
        row = namedRow(a, text);
        if (row >= 0)
            grdView->setCurrentIndex(m_model->index(row, 0));
    }
    // No row named: the grid stays where it was and the boxes keep what was typed.
    if (row < 0)
        return false;
    // Runs after the guard is released, so the boxes take the full texts of the row found.
    rowChanged();
    return true;
}

void LookupDialog::rowChanged()
{
    const QModelIndex current = grdView->currentIndex();
    if (m_syncing || !current.isValid())
        return;
    const QScopedValueRollback<bool> quiet(m_syncing, true);
    const int a = activeList();
    for (int c : {a, 1 - a}) {
        const QString value = entryText(current.row(), c);
        // Only a different text is written, so an active box that already shows the entry keeps
        // its caret and type-ahead selection.
        if (cboSearch[c]->currentText() != value)
            cboSearch[c]->setEditText(value);
    }
}

void LookupDialog::optionChosen(int index)
{
    cboSearch[index]->show();
    cboSearch[1 - index]->hide();
}

bool LookupDialog::keyEnter()
{
    findEntry(0);
    return true; // found or not, Enter never closes the dialog
}

bool LookupDialog::findEntry(int list)
{
    QComboBox *box = cboSearch[list];
    // Only the key list is padded, so "1001" with format "00000000" is searched as "00001001".
    const QString t = list == 0 ? formatNumberText(box->currentText(), m_format1) : box->currentText();
    for (int i = 0; i < box->count() && !t.isEmpty(); ++i) {
        // Prefix search from the first entry, ignoring case; an empty text skips the loop and ends
        // in the beep.
        if (box->itemText(i).startsWith(t, Qt::CaseInsensitive)) {
            box->setCurrentIndex(i);
            box->lineEdit()->selectAll();
            if (!syncFind())
                break; // an entry of a row the grid does not hold
            return true;
        }
    }
    QApplication::beep();
    box->lineEdit()->selectAll();
    return false;
}

bool LookupDialog::settleList()
{
    // The list names the grid's row already when it shows that row's entry
    // (a row clicked, or found by Enter, the completion or the list).
    const int a = activeList();
    const QString text = cboSearch[a]->currentText();
    const QModelIndex current = grdView->currentIndex();
    if (current.isValid() && !text.isEmpty() && entryText(current.row(), a).compare(text, Qt::CaseInsensitive) == 0)
        return true;
    // Otherwise the text is searched as Enter would search it; the description list gets no
    // padding.
    return findEntry(a);
}

void LookupDialog::finish(int button)
{
    // OK and a double-click choose the row the visible list names: what
    // was typed there without Enter is looked up as Enter looks it up, and
    // a text that names no row (an empty one too) keeps the dialog up, the
    // focus back in the list's box, its text selected, for the keys typed
    // next.
    if (button == 0 && !settleList()) {
        QComboBox *box = cboSearch[activeList()];
        box->setFocus(Qt::OtherFocusReason);
        box->lineEdit()->selectAll();
        return;
    }
    // lookUp reads m_button after exec. Cancel calls the base QDialog::reject, because the
    // overridden reject would call finish again.
    m_button = button;
    if (button == 0)
        accept();
    else
        QDialog::reject();
}

void LookupDialog::reject()
{
    finish(1); // Cancel, Esc and the close box
}

void LookupDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centred on every showing, since the shared dialog is shown again for each lookup.
    centerWindow(this);
    // The list takes the first key as a box entered with Tab does: its whole
    // text selected, so that what is typed starts a new entry.
    cboSearch[activeList()]->setFocus();
    cboSearch[activeList()]->lineEdit()->selectAll();
}

void LookupDialog::unload()
{
    // Clearing the boxes and the model must not run syncFind or rowChanged.
    const QScopedValueRollback<bool> quiet(m_syncing, true);
    cboSearch[0]->clear();
    cboSearch[1]->clear();
    m_model->removeRows(0, m_model->rowCount());
    chkOption->setChecked(false);
    m_button = 0;
    // Tells lookUpWithSharedDialog to delete this dialog after the lookup.
    m_unloaded = true;
}

} // namespace dk::viewkit
