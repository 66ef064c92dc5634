// A station starting on a shop file an earlier version wrote, whose products
// were stored under their keys as typed ("7"): the first start gives each
// its full key and shows the main window; the next start finds nothing to
// do and shows it too, the products as the first left them.
#include "ShellFixture.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shell/Splash.h"

using namespace dk;
using namespace dk::shell;

namespace {

using StoredKeysStart = dk::test::ShellTest;

QString products(db::Database &db)
{
    return db.scalar(QStringLiteral("SELECT group_concat(PRODUCTID || '=' || \"DESC\", '|') FROM "
                                    "(SELECT * FROM PROD ORDER BY PRODUCTID)"))
        .toString();
}

TEST_F(StoredKeysStart, AShortProductKeyIsFilledOutByTheFirstStartAndTheNextStartFindsItSo)
{
    const QString data = makeDataFolder();
    const QString file = data + QStringLiteral("hvdata.mdb");
    {
        auto db = db::Database::open(file, db::Database::Mode::Private);
        db->exec(QStringLiteral("DELETE FROM PROD"));
        for (const char *id : {"7", "42"})
            db->exec(QStringLiteral("INSERT INTO PROD (PRODUCTID, \"DESC\") VALUES (?, ?)"),
                     {QString::fromLatin1(id), QStringLiteral("Product %1").arg(QLatin1String(id))});
    }
    useDataFolder(data);

    const auto startAndEnd = [&] {
        m_prompter.clear();
        auto r = startup();
        EXPECT_EQ(r.outcome, StartupOutcome::Running) << m_prompter.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(r.window && r.window->isVisible());
        EXPECT_EQ(m_prompter.messages(), QStringList());
        r.window.reset();
        removeSplash();
        releaseInstanceLock();
        state().db.reset();
    };

    startAndEnd();
    EXPECT_EQ(products(*db::Database::open(file)), QStringLiteral("07=Product 7|42=Product 42"));

    startAndEnd();
    EXPECT_EQ(products(*db::Database::open(file)), QStringLiteral("07=Product 7|42=Product 42"));
}

} // namespace
