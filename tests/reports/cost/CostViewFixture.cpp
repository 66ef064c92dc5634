#include "CostViewFixture.h"
#include "ShopState.h"

#include "database/NewDatabase.h"
#include "database/ProgramState.h"
#include "platform/report/TemplateInstall.h"
#include "viewkit/PrintScope.h"

#include <QDir>
#include <QProcess>

namespace dk::test {

void CostViewTest::SetUp()
{
    ServicesTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    useNewShop(dataDir(), true);
    auto &s = state();
    s.gAppDir = QStringLiteral(DK_APP_DIR);
    ASSERT_EQ(report::installReportTemplates(dataDir()), QString());
    s.gDB = db::Database::open(dbPath());
    m_shell.window.setGeometry(100, 50, 900, 600);
    viewkit::installShell(&m_shell);
}

void CostViewTest::TearDown()
{
    viewkit::installShell(nullptr);
    viewkit::installPrintScopeAsker(nullptr);
    forgetShop();
    ServicesTest::TearDown();
}

db::Database &CostViewTest::db()
{
    return *state().gDB;
}

QStringList CostViewTest::jobs(const QString &whereAndOrder, const QVariantList &params)
{
    QStringList out;
    for (const db::Row &r : db().query(QStringLiteral("SELECT JOB FROM JOBLOG ") + whereAndOrder, params))
        out << r.text(QStringLiteral("JOB"));
    return out;
}


} // namespace dk::test
