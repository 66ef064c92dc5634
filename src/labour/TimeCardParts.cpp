/*
 * Builds the widgets the time card's panels are made of, each created without a parent and given
 * an object name or a style role that the card's style sheet matches. A panel hands back its grid
 * through an out-parameter, and the entry rows and the button row are put together from the
 * caption, picker and label pieces.
 */
#include "TimeCardParts.h"

#include "viewkit/ListCombo.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dk::labour::timecard {

QLabel *caption(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    l->setProperty("role", QStringLiteral("caption"));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The buddy lets the caption's & shortcut move the focus to the box; with a null buddy the
    // caption has no target.
    l->setBuddy(buddy);
    return l;
}

QLabel *valueLabel(const QString &name)
{
    auto *l = new QLabel;
    l->setObjectName(name);
    l->setProperty("role", QStringLiteral("value"));
    return l;
}

QComboBox *picker(const QString &name, int width)
{
    auto *c = viewkit::listCombo(name, nullptr);
    c->setMaxVisibleItems(12);
    c->setFixedWidth(width);
    return c;
}

QLineEdit *timeBox(const QString &name)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    // One digit per place, with blanks shown as underscores, so displayText holds the prompts
    // until all four digits are typed.
    e->setInputMask(QStringLiteral("99:99;_"));
    e->setFixedWidth(60);
    return e;
}

QFrame *panel(const QString &name, QGridLayout **grid)
{
    auto *f = new QFrame;
    f->setObjectName(name);
    *grid = new QGridLayout(f);
    (*grid)->setContentsMargins(10, 8, 10, 8);
    (*grid)->setHorizontalSpacing(6);
    (*grid)->setVerticalSpacing(6);
    return f;
}

void addCaptioned(QGridLayout *g, const QString &captionText, QWidget *box, int row, int col)
{
    g->addWidget(caption(captionText, box), row, col);
    g->addWidget(box, row, col + 1);
}

void codeRow(QGridLayout *g, const QString &captionText, QComboBox *picker, QLabel *label, int labelSpan)
{
    label->setMinimumWidth(150);
    label->setWordWrap(true); // a note longer than the row goes on in a second line
    addCaptioned(g, captionText, picker, 0, 0);
    // The label starts in column 2, beside the caption at 0 and the picker at 1.
    g->addWidget(label, 0, 2, 1, labelSpan);
}

QHBoxLayout *saveAndCancel(const QString &prefix, QPushButton *&save, QPushButton *&cancel, QLabel *&bookedFor)
{
    save = new QPushButton(QStringLiteral("Save"));
    save->setToolTip(QStringLiteral("Save the entry (Enter)"));
    cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setToolTip(QStringLiteral("Drop the entry"));
    bookedFor = new QLabel;
    bookedFor->setObjectName(QStringLiteral("lbl%1For").arg(prefix));
    bookedFor->setProperty("role", QStringLiteral("booking"));
    bookedFor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    // Stretch 1 gives the label the free width and pushes the buttons to the right.
    row->addWidget(bookedFor, 1);
    int number = 0;
    for (QPushButton *b : {save, cancel}) {
        // Counting from 0 gives Save btn<prefix>0 and Cancel btn<prefix>1, for example btnTime0
        // and btnTime1.
        b->setObjectName(QStringLiteral("btn%1%2").arg(prefix).arg(number++));
        b->setAutoDefault(false);
        b->setFixedSize(58, 24);
        row->addWidget(b);
    }
    return row;
}

} // namespace dk::labour::timecard
