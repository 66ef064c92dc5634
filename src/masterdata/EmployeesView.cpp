/*
 * Sets up the employees maintenance view on table EMPLOYEES, with nine fields on the view kit's
 * grid and EMPLID as the record key, and answers the kit's calls for this table. The required
 * fields, the filling of blank hours and the duplicate message are handled here. The DOS
 * write-back is handed to writeEmplToDos and deleteEmplFromDos.
 */
#include "EmployeesView.h"

#include "shop/masterdata/DosHooks.h"

#include <QGridLayout>

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;
using shop::Values;

namespace {
const QString kId = QStringLiteral("EMPLID");
const QString kHours = QStringLiteral("HRSPERDAY");
} // namespace

EmployeesView::EmployeesView(QWidget *parent) : MaintenanceView(QStringLiteral("EMPLOYEES"), kId, 20, parent)
{
    setObjectName(QStringLiteral("frmEmpl"));
    addField(kId, QStringLiteral("EmplID"), QStringLiteral("Empl &ID:"), 2, 0, 0, 1, 40);
    addField(QStringLiteral("SSN"), QStringLiteral("SSN"), QStringLiteral("S&ocial Sec:"), 11, 0, 1, 1, 100);
    addField(QStringLiteral("NAME"), QStringLiteral("Name"), QStringLiteral("&Name:"), 25, 1, 0, 2, 210);
    addField(QStringLiteral("ADDRESS"), QStringLiteral("Address"), QStringLiteral("&Address:"), 25, 2, 0, 2, 210);
    addField(QStringLiteral("CITY"), QStringLiteral("City"), QStringLiteral("&City:"), 25, 3, 0, 1, 150);
    addField(QStringLiteral("STATE"), QStringLiteral("State"), QStringLiteral("&State:"), 2, 3, 1, 1, 40);
    addField(QStringLiteral("ZIP"), QStringLiteral("Zip"), QStringLiteral("&Zip:"), 10, 4, 0, 1, 90);
    addField(QStringLiteral("PHONE"), QStringLiteral("Phone"), QStringLiteral("&Phone:"), 14, 4, 1, 1, 112);
    addField(kHours, QStringLiteral("HrsDay"), QStringLiteral("Hrs/&Day:"), 6, 5, 0, 1, 50, true);
    // The action buttons take grid row 5 from column 2, spanning two columns, aligned right.
    fieldGrid()->addWidget(actionButtons(), 5, 2, 1, 2, Qt::AlignRight);
    setRecordTable({kId});
    nameRecordsBy(QStringLiteral("employee"), QStringLiteral("NAME"));
    // This call comes after every field, the buttons and the record table are in place.
    finishSetup();
}

QStringList EmployeesView::requiredFields() const
{
    // Only id and name must be filled; the hours may be left blank because rowValues fills them.
    return {kId, QStringLiteral("NAME")};
}

Values EmployeesView::rowValues(const Values &typed) const
{
    Values row = typed;
    // trimmed() makes an all-space entry count as blank, so "  " is stored as 0; every other
    // column passes through as typed.
    if (row.value(kHours).trimmed().isEmpty())
        row[kHours] = QStringLiteral("0");
    return row;
}

QString EmployeesView::duplicateText(const Values &row) const
{
    // The message quotes the id from the row as passed in.
    return QStringLiteral("Employee ID %1 is already in use.").arg(row.value(kId));
}

Outcome EmployeesView::writeDos(const dos::Context &dos, const Values &typed, const Values &stored, bool &adding)
{
    // The typed values and the row as stored before the edit both go to the writer; adding is
    // passed by reference, so the writer can change it.
    return writeEmplToDos(dos, typed, stored, adding);
}

Outcome EmployeesView::deleteDos(const dos::Context &dos, const Values &stored)
{
    return deleteEmplFromDos(dos, stored);
}

} // namespace dk::masterdata
