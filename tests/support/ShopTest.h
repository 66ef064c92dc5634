#pragma once

#include "TestServices.h"

#include "database/JobNumbers.h"
#include "database/ProgramState.h"
#include "platform/db/Database.h"

#include <QStringList>
#include <QVariant>
#include <memory>

namespace dk::test {

// The sample shop in the test's own folder, the program state pointing at it
// in stand-alone mode, an empty DOS folder, the break codes loaded and the
// shared connection open. The
// windows a test leaves open are deleted when it ends.
class ShopTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dbPath() const { return path(QStringLiteral("hvdata.mdb")); }
    QString dosDir() const { return state().dosDir; }
    std::unique_ptr<db::Database> open() const { return db::Database::open(dbPath()); }
    void exec(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // The rows of a statement, each as its fields joined by "|".
    QStringList rows(const QString &sql, const QVariantList &params = {});
    void compatibleMode() { state().mode = 1; }
};

// The job number the rule makes of text, which the test knows to be one.
JobNumber jobNo(const QString &text);
// The same of each text.
QList<JobNumber> jobNos(const QStringList &texts);

} // namespace dk::test
