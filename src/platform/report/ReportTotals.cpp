/*
 * Accumulates count, sum, minimum and maximum per field over the rows of one scope. The
 * constructor decides for each field whether its sum goes through a money::ShownTotal (fields with
 * places) or a plain double. add folds each row in, and value reads an aggregate back.
 */
#include "ReportTotals.h"

#include "platform/db/Values.h"

namespace dk::report {

ReportTotals::ReportTotals(int fields, const QVector<int> &places)
    : m_count(fields, 0), m_sum(fields, 0.0), m_min(fields, 0.0), m_max(fields, 0.0), m_asShown(fields, false)
{
    m_shown.reserve(fields);
    for (int i = 0; i < fields; ++i) {
        // A field beyond the list reads as -1 and sums plainly; it still gets a ShownTotal (with
        // qMax giving 0 places) so m_shown stays indexed like the fields.
        const int p = places.value(i, -1);
        m_asShown[i] = p >= 0;
        m_shown << money::ShownTotal(qMax(p, 0));
    }
}

void ReportTotals::add(const QVariantList &row, const QVector<int> &fields)
{
    // Counts every row passed, even one whose fields are all Null.
    ++m_records;
    for (int i : fields) {
        // Each index in fields must be valid for row and below the constructor's field count;
        // neither is checked.
        const QVariant &v = row[i];
        if (db::isNull(v))
            continue;
        // Read as the screens read it: a stored text by its leading number.
        const double d = db::readDouble(v);
        // The first non-Null value seeds both extremes, since they start at 0.0; otherwise values
        // 5 and 7 would report a minimum of 0.
        if (m_count[i] == 0) {
            m_min[i] = d;
            m_max[i] = d;
        } else {
            m_min[i] = qMin(m_min[i], d);
            m_max[i] = qMax(m_max[i], d);
        }
        ++m_count[i];
        if (m_asShown[i])
            m_shown[i].add(d);
        else
            m_sum[i] += d;
    }
}

QVariant ReportTotals::value(Aggregate a, int i) const
{
    if (i < 0 || i >= m_count.size())
        return {};
    const double sum = m_asShown[i] ? m_shown[i].value() : m_sum[i];
    switch (a) {
    case Aggregate::Sum: return sum;
    case Aggregate::Count: return m_count[i];
    // Divides by the non-Null count, not by records: values 1.5, Null, 2.5 give 4.0 / 2 = 2.0.
    case Aggregate::Avg: return m_count[i] ? QVariant(sum / m_count[i]) : QVariant();
    case Aggregate::Min: return m_count[i] ? QVariant(m_min[i]) : QVariant();
    case Aggregate::Max: return m_count[i] ? QVariant(m_max[i]) : QVariant();
    case Aggregate::None: break;
    }
    return {};
}

} // namespace dk::report
