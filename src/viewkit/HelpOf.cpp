/*
 * Three upward walks from the control through its parents, each ending at the first widget that
 * has the property. The topic walk crosses windows. The view walk stops at a window that has a
 * parent, and the anchor walk stops at the first window.
 */
#include "HelpOf.h"

#include "HostedView.h"

#include <QVariant>
#include <QWidget>

namespace dk::viewkit {

int helpContextOf(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHelpContextProperty);
        // Any value that is set ends the walk, 0 included, ahead of a hosted view's own topic.
        if (v.isValid())
            return v.toInt();
        // A view declaring 0 or less is passed over, and the walk goes on up.
        if (const auto *view = qobject_cast<const HostedView *>(w); view && view->helpContext() > 0)
            return view->helpContext();
    }
    return 0;
}

QString helpViewOf(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHelpViewProperty);
        if (v.isValid())
            return v.toString();
        if (w->isWindow() && w->parentWidget())
            break; // a dialog over a view is not the view
    }
    return {};
}

QString helpAnchorOf(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHelpAnchorProperty);
        if (v.isValid())
            return v.toString();
        if (w->isWindow())
            break; // a box's place is its own, never the window's behind it
    }
    return {};
}

HelpPlace helpOf(const QWidget *control)
{
    return HelpPlace::ofWindow(helpAnchorOf(control), helpViewOf(control), helpContextOf(control));
}

} // namespace dk::viewkit
