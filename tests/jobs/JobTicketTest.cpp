// The job ticket through the report layer: one job, read back from the PDF.
#include "JobsFixture.h"

#include "PdfText.h"

#include "jobs/JobTicket.h"
#include "jobs/JobEntryView.h"
#include "platform/report/TemplateInstall.h"
#include "viewkit/ToolbarLayout.h"

#include <QLabel>

#include <algorithm>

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
    ASSERT_EQ(renderJobTicket(control, QStringLiteral("00001005"), TicketDestination::Pdf, pdf), QString());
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

TEST_F(JobTicketTest, TheStockToPickIsHeadedAndEachValueStandsUnderItsHeading)
{
    report::ReportControl control;
    const QString pdf = path(QStringLiteral("ticket.pdf"));
    ASSERT_EQ(renderJobTicket(control, QStringLiteral("00001005"), TicketDestination::Pdf, pdf), QString());
    const QList<test::PdfWord> words = test::pdfWords(pdf);
    // The last word reading `text` (the stock line comes after the job's header).
    auto at = [&](const QString &text) {
        for (auto w = words.crbegin(); w != words.crend(); ++w)
            if (w->text == text)
                return w->box;
        ADD_FAILURE() << "no word " << text.toStdString();
        return QRectF();
    };
    // Headings over the stock line: the stock number under "Stock #", its
    // description under "Stock to pick", the quantity under "Quantity".
    const QRectF number = at(QStringLiteral("0901")), quantity = at(QStringLiteral("5,000"));
    EXPECT_NEAR(quantity.top(), number.top(), 0.01);
    EXPECT_NEAR(at(QStringLiteral("#")).bottom(), at(QStringLiteral("pick")).bottom(), 0.01);
    EXPECT_LT(at(QStringLiteral("#")).bottom(), number.top());
    const auto hash = std::find_if(words.crbegin(), words.crend(), [](const test::PdfWord &w) { return w.text == QLatin1String("#"); });
    ASSERT_NE(hash, words.crend());
    EXPECT_EQ(std::next(hash)->text, QStringLiteral("Stock"));
    EXPECT_NEAR(std::next(hash)->box.left(), number.left(), 0.01);
    EXPECT_NEAR(at(QStringLiteral("pick")).bottom(), at(QStringLiteral("Quantity")).bottom(), 0.01);
    EXPECT_NEAR(at(QStringLiteral("Quantity")).right(), quantity.right(), 0.01);
    EXPECT_NEAR(at(QStringLiteral("do")).bottom(), at(QStringLiteral("Quantity")).bottom(), 0.01);   // "Work to do"
}

TEST_F(JobTicketTest, F6AndF7ChooseTheDestinationAndF5Prints)
{
    auto *v = new JobEntryView;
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
