/*
 * Sets up the products maintenance view on table PROD, with PRODUCTID as the key and DESC as the
 * description. It answers the view kit's calls for required fields, the duplicate message and the
 * DOS write-back, which is handed to writeProdToDos and deleteProdFromDos.
 */
#include "ProductsView.h"

#include "shop/masterdata/DosHooks.h"

#include <QGridLayout>

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;
using shop::Values;

ProductsView::ProductsView(QWidget *parent) : MaintenanceView(QStringLiteral("PROD"), QStringLiteral("PRODUCTID"), 21, parent)
{
    setObjectName(QStringLiteral("frmProd"));
    addField(QStringLiteral("PRODUCTID"), QStringLiteral("ProductID"), QStringLiteral("&Product ID:"), 2, 0, 0, 1, 40);
    addField(QStringLiteral("DESC"), QStringLiteral("Desc"), QStringLiteral("&Desc:"), 40, 1, 0, 2, 290);
    fieldGrid()->addWidget(actionButtons(), 2, 1, 1, 3, Qt::AlignRight);
    setRecordTable({QStringLiteral("PRODUCTID")});
    nameRecordsBy(QStringLiteral("product"), QStringLiteral("DESC"));
    finishSetup();
}

QStringList ProductsView::requiredFields() const
{
    // Both fields must be filled: this view has no rowValues of its own, so nothing fills a blank.
    return {QStringLiteral("PRODUCTID"), QStringLiteral("DESC")};
}

QString ProductsView::duplicateText(const Values &row) const
{
    return QStringLiteral("Product ID %1 is already in use.").arg(row.value(QStringLiteral("PRODUCTID")));
}

Outcome ProductsView::writeDos(const dos::Context &dos, const Values &typed, const Values &stored, bool &adding)
{
    // The typed values and the row as stored before the edit both go to the writer, and adding is
    // passed by reference so the writer can change it.
    return writeProdToDos(dos, typed, stored, adding);
}

Outcome ProductsView::deleteDos(const dos::Context &dos, const Values &stored)
{
    // The delete works only from the row as stored.
    return deleteProdFromDos(dos, stored);
}

} // namespace dk::masterdata
