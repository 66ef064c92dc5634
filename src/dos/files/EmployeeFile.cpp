#include "EmployeeFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "HeaderFile.h"
#include "RecordBuilder.h"
#include "dos/files/DosFiles.h"
#include "platform/text/Numbers.h"

#include <cmath>

namespace dk::dos {

namespace {
const QString kFile = QStringLiteral("Employee.dat");

// The id in its two-digit form and as a plain number; an id that is not a
// whole number would be written as another employee's, so it is refused.
std::pair<QString, QString> emplIdForms(const QString &id)
{
    const auto n = text::numberOf(id);
    if (!n || *n < 0 || *n != std::floor(*n) || *n > 99)
        throw DosRefusal(QStringLiteral("The employee id \"%1\" must be a number from 0 to 99 to be kept in the DOS file Employee.dat.").arg(id));
    return {zeroPadded(id, 2), QString::number(qint64(*n))};
}
} // namespace

std::optional<qint64> employeeHeaderCount(const QByteArray &header)
{
    if (header.size() < 7)
        return std::nullopt;
    return fromInt16Bytes(header.constData() + 5);
}

QByteArray employeeHeader(qint64 lastRecord)
{
    return QByteArray(5, ' ') + int16Bytes(int(lastRecord)) + QByteArray(105, ' ');
}

HeaderCodec employeeHeaderCodec()
{
    return {[](const QByteArray &h) { return employeeHeaderCount(h); },
            [](qint64 last, const QByteArray &) { return employeeHeader(last); }, "employee"};
}

EmployeeRecord decodeEmployeeRecord(const QByteArray &r, const QString &fileName)
{
    if (r.size() < kEmployeeLength)
        throw DosError::damaged(fileName, QStringLiteral("an employee record is only %1 bytes long").arg(r.size()));
    return {fieldText(r, 0, 3),   fieldText(r, 3, 2),   fieldText(r, 5, 25), fieldText(r, 30, 25), fieldText(r, 55, 15),
            fieldText(r, 70, 2),  fieldText(r, 72, 10), fieldText(r, 82, 14), fieldText(r, 96, 11), fieldText(r, 107, 5)};
}

SalesmanRecord decodeSalesmanRecord(const QByteArray &r, const QString &fileName)
{
    if (r.size() < kSalesmanLength)
        throw DosError::damaged(fileName, QStringLiteral("a salesman record is only %1 bytes long").arg(r.size()));
    return {fieldText(r, 0, 2),  fieldText(r, 2, 25),  fieldText(r, 27, 25), fieldText(r, 52, 16),
            fieldText(r, 68, 2), fieldText(r, 70, 10), fieldText(r, 80, 12), fieldText(r, 92, 11)};
}

dk::Outcome writeDOSEmpl(const Context &context, const EmplEntry &e, bool &adding)
{
    return writeBack(context, [&] {
        const auto [id, number] = emplIdForms(e.emplId);
        const QString hours = e.hrsDay.trimmed().isEmpty() ? QStringLiteral("0") : e.hrsDay;
        const QByteArray record = RecordBuilder(kEmployeeLength, kFile)
                                      .text(0, 3, number, QStringLiteral("employee number"))
                                      .text(3, 2, id, QStringLiteral("employee id"))
                                      .text(5, 25, e.name, QStringLiteral("name"))
                                      .text(30, 25, e.address, QStringLiteral("address"))
                                      .text(55, 15, e.city, QStringLiteral("city"))
                                      .text(70, 2, e.state, QStringLiteral("state"))
                                      .text(72, 10, e.zip, QStringLiteral("zip code"))
                                      .text(82, 14, e.phone, QStringLiteral("telephone number"))
                                      .text(96, 11, e.ssn, QStringLiteral("social security number"))
                                      .number(107, 5, hours, QStringLiteral("hours per day"))
                                      .record();
        DosFile f(dosPath(context.folder, kFile));
        DosFile::Lock headerLock = f.lock(0, kEmployeeLength);
        const QByteArray all = f.readAll();
        const qint64 count = all.size() / kEmployeeLength;
        const QByteArray key = fixedText(adding ? id : e.storedEmplId, 2);
        for (qint64 r = 1; r <= count; ++r) {
            const qint64 at = (r - 1) * kEmployeeLength;
            if (r > 1 && all.mid(at + 3, 2) == key) {
                adding = false;
                DosFile::Lock recordLock = f.lock(at, kEmployeeLength);
                f.write(at, record);
                return;
            }
        }
        appendCounted(f, kEmployeeLength, {record}, employeeHeaderCodec(), false);
    });
}

dk::Outcome deleteDOSEmpl(const Context &context, const QString &storedEmplId)
{
    return writeBack(context, [&] {
        if (!dosFileExists(context.folder, kFile))
            return;
        DosFile f(dosPath(context.folder, kFile));
        f.setLayout(kEmployeeLength, employeeHeaderCodec());
        DosFile::Lock lock = f.lockWhole();
        const QByteArray all = f.readAll();
        if (all.isEmpty())
            return;
        const qint64 count = all.size() / kEmployeeLength;
        if (count == 0)
            return;
        const qint64 last = checkedLastRecord(f, kEmployeeLength, employeeHeaderCodec());
        const QByteArray key = fixedText(storedEmplId, 2);
        QByteArray kept;
        qint64 removed = 0; // of the records the header counts
        for (qint64 r = 1; r <= count; ++r) {
            const QByteArray rec = all.mid((r - 1) * kEmployeeLength, kEmployeeLength);
            if (r > 1 && rec.mid(3, 2) == key)
                removed += r <= last ? 1 : 0;
            else
                kept += rec;
        }
        kept.replace(0, kEmployeeLength, employeeHeader(last - removed));
        f.replaceAll(kept + "\r\n");
    });
}

} // namespace dk::dos
