#include "ViewParts.h"

#include "viewkit/ListCombo.h"
#include "viewkit/ReportView.h"
#include "viewkit/WidgetUtils.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dk::productivity {

QComboBox *typeAheadCombo(const QString &name, QWidget *parent)
{
    QComboBox *box = viewkit::listCombo(name, parent);
    installComboTypeAhead(box);
    return box;
}

viewkit::DateRangeControls addDateControls(QGridLayout *grid, int row, int column, const QString &caption,
                                           viewkit::DateBoxMode mode, QWidget *parent)
{
    viewkit::DateRangeControls c;
    c.mode = mode;
    c.presets = new QComboBox(parent);
    c.presets->setObjectName(QStringLiteral("cmbDates"));
    viewkit::fillDatePresets(c.presets);
    c.first = new QDateEdit(parent);
    c.first->setObjectName(QStringLiteral("txtDate0"));
    c.last = new QDateEdit(parent);
    c.last->setObjectName(QStringLiteral("txtDate1"));
    for (QDateEdit *box : {c.first, c.last})
        viewkit::setupDateBox(box);
    auto *label = new QLabel(caption, parent);
    label->setBuddy(c.presets);
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(6);
    row2->addWidget(c.presets);
    row2->addWidget(c.first);
    row2->addWidget(c.last);
    if (mode == viewkit::DateBoxMode::Hide) {
        c.label = new QLabel(parent);
        c.label->setObjectName(QStringLiteral("lblDates"));
        row2->addWidget(c.label);
    }
    row2->addStretch(1);
    grid->addWidget(label, row, column);
    grid->addLayout(row2, row, column + 1, 1, 3);
    return c;
}

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(120);
    l->setStyleSheet(QStringLiteral("QLabel { color: #1c2a44; font-weight: bold; }"));
    return l;
}

QString dateRangeWords(const viewkit::DateRange &range)
{
    if (range.first.isValid() && range.last.isValid())
        return viewkit::dateText(range.first) + QLatin1Char('-') + viewkit::dateText(range.last);
    return viewkit::dateRangeText(range);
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

void addDateRow(viewkit::ReportView *view, QGridLayout *grid, const QString &caption, viewkit::DateBoxMode mode,
                viewkit::DateRangeControls &dates, const std::function<void()> &refresh)
{
    QWidget *header = grid->parentWidget();
    dates = addDateControls(grid, 2, 0, caption, mode, header);
    auto *apply = applyButton(header);
    grid->addWidget(apply, 2, 4, Qt::AlignRight);
    grid->setColumnStretch(5, 1);
    QObject::connect(dates.presets, &QComboBox::currentIndexChanged, view, [view, &dates, refresh] {
        viewkit::SetDateRange(dates);
        if (!view->isLoading())
            refresh();
    });
    QObject::connect(apply, &QPushButton::clicked, view, refresh);
}

} // namespace dk::productivity
