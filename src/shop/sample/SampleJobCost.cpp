#include "SampleShop.h"
#include "SampleBookings.h"

#include "platform/db/Database.h"

#include <QDate>
#include <QTime>

namespace dk {

using namespace db;

namespace {

// A labour transaction in MODA and its line of JOB.
void labour(Database &db, const QDate &day, const char *empl, const QTime &in, const QTime &out, const char *job, const char *code)
{
    db.insert(QStringLiteral("MODA"),
              {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "JOB", "OPCODE", "TERM"},
              {day, empl, in, out, in.toString("HH:mm"), out.toString("HH:mm"), sample::elapsedText(in, out), job, code, 0});
    sample::addJobLine(db, day, empl, in, out, job, code);
}

} // namespace

// The finished jobs of the sample shop (the first two of the register) with
// the work and paper they took, so that the job cost and invoicing views
// open on a job with figures.
void fillSampleJobCost(Database &db, const QDate &today)
{
    const QDate start1 = today.addDays(-19);
    labour(db, start1, "01", QTime(8, 0), QTime(10, 0), "00001001", "01001");
    labour(db, start1, "01", QTime(10, 0), QTime(10, 45), "00001001", "01003");
    labour(db, start1.addDays(1), "02", QTime(8, 0), QTime(8, 30), "00001001", "02001");
    labour(db, start1.addDays(1), "02", QTime(8, 30), QTime(9, 45), "00001001", "02002");
    labour(db, start1.addDays(1), "02", QTime(9, 45), QTime(10, 15), "00001001", "02003");
    labour(db, start1.addDays(2), "06", QTime(13, 0), QTime(14, 0), "00001001", "03001");
    sample::addMaterialBooking(db, start1.addDays(1), "02", QTime(8, 25), "00001001", "0310", 900);
    sample::addMaterialBooking(db, start1.addDays(1), "02", QTime(9, 40), "00001001", "0310", 900);

    const QDate start2 = today.addDays(-17);
    labour(db, start2, "01", QTime(8, 0), QTime(9, 30), "00001002", "01001");
    labour(db, start2.addDays(1), "03", QTime(8, 0), QTime(8, 45), "00001002", "02001");
    labour(db, start2.addDays(1), "03", QTime(8, 45), QTime(11, 30), "00001002", "02002");
    labour(db, start2.addDays(2), "04", QTime(8, 0), QTime(9, 0), "00001002", "04001");
    sample::addMaterialBooking(db, start2.addDays(1), "03", QTime(8, 40), "00001002", "0102", 5200);
}

} // namespace dk
