#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace dk::dosimport {

// Brings rows up to date by key (update) and adds those missing (add).
class Upsert {
public:
    Upsert(db::Database &db, const QString &table, const QString &key, const QStringList &columns, bool update, bool add);

    void put(const QVariantList &values);

private:
    bool m_update;
    bool m_add;
    int m_keyIndex = 0;
    std::unique_ptr<db::Statement> m_updateSql;
    std::unique_ptr<db::Statement> m_insertSql;
};

} // namespace dk::dosimport
