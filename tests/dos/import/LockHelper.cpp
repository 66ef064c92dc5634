// A second station for the refresh-lock tests:
//   dos_import_lock_helper DB HOLD_MS LOG [crash]
// tries the refresh lock once; when it gets it, appends "start end" (ms since
// the epoch) to LOG after holding it HOLD_MS; prints "taken" or "busy".
// With "crash" it ends while holding the lock, without releasing it.
#include "dos/import/RefreshLock.h"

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
    auto db = dk::db::Database::open(QString::fromLocal8Bit(argv[1]));
    dk::dosimport::RefreshLock lock(*db);
    if (!lock.take()) {
        std::puts("busy");
        return 0;
    }
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    std::puts("taken");
    std::fflush(stdout);
    if (argc > 4 && QByteArray(argv[4]) == "crash")
        _exit(0);
    QThread::msleep(ulong(atoi(argv[2])));
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    lock.release();
    QFile log(QString::fromLocal8Bit(argv[3]));
    if (log.open(QIODevice::Append))
        log.write(QByteArray::number(start) + ' ' + QByteArray::number(end) + '\n');
    return 0;
}
