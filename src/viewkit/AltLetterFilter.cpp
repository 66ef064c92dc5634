/*
 * Strips the text from Alt key presses that go to widgets that type, so the chord still reaches
 * them as a key but types nothing. One filter, made once and owned by the application, sees every
 * KeyPress. For an Alt chord without Ctrl that carries text and goes to a line edit, a spin box,
 * an editable combo or a writable text edit, it sends a copy with no text to the same object and
 * eats the original.
 */
#include "AltLetterFilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace dk::viewkit {

namespace {

// A widget that takes the text of a key as typing.
bool takesTyping(const QObject *o)
{
    if (qobject_cast<const QLineEdit *>(o) || qobject_cast<const QAbstractSpinBox *>(o))
        return true;
    if (const auto *combo = qobject_cast<const QComboBox *>(o))
        return combo->isEditable();
    if (const auto *edit = qobject_cast<const QTextEdit *>(o))
        return !edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(o))
        return !edit->isReadOnly();
    return false;
}

class AltLetterFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier) || key->text().isEmpty() || !takesTyping(watched))
            return false;
        // The same key without its text goes where the key would have gone.
        QKeyEvent bare(QEvent::KeyPress, key->key(), mods, key->nativeScanCode(), key->nativeVirtualKey(), key->nativeModifiers(),
                       QString(), key->isAutoRepeat(), quint16(key->count()));
        QCoreApplication::sendEvent(watched, &bare);
        key->accept();
        return true;
    }
};

} // namespace

void installAltLetterFilter()
{
    // The static pointer makes every later call do nothing. Without a QApplication nothing is
    // installed, and a later call may try again.
    static AltLetterFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new AltLetterFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace dk::viewkit
