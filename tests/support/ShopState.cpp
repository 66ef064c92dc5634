#include "ShopState.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "database/ProgramState.h"
#include "shop/sample/SampleShop.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"

namespace dk::test {

// Resets the program state onto a fresh database in a data folder, and clears it again when a test
// ends.
QString useNewShop(const QString &dataDir, bool sample)
{
    auto &s = state();
    // The whole state is reset first, so nothing from an earlier test remains.
    s = ProgramState{};
    // The slash is added when missing, so "data" and "data/" give the same database path.
    s.dataDir = dataDir.endsWith('/') ? dataDir : dataDir + '/';
    s.dbPath = s.dataDir + QStringLiteral("hvdata.mdb");
    for (int k = 1; k <= 5; ++k)
        s.breakCodes[k] = defaultBreakCode(k);
    createNewDatabase(s.dbPath);
    if (sample)
        fillSampleShop(s.dbPath, clock().today());
    return s.dbPath;
}

void forgetShop()
{
    state().db.reset();
    state() = ProgramState{};
}

} // namespace dk::test
