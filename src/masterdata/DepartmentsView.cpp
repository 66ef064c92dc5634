/*
 * Maintains the department records, the DEPTS table keyed by DEPTID, on the view kit's
 * MaintenanceView. The constructor lays out five fields and the action buttons, and the overrides
 * add the department rules. Empty cost, markup and hours are stored as 0. An edit of an existing
 * record is checked with checkDepartmentId before the base class writes it. Deletes and the DOS
 * writes are handed to the department operations.
 */
#include "DepartmentsView.h"

#include "shop/masterdata/DeptOperations.h"
#include "shop/masterdata/DosHooks.h"

#include <QGridLayout>

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;
using shop::Values;

namespace {
const QString kId = QStringLiteral("DEPTID");
const QString kName = QStringLiteral("DEPT");
const QString kCost = QStringLiteral("CostPerHour");
const QString kMarkup = QStringLiteral("PercentMarkup");
const QString kHours = QStringLiteral("HrsDay");
} // namespace

DepartmentsView::DepartmentsView(QWidget *parent) : MaintenanceView(QStringLiteral("DEPTS"), kId, 18, parent)
{
    setObjectName(QStringLiteral("frmDepts"));
    addField(kId, QStringLiteral("DeptID"), QStringLiteral("Dept &ID:"), 2, 0, 0, 1, 40);
    addField(kName, QStringLiteral("Name"), QStringLiteral("&Name:"), 24, 1, 0, 2, 245);
    addField(kCost, QStringLiteral("CostHr"), QStringLiteral("Cost/&Hr:"), 8, 2, 0, 1, 60, true);
    addField(kMarkup, QStringLiteral("PctMkup"), QStringLiteral("% &Markup:"), 8, 3, 0, 1, 60, true);
    addField(kHours, QStringLiteral("HrsDay"), QStringLiteral("Hrs/&Day:"), 6, 3, 1, 1, 50, true);
    fieldGrid()->addWidget(actionButtons(), 4, 1, 1, 3, Qt::AlignRight);
    setRecordTable({kId});
    nameRecordsBy(QStringLiteral("department"), kName);
    finishSetup();
}

QStringList DepartmentsView::requiredFields() const
{
    return {kId, kName};
}

Values DepartmentsView::rowValues(const Values &typed) const
{
    Values row = typed;
    // For example, a cost typed as blanks is stored as "0", while a field holding text is kept as
    // typed.
    for (const QString &c : {kCost, kHours, kMarkup})
        if (row.value(c).trimmed().isEmpty())
            row[c] = QStringLiteral("0");
    return row;
}

QString DepartmentsView::duplicateText(const Values &row) const
{
    return QStringLiteral("Department %1 already exists.").arg(row.value(kId));
}

Outcome DepartmentsView::writeRow(db::Database &db, const Values &row, bool isNew, qint64 &rid)
{
    // Only an existing record is checked here; a new record goes straight to
    // MaintenanceView::writeRow.
    if (!isNew)
        if (const Outcome o = checkDepartmentId(db, rid, row.value(kId)); !o.ok())
            return o;
    return MaintenanceView::writeRow(db, row, isNew, rid);
}

Outcome DepartmentsView::deleteRow(db::Database &db, qint64 rid)
{
    // The whole delete, with any checks it makes, is left to deleteDepartment.
    return deleteDepartment(db, rid);
}

Outcome DepartmentsView::writeDos(const dos::Context &dos, const Values &typed, const Values &stored, bool &adding)
{
    // adding is passed by reference, so writeDeptToDos can change it for the caller.
    return writeDeptToDos(dos, typed, stored, adding);
}

Outcome DepartmentsView::deleteDos(const dos::Context &dos, const Values &stored)
{
    return deleteDeptFromDos(dos, stored);
}

} // namespace dk::masterdata
