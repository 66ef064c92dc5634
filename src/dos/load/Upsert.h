#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace dk::dosimport {

// The columns quoted, each followed by suffix, joined by ", ".
QString sqlList(const QStringList &columns, const QString &suffix);

// Brings rows up to date by key (update) and adds those missing (add).
class Upsert {
public:
    Upsert(db::Database &db, const QString &table, const QString &key, const QStringList &columns, bool update, bool add,
           const QString &extraSet = QString());

    // True when a row with the key was brought up to date. extra: the
    // values of extraSet's parameters, bound after the columns.
    bool tryUpdate(const QVariantList &values, const QVariantList &extra = {});
    void insert(const QVariantList &values) { m_insertSql->exec(values); }
    void put(const QVariantList &values);

private:
    bool m_update;
    bool m_add;
    int m_keyIndex = 0;
    std::unique_ptr<db::Statement> m_updateSql;
    std::unique_ptr<db::Statement> m_insertSql;
};

} // namespace dk::dosimport
