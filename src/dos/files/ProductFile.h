#pragma once

#include "dos/files/HeaderFile.h"
#include "dos/files/RecordLayouts.h"

#include <QByteArray>
#include <QString>

namespace dk::dos {

// "Product.dat": the header (the layout productHead), then one record of
// the layout product per product.

struct ProductRecord {
    QString id;
    QString desc; // untrimmed
};
// The header's count: its first two characters read as a number.
HeaderCodec productHeaderCodec();
// A shorter record is refused (DosError naming fileName).
ProductRecord decodeProductRecord(const QByteArray &record, const QString &fileName = QStringLiteral("Product.dat"));

} // namespace dk::dos
