#pragma once

#include "platform/db/Database.h"

namespace dk {

// The labour lines JOB, their archive JOBDETLARCH and the job counter MAXJOB.
db::TableDef jobLinesLayout();      // JOB, with its auto-number ID last
db::TableDef jobDetlArchLayout();   // the eight fields of JOB, no ID
db::TableDef maxJobLayout();

// A column that holds the numbers another table's auto-number hands out.
struct NumberReference {
    QString table, column;
    QString numbering; // the table whose numbers it holds
};
// Every such column of the program's tables: a labour line names the
// transaction of MODA that mirrors it (JOB.MODAID).
QList<NumberReference> numberReferences();

// Creates JOB when missing; gives an older JOB the columns ORDERBY, ID, MODAID and INDOSFILE.
bool createJobTable(db::Database &db);
// Gives MODA its auto-number key ID, by which a labour line (JOB.MODAID)
// finds the transaction that mirrors it.
bool upgradeModaId(db::Database &db);
// Creates JOBDETLARCH when missing; gives an older one ORDERBY, which the archive copy names.
bool createJobDetlArchTable(db::Database &db);
// Creates MAXJOB when missing and, while it holds no row, seeds it with the
// highest job number of JOBLOG other than "00099998" and the break-code job.
bool createMaxJobTable(db::Database &db);

} // namespace dk
