/*
 * Widget helpers shared by the views: type-ahead completion for editable combo boxes through an
 * event filter, a folder browser that can end the program when no folder is chosen, window
 * placement and stay-on-top, a wait that keeps events flowing, wave playback through an external
 * player, list view styles, a wait-cursor guard and help topics kept as window properties. The
 * functions that take a widget do nothing on a null one.
 */
#include "WidgetUtils.h"

#include "database/Messages.h"
#include "database/ProgramEnd.h"
#include "platform/Services.h"
#include "platform/launcher/Launcher.h"
#include "platform/prompter/Prompter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTemporaryFile>
#include <QThread>
#include <QTreeView>

namespace dk {

namespace {
// Parented to the combo box, so it is deleted with it; it swallows a key press only when
// comboAutoComplete returns 0, leaving Ctrl and Alt shortcuts and keys without a single character
// of text, such as arrows, to the box.
class TypeAheadFilter : public QObject {
public:
    explicit TypeAheadFilter(QComboBox *combo) : QObject(combo), m_combo(combo) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const QString t = k->text();
        if (t.size() != 1)
            return false;
        // Keys outside 32 to 127, such as Enter with the text "\r", come back unchanged and so
        // pass through.
        return comboAutoComplete(m_combo, t.at(0).unicode()) == 0;
    }

private:
    QComboBox *m_combo;
};

} // namespace

int comboAutoComplete(QComboBox *combo, int keyCode)
{
    if (!combo || !combo->isEditable() || !combo->lineEdit())
        return keyCode;
    if (keyCode < 32 || keyCode > 127)
        return keyCode;
    QLineEdit *edit = combo->lineEdit();
    const QString typed = QChar(keyCode);
    // With the completed tail selected, only the text before the selection counts: the box shows
    // "Banana" with "nana" selected after "Ba" was typed, so typing "n" searches "Ban", not
    // "Bananan".
    const QString search = (edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text()) + typed;
    completeComboText(combo, search);
    return 0; // found or not, the key is used up
}

bool completeComboText(QComboBox *combo, const QString &prefix)
{
    QLineEdit *edit = combo ? combo->lineEdit() : nullptr;
    if (!edit)
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        // The first match in item order wins: with "Apple" listed before "apricot", the prefix
        // "ap" picks "Apple".
        if (item.startsWith(prefix, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(i);
            edit->setText(item);
            // The selection starts after the prefix: "ap" on "Apple" selects "ple" (start 2,
            // length 3), so the next key typed replaces it, and the item's own casing is shown.
            edit->setSelection(int(prefix.size()), int(item.size() - prefix.size()));
            return true;
        }
    }
    return false;
}

void installComboTypeAhead(QComboBox *combo)
{
    // The keys come to the box itself, which hands them on to its line edit.
    if (combo && combo->lineEdit())
        combo->installEventFilter(new TypeAheadFilter(combo));
}

QString browseForFolder(const QString &title, const HelpPlace &help, bool allowEmpty)
{
    for (;;) {
        QString path = prompter().browseForFolder(title, help);
        // A trailing slash lets callers append file names directly: "/home/u/data" becomes
        // "/home/u/data/".
        if (!path.isEmpty() && !path.endsWith('/'))
            path += '/';
        if (!path.isEmpty() || allowEmpty)
            return path;
        // Retry opens the browser again; any other answer calls programEnd and returns empty.
        if (prompter().message(QStringLiteral("This will terminate this application."), suiteTitle(), help, Prompter::Icon::Warning,
                               Prompter::Buttons::RetryCancel) != Prompter::Answer::Retry) {
            programEnd();
            return {};
        }
    }
}

void selectAll(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->selectAll();
    else if (auto *c = qobject_cast<QComboBox *>(control); c && c->lineEdit())
        c->lineEdit()->selectAll();
    else if (auto *b = qobject_cast<QAbstractSpinBox *>(control))
        b->selectAll();
}

void centerWindow(QWidget *window)
{
    if (!window)
        return;
    QRect area;
    // A child widget is centred in its parent's rect, in parent coordinates; a window with a
    // parent over the parent's window frame, in screen coordinates; otherwise on its screen's
    // available area, or the primary screen's.
    if (QWidget *p = window->parentWidget(); p && !window->isWindow())
        area = p->rect();
    else if (QWidget *p2 = window->parentWidget())
        area = p2->window()->frameGeometry(); // a dialog of a view: over the view's window, in screen coordinates
    else if (QScreen *s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // An area of 1000x800 at (100,50) and a 400x300 frame give (100+300, 50+250) = (400,300).
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void setTopMost(QWidget *window, bool on)
{
    if (!window)
        return;
    const bool visible = window->isVisible();
    // Changing window flags hides a shown widget in Qt, so the window is shown again only when it
    // was visible before.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        window->show();
}

void waitSeconds(double seconds)
{
    // Events run once before the clock starts, then in 20 ms slices with 5 ms sleeps until the
    // time has passed (1.5 seconds gives 1500 ms), so other handlers can run during the wait.
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    const qint64 ms = qRound64(seconds * 1000.0);
    while (t.elapsed() <= ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void playWave(const QByteArray &wave)
{
    if (wave.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("aplay")).isEmpty())
        return;
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/dravick-XXXXXX.wav"));
    // The file must outlive this function for the launched shell, whose command deletes it once
    // aplay returns.
    f.setAutoRemove(false);
    if (!f.open())
        return;
    f.write(wave);
    f.close();
    // The path is passed as $0 instead of inside the command text, so spaces in it need no further
    // quoting.
    launcher().start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("aplay -q \"$0\"; rm -f \"$0\""), f.fileName()});
}

void setListViewExStyle(QAbstractItemView *view, bool fullRowSelect, bool gridLines, bool checkBoxes, bool trackSelect)
{
    if (!view)
        return;
    if (fullRowSelect)
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (gridLines) {
        if (auto *t = qobject_cast<QTableView *>(view))
            t->setShowGrid(true);
    }
    if (trackSelect)
        view->setMouseTracking(true);
    Q_UNUSED(checkBoxes); // check boxes come from the model's items
}

cHourGlass::cHourGlass()
{
    // Only a GUI application has a cursor to override; m_on tells the destructor whether there is
    // one to restore, keeping set and restore paired.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_on = true;
    }
}

cHourGlass::~cHourGlass()
{
    if (m_on)
        QGuiApplication::restoreOverrideCursor();
}

void setHelpTopic(QWidget *window, int topic)
{
    if (window)
        window->setProperty(kHelpContextProperty, topic);
}

} // namespace dk
