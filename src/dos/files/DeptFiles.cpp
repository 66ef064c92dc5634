// "Dept.dat" (the layout dept) and "DeptHrs.dat" (the layout deptHours, at
// the same record numbers), neither with a header.
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "OpnFiles.h"
#include "RecordBuilder.h"
#include "RecordLayouts.h"
#include "dos/files/DosFiles.h"

#include "database/RecordKeys.h"

namespace dk::dos {

namespace {
const QString kDept = QStringLiteral("Dept.dat");
const QString kHrs = QStringLiteral("DeptHrs.dat");

QString orZero(const QString &v)
{
    return v.trimmed().isEmpty() ? QStringLiteral("0") : v;
}

// A department's id as Dept.dat keeps it: its key in its one form ("4" an
// older save stored is 04), or a code of letters as it stands. Any other
// id, a number in another form ("+4", "4.") above all, would be written
// over another department's record: it is refused (refuse), else left as
// it stands, which no record holds in another form.
QString deptIdField(const QString &id, bool refuse)
{
    if (const std::optional<QString> key = codeKeyOf(id, recordKey::Department.width))
        return *key;
    if (refuse)
        throw DosRefusal(keyFormText(recordKey::Department, id, kDept, true));
    return id;
}

// Writes bytes at offset; a gap before it (a file shorter than its
// partner) is filled with blanks.
void writePadded(DosFile &f, qint64 offset, const QByteArray &bytes)
{
    const qint64 size = f.size();
    if (size < offset)
        f.write(size, QByteArray(offset - size, ' '));
    f.write(offset, bytes);
}
} // namespace

dk::Outcome writeDOSDept(const Context &context, const DeptEntry &d, bool &adding)
{
    return writeBack(context, [&] {
        const QString id = deptIdField(d.deptId, true);
        const QByteArray record = RecordBuilder(kDeptLength, kDept)
                                      .put(dept::Id, id)
                                      .put(dept::Name, d.name)
                                      .put(dept::CostPerHour, orZero(d.costPerHour))
                                      .put(dept::PercentMarkup, orZero(d.percentMarkup))
                                      .record();
        const QByteArray hours = RecordBuilder(kDeptHoursLength, kHrs).put(deptHours::HoursPerDay, d.hrsDay.trimmed()).record();
        // The operations files first: refused, they leave every file as it was.
        followOperationsFiles(context.folder, d, id);

        DosFile df(dosPath(context.folder, kDept));
        // Held for the whole save: the two files change together.
        DosFile::Lock lock = df.lockWhole();
        const QByteArray all = df.readAll();
        const qint64 n = all.size() / kDeptLength;
        const QByteArray key = fixedText(adding ? id : deptIdField(d.storedDeptId, false), dept::Id.length);
        qint64 found = 0;
        for (qint64 r = 1; r <= n && !found; ++r)
            if (fieldBytes(all.mid((r - 1) * kDeptLength, kDeptLength), dept::Id) == key)
                found = r;
        if (adding && found)
            adding = false;

        const QString hrsPath = dosPath(context.folder, kHrs);
        DosFile hf(hrsPath);
        if (hf.size() == 0)
            hf.write(0, QByteArray(n * kDeptHoursLength, ' ') + "\r\n");
        const qint64 target = found ? found : n + 1;
        // A record rewritten in place is locked in both files (Dept.dat is
        // held whole already); an appended one needs no more.
        DosFile::Lock hrsLock;
        if (found)
            hrsLock = hf.lock((target - 1) * kDeptHoursLength, kDeptHoursLength);
        df.write((target - 1) * kDeptLength, record);
        writePadded(hf, (target - 1) * kDeptHoursLength, hours);
    });
}

dk::Outcome deleteDOSDept(const Context &context, const QString &storedDeptId, const QString &storedName)
{
    return writeBack(context, [&] {
        // Its operations files go with it (refused while they hold an operation).
        removeOperationsFiles(context.folder, storedName, storedDeptId);
        if (!dosFileExists(context.folder, kDept))
            return;
        DosFile df(dosPath(context.folder, kDept));
        df.setLayout(kDeptLength);
        DosFile::Lock lock = df.lockWhole();
        const QByteArray text = textOfRecords(df.readAll(), kDeptLength, df.name());
        if (text.isEmpty())
            return;
        // The department's record: its id and name fields, whole, at a record start.
        const QByteArray key = fixedText(deptIdField(storedDeptId, false), dept::Id.length) + fixedText(storedName, dept::Name.length);
        qint64 k = 0;
        for (qint64 at = 0; at + dept::Name.end() <= text.size() && !k; at += kDeptLength)
            if (fieldBytes(text.mid(at, kDeptLength), dept::Id, dept::Name) == key)
                k = at / kDeptLength + 1;
        if (!k)
            return;
        df.replaceAll(text.left((k - 1) * kDeptLength) + text.mid(k * kDeptLength) + "\r\n");

        if (!dosFileExists(context.folder, kHrs))
            return;
        DosFile hf(dosPath(context.folder, kHrs));
        hf.setLayout(kDeptHoursLength);
        DosFile::Lock hrsLock = hf.lockWhole();
        const QByteArray hrs = textOfRecords(hf.readAll(), kDeptHoursLength, hf.name());
        if (hrs.isEmpty())
            return;
        hf.replaceAll(hrs.left((k - 1) * kDeptHoursLength) + hrs.mid(k * kDeptHoursLength) + "\r\n");
    });
}

} // namespace dk::dos
