// The pivot's widgets size themselves as the plain ones do, measuring
// less: the table fits its columns as the plain table view does, cell by
// cell (whether shown or not, scrolled or not, and when it has more rows
// than the view measures), a value's shape is that of its text, and a page
// field's box asks for the sizes a plain combo box asks for.
#include "reports/productivity/PivotEngine.h"
#include "reports/productivity/PivotPageBox.h"
#include "reports/productivity/PivotTableModel.h"
#include "reports/productivity/PivotTableView.h"

#include <QApplication>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace dk::productivity;

namespace {

// A pivot of `jobs` jobs by client (rows) and year (columns), with values
// from a few hundredths to millions, negative ones and crossings without
// data; job `wide` alone carries a value far wider than the rest.
PivotTable jobsByYear(int jobs, int wide)
{
    PivotFacts f;
    f.fields = QStringList{"Client", "Job No", "Year"};
    for (int j = 0; j < jobs; ++j)
        for (int y = 0; y < 3; ++y) {
            if ((j + y) % 4 == 0)
                continue; // no data here
            const double v = j == wide ? 987654321.25 : std::pow(-1.0, j % 3) * (j % 17) * std::pow(10.0, (j + y) % 6) / 7.0;
            f.keys << QStringList{QStringLiteral("Client %1").arg(j % 23), QStringLiteral("%1").arg(j + 1, 8, 10, QLatin1Char('0')),
                                  QString::number(2020 + y)};
            f.values << std::array<double, MeasureCount>{v, v / 3, 1.5, 0};
        }
    PivotLayout l;
    l.rows = {QStringLiteral("Client"), QStringLiteral("Job No")};
    l.columns = {QStringLiteral("Year")};
    l.measures = {QStringLiteral("Charged"), QStringLiteral("Logged")};
    return PivotEngine::compute(f, l);
}

struct Fitting {
    const char *name;
    int jobs;
    int wide;        // the job with the widest value
    bool shown;
    int scrollTo;    // the row scrolled to the top (shown only)
};

class PivotColumnFit : public testing::TestWithParam<Fitting> {};

TEST_P(PivotColumnFit, EveryColumnAsWideAsThePlainTableViewMakesIt)
{
    const Fitting &p = GetParam();
    PivotTableModel model;
    model.setTable(jobsByYear(p.jobs, p.wide));
    QTableView plain;
    PivotTableView pivot;
    for (QTableView *v : std::initializer_list<QTableView *>{&plain, &pivot}) {
        v->setModel(&model);
        v->verticalHeader()->setDefaultSectionSize(20);
        v->setWordWrap(false);
        v->resize(900, 500);
        if (p.shown) {
            v->show();
            v->verticalScrollBar()->setValue(p.scrollTo);
            QApplication::processEvents();
        }
        v->resizeColumnsToContents();
    }
    ASSERT_GT(model.columnCount(), 3);
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_EQ(pivot.columnWidth(c), plain.columnWidth(c)) << "column " << c;
}

INSTANTIATE_TEST_SUITE_P(Tables, PivotColumnFit,
                         testing::Values(Fitting{"HiddenFewRows", 300, 120, false, 0}, Fitting{"ShownFewRows", 300, 250, true, 0},
                                         Fitting{"ManyRowsWidestOutOfReach", 1500, 1400, false, 0},
                                         Fitting{"ManyRowsShownScrolled", 1500, 1400, true, 700},
                                         Fitting{"ManyRowsShownWidestOnScreen", 1500, 10, true, 0}),
                         [](const testing::TestParamInfo<Fitting> &info) { return std::string(info.param.name); });

TEST(PivotValueShape, TheShapeOfEveryValueIsThatOfItsText)
{
    QList<std::optional<double>> values{std::nullopt, 0.0, -0.0, 0.004999, -0.004999, 0.005, -0.005, 0.01, 0.994, 0.995, 0.999, 9.985,
                                        9.99, 9.994999, 9.995, -9.995, 99.99, 99.995, 999.989, 999.9951, 1e14 - 0.5, 1e15 - 1, 1e15,
                                        -1e15, 1e20, 123456789.125, std::nan(""), std::numeric_limits<double>::infinity()};
    QRandomGenerator rng(2027);
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::pow(10.0, rng.bounded(-3, 13));
        values << (rng.bounded(2) ? -1 : 1) * rng.generateDouble() * magnitude;
    }
    for (const auto &v : values)
        EXPECT_EQ(PivotTableModel::valueShape(v), PivotTableModel::digitsAsZeros(PivotTableModel::valueText(v)))
            << (v ? QByteArray::number(*v, 'g', 17).constData() : "none");
}

TEST(PivotPageBoxTest, AsksForTheSizesAPlainComboBoxAsksFor)
{
    const QList<QStringList> lists{{}, {"<All>"}, {"<All>", "2024", "2025", "2026"},
                                   {"<All>", "Acme Printing", "Bay Books", "W", "A much longer client name, Ltd."}};
    for (const QStringList &items : lists) {
        QComboBox plain;
        PivotPageBox page;
        for (QComboBox *b : std::initializer_list<QComboBox *>{&plain, &page}) {
            b->addItems(items);
            b->show();
        }
        EXPECT_EQ(page.sizeHint(), plain.sizeHint()) << items.join('|').toStdString();
        EXPECT_EQ(page.minimumSizeHint(), plain.minimumSizeHint()) << items.join('|').toStdString();
    }
}

} // namespace
