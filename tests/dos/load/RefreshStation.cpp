// A second station for the refresh-lock tests:
//   dos_load_station DB HOLD_MS LOG [crash | loading]
// tries the refresh lock once; when it gets it, appends "start end" (ms since
// the epoch) to LOG after holding it HOLD_MS; prints "taken" or "busy".
// With "crash" it ends while holding the lock, without releasing it. With
// "loading" it holds the database's write transaction too while it holds the
// lock, as a station does while its loads run, and prints "loading" once it
// holds both.
#include "dos/load/RefreshLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QByteArray mode = argc > 4 ? QByteArray(argv[4]) : QByteArray();
    auto db = dk::db::Database::open(QString::fromLocal8Bit(argv[1]));
    dk::dosimport::RefreshLock lock(*db);
    if (!lock.take()) {
        std::puts("busy");
        return 0;
    }
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    std::puts("taken");
    std::fflush(stdout);
    if (mode == "crash")
        _exit(0);
    {
        std::optional<dk::db::Transaction> loads;
        if (mode == "loading") {
            loads.emplace(*db);
            db->exec(QStringLiteral("UPDATE CONCUR SET RECNUM = RECNUM"));
            std::puts("loading");
            std::fflush(stdout);
        }
        QThread::msleep(ulong(atoi(argv[2])));
        if (loads)
            loads->commit();
    }
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    lock.release();
    QFile log(QString::fromLocal8Bit(argv[3]));
    if (log.open(QIODevice::Append))
        log.write(QByteArray::number(start) + ' ' + QByteArray::number(end) + '\n');
    return 0;
}
