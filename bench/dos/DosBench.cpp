// Appends to a job detail file and to a transaction day file through the
// write-back, against the same bytes written with plain writes on one open
// file (the floor the disk and the kernel set).
#include "dos/files/DosFiles.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

const QDate kDay(2007, 8, 27);

// A booking of the time card: the JOB and MODA columns in one row.
dk::db::Row makeBooking(int i)
{
    static const auto names = std::make_shared<QStringList>(
        QStringList{"JOB", "EMPLID", "DATE", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "CODE", "OPCODE"});
    const QTime t = QTime(0, 0).addSecs(60 * (i % 1440));
    const QString code = QString::number(i % 100000);
    return dk::db::Row(names, {QStringLiteral("00001234"), QStringLiteral("07"), kDay, QDateTime(kDay, t), QDateTime(kDay, t),
                               QStringLiteral("00:01"), code, code});
}

// A day's worth of bookings, one a minute, made before the timing starts.
const dk::db::Row &booking(int i)
{
    static const std::vector<dk::db::Row> rows = [] {
        std::vector<dk::db::Row> r;
        for (int m = 0; m < 1440; ++m)
            r.push_back(makeBooking(m));
        return r;
    }();
    return rows[size_t(i % 1440)];
}

struct DosFolder {
    QTemporaryDir dir;
    dk::dos::Context context{dir.path() + QLatin1Char('/'), true, nullptr};
    QByteArray path(const char *name) const { return (dir.path() + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit(); }
};

void jobDetailAppend(benchmark::State &state)
{
    DosFolder folder;
    int i = 0;
    for (auto _ : state) {
        const dk::Outcome r = dk::dos::writeDOSJobTime(folder.context, QStringLiteral("00001234"), booking(i++));
        if (!r.ok())
            state.SkipWithError(qPrintable(r.message()));
    }
    state.SetItemsProcessed(state.iterations());
}

void jobDetailPlainWrites(benchmark::State &state)
{
    DosFolder folder;
    const int fd = ::open(folder.path("00001234.dat").constData(), O_RDWR | O_CREAT, 0666);
    const QByteArray record = QByteArray("070708/27/0700:0000:0000:0112345   ").left(35);
    long last = 1;
    for (auto _ : state) {
        ++last;
        const QByteArray header = QByteArray(" ").append(QByteArray::number(qlonglong(last))).leftJustified(35, ' ');
        benchmark::DoNotOptimize(::pwrite(fd, record.constData(), 35, (last - 1) * 35));
        benchmark::DoNotOptimize(::pwrite(fd, header.constData(), 35, 0));
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}

// The job detail append's whole protocol in plain C, per record: open, lock
// the file, read the header, write the record and the header, unlock, close.
// The write-back should reach at least half of this rate.
void jobDetailPlainProtocol(benchmark::State &state)
{
    DosFolder folder;
    const QByteArray path = folder.path("00001234.dat");
    const char record[] = "070708/27/0700:0000:0000:0112345   ";
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ::fcntl(fd, F_OFD_SETLK, &whole);
        char header[36] = {};
        const ssize_t got = ::pread(fd, header, 35, 0);
        long last = got == 35 ? std::atol(header) : 0;
        if (last == 0)
            last = 1;
        ::pwrite(fd, record, 35, last * 35);
        ++last;
        std::snprintf(header, sizeof header, " %-34ld", last);
        ::pwrite(fd, header, 35, 0);
        whole.l_type = F_UNLCK;
        ::fcntl(fd, F_OFD_SETLK, &whole);
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations());
}

void dayFileAppend(benchmark::State &state)
{
    DosFolder folder;
    int i = 0;
    for (auto _ : state) {
        const dk::Outcome r = dk::dos::writeDOSModaTime(folder.context, booking(i++));
        if (!r.ok())
            state.SkipWithError(qPrintable(r.message()));
    }
    state.SetItemsProcessed(state.iterations());
}

void dayFilePlainWrites(benchmark::State &state)
{
    DosFolder folder;
    const int fd = ::open(folder.path("moda0827.07").constData(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    const QByteArray line = QByteArray("0707 00:00 00:00 00:01 00001234 12345         \r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(::write(fd, line.constData(), size_t(line.size())));
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(jobDetailAppend);
BENCHMARK(jobDetailPlainWrites);
BENCHMARK(jobDetailPlainProtocol);
BENCHMARK(dayFileAppend);
BENCHMARK(dayFilePlainWrites);

BENCHMARK_MAIN();
