// The terminals from their status files and from the open-operations table,
// and the terminal status view over them.
#include "PdfText.h"
#include "QtPrinters.h"
#include "RecordingShell.h"
#include "ReportShopTest.h"

#include "database/ProgramState.h"
#include "dos/files/TerminalFile.h"
#include "shop/shift/TerminalStore.h"
#include "reports/shift/TerminalStatusView.h"
#include "viewkit/Shell.h"
#include "viewkit/ToolbarLayout.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

using namespace dk;
using namespace dk::shift;

namespace {

// Each test gets a dos folder in its own path for terminal status files.
class TerminalStatus : public test::ReportShopTest {
protected:
    void SetUp() override
    {
        ReportShopTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(dosDir()));
    }
    QString dosDir() const { return path(QStringLiteral("dos/")); }

    // Writes the bytes to a file of that name in the dos folder.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dosDir() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // One terminal record with the time 13:05, the date 03/09/26 and job 00001007 unless another
    // is given.
    QByteArray record(const char *marker, const char *op, const char *empl, const char *job = "00001007")
    {
        return dos::terminalRecord({QString::fromLatin1(marker), QString::fromLatin1(op), QStringLiteral("13:05"),
                                    QString::fromLatin1(empl), QStringLiteral("03/09/26"), QString::fromLatin1(job)});
    }
    // A source that reads terminal files from the dos folder; the empty source {} used below reads
    // the WIP_OPN table.
    TerminalSource files() const { return {true, dosDir()}; }
};

TEST_F(TerminalStatus, FilesAreListedByTheirOwnNames)
{
    // term12 and term3 are out of numeric order on purpose, to check the sort.
    writeFile(QStringLiteral("term12.tmp"), record("OPEN", "01001", "01"));
    writeFile(QStringLiteral("term3.tmp"), record("OPEN", "02001", "02") + record("OPEN", "99999", "02") + record("OPEN", "01001", "01"));
    writeFile(QStringLiteral("termA.tmp"), record("OPEN", "01001", "01"));
    writeFile(QStringLiteral("term7.tmp"), record("*", "01001", "01") + record("OPEN", "01001", "01"));
    writeFile(QStringLiteral("term8.tmp"), QByteArray());
    // 58 bytes of x after a whole record: the count stays 1.
    writeFile(QStringLiteral("term05.tmp"), record("OPEN", "01001", "01") + QByteArray(58, 'x')); // a record and a half
    writeFile(QStringLiteral("term40000.tmp"), record("OPEN", "01001", "01"));
    // A fixed byte pattern with no terminal structure.
    QByteArray noise(500, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 37 + 11) % 251);
    writeFile(QStringLiteral("term9.tmp"), noise);

    QList<Terminal> list;
    EXPECT_TRUE(listTerminals(db(), files(), &list).ok());
    QStringList keys;
    for (const Terminal &t : list)
        keys << QStringLiteral("%1:%2").arg(t.key).arg(t.openCount);
    // Listed in numeric order by the number in each file name, with 05 kept as written. termA,
    // term7 (whose first record has the * marker) and the empty term8 are absent. term3 counts all
    // three of its records.
    EXPECT_EQ(keys, QStringList({"3:3", "05:1", "9:4", "12:1", "40000:1"}));

    // Terminal 3 lists up to the operation that is not on file.
    QList<TerminalOperation> ops;
    // list[0] is terminal 3: it lists 02001 and stops at 99999, which is not on file.
    EXPECT_TRUE(terminalOperations(db(), files(), list[0], &ops).ok());
    ASSERT_EQ(ops.size(), 1);
    // 13:05 is shown as 1:05 pm.
    EXPECT_EQ(ops[0].time, QStringLiteral("1:05 pm"));
    EXPECT_EQ(ops[0].opCode, QStringLiteral("02001"));
    // "05" is read from term05.tmp itself; random bytes list nothing and never hang.
    terminalOperations(db(), files(), list[1], &ops);
    EXPECT_EQ(ops.size(), 1);
    // list[2] is the noise file term9, counted 4 above but listing no operation.
    terminalOperations(db(), files(), list[2], &ops);
    EXPECT_TRUE(ops.isEmpty());
}

TEST_F(TerminalStatus, TheTableServesStandAloneMode)
{
    // The sample shop has terminals 1 and 3 open; add 05 and a row whose
    // employee is not on file (counted, not listed).
    db().exec(QStringLiteral("INSERT INTO WIP_OPN (JOB, EMPLID, TERMID, DATE, DEPTID, OPN) VALUES "
                             "('00001003', '02', '05', '2026-03-09 00:00:00', '02', '001'), "
                             "('00001003', '77', '05', '2026-03-09 00:00:00', '02', '001')"));
    QList<Terminal> list;
    // With no file source the terminals come from WIP_OPN: 1 and 3 from the sample shop, plus 05.
    listTerminals(db(), {}, &list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2].key, QStringLiteral("05"));
    EXPECT_EQ(list[2].openCount, 2);
    QList<TerminalOperation> ops;
    terminalOperations(db(), {}, list[2], &ops);
    // Both 05 rows count, but only the one whose employee is on file is listed.
    EXPECT_EQ(ops.size(), 1);
}

TEST_F(TerminalStatus, AFailingReadIsShownWithItsNumber)
{
    // Mode 0 makes the view read the table, which is dropped so that the read fails.
    state().mode = 0;
    db().exec(QStringLiteral("DROP TABLE WIP_OPN"));
    QList<Terminal> list;
    const Outcome listed = listTerminals(db(), {}, &list);
    EXPECT_TRUE(listed.isFailed());
    EXPECT_TRUE(list.isEmpty());

    TerminalStatusView v;
    v.show();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    // The view shows the failure once, in the form Error: number: description.
    EXPECT_EQ(m_prompter.lastMessage(),
              QStringLiteral("Error: %1: %2").arg(listed.errorNumber()).arg(listed.errorDescription()));
}

TEST_F(TerminalStatus, ViewListsChartsAndRefreshes)
{
    // Mode 1 with dosDir set makes the view read the two files written below.
    state().mode = 1;
    state().dosDir = dosDir();
    writeFile(QStringLiteral("term2.tmp"), record("OPEN", "01001", "01") + record("OPEN", "02001", "02"));
    writeFile(QStringLiteral("term63.tmp"), record("OPEN", "01001", "01"));

    TerminalStatusView v;
    v.resize(800, 600);
    v.show();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    ASSERT_EQ(v.terminalList()->count(), 2);
    EXPECT_EQ(v.terminalList()->item(0)->text(), QStringLiteral("Terminal #2"));
    EXPECT_EQ(v.operationList()->topLevelItemCount(), 2);
    // 5 with counts of 2 and 1, and 10 once four terminals have 5 each.
    EXPECT_EQ(v.chartMaximum(), 5);

    // Choosing the second terminal lists its single operation.
    v.terminalList()->setCurrentRow(1);
    EXPECT_EQ(v.operationList()->topLevelItemCount(), 1);

    // F5 reads again; F2 hides the chart, F6 walks the list styles.
    for (int i = 0; i < 4; ++i)
        writeFile(QStringLiteral("term%1.tmp").arg(10 + i), record("OPEN", "01001", "01").repeated(5));
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(v.terminalList()->count(), 6);
    EXPECT_EQ(v.chartMaximum(), 10);
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_FALSE(v.chart()->isVisible());
    QTest::keyClick(&v, Qt::Key_F5, Qt::ControlModifier);
    // F6 moves from style 0 to 1 to 2 and back to 0.
    for (int expected : {1, 2, 0}) {
        QTest::keyClick(&v, Qt::Key_F6);
        EXPECT_EQ(v.listStyle(), expected);
    }
    EXPECT_TRUE(v.toolBar()->isChecked(0, 1));
    EXPECT_FALSE(v.toolBar()->isChecked(2, 1));
}

TEST_F(TerminalStatus, EveryColumnShowsItsWholeTextAndTheDescriptionTakesTheRest)
{
    // Stand-alone: times are shown as "12:30:00 pm".
    db().exec(QStringLiteral("UPDATE WIP_OPN SET STARTTIME = '1899-12-30 12:30:00'"));
    TerminalStatusView v;
    for (const QSize size : {QSize(626, 400), QSize(1400, 800)}) {
        SCOPED_TRACE(size.width());
        v.resize(size);
        v.show();
        QApplication::processEvents();
        QTreeWidget *ops = v.operationList();
        ASSERT_GT(ops->topLevelItemCount(), 0);
        EXPECT_EQ(ops->topLevelItem(0)->text(2), QStringLiteral("12:30:00 pm"));
        for (int c = 0; c < 5; ++c) {
            EXPECT_GE(ops->columnWidth(c), ops->header()->sectionSizeHint(c)) << c;
            for (int r = 0; r < ops->topLevelItemCount(); ++r)
                EXPECT_GE(ops->columnWidth(c), ops->fontMetrics().horizontalAdvance(ops->topLevelItem(r)->text(c)) + 6) << c;
        }
        int used = 0;
        // Six columns with the description included; together they fill the viewport.
        for (int c = 0; c < 6; ++c)
            used += ops->columnWidth(c);
        EXPECT_GE(used, ops->viewport()->width()); // no room left over at the right
    }
}

TEST_F(TerminalStatus, WithNoTerminalOpenTheViewSaysSoAndChartsNoAxes)
{
    test::RecordingShell shell;
    // Uninstalled at the end, because the recording shell does not outlive this test.
    viewkit::installShell(&shell);
    // No open operations at all.
    db().exec(QStringLiteral("DELETE FROM WIP_OPN"));
    TerminalStatusView v;
    v.resize(626, 400);
    v.show();
    QApplication::processEvents();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(v.terminalList()->count(), 0);
    EXPECT_TRUE(v.noTerminalsNote()->isVisible());
    EXPECT_EQ(v.noTerminalsNote()->text(), QStringLiteral("No terminal has operations open."));
    EXPECT_TRUE(v.chart()->chart()->axes().isEmpty());
    EXPECT_EQ(v.chart()->chart()->title(), QStringLiteral("No terminal has operations open"));

    // Chosen again once a terminal has opened an operation: the view shows it
    // without a Refresh, and the status line of the view before is cleared.
    db().exec(QStringLiteral("INSERT INTO WIP_OPN (JOB, EMPLID, TERMID, DATE, DEPTID, OPN) VALUES "
                             "('00001003', '02', '07', '2026-03-09 00:00:00', '02', '001')"));
    // Hidden and entered again as the shell would do it; afterHosted runs once the view is shown
    // again.
    v.hide();
    shell.setStatus(QStringLiteral("Time entry saved for employee 02"));
    v.reentered();
    v.show();
    v.afterHosted();
    QApplication::processEvents();
    ASSERT_EQ(v.terminalList()->count(), 1);
    EXPECT_EQ(v.terminalList()->item(0)->text(), QStringLiteral("Terminal #07"));
    EXPECT_FALSE(v.noTerminalsNote()->isVisible());
    EXPECT_EQ(v.chart()->chart()->axes().size(), 2);
    EXPECT_EQ(v.chart()->chart()->title(), QStringLiteral("Terminal Activity"));
    // The last status message the view sent is empty, so the other view's line was cleared.
    EXPECT_EQ(shell.log.filter(QStringLiteral("status:")).last(), QStringLiteral("status:"));
    viewkit::installShell(nullptr);
}

} // namespace
