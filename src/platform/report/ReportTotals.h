#pragma once

#include "ReportTemplate.h"

#include "platform/money/Money.h"

#include <QVariant>
#include <QVector>

namespace dk::report {

// Sums, counts and extremes of the numeric fields of a report within one
// scope (a group or the whole report). Every value that is not Null counts,
// read as the screens read a stored value (db::readDouble: a text by its
// leading number).
class ReportTotals {
public:
    // `places` gives, by field, the decimals its rows are shown to: such a
    // field's sum adds its rows as they are shown, each rounded once, in
    // whole units of the last place (money in whole cents), so the total is
    // the sum of the printed rows. A field without places (-1, or beyond
    // the list) adds its values as they are.
    explicit ReportTotals(int fields = 0, const QVector<int> &places = {});

    // Adds a row's values of the fields `fields` (indexes into the row).
    void add(const QVariantList &row, const QVector<int> &fields);
    qint64 records() const { return m_records; }
    // The aggregate of field `field`; Null where there is none (an average
    // or extreme of no values, or a field of no index).
    QVariant value(Aggregate a, int field) const;

private:
    qint64 m_records = 0;
    QVector<qint64> m_count;     // values that are not Null
    QVector<double> m_sum, m_min, m_max;
    QVector<bool> m_asShown;
    QVector<money::ShownTotal> m_shown;
};

} // namespace dk::report
