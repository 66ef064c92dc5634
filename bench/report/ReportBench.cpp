// Renders the job listing of 10,000 jobs to a PDF file through the report
// control, as a view's print to file would. Reports the pages written and
// the peak resident memory of the process (VmHWM).
#include "JobLogTable.h"

#include "platform/db/Database.h"
#include "platform/report/ReportControl.h"
#include "platform/report/TemplateInstall.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kJobs = 10000;

double peakMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Data {
    QTemporaryDir dir;
    QString db;
    Data()
    {
        db = dir.filePath(QStringLiteral("hvdata.mdb"));
        auto conn = dk::db::Database::create(db);
        conn->createTable(dk::test::jobLogTableDef());
        dk::test::fillJobLog(*conn, kJobs);
        dk::report::installReportTemplates(dir.path());
    }
};

void BM_JobListingToPdf(benchmark::State &state)
{
    static Data data;
    const QString pdf = data.dir.filePath(QStringLiteral("listing.pdf"));
    int pages = 0;
    for (auto _ : state) {
        dk::report::ReportControl report;
        report.setReportFileName(data.dir.filePath(QStringLiteral("WIPList.rpt")));
        report.setDestination(dk::report::ReportControl::Destination::File);
        report.setPrintFileName(pdf);
        report.setDataFile(0, data.db);
        report.setSortField(0, QStringLiteral("+{JOBLOG.ACCTNAME}"));
        report.setFormula(0, QStringLiteral("Criteria= 'For All Jobs, All Clients.  Sorted by Client.'"));
        const QString error = report.printReport();
        if (!error.isEmpty()) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        pages = report.lastPageCount();
    }
    state.counters["rows"] = kJobs;
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["pdf_MB"] = QFile(pdf).size() / (1024.0 * 1024.0);
}
BENCHMARK(BM_JobListingToPdf)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace
