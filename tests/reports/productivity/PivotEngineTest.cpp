// The pivot engine against a plain reading of its facts: for many
// arrangements of the same facts, every heading in the natural order of its
// members, each group closed by its subtotal, and every crossing the sum of
// exactly the facts that fall in it (no data where none does).
#include "reports/productivity/PivotEngine.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>

using namespace dk::productivity;

namespace {

// Facts over five fields whose members are awkward to order: numbers of
// different widths, numbers written two ways ("1" and "01"), names that
// differ only in case, and an empty member.
PivotFacts awkwardFacts()
{
    // The members are shuffled across fields to test ordering: numbers of different widths, "1"
    // against "01", case-only differences, and empty members.
    const QStringList depts{"Press", "press", "Bindery", "10", "9", ""};
    const QStringList people{"Ann", "ann", "Bo", "Cy", "Dee"};
    const QStringList jobs{"00000001", "1", "00000010", "00000002", "2a"};
    const QStringList years{"2025", "2024", "", "2026"};
    const QStringList months{"01", "1", "12", "02", "10"};
    PivotFacts f;
    f.fields = QStringList{"Department", "Employee", "Job No", "Year", "Month"};
    // Fixed seed, so the 400 facts are the same on every run.
    QRandomGenerator rng(27);
    for (int i = 0; i < 400; ++i) {
        f.keys << QStringList{depts[rng.bounded(int(depts.size()))], people[rng.bounded(int(people.size()))],
                              jobs[rng.bounded(int(jobs.size()))], years[rng.bounded(int(years.size()))],
                              months[rng.bounded(int(months.size()))]};
        // Each fact gets four measure values in quarters, eighths and thirds, the last always 1.0.
        f.values << std::array<double, MeasureCount>{rng.bounded(100) / 4.0, rng.bounded(100) / 8.0, rng.bounded(100) / 3.0, 1.0};
    }
    return f;
}

// The headings of one axis read plainly: the distinct member combinations
// in the order of memberLess, level by level (first met first where they
// sort alike), a subtotal where a shown field's group ends, the total.
QList<PivotHeading> plainHeadings(const PivotFacts &f, const QList<int> &idx, const QStringList &fields, const PivotLayout &l)
{
    // Distinct member combinations of the axis fields, in the order first met. A fact is left out
    // if any hidden field's member matches, even a field that is not on this axis.
    QList<QStringList> keys;
    for (int i = 0; i < f.keys.size(); ++i) {
        bool shown = true;
        for (auto it = l.hidden.begin(); it != l.hidden.end(); ++it)
            if (it.value().contains(f.keys[i].value(int(f.fields.indexOf(it.key())))))
                shown = false;
        QStringList k;
        for (int x : idx)
            k << f.keys[i][x];
        if (shown && !keys.contains(k))
            keys << k;
    }
    // stable_sort keeps first-met order for keys memberLess treats as equal. It compares field by
    // field, so "1" and "01" stay as separate headings.
    std::stable_sort(keys.begin(), keys.end(), [](const QStringList &a, const QStringList &b) {
        for (int i = 0; i < a.size(); ++i) {
            if (memberLess(a[i], b[i]))
                return true;
            if (memberLess(b[i], a[i]))
                return false;
        }
        return false;
    });
    QList<PivotHeading> out;
    const int n = int(fields.size());
    // With no fields on the axis the single empty key is skipped, and only the total heading
    // remains.
    for (int i = 0; i < keys.size() && n > 0; ++i) {
        out << PivotHeading{PivotHeading::Kind::Detail, keys[i]};
        // The innermost field gets no subtotal; outer fields are closed innermost first. With keys
        // (A,x), (A,y), (B,x), a subtotal (A) follows (A,y) because the next key's first member
        // differs, and (B) follows the last key.
        for (int level = n - 2; level >= 0; --level)
            if (l.showsSubtotal(fields[level]) && (i + 1 == keys.size() || keys[i + 1].mid(0, level + 1) != keys[i].mid(0, level + 1)))
                out << PivotHeading{PivotHeading::Kind::Subtotal, keys[i].mid(0, level + 1)};
    }
    out << PivotHeading{PivotHeading::Kind::Total, {}};
    return out;
}

// One pivot arrangement. hidden maps a field name to the members whose facts are left out.
struct Arrangement {
    const char *name;
    QStringList rows, columns, measures;
    bool subtotalRule = true; // else every field shows its subtotals
    QHash<QString, QSet<QString>> hidden;
};

class PivotEngineSums : public testing::TestWithParam<Arrangement> {};

TEST_P(PivotEngineSums, EveryHeadingInOrderAndEveryCrossingTheSumOfItsFacts)
{
    const Arrangement &a = GetParam();
    const PivotFacts f = awkwardFacts();
    PivotLayout l;
    l.rows = a.rows;
    l.columns = a.columns;
    l.measures = a.measures;
    l.hidden = a.hidden;
    if (a.subtotalRule)
        l.applySubtotalRule();
    const PivotTable t = PivotEngine::compute(f, l);

    // Positions of the axis fields in each fact's key; an unknown name would give -1.
    QList<int> rowIdx, colIdx;
    for (const QString &r : a.rows)
        rowIdx << int(f.fields.indexOf(r));
    for (const QString &c : a.columns)
        colIdx << int(f.fields.indexOf(c));
    const QList<PivotHeading> rows = plainHeadings(f, rowIdx, a.rows, l), columns = plainHeadings(f, colIdx, a.columns, l);
    ASSERT_EQ(t.rows.size(), rows.size());
    ASSERT_EQ(t.columns.size(), columns.size());
    for (int r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(t.rows[r].kind, rows[r].kind) << "row " << r;
        EXPECT_EQ(t.rows[r].members, rows[r].members) << "row " << r;
    }
    for (int c = 0; c < columns.size(); ++c) {
        EXPECT_EQ(t.columns[c].kind, columns[c].kind) << "column " << c;
        EXPECT_EQ(t.columns[c].members, columns[c].members) << "column " << c;
    }

    // Each crossing: the facts whose members begin with both headings' members.
    const QStringList all = pivotMeasureCaptions();
    // Matches on the heading's members only. A subtotal matches its whole group, and the total,
    // with no members, matches every fact.
    const auto startsWith = [](const QStringList &key, const QList<int> &idx, const QStringList &members) {
        for (int level = 0; level < members.size(); ++level)
            if (key[idx[level]] != members[level])
                return false;
        return true;
    };
    int crossingsWithData = 0;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns.size(); ++c)
            for (int m = 0; m < a.measures.size(); ++m) {
                // A caption the engine does not know, such as "Hours", gives -1, and such a
                // measure must have no value in any cell.
                const int measure = int(all.indexOf(a.measures[m]));
                double sum = 0;
                bool any = false;
                for (int i = 0; i < f.keys.size(); ++i) {
                    bool hidden = false;
                    for (auto it = l.hidden.begin(); it != l.hidden.end(); ++it)
                        hidden = hidden || it.value().contains(f.keys[i].value(int(f.fields.indexOf(it.key()))));
                    // A crossing holds the facts that match both the row heading and the column
                    // heading, after hidden members are removed.
                    if (hidden || !startsWith(f.keys[i], rowIdx, rows[r].members) || !startsWith(f.keys[i], colIdx, columns[c].members))
                        continue;
                    any = true;
                    if (measure >= 0)
                        sum += f.values[i][measure];
                }
                const std::optional<double> v = t.value(r, c, m);
                // A cell has a value only if some visible fact falls in it and the measure is
                // known; an empty crossing is no value, not zero.
                ASSERT_EQ(v.has_value(), any && measure >= 0) << "row " << r << " column " << c << " measure " << m;
                if (v) {
                    EXPECT_DOUBLE_EQ(*v, sum) << "row " << r << " column " << c << " measure " << m;
                    ++crossingsWithData;
                }
            }
    // At least one cell must hold data, so the test cannot pass on an empty table.
    EXPECT_GT(crossingsWithData, 0);
}

// The last lambda names each instance after its arrangement's name.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, PivotEngineSums,
    testing::Values(Arrangement{"DepartmentEmployeeByYearMonth", {"Department", "Employee"}, {"Year", "Month"}, {"Logged", "Charged"}},
                    Arrangement{"EverySubtotalShown", {"Department", "Employee", "Job No"}, {"Year", "Month"}, {"Attended"}, false},
                    Arrangement{"JobsWrittenTwoWays", {"Job No"}, {"Month"}, {"Charged", "Logged", "Attended", "Unattended"}},
                    Arrangement{"NoColumnField", {"Employee", "Department"}, {}, {"Unattended"}, false},
                    Arrangement{"NoRowField", {}, {"Year", "Job No"}, {"Logged"}, false},
                    Arrangement{"MembersHiddenInAndOutOfTheAxes",
                                {"Department", "Employee"},
                                {"Month"},
                                {"Logged"},
                                false,
                                {{"Employee", {"ann", "Cy"}}, {"Year", {"2024"}}}},
                    Arrangement{"AMeasureNotKnown", {"Year"}, {"Department"}, {"Logged", "Hours"}}),
    [](const testing::TestParamInfo<Arrangement> &info) { return std::string(info.param.name); });

} // namespace
