#pragma once

#include "TestServices.h"
#include "database/ProgramState.h"
#include "platform/db/Database.h"

namespace dk::test {

// A test with a fresh database from createNewDatabase in its temporary folder,
// with the program state pointing at it.
class DatabaseTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dbPath() const { return path(QStringLiteral("hvdata.mdb")); }
    std::unique_ptr<db::Database> open() const { return db::Database::open(dbPath()); }
    // Every table's layout and row count, to tell whether anything changed.
    QString snapshot(const QStringList &skipRowsOf = {}) const;
};

// Makes an older database: the suite's tables and the given program tables only.
void makeBareDatabase(const QString &path);

} // namespace dk::test
