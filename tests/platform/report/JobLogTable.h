#pragma once

#include "platform/db/TableDef.h"

#include <QDate>
#include <QString>

namespace dk::db { class Database; }

namespace dk::test {

// The job register table as the program creates it, for report tests and
// benchmarks that need jobs to list.
db::TableDef jobLogTableDef();

struct SampleJob {
    QString job;
    QString client;
    QString desc;
    int status = 0;
    double price = 0;
    QDate start;
    QString csr;
};

void insertJob(db::Database &db, const SampleJob &j);

// Fills JOBLOG with `count` made-up jobs: numbers from "00001001" up,
// twelve clients in turn, every fifth job closed.
void fillJobLog(db::Database &db, int count);

} // namespace dk::test
