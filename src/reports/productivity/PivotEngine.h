#pragma once

#include "PivotLayout.h"
#include "shop/productivity/PivotStore.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <optional>

namespace dk::productivity {

// One heading of an axis: the members of the axis's fields from the outer
// one in (a detail has one per field, a subtotal fewer), or the grand total.
struct PivotHeading {
    enum class Kind { Detail, Subtotal, Total };
    Kind kind = Kind::Detail;
    QStringList members;
    // The text under the field at `level`: the member, "<member> Total" on a
    // subtotal's last level, "Total" for the grand total's first.
    QString label(int level) const;
};

// The computed pivot: the headings of both axes and the sums of each
// measure at every crossing ("no data" where no entry falls).
struct PivotTable {
    QStringList rowFields, columnFields, measures;
    QList<PivotHeading> rows, columns;
    QVector<double> sums;
    QVector<bool> present;

    bool isEmpty() const { return rows.isEmpty(); }
    std::optional<double> value(int row, int column, int measure) const;
    // The caption of a data column (column heading by measure): the column
    // members and the measure, "Total Logged", "2026 Charged".
    int dataColumnCount() const { return columns.size() * measures.size(); }
    QString dataColumnCaption(int dataColumn) const;
    std::optional<double> dataValue(int row, int dataColumn) const;
};

// The pivot engine: sums the facts into the headings the layout asks for,
// with the members of each field in their natural order (numbers as
// numbers), subtotals where the layout shows them and a grand total on
// each axis. Members filtered out leave their entries out of every sum.
class PivotEngine {
public:
    static PivotTable compute(const PivotFacts &facts, const PivotLayout &layout);
};

// Compares member texts: numbers by value, other texts without regard to case.
bool memberLess(const QString &a, const QString &b);

} // namespace dk::productivity
