/*
 * Fills the job-entry view's four lookup tables from one connection. Before the salesmen, stock
 * and products are read, the DOS import's loader for that table runs if one is installed; clients
 * have no loader. Each table is then read in key order into its hash by lookup key and into its
 * two search lists. A read that throws is caught for that table alone, so the later tables are
 * still read, and only the first error becomes the outcome.
 */
#include "JobLookups.h"

#include "platform/db/Database.h"
#include "platform/text/Numbers.h"
#include "shop/jobs/JobLoaders.h"

namespace dk::jobs {

QString LookupTable::lookupKey(const QString &key) const
{
    // The key is put in its stored form by text::keyForm and then upper-cased, so names and extra
    // match whatever letter case is typed.
    return text::keyForm(key, keyWidth).toUpper();
}

namespace {

void readTable(db::Database &db, LookupTable &t, const QString &sql, const QString &key, const QString &desc,
               const QString &extra = QString())
{
    // Starts from an empty table that keeps only its keyWidth, so no row of an earlier read is
    // left behind.
    t = LookupTable{t.keyWidth};
    db.forEach(sql, {}, [&](const db::Row &r) {
        const QString k = r.text(key);
        const QString d = r.text(desc);
        t.names.insert(t.lookupKey(k), d);
        if (!extra.isEmpty())
            t.extra.insert(t.lookupKey(k), r.text(extra));
        // keys holds the key as read, not its lookup form, so the search dialog shows it
        // unchanged.
        t.keys << k;
        t.descs << d;
        return true;
    });
}

} // namespace

Outcome loadJobLookups(db::Database &db, JobLookups *lookups, const std::function<void(const QString &)> &status)
{
    Outcome first;
    auto tell = [&](const char *text) {
        if (status)
            status(QString::fromLatin1(text));
    };
    auto run = [&](const std::function<void(db::Database &)> &loader) {
        if (loader)
            loader(db);
    };
    auto step = [&](const std::function<void()> &read) {
        try {
            read();
        } catch (const db::DbError &e) {
            // Only the first failure is kept; later ones are dropped and the remaining tables are
            // still read.
            if (first.ok())
                first = Outcome::failed(e);
        }
    };
    run(jobs::jobLoaders().loadSalesmen);
    tell("Reading CSR's...");
    step([&] { readTable(db, lookups->csr, QStringLiteral("SELECT SlsID, SlsName FROM SALESMEN ORDER BY SlsID"), QStringLiteral("SlsID"), QStringLiteral("SlsName")); });
    tell("Reading Clients...");
    step([&] { readTable(db, lookups->client, QStringLiteral("SELECT CLIENTID, NAME, PHONE FROM CLIENT ORDER BY CLIENTID"), QStringLiteral("CLIENTID"), QStringLiteral("NAME"), QStringLiteral("PHONE")); });
    run(jobs::jobLoaders().loadStock);
    tell("Reading Stock...");
    step([&] { readTable(db, lookups->stock, QStringLiteral("SELECT STOCKID, \"DESC\" FROM STOCK ORDER BY STOCKID"), QStringLiteral("STOCKID"), QStringLiteral("DESC")); });
    run(jobs::jobLoaders().setProd);
    tell("Reading Products...");
    step([&] { readTable(db, lookups->prod, QStringLiteral("SELECT PRODUCTID, \"DESC\" FROM PROD ORDER BY PRODUCTID"), QStringLiteral("PRODUCTID"), QStringLiteral("DESC")); });
    // The empty text clears the status once every table has been tried.
    tell("");
    return first;
}

} // namespace dk::jobs
