#pragma once

#include "ReportTemplate.h"

#include <QVariant>
#include <QVector>

namespace dk::report {

// Sums, counts and extremes of the numeric fields of a report within one
// scope (a group or the whole report).
class ReportTotals {
public:
    explicit ReportTotals(int fields = 0);

    // Adds a row's values of the fields `fields` (indexes into the row).
    void add(const QVariantList &row, const QVector<int> &fields);
    qint64 records() const { return m_records; }
    // The aggregate of field `field`; Null where there is none (an average
    // or extreme of no numbers, or a field of no index).
    QVariant value(Aggregate a, int field) const;

private:
    qint64 m_records = 0;
    QVector<qint64> m_count;     // values that are not Null
    QVector<qint64> m_numbers;   // values that read as numbers
    QVector<double> m_sum, m_min, m_max;
};

} // namespace dk::report
