// A start-up killed anywhere, then the next start: in compatible mode the
// start-up refresh reads the DOS files of the same shop, so the bookings
// are as they were, whole and once.
#include "CrashHarness.h"

namespace dk::test::crash {

namespace {
const QStringList kBookings{
    QStringLiteral("SELECT JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY FROM JOB ORDER BY 1, 2, 3, 4, 5, 6, 7, 8"),
    QStringLiteral("SELECT DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, JOB, OPCODE, MATLCODE, QTY FROM MODA ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9"),
    QStringLiteral("SELECT EmplNo, DATE, MINUTES FROM EMPL_SUMMARY ORDER BY 1, 2"),
    QStringLiteral("SELECT JOB, STATUS FROM JOBLOG ORDER BY 1"),
};

QStringList sameBookings(const QString &folder)
{
    const QString was = templateShop(Mode::Compatible) + QStringLiteral("data/hvdata.mdb");
    const QString now = folder + QStringLiteral("data/hvdata.mdb");
    QStringList problems;
    if (const QStringList check = rowsIn(now, QStringLiteral("PRAGMA integrity_check")); check != QStringList{QStringLiteral("ok")})
        problems << QStringLiteral("integrity: ") + check.join(QLatin1Char(' '));
    for (const QString &sql : kBookings)
        if (rowsIn(now, sql) != rowsIn(was, sql))
            problems << QStringLiteral("changed: ") + sql;
    return problems;
}
} // namespace

DK_CRASH_CASE(startup, CrashCase{QStringLiteral("startup"), QStringLiteral("start"), {}, Mode::Compatible,
                                 {QStringLiteral("start")}, sameBookings});

} // namespace dk::test::crash
