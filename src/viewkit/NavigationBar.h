#pragma once

#include <QHash>
#include <QWidget>

class QToolButton;

namespace dk::viewkit {

// The record navigation bar of a maintenance view: first, previous, add,
// cancel, save, delete, find, next and last, each with the name of its key in
// small print above it. A button reports its position; the view performs the
// action.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    enum Position { First = 3, Last = 4, Previous = 7, Next = 8, Add = 9, Cancel = 10, Save = 11, Delete = 12, Find = 13 };
    enum class Kind { Full, MovesOnly };

    explicit NavigationBar(Kind kind = Kind::Full, QWidget *parent = nullptr);

    QToolButton *button(Position p) const { return m_buttons.value(p); }
    void setButtonEnabled(Position p, bool on);

    // The small dark-red key caption used over the bar and the Edit button.
    static QWidget *withKeyCaption(QWidget *control, const QString &key, QWidget *parent);

signals:
    void clicked(int position);

private:
    QHash<int, QToolButton *> m_buttons;
};

} // namespace dk::viewkit
