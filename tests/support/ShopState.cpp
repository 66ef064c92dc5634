#include "ShopState.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "database/ProgramState.h"
#include "shop/sample/SampleShop.h"

namespace dk::test {

QString useNewShop(const QString &dataDir, bool sample)
{
    auto &s = state();
    s = ProgramState{};
    s.gDataDir = dataDir.endsWith('/') ? dataDir : dataDir + '/';
    s.gDBPath = s.gDataDir + QStringLiteral("hvdata.mdb");
    for (int k = 1; k <= 5; ++k)
        s.gBreakCodes[k] = defaultBreakCode(k);
    createNewDatabase(s.gDBPath);
    if (sample)
        fillSampleShop(s.gDBPath);
    return s.gDBPath;
}

void forgetShop()
{
    state().gDB.reset();
    state() = ProgramState{};
}

} // namespace dk::test
