#pragma once

#include <QObject>

namespace dk::viewkit {

// Eats what is left of a click under way, for a widget that refused the
// click while it took the focus away (a box left with what it cannot take):
// the press, on its way to the widget under the pointer, and the release
// that ends it. A press that has not come by the time the event loop runs
// again was never under way (the focus left with the mouse wheel); a press
// after the one eaten is a new click. Either ends the eating, and the
// object goes. Only what goes to widgets is eaten: the window's own
// tracking of the mouse stays whole.
class ClickSwallower : public QObject {
public:
    // Made on the heap; it deletes itself.
    ClickSwallower();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish();

    bool m_pressEaten = false;
};

} // namespace dk::viewkit
