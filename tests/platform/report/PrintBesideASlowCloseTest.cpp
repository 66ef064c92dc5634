// A report printed while another part of the process (a library's thread)
// closes something of its own whose close waits: a stream written out into
// a pipe whose reader takes its time, a stream written out into a file
// whose write stalls as on a share that stopped answering, a socket that
// lingers until its peer has read. The print opens its report database and
// attaches the shop's file through the database engine meanwhile: it does
// not wait for that close, which touches none of the engine's files, and
// the process does not spend the processor while the close waits.
#include "JobLogTable.h"
#include "ReportTestSupport.h"
#include "ProcessState.h"
#include "SlowCloses.h"


#include <QPrinter>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace dk;
using namespace dk::report;

namespace {

struct SlowCloseCase {
    const char *name;
    const char *what;
    std::function<std::unique_ptr<test::SlowClose>(const QString &folder)> make;
};

std::ostream &operator<<(std::ostream &os, const SlowCloseCase &c)
{
    return os << c.what;
}

class PrintBesideASlowClose : public test::ReportTest, public ::testing::WithParamInterface<SlowCloseCase> {};

// How long the close waits at least; the print takes a fraction of it.
constexpr auto kCloseWaits = std::chrono::seconds(3);
// Should the print wait for the close, the close is let go of then.
constexpr auto kAtMost = std::chrono::seconds(20);
// Far below what waiting on the close by spinning costs over kCloseWaits
// (a processor's whole time), far above what the print costs.
constexpr double kProcessorSecondsAtMost = 1.5;

TEST_P(PrintBesideASlowClose, ThePrintNeitherWaitsForTheCloseNorSpendsTheProcessorMeanwhile)
{
    const QDate d(2007, 8, 1);
    test::insertJob(db(), {"00001001", "Alder Press", "Brochure, 4 colour", 0, 250.0, d, "AK"});
    test::insertJob(db(), {"00001002", "O'Brien Printing", "Letterhead", 0, 100.5, d.addDays(1), "BK"});
    const std::unique_ptr<test::SlowClose> slow = GetParam().make(path(QString()));
    if (!slow->unmade.empty())
        GTEST_SKIP() << "the system does not let the test make it: " << slow->unmade;

    std::atomic<int> closer{0};
    std::atomic<bool> closed{false};
    int closedAs = -1;
    std::thread library([&] {
        closer = int(::syscall(SYS_gettid));
        closedAs = slow->close();
        closed = true;
    });
    // Until the library's thread waits in its close.
    const auto began = std::chrono::steady_clock::now();
    while ((closer == 0 || test::processState(closer) != 'S') && !closed && std::chrono::steady_clock::now() - began < kAtMost)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(closed) << "the close did not wait";
    const double processorBefore = test::processorSeconds();
    const auto waiting = std::chrono::steady_clock::now();

    std::mutex mutex;
    std::condition_variable printDone;
    bool printed = false;
    std::thread letGo([&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            printDone.wait_until(lock, waiting + kAtMost, [&] { return printed; });
        }
        std::this_thread::sleep_until(waiting + kCloseWaits);
        slow->release();
    });

    ReportControl report;
    ReportRun run;
    setUpJobListing(run, false);
    const QString pdf = path(QStringLiteral("listing.pdf"));
    report.printer()->setOutputFileName(pdf);
    const QString told = runReport(report, run).message();
    const bool closeEndedFirst = closed;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        printed = true;
    }
    printDone.notify_all();
    letGo.join();
    library.join();
    const double processor = test::processorSeconds() - processorBefore;

    EXPECT_EQ(told, QString());
    EXPECT_TRUE(test::pdfPages(pdf).join(QLatin1Char('\f')).contains(QLatin1String("00001002")));
    EXPECT_FALSE(closeEndedFirst) << "the print waited for the close";
    EXPECT_LT(processor, kProcessorSecondsAtMost) << "the process spent the processor while the close waited";
    EXPECT_EQ(closedAs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    AnothersCloses, PrintBesideASlowClose,
    ::testing::Values(
        SlowCloseCase{"StreamOnAPipe", "a stream on a pipe not read", [](const QString &) { return test::streamOnAPipeNotRead(); }},
        SlowCloseCase{"StreamOnAStalledFile", "a stream on a file whose write stalls",
                      [](const QString &folder) { return test::streamOnAFileWhoseWriteStalls(folder); }},
        SlowCloseCase{"LingeringSocket", "a socket lingering until its peer reads",
                      [](const QString &) { return test::socketLingeringUntilRead(); }}),
    [](const ::testing::TestParamInfo<SlowCloseCase> &info) { return std::string(info.param.name); });

} // namespace
