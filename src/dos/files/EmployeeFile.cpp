/*
 * Reads and writes "Employee.dat". Record 1 is a header holding the last record's number as a
 * 2-byte integer, and each later record is an employee keyed by its padded id field. writeDOSEmpl
 * overwrites a record with a matching id in place, or else appends through appendCounted, which
 * raises the header. deleteDOSEmpl rewrites the whole file without the matching records and with a
 * lowered header. Both do their work inside writeBack.
 */
#include "EmployeeFile.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "HeaderFile.h"
#include "RecordBuilder.h"
#include "dos/files/DosFiles.h"
#include "database/RecordKeys.h"

namespace dk::dos {

namespace {
const QString kFile = QStringLiteral("Employee.dat");

// The id in its one form and as a plain number; an id that is not digits
// would be written as another employee's, so it is refused.
std::pair<QString, QString> emplIdForms(const QString &id)
{
    const std::optional<QString> key = keyOf(id, recordKey::Employee.width);
    if (!key)
        throw DosRefusal(keyFormText(recordKey::Employee, id, kFile));
    // The key "05" gives the pair ("05", "5"): the Number field takes the plain number and the Id
    // field takes the padded key.
    return {*key, QString::number(key->toInt())};
}

// The id field of the employee a store holds as id: its key in its one form
// ("5" an older save stored is 05), or, for an id that is no key, the id as
// it stands, which no record holds in another form.
QByteArray idField(const QString &id)
{
    // The value is padded to the Id field's length, so it compares byte for byte with fieldBytes
    // of a record.
    return fixedText(keyOf(id, recordKey::Employee.width).value_or(id), employee::Id.length);
}
} // namespace

std::optional<qint64> employeeHeaderCount(const QByteArray &header)
{
    // A header that ends before the Last field gives nullopt, and the callers treat that as a
    // damaged file.
    if (header.size() < employeeHead::Last.end())
        return std::nullopt;
    return fromInt16Bytes(header.constData() + employeeHead::Last.offset);
}

QByteArray employeeHeader(qint64 lastRecord)
{
    return RecordBuilder(employeeHead::layout, kFile).bytes(employeeHead::Last, int16Bytes(int(lastRecord))).record();
}

HeaderCodec employeeHeaderCodec()
{
    // The name "employee" is the one headerCodecNamed maps back to this codec. make ignores the
    // old header and builds a fresh one.
    return {[](const QByteArray &h) { return employeeHeaderCount(h); },
            [](qint64 last, const QByteArray &) { return employeeHeader(last); }, "employee"};
}

EmployeeRecord decodeEmployeeRecord(const QByteArray &r, const QString &fileName)
{
    // Longer records are accepted; only their fields are read.
    if (r.size() < kEmployeeLength)
        throw DosError::damaged(fileName, QStringLiteral("an employee record is only %1 bytes long").arg(r.size()));
    using namespace employee;
    return {fieldText(r, Number), fieldText(r, Id),    fieldText(r, Name),  fieldText(r, Address), fieldText(r, City),
            fieldText(r, State),  fieldText(r, Zip),   fieldText(r, Phone), fieldText(r, Ssn),     fieldText(r, HoursPerDay)};
}

SalesmanRecord decodeSalesmanRecord(const QByteArray &r, const QString &fileName)
{
    if (r.size() < kSalesmanLength)
        throw DosError::damaged(fileName, QStringLiteral("a salesman record is only %1 bytes long").arg(r.size()));
    using namespace salesman;
    return {fieldText(r, Id),    fieldText(r, Name), fieldText(r, Address), fieldText(r, City),
            fieldText(r, State), fieldText(r, Zip),  fieldText(r, Phone),   fieldText(r, Ssn)};
}

dk::Outcome writeDOSEmpl(const Context &context, const EmplEntry &e, bool &adding)
{
    return writeBack(context, [&] {
        const auto [id, number] = emplIdForms(e.emplId);
        // Blank hours are written as "0".
        const QString hours = e.hrsDay.trimmed().isEmpty() ? QStringLiteral("0") : e.hrsDay;
        const QByteArray record = RecordBuilder(kEmployeeLength, kFile)
                                      .put(employee::Number, number)
                                      .put(employee::Id, id)
                                      .put(employee::Name, e.name)
                                      .put(employee::Address, e.address)
                                      .put(employee::City, e.city)
                                      .put(employee::State, e.state)
                                      .put(employee::Zip, e.zip)
                                      .put(employee::Phone, e.phone)
                                      .put(employee::Ssn, e.ssn)
                                      .put(employee::HoursPerDay, hours)
                                      .record();
        DosFile f(dosPath(context.folder, kFile));
        // Record 1 stays locked for the whole search and write. This is the same range that
        // appendCounted locks when it is given false.
        DosFile::Lock headerLock = f.lock(0, kEmployeeLength);
        const QByteArray all = f.readAll();
        const qint64 count = all.size() / kEmployeeLength;
        // An edit looks up the stored id, so an edit that changes the id overwrites the old record
        // with the new id.
        const QByteArray key = idField(adding ? id : e.storedEmplId);
        for (qint64 r = 1; r <= count; ++r) {
            const qint64 at = (r - 1) * kEmployeeLength;
            // Record 1 is the header and is skipped. The scan covers every whole record, even ones
            // past the header's count.
            if (r > 1 && fieldBytes(all.mid(at, kEmployeeLength), employee::Id) == key) {
                // This tells the caller that the entry replaced an existing record instead of
                // adding one.
                adding = false;
                DosFile::Lock recordLock = f.lock(at, kEmployeeLength);
                f.write(at, record);
                return;
            }
        }
        // appendCounted writes after the last record the header names, so any records lying past
        // that count are written over.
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
        // A file shorter than one record is left as it is.
        if (count == 0)
            return;
        // Throws DosError when the header names no record of the file.
        const qint64 last = checkedLastRecord(f, kEmployeeLength, employeeHeaderCodec());
        const QByteArray key = idField(storedEmplId);
        QByteArray kept;
        qint64 removed = 0; // of the records the header counts
        for (qint64 r = 1; r <= count; ++r) {
            const QByteArray rec = all.mid((r - 1) * kEmployeeLength, kEmployeeLength);
            if (r > 1 && fieldBytes(rec, employee::Id) == key)
                removed += r <= last ? 1 : 0;
            else
                kept += rec;
        }
        // kept always starts with record 1, because r = 1 is never removed.
        kept.replace(0, kEmployeeLength, employeeHeader(last - removed));
        // The whole file is rewritten with CR LF at its end. Any partial record that trailed the
        // old file is left out.
        f.replaceAll(kept + "\r\n");
    });
}

} // namespace dk::dos
