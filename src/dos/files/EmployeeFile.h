#pragma once

#include "dos/files/HeaderFile.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace dk::dos {

// "Employee.dat": 112-byte records; record 1 holds the number of the last
// record as a 2-byte integer at offset 5.
constexpr int kEmployeeLength = 112;
// "Salesman.dat": 103-byte records from the start of the file, no header.
constexpr int kSalesmanLength = 103;

struct EmployeeRecord {
    QString number, id, name, address, city, state, zip, phone, ssn, hrsDay;
};
struct SalesmanRecord {
    QString id, name, address, city, state, zip, phone, ssn;
};

// The last record that an Employee.dat header names; nullopt for a header
// shorter than 7 bytes.
std::optional<qint64> employeeHeaderCount(const QByteArray &header);
QByteArray employeeHeader(qint64 lastRecord);
HeaderCodec employeeHeaderCodec();

// Shorter records are refused (DosError naming fileName). Fields untrimmed.
EmployeeRecord decodeEmployeeRecord(const QByteArray &record, const QString &fileName = QStringLiteral("Employee.dat"));
SalesmanRecord decodeSalesmanRecord(const QByteArray &record, const QString &fileName = QStringLiteral("Salesman.dat"));

} // namespace dk::dos
