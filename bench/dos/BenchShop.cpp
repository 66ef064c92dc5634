/*
 * Points the program state at a fresh copy of the cached shop database and at the cached DOS
 * folder for the benchmark day. The clock is fixed at 14:00 on that day and the scripted prompter
 * is installed. It also reads the process's peak memory.
 */
#include "BenchShop.h"
#include "DosGenerator.h"
#include "ShopGenerator.h"

#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"

#include <QFileInfo>

#include <sys/resource.h>

namespace dk::bench {

QDate dosBenchDay()
{
    return QDate(2026, 11, 30);
}

test::ScriptedPrompter &benchPrompter()
{
    static test::ScriptedPrompter p;
    return p;
}

void freshDosShop(const char *name)
{
    static FixedClock clock(QDateTime(dosBenchDay(), QTime(14, 0)));
    installClock(&clock);
    installPrompter(&benchPrompter());
    auto &s = state();
    // The old handle is released before its file is replaced by a new copy.
    s.db.reset();
    s.dbPath = copyOfCachedShop(QString::fromLatin1(name));
    s.dataDir = QFileInfo(s.dbPath).absolutePath() + '/';
    s.dosDir = cachedDosFolder(dosBenchDay());
    s.mode = 1;
    s.db = db::Database::open(s.dbPath);
}

double peakMegabytes()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes.
    return double(u.ru_maxrss) / 1024.0;
}

} // namespace dk::bench
