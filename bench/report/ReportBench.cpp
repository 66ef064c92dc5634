// The job listing of 10,000 jobs printed to a PDF file through the report
// control, as a view's print to file does, against its floor: the same rows
// read with one query, set in fixed columns and painted with QPainter on a
// QPdfWriter, one text per cell, a heading and a page number on each page.
//
// Each print runs in a process of its own, the program's and the floor's in
// turn, so that each one's peak memory is its own: the parent reads the
// child's peak resident size from wait4() and the child reports the processor
// time of the print itself (both threads and kernel). The counters give the
// medians and the ratios program / floor.
#include "BenchRun.h"
#include "JobLogTable.h"

#include "platform/db/Database.h"
#include "platform/db/Scan.h"
#include "platform/report/ReportControl.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TemplateInstall.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

constexpr int kJobs = 10000;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// --- the two prints, each run in a child process ------------------------------

// The program: the report control lays the listing out from its template.
int printThroughReportControl(const QString &dir, const QString &db, const QString &pdf)
{
    dk::report::ReportControl report;
    report.setReportFileName(dir + QStringLiteral("/WIPList.rpt"));
    report.setDestination(dk::report::ReportControl::Destination::File);
    report.setPrintFileName(pdf);
    report.setDataFile(0, db);
    report.setSortField(0, QStringLiteral("+{JOBLOG.ACCTNAME}"));
    report.setFormula(0, QStringLiteral("Criteria= 'For All Jobs, All Clients.  Sorted by Client.'"));
    if (!report.printReport().isEmpty())
        return -1;
    return report.lastPageCount();
}

// The floor: the same columns of the same rows, each cell one drawText at a
// point (right-aligned cells measured first), a new page when one is full.
// Returns the rows painted.
int printFloor(const QString &db, const QString &pdf)
{
    struct Col {
        double width;
        bool right;
    };
    static const Col cols[] = {{36, false}, {46, false}, {52, false}, {52, false}, {58, false}, {56, false},
                               {52, false}, {112, false}, {26, false}, {168, false}, {62, true}};
    static const char *headings[] = {"Open", "Job #", "Date", "Proof", "Press Date", "Bind Date",
                                     "Due", "Client", "CSR", "Description", "Price"};
    const int n = int(std::size(cols));

    QPdfWriter writer(pdf);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(36, 32, 36, 32),
                                     QPageLayout::Point));
    QPainter p(&writer);
    const double k = writer.logicalDpiX() / 72.0;
    // The report's own fonts, so that the same glyphs are painted.
    const QString family = QStringLiteral("DejaVu Sans");
    const QFont body = dk::report::reportFont(family, {7.5, false, false});
    const QFont bold = dk::report::reportFont(family, {7.5, true, false});
    const QFont title = dk::report::reportFont(family, {13.5, true, false});
    const QFontMetricsF fm(body, &writer);
    const double line = fm.lineSpacing() + 2 * k;
    const QRectF area = writer.pageLayout().paintRectPixels(writer.resolution());
    const double bottom = area.height() - 2 * line;

    QVector<double> x;
    double at = 0;
    for (const Col &c : cols) {
        x << at * k;
        at += c.width;
    }
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    int page = 0;
    double y = bottom;
    auto startPage = [&] {
        if (page > 0)
            writer.newPage();
        ++page;
        p.setFont(title);
        p.drawText(QRectF(0, 0, area.width(), 3 * line), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Job Listing"));
        p.setFont(bold);
        y = 4 * line;
        for (int i = 0; i < n; ++i)
            p.drawText(QPointF(x[i], y), QLatin1String(headings[i]));
        p.drawLine(QPointF(0, y + line / 2), QPointF(area.width(), y + line / 2));
        p.drawText(QPointF(area.width() / 2, area.height() - line), QStringLiteral("Page %1").arg(page));
        p.setFont(body);
        y += 1.5 * line;
    };

    auto conn = dk::db::Database::open(db);
    int rows = 0;
    QString cells[11];
    auto dateText = [](QByteArrayView v) {
        const QDate d = QDate::fromString(QString::fromLatin1(v.first(qMin<qsizetype>(10, v.size()))), Qt::ISODate);
        return d.toString(QStringLiteral("MM/dd/yyyy"));
    };
    conn->scan(QStringLiteral("SELECT STATUS, JOB, STARTDATE, PROOFDATE, PRESSDATE, BINDDATE, DUEDATE, ACCTNAME, CSRCODE, DESC, "
                              "ESTCOST FROM JOBLOG ORDER BY ACCTNAME, JOB"),
               {}, [&](const dk::db::ScanRow &r) {
                   cells[0] = r.integer(0) == 1 ? QStringLiteral("Closed") : QStringLiteral("Open");
                   cells[1] = QString::fromLatin1(r.text(1));
                   for (int c = 2; c <= 6; ++c)
                       cells[c] = dateText(r.text(c));
                   cells[7] = QString::fromUtf8(r.text(7));
                   cells[8] = QString::fromUtf8(r.text(8));
                   cells[9] = QString::fromUtf8(r.text(9));
                   cells[10] = QLatin1Char('$') + us.toString(r.number(10), 'f', 2);
                   if (y + line > bottom)
                       startPage();
                   for (int i = 0; i < n; ++i) {
                       double cx = x[i];
                       if (cols[i].right)
                           cx += cols[i].width * k - fm.horizontalAdvance(cells[i]);
                       p.drawText(QPointF(cx, y), cells[i]);
                   }
                   y += line;
                   ++rows;
                   return true;
               });
    p.end();
    return rows;
}

int runChild(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 7)
        return 2;
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const QString dir = QString::fromLocal8Bit(argv[3]);
    const QString db = QString::fromLocal8Bit(argv[4]);
    const QString pdf = QString::fromLocal8Bit(argv[5]);
    const double cpu0 = processCpuSeconds();
    const int count = kind == QLatin1String("floor") ? printFloor(db, pdf) : printThroughReportControl(dir, db, pdf);
    const double cpu = processCpuSeconds() - cpu0;
    QFile out(QString::fromLocal8Bit(argv[6]));
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    out.write(QByteArray::number(cpu, 'f', 6) + ' ' + QByteArray::number(count) + '\n');
    return count > 0 ? 0 : 1;
}

// --- the parent ----------------------------------------------------------------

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

struct ChildFigures {
    bool ok = false;
    double cpu = 0;      // seconds of processor time the print took
    double peakMB = 0;   // the process's peak resident size
    int count = 0;       // pages (program) or rows (floor)
    double pdfMB = 0;
};

ChildFigures runPrint(const Data &data, const char *kind)
{
    const QByteArray dir = data.dir.path().toLocal8Bit();
    const QByteArray db = data.db.toLocal8Bit();
    const QByteArray pdf = data.dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(kind))).toLocal8Bit();
    const QByteArray result = data.dir.filePath(QStringLiteral("%1.txt").arg(QLatin1String(kind))).toLocal8Bit();
    QFile::remove(QString::fromLocal8Bit(result));
    const QByteArray self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    char *args[] = {const_cast<char *>(self.constData()), const_cast<char *>("--child"), const_cast<char *>(kind),
                    const_cast<char *>(dir.constData()), const_cast<char *>(db.constData()), const_cast<char *>(pdf.constData()),
                    const_cast<char *>(result.constData()), nullptr};
    ChildFigures f;
    pid_t pid = 0;
    if (posix_spawn(&pid, self.constData(), nullptr, nullptr, args, environ) != 0)
        return f;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return f;
    QFile in(QString::fromLocal8Bit(result));
    if (!in.open(QIODevice::ReadOnly))
        return f;
    const QList<QByteArray> parts = in.readAll().trimmed().split(' ');
    f.cpu = parts.value(0).toDouble();
    f.count = parts.value(1).toInt();
    f.peakMB = usage.ru_maxrss / 1024.0;
    f.pdfMB = QFile(QString::fromLocal8Bit(pdf)).size() / (1024.0 * 1024.0);
    f.ok = f.count > 0;
    return f;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_JobListingToPdf(benchmark::State &state)
{
    static Data data;
    std::vector<double> programCpu, floorCpu, programPeak, floorPeak;
    ChildFigures program, floor;
    for (auto _ : state) {
        floor = runPrint(data, "floor");
        program = runPrint(data, "program");
        if (!program.ok || !floor.ok) {
            state.SkipWithError("a print failed");
            break;
        }
        if (floor.count != kJobs) {
            state.SkipWithError("the floor did not paint every row");
            break;
        }
        programCpu.push_back(program.cpu);
        floorCpu.push_back(floor.cpu);
        programPeak.push_back(program.peakMB);
        floorPeak.push_back(floor.peakMB);
    }
    state.counters["rows"] = kJobs;
    state.counters["pages"] = program.count;
    state.counters["program_cpu_s"] = median(programCpu);
    state.counters["floor_cpu_s"] = median(floorCpu);
    state.counters["cpu_ratio"] = median(floorCpu) > 0 ? median(programCpu) / median(floorCpu) : 0;
    state.counters["program_peak_MB"] = median(programPeak);
    state.counters["floor_peak_MB"] = median(floorPeak);
    state.counters["memory_ratio"] = median(floorPeak) > 0 ? median(programPeak) / median(floorPeak) : 0;
    state.counters["pdf_MB"] = program.pdfMB;
    state.counters["floor_pdf_MB"] = floor.pdfMB;
}
BENCHMARK(BM_JobListingToPdf)->Unit(benchmark::kSecond)->Iterations(5);

} // namespace

// The benchmark's own main(): "--child" runs one print (see runChild).
int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    return runBenchmarks(argc, argv);
}
