// A second station for the refresh-lock tests:
//   dos_import_lock_helper DB HOLD_MS LOG [crash]
// tries the refresh lock once; when it gets it, appends "start end" (ms since
// the epoch) to LOG after holding it HOLD_MS; prints "taken" or "busy".
// With "crash" it ends while holding the lock, without releasing it.
//   dos_import_lock_helper DB DOSDIR load
// runs the job log loader once and prints the messages it showed.
#include "database/ProgramState.h"
#include "dos/import/RefreshLock.h"
#include "dos/import/TableLoaders.h"
#include "platform/Services.h"
#include "platform/testing/ScriptedPrompter.h"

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
    if (QByteArray(argv[3]) == "load") {
        dk::test::ScriptedPrompter prompter;
        dk::installPrompter(&prompter);
        dk::state().gDBPath = QString::fromLocal8Bit(argv[1]);
        dk::state().gDOSDir = QString::fromLocal8Bit(argv[2]);
        dk::dosimport::LoadJobLog();
        for (const QString &m : prompter.messages())
            std::printf("message: %s\n", qPrintable(m));
        std::puts("loaded");
        return 0;
    }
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
