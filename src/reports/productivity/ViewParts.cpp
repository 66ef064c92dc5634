/*
 * Helpers that build the header controls the productivity views share. Each helper creates its
 * widget or layout with the given parent, so Qt deletes it along with that parent. addDateRow
 * places a date-range row in row 2 of a header grid and sends both a preset choice and Apply to
 * the view's refresh callback.
 */
#include "ViewParts.h"
#include "viewkit/DateBoxes.h"

#include "viewkit/DateRangeRow.h"
#include "viewkit/ListCombo.h"
#include "viewkit/ReportView.h"
#include "viewkit/WidgetUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dk::productivity {

QComboBox *typeAheadCombo(const QString &name, QWidget *parent)
{
    QComboBox *box = viewkit::listCombo(name, parent);
    // Type-ahead is added on top of the plain list combo, so the box keeps the object name and
    // list behaviour that listCombo gives it.
    installComboTypeAhead(box);
    return box;
}

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(120);
    l->setStyleSheet(QStringLiteral("QLabel { color: #1c2a44; font-weight: bold; }"));
    return l;
}

QString dateRangeWords(const shop::DateRange &range)
{
    // A range needs both ends valid to be written as first-last; any open end falls back to
    // dateRangeText.
    if (range.first.isValid() && range.last.isValid())
        return shop::dateText(range.first) + QLatin1Char('-') + shop::dateText(range.last);
    return shop::dateRangeText(range);
}

QPushButton *applyButton(QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("&Apply"), parent);
    b->setObjectName(QStringLiteral("btnApply"));
    return b;
}

QGridLayout *headerGrid(QWidget *header)
{
    auto *g = new QGridLayout(header);
    g->setContentsMargins(10, 8, 10, 8);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    return g;
}

viewkit::DateRangeRow *addDateRow(viewkit::ReportView *view, QGridLayout *grid, const QString &caption,
                                  viewkit::DateBoxMode mode, const std::function<void()> &refresh)
{
    auto *dates = viewkit::DateRangeRow::inGrid(grid, 2, 4, caption, mode);
    // Only column 5 stretches, so columns 0 to 4 keep their natural widths and the spare width
    // goes to the right.
    grid->setColumnStretch(5, 1);
    // isLoading is checked when the signal fires, not when it is connected. A preset set while the
    // view fills its boxes therefore does not start a refresh of a view that is only half set up.
    QObject::connect(dates, &viewkit::DateRangeRow::presetChosen, view, [view, refresh] {
        if (!view->isLoading())
            refresh();
    });
    QObject::connect(dates, &viewkit::DateRangeRow::applied, view, refresh);
    return dates;
}

} // namespace dk::productivity
