#pragma once

#include "platform/Outcome.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace dk::db { class Database; }

namespace dk::jobs {

// The codes of one table and the names they stand for, read once when the
// job-entry view loads: keys compare without regard to letter case and, in a
// table whose keys are filled out to a width (keyWidth), in the form a key
// is stored in (text::keyForm: 8 finds 08, and 08 finds a product an older
// save stored as 8); nothing else is normalised. keys and descs are the
// search dialog's two lists, in the table's key order.
struct LookupTable {
    int keyWidth = 0;                // 0: keys compare as they are
    QHash<QString, QString> names;   // by lookupKey
    QHash<QString, QString> extra;   // the clients' phones
    QStringList keys;
    QStringList descs;

    QString lookupKey(const QString &key) const;
    QString name(const QString &key) const { return key.isEmpty() ? QString() : names.value(lookupKey(key)); }
    QString extraOf(const QString &key) const { return key.isEmpty() ? QString() : extra.value(lookupKey(key)); }
    bool has(const QString &key) const { return !key.isEmpty() && names.contains(lookupKey(key)); }
};

struct JobLookups {
    LookupTable csr;      // SALESMEN: SlsID, SlsName
    LookupTable client;   // CLIENT: CLIENTID, NAME (extra: PHONE)
    LookupTable stock;    // STOCK: STOCKID, DESC
    LookupTable prod{2};  // PROD: PRODUCTID, DESC (two-digit codes)
};

// Reads the four tables, running the DOS import's loaders for salesmen,
// stock and products first (they make the tables and fill empty ones). A
// table that cannot be read leaves its lookup empty and the rest go on; the
// first such failure is the outcome. status is told which table is read.
Outcome loadJobLookups(db::Database &db, JobLookups *lookups, const std::function<void(const QString &)> &status = {});

} // namespace dk::jobs
