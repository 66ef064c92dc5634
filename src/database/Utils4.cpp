#include "Utils4.h"

#include "Messages.h"
#include "platform/Services.h"
#include "platform/launcher/Launcher.h"
#include "platform/prompter/Prompter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QResource>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryFile>
#include <QThread>
#include <QTreeView>

#include <cmath>
#include <cstdlib>

namespace dk {

QString FormatHours(double value, int width, int unit)
{
    double factor = 0.0;
    switch (unit) {
    case 0: factor = 60.0; break;           // hours to minutes
    case 1: factor = 1.0; break;            // minutes
    case 2: factor = 24.0 * 60.0; break;    // days
    default: factor = 0.0; break;
    }
    // Round the whole duration to minutes first, halves away from zero, so
    // that 59.5 minutes carry into the hour.
    const double minutes = value * factor;
    const qint64 total = qint64(std::floor(minutes + 0.5 + 1e-9));
    const qint64 hours = total >= 0 ? total / 60 : -((-total + 59) / 60);
    const qint64 rest = total - hours * 60;
    QString h = QString::number(std::llabs(hours)).rightJustified(std::max(width, 0), QLatin1Char('0'));
    if (hours < 0)
        h.prepend('-');
    return h + ':' + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

int ComboAutoComplete(QComboBox *combo, int keyCode)
{
    if (!combo || !combo->isEditable() || !combo->lineEdit())
        return keyCode;
    if (keyCode < 32 || keyCode > 127)
        return keyCode;
    QLineEdit *edit = combo->lineEdit();
    const QString typed = QChar(keyCode);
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
        if (item.startsWith(prefix, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(i);
            edit->setText(item);
            edit->setSelection(int(prefix.size()), int(item.size() - prefix.size()));
            return true;
        }
    }
    return false;
}

namespace {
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
        return ComboAutoComplete(m_combo, t.at(0).unicode()) == 0;
    }

private:
    QComboBox *m_combo;
};

std::function<void()> g_programEnd;
QString g_resourcePath;
} // namespace

void installComboTypeAhead(QComboBox *combo)
{
    if (combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(new TypeAheadFilter(combo));
}

void setProgramEndHandler(std::function<void()> handler)
{
    g_programEnd = std::move(handler);
}

void programEnd()
{
    if (g_programEnd) {
        g_programEnd();
        return;
    }
    std::exit(0);
}

QString BrowseForFolder(const QString &title, bool allowEmpty)
{
    for (;;) {
        QString path = prompter().browseForFolder(title);
        if (!path.isEmpty() && !path.endsWith('/'))
            path += '/';
        if (!path.isEmpty() || allowEmpty)
            return path;
        if (prompter().message(QStringLiteral("This will terminate this application."), suiteTitle(), Prompter::Icon::Warning,
                               Prompter::Buttons::RetryCancel) != Prompter::Answer::Retry) {
            programEnd();
            return {};
        }
    }
}

QString Quote(const QString &text)
{
    return '"' + text + '"';
}

void SelectAll(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->selectAll();
    else if (auto *c = qobject_cast<QComboBox *>(control); c && c->lineEdit())
        c->lineEdit()->selectAll();
}

QString TrimNull(const QString &text)
{
    QString t = text.trimmed();
    const int nul = t.indexOf(QChar(0));
    if (nul >= 0)
        t = t.left(nul);
    return t.trimmed();
}

void CenterWindow(QWidget *window)
{
    if (!window)
        return;
    QRect area;
    if (QWidget *p = window->parentWidget(); p && !window->isWindow())
        area = p->rect();
    else if (QWidget *p2 = window->parentWidget())
        area = p2->frameGeometry();
    else if (QScreen *s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void SetTopMost(QWidget *window, bool on)
{
    if (!window)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        window->show();
}

void SleepSeconds(double seconds)
{
    QThread::msleep(qMax<qint64>(0, qRound64(seconds * 1000.0)));
    QCoreApplication::processEvents();
}

void WaitSeconds(double seconds)
{
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    const qint64 ms = qRound64(seconds * 1000.0);
    while (t.elapsed() <= ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

QString GetMsInfoPath()
{
    for (const char *p : {"hardinfo", "gnome-system-monitor", "lshw-gtk", "kinfocenter"}) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(p));
        if (!exe.isEmpty())
            return exe;
    }
    return {};
}

bool loadResourceBundle(const QString &appDir)
{
    unloadResourceBundle();
    const QString path = QDir(appDir).filePath(QStringLiteral("DKRes.rcc"));
    if (!QFileInfo::exists(path) || !QResource::registerResource(path, QStringLiteral("/dkres")))
        return false;
    g_resourcePath = path;
    return true;
}

void unloadResourceBundle()
{
    if (!g_resourcePath.isEmpty())
        QResource::unregisterResource(g_resourcePath, QStringLiteral("/dkres"));
    g_resourcePath.clear();
}

QByteArray GetResourceData(int number, const QString &type)
{
    if (g_resourcePath.isEmpty())
        return {};
    QFile f(QStringLiteral(":/dkres/%1/%2").arg(type.toLower()).arg(number));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void playWave(const QByteArray &wave)
{
    if (wave.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("aplay")).isEmpty())
        return;
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/dravick-XXXXXX.wav"));
    f.setAutoRemove(false);
    if (!f.open())
        return;
    f.write(wave);
    f.close();
    launcher().start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("aplay -q \"$0\"; rm -f \"$0\""), f.fileName()});
}

void SetListViewExStyle(QAbstractItemView *view, bool fullRowSelect, bool gridLines, bool checkBoxes, bool trackSelect)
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

} // namespace dk
