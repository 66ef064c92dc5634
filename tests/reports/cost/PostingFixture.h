#pragma once

#include "CostViewFixture.h"

#include "platform/db/Database.h"
#include "shop/cost/JobCostStore.h"

#include <QStringList>
#include <memory>

namespace dk::cost { class JobCostView; }

namespace dk::test {

// The sample shop with the posted-jobs file beside it, for the tests of
// posting: the Integrated Invoicing face, the posted rows, the job's status
// and, in compatible mode, a DOS job register of our own making.
class PostingTest : public CostViewTest {
protected:
    QString posted() const { return dataDir() + QStringLiteral("PostedJobs.mdb"); }

    // The Integrated Invoicing face with the job typed into its job box.
    std::unique_ptr<cost::JobCostView> openView(const QString &job);

    db::Rows postedRows(const QString &job);
    // The rows the job holds now over all dates, by the cost rule, in the
    // order of POSTED: what a posting priced now publishes.
    QList<cost::JobCostRow> rowsHeld(const QString &job);
    // The jobs whose posting is pending, in the order they were set aside.
    QStringList pendingJobs();
    int status(const QString &job);
    // A DOS job register with a header and the given jobs, status "0".
    void writeJobLog(const QStringList &jobs);
    char jobLogStatus(int record);
    QString dosDir() const { return path(QStringLiteral("dos/")); }
    void compatible();
};

} // namespace dk::test
