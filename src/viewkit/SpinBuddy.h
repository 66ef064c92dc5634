#pragma once

#include <QWidget>

class QLineEdit;

namespace dk::viewkit {

// The small up and down arrows beside a number box: each click adds or takes
// one step from the number in the box (a box that holds no number starts
// from 0) and writes it back as plain number text.
class SpinBuddy : public QWidget {
    Q_OBJECT
public:
    SpinBuddy(QLineEdit *buddy, double step = 1.0, QWidget *parent = nullptr);
    void stepBy(int steps);

private:
    QLineEdit *m_buddy;
    double m_step;
};

} // namespace dk::viewkit
