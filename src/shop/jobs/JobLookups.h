#pragma once

#include "platform/Outcome.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace dk::db { class Database; }

namespace dk::jobs {

// The codes of one table and the names they stand for, read once when the
// job-entry view loads: keys compare without regard to letter case, nothing
// else is normalised (2 does not find 02). keys and descs are the search
// dialog's two lists, in the table's key order.
struct LookupTable {
    QHash<QString, QString> names;   // by upper-cased key
    QHash<QString, QString> extra;   // the clients' phones
    QStringList keys;
    QStringList descs;

    QString name(const QString &key) const { return key.isEmpty() ? QString() : names.value(key.toUpper()); }
    QString extraOf(const QString &key) const { return key.isEmpty() ? QString() : extra.value(key.toUpper()); }
    bool has(const QString &key) const { return !key.isEmpty() && names.contains(key.toUpper()); }
};

struct JobLookups {
    LookupTable csr;      // SALESMEN: SlsID, SlsName
    LookupTable client;   // CLIENT: CLIENTID, NAME (extra: PHONE)
    LookupTable stock;    // STOCK: STOCKID, DESC
    LookupTable prod;     // PROD: PRODUCTID, DESC
};

// Reads the four tables, running the DOS import's loaders for salesmen,
// stock and products first (they make the tables and fill empty ones). A
// table that cannot be read leaves its lookup empty and the rest go on; the
// first such failure is the outcome. status is told which table is read.
Outcome loadJobLookups(db::Database &db, JobLookups *lookups, const std::function<void(const QString &)> &status = {});

} // namespace dk::jobs
