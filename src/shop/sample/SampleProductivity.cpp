#include "SampleProductivity.h"
#include "SampleBookings.h"

#include "platform/db/Database.h"
#include "platform/db/RowInserter.h"

#include <QDateTime>
#include <cmath>

namespace dk {

void fillSampleProductivity(db::Database &db, const QDate &today)
{
    // Produced quantities and minutes from the terminals, on a few days of
    // every month of this year so far, around each operation's standard.
    const struct { const char *empl; const char *dept; const char *opn; double perHour; int minutes; } work[] = {
        {"02", "02", "002", 4650, 300}, {"03", "02", "002", 5200, 240}, {"02", "02", "001", 1.1, 45},
        {"06", "03", "001", 2900, 120}, {"06", "03", "002", 4300, 150}, {"05", "01", "003", 5.5, 60},
        {"01", "01", "001", 1.8, 200}, {"01", "01", "002", 4.2, 90}, {"03", "03", "003", 1400, 180},
    };
    db::RowInserter insE(db, QStringLiteral("EMPLSTDDETL"), {"EMPLID", "DEPTID", "OPN", "DATE", "STD", "TIME"});
    db::RowInserter insD(db, QStringLiteral("DEPTSTDDETL"), {"DEPTID", "OPN", "DATE", "STD", "TIME"});
    int n = 0;
    for (int month = 1; month <= today.month(); ++month) {
        for (int day : {4, 11, 18, 25}) {
            const QDate d(today.year(), month, day);
            // Nothing booked ahead of today, and the sample's own recent days
            // are booked above.
            if (d >= sample::workdaysBack(today, 3))
                continue;
            for (const auto &w : work) {
                ++n;
                // A rate that wanders a little around the employee's pace.
                const double pace = 0.9 + 0.2 * ((n * 37) % 11) / 10.0;
                const int minutes = w.minutes + (n % 4) * 15;
                const double qty = std::round(w.perHour * pace * minutes / 60.0);
                insE.add({w.empl, w.dept, w.opn, QDateTime(d, QTime(16, 0)), qty, minutes});
                insD.add({w.dept, w.opn, QDateTime(d, QTime(16, 0)), qty, minutes});
            }
        }
    }
}

} // namespace dk
