#pragma once

#include "platform/db/Database.h"

#include <QList>

namespace dk {

// Tables of the shop-floor terminals, the shared master data and the orders
// of the order-entry program. The program's start-up does not make them (the
// suite's other programs did), but for PROD; a new database gets them from
// createNewDatabase.
db::TableDef modaLayout(const QString &name = QStringLiteral("MODA")); // also MODASTD, MODATEMP
db::TableDef invLayout();
db::TableDef wipOpnLayout();
db::TableDef emplSummaryLayout();
db::TableDef emplStdLayout();
db::TableDef emplStdDetlLayout();
db::TableDef deptStdDetlLayout();
db::TableDef opnLayout();
db::TableDef deptStdLayout();
db::TableDef employeesLayout();
db::TableDef concurLayout();
db::TableDef ordersLayout();
db::TableDef deptsLayout();
db::TableDef prodLayout();

QList<db::TableDef> suiteLayouts();

// Creates PROD when missing, empty, so that products can be entered before
// the job-entry loader first fills it. True unless it could not be created.
bool createProdTable(db::Database &db);
// A product stored under a short form of its key ("7" for "07", as an
// earlier version of the program stored what was typed, or " 7" as a load
// of Product.dat kept it) takes the key every view, the DOS file and a
// job's product code give it (text::keyForm), so that the job's code and
// the reports find it. A short key whose full form another product holds
// stays as it is: both are found by either form. False on failure.
bool fillOutProductKeys(db::Database &db);

} // namespace dk
