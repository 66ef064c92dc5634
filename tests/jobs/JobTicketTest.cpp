// The job ticket through the report layer: one job, read back from the PDF.
#include "JobsFixture.h"

#include "PdfText.h"

#include "jobs/JobTicket.h"
#include "jobs/frmJobLog.h"
#include "platform/report/TemplateInstall.h"
#include "viewkit/ToolbarLayout.h"

#include <QLabel>

using namespace dk;
using namespace dk::jobs;

namespace {

class JobTicketTest : public test::JobsTest {
protected:
    void SetUp() override
    {
        JobsTest::SetUp();
        ASSERT_EQ(report::installReportTemplates(state().gDataDir), QString());
    }
};

TEST_F(JobTicketTest, TheTicketShowsTheOneJobSelected)
{
    exec(QStringLiteral("UPDATE JOBLOG SET DESCRIPTION = ? WHERE JOB = '00001005'"),
         {QStringLiteral("#10 envelopes with return address, Kate's order: run 5,000 on 24 lb white wove and check the O'Brien logo proof")});
    report::ReportControl control;
    const QString pdf = path(QStringLiteral("ticket.pdf"));
    ASSERT_EQ(PrintJobTicket(control, QStringLiteral("00001005"), TicketDestination::Pdf, pdf), QString());
    const QString text = test::pdfPages(pdf).join('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Job 00001005"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("O'Brien & Sons")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mark Keller")));
    EXPECT_TRUE(text.contains(QStringLiteral("O'Brien logo proof")));
    EXPECT_FALSE(text.contains(QStringLiteral("00001006")));
    // Its window and its PDF are titled for what it is, not "Pick Slip".
    EXPECT_EQ(control.windowTitle(), QStringLiteral("Short Form Work Order"));
    EXPECT_EQ(test::pdfTitle(pdf), QStringLiteral("Short Form Work Order"));
    EXPECT_EQ(control.selectionFormula(), QStringLiteral("{JobLog.JOB} = '00001005'"));
}

TEST_F(JobTicketTest, F6AndF7ChooseTheDestinationAndF5Prints)
{
    auto *v = new frmJobLog;
    show(v);
    ASSERT_NE(v->toolbar()->tool(QStringLiteral("PREVIEW")), nullptr);
    EXPECT_TRUE(v->ticketToPreview());
    key(v, Qt::Key_F7);
    EXPECT_FALSE(v->ticketToPreview());
    key(v, Qt::Key_F6);
    EXPECT_TRUE(v->ticketToPreview());
    key(v, Qt::Key_F6, Qt::ShiftModifier);   // passed on
    EXPECT_TRUE(v->ticketToPreview());
    key(v, Qt::Key_F5);
    EXPECT_EQ(v->reportControl().selectionFormula(), QStringLiteral("{JobLog.JOB} = '00001001'"));
    EXPECT_EQ(v->reportControl().destination(), report::ReportControl::Destination::Window);
    EXPECT_EQ(v->reportControl().lastErrorNumber(), 0) << v->reportControl().lastErrorString().toStdString();
    if (auto *w = v->reportControl().previewWindow())
        w->close();
}

} // namespace
