// Appends bookings to one job's detail file and one day's transaction file,
// and their minutes to the employee's minutes file, as the time card and the
// labour-line editor do, for the test of two stations writing at once. Arguments: DOS folder, employee id, count, and a
// file whose appearance starts the run (so that the stations start together).
#include "dos/files/DosFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s dos-folder employee-id count start-file\n", argv[0]);
        return 2;
    }
    const QString start = QString::fromLocal8Bit(argv[4]);
    for (int waited = 0; !QFile::exists(start); ++waited) {
        if (waited > 60000)
            return 3;
        QThread::msleep(1);
    }
    const dk::dos::Context context{QString::fromLocal8Bit(argv[1]), true, nullptr};
    const QString empl = QString::fromLatin1(argv[2]);
    const int count = QString::fromLatin1(argv[3]).toInt();
    const QDate day(2007, 8, 27);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const QTime t = QTime(0, 0).addSecs(60 * i);
        const QString code = QString::number(i);
        QList<dk::Outcome> results;
        if (i % 2 == 0) {
            auto names = std::make_shared<QStringList>(QStringList{"JOB", "EMPLID", "DATE", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "CODE", "OPCODE"});
            const dk::db::Row row(names, {QStringLiteral("00001234"), empl, day, QDateTime(day, t), QDateTime(day, t),
                                          QStringLiteral("00:01"), code, code});
            results << dk::dos::writeDOSEmplMinutes(context, empl, day, QStringLiteral("00:01"))
                    << dk::dos::writeDOSModaTime(context, row) << dk::dos::writeDOSJobTime(context, QStringLiteral("00001234"), row);
        } else {
            const QString hhmm = t.toString(QStringLiteral("HH:mm"));
            bool adding = true;
            results << dk::dos::writeDOSJobLine(context, {QStringLiteral("00001234"), {empl, day, hhmm, hhmm, QStringLiteral("00:01"), code}, {}},
                                                adding, 0);
        }
        for (const dk::Outcome &r : results) {
            if (!r.ok()) {
                ++failures;
                std::fprintf(stderr, "%s\n", qPrintable(r.message()));
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
