#pragma once

#include "dos/files/HeaderFile.h"

#include <QByteArray>
#include <QString>

namespace dk::dos {

// "Product.dat": 43-byte records; record 1 is the header (the last record
// number in two digits and a label), then one ProductRecord per product.
constexpr int kProductLength = 43;

struct ProductRecord {
    QString id;   // offset 0, 2 characters
    QString desc; // offset 3, 40 characters, untrimmed
};
// The header's count: its first two characters read as a number.
HeaderCodec productHeaderCodec();
// A shorter record is refused (DosError naming fileName).
ProductRecord decodeProductRecord(const QByteArray &record, const QString &fileName = QStringLiteral("Product.dat"));

} // namespace dk::dos
