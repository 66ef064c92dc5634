/*
 * Builds the up and down arrow pair beside a line edit and moves the edit's number one step
 * whenever either arrow is clicked.
 */
#include "SpinBuddy.h"
#include "shop/EntryText.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace dk::viewkit {

SpinBuddy::SpinBuddy(QLineEdit *buddy, double step, QWidget *parent) : QWidget(parent), m_buddy(buddy), m_step(step)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto make = [&](Qt::ArrowType arrow, int dir, const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(arrow);
        b->setFixedSize(16, 11);
        // NoFocus leaves the focus in the number box, and with auto-repeat a held arrow keeps
        // clicking, so each repeat adds one more step.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        connect(b, &QToolButton::clicked, this, [this, dir] { stepBy(dir); });
        v->addWidget(b);
    };
    make(Qt::UpArrow, 1, "spinUp");
    make(Qt::DownArrow, -1, "spinDown");
    setFixedSize(16, 22);
}

void SpinBuddy::stepBy(int steps)
{
    if (m_buddy->isReadOnly())
        return;
    const double now = shop::entryNumber(m_buddy->text()).value_or(0.0);
    const QString next = shop::plainNumber(now + steps * m_step);
    // A result longer than the box's maxLength is dropped, and the box keeps its text.
    if (next.size() <= m_buddy->maxLength())
        m_buddy->setText(next);
}

} // namespace dk::viewkit
