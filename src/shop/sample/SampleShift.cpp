#include "SampleShop.h"

#include "platform/db/Database.h"
#include "shop/labour/TimeEntryStore.h"

#include <QDate>
#include <QTime>

namespace dk {

// An early start on the shop floor today, whatever day today is: the shift and
// time clock screens open on today and show it.
void fillSampleShift(db::Database &db, const QDate &today)
{
    struct Entry { const char *empl; const char *in; const char *out; const char *elapsed; const char *job; const char *code; };
    const Entry entries[] = {
        {"01", "06:00", "07:30", "01:30", "00001010", "01001"},
        {"01", "07:30", "07:45", "00:15", "00099999", "88888"},
        {"02", "06:30", "07:50", "01:20", "00001007", "02002"},
    };
    for (const Entry &e : entries) {
        const QTime in = QTime::fromString(QString::fromLatin1(e.in), QStringLiteral("HH:mm"));
        const QTime out = QTime::fromString(QString::fromLatin1(e.out), QStringLiteral("HH:mm"));
        db.insert(QStringLiteral("MODA"),
                  {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "JOB", "OPCODE", "TERM"},
                  {today, QString::fromLatin1(e.empl), in, out, QString::fromLatin1(e.in), QString::fromLatin1(e.out),
                   QString::fromLatin1(e.elapsed), QString::fromLatin1(e.job), QString::fromLatin1(e.code), 0});
        // The employee's minutes of the day keep up with the transactions.
        labour::addEmplMinutes(db, QString::fromLatin1(e.empl), today, in.secsTo(out) / 60);
    }
}

} // namespace dk
