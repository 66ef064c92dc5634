/*
 * A focus-in caused by window activation or a closing pop-up gives the focus back; any other
 * reason enters the box. On entry the whole text is selected after a zero timer, once the mouse
 * press has placed the caret. giveFocusBack uses the give-back reason, so it never selects.
 */
#include "FocusReturn.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace dk::viewkit {

bool entersBox(const QEvent *focusIn)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(focusIn)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void selectOnEntry(QLineEdit *box, const QEvent *focusIn)
{
    if (!entersBox(focusIn))
        return;
    QTimer::singleShot(0, box, [box] { selectWhileFocused(box); });
}

void selectWhileFocused(QLineEdit *box)
{
    if (box->hasFocus())
        box->selectAll();
    else
        box->deselect();
}

void giveFocusBack(QWidget *box)
{
    box->setFocus(kFocusGivenBack);
}

} // namespace dk::viewkit
