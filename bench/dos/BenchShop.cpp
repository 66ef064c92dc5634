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
    s.gDB.reset();
    s.gDBPath = copyOfCachedShop(QString::fromLatin1(name));
    s.gDataDir = QFileInfo(s.gDBPath).absolutePath() + '/';
    s.gDOSDir = cachedDosFolder(dosBenchDay());
    s.gMode = 1;
    s.gDB = db::Database::open(s.gDBPath);
}

double peakMegabytes()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

} // namespace dk::bench
