/*
 * Sets up each shop test with a sample database, a DOS folder and an open shared connection. Its
 * SQL helpers open a separate connection for each call. jobNo turns text into a job number, or
 * throws.
 */
#include "ShopTest.h"

#include "ShopState.h"
#include "WidgetDriver.h"

#include "database/BreakCodes.h"

#include <QDir>
#include <stdexcept>

namespace dk::test {

void ShopTest::SetUp()
{
    ServicesTest::SetUp();
    // The shop goes into the test's own folder, so dbPath() names the same file.
    useNewShop(dir(), true);
    auto &s = state();
    s.dosDir = dir() + QStringLiteral("/dos/");
    QDir().mkpath(s.dosDir);
    loadBreakCodes(dbPath());
    // The connection start-up opens, which the views hand down to the stores.
    s.db = db::Database::open(dbPath());
}

void ShopTest::TearDown()
{
    WidgetDriver::closeWindows();
    forgetShop();
    ServicesTest::TearDown();
}

void ShopTest::exec(const QString &sql, const QVariantList &params)
{
    // Each helper opens its own connection through open(), apart from the shared state().db.
    open()->exec(sql, params);
}

QVariant ShopTest::scalar(const QString &sql, const QVariantList &params)
{
    return open()->scalar(sql, params);
}

QStringList ShopTest::rows(const QString &sql, const QVariantList &params)
{
    QStringList out;
    for (const auto &r : open()->query(sql, params)) {
        QStringList fields;
        for (const auto &v : r.values())
            fields << (db::isNull(v) ? QStringLiteral("NULL") : v.toString());
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

JobNumber jobNo(const QString &text)
{
    const CheckedJobNumber checked = checkedJobNumber(text);
    // Text that is no job number throws, carrying the rule's refusal words, so the test stops
    // there.
    if (!checked.number)
        throw std::invalid_argument(checked.refusal.message().toStdString());
    return *checked.number;
}

QList<JobNumber> jobNos(const QStringList &texts)
{
    QList<JobNumber> jobs;
    // Texts are turned in order, and the first that is not a job number throws.
    for (const QString &t : texts)
        jobs << jobNo(t);
    return jobs;
}

} // namespace dk::test
