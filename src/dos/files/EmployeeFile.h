#pragma once

#include "dos/files/HeaderFile.h"
#include "dos/files/RecordLayouts.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace dk::dos {

// "Employee.dat": records of the layout employee; record 1 (the layout
// employeeHead) holds the number of the last record.
// "Salesman.dat": records of the layout salesman, no header.

struct EmployeeRecord {
    QString number, id, name, address, city, state, zip, phone, ssn, hrsDay;
};
struct SalesmanRecord {
    QString id, name, address, city, state, zip, phone, ssn;
};

// The last record that an Employee.dat header names; nullopt for a header
// that ends before its field.
std::optional<qint64> employeeHeaderCount(const QByteArray &header);
QByteArray employeeHeader(qint64 lastRecord);
HeaderCodec employeeHeaderCodec();

// Shorter records are refused (DosError naming fileName). Fields untrimmed.
EmployeeRecord decodeEmployeeRecord(const QByteArray &record, const QString &fileName = QStringLiteral("Employee.dat"));
SalesmanRecord decodeSalesmanRecord(const QByteArray &record, const QString &fileName = QStringLiteral("Salesman.dat"));

} // namespace dk::dos
