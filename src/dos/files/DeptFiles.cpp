// "Dept.dat" (35-byte DeptRecords) and "DeptHrs.dat" (6-byte hours records
// at the same record numbers), neither with a header.
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "RecordBuilder.h"
#include "dos/files/DosFiles.h"

namespace dk::dos {

namespace {
constexpr int kDeptLength = 35;
constexpr int kHrsLength = 6;
const QString kDept = QStringLiteral("Dept.dat");
const QString kHrs = QStringLiteral("DeptHrs.dat");

QString orZero(const QString &v)
{
    return v.trimmed().isEmpty() ? QStringLiteral("0") : v;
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
        const QString id = zeroPadded(d.deptId, 2);
        const QByteArray dept = RecordBuilder(kDeptLength, kDept)
                                    .text(0, 2, id, QStringLiteral("department id"))
                                    .text(2, 24, d.name, QStringLiteral("department name"))
                                    .number(26, 6, orZero(d.costPerHour), QStringLiteral("cost per hour"))
                                    .number(32, 3, orZero(d.percentMarkup), QStringLiteral("percent markup"))
                                    .record();
        const QByteArray hours = RecordBuilder(kHrsLength, kHrs).number(0, 6, d.hrsDay.trimmed(), QStringLiteral("hours per day")).record();

        DosFile df(dosPath(context.folder, kDept));
        // Held for the whole save: the two files change together.
        DosFile::Lock lock = df.lockWhole();
        const QByteArray all = df.readAll();
        const qint64 n = all.size() / kDeptLength;
        const QByteArray key = fixedText(adding ? id : d.storedDeptId, 2);
        qint64 found = 0;
        for (qint64 r = 1; r <= n && !found; ++r)
            if (all.mid((r - 1) * kDeptLength, 2) == key)
                found = r;
        if (adding && found)
            adding = false;

        const QString hrsPath = dosPath(context.folder, kHrs);
        DosFile hf(hrsPath);
        if (hf.size() == 0)
            hf.write(0, QByteArray(n * kHrsLength, ' ') + "\r\n");
        const qint64 target = found ? found : n + 1;
        // A record rewritten in place is locked in both files (Dept.dat is
        // held whole already); an appended one needs no more.
        DosFile::Lock hrsLock;
        if (found)
            hrsLock = hf.lock((target - 1) * kHrsLength, kHrsLength);
        df.write((target - 1) * kDeptLength, dept);
        writePadded(hf, (target - 1) * kHrsLength, hours);
    });
}

dk::Outcome deleteDOSDept(const Context &context, const QString &storedDeptId, const QString &storedName)
{
    return writeBack(context, [&] {
        if (!dosFileExists(context.folder, kDept))
            return;
        DosFile df(dosPath(context.folder, kDept));
        df.setLayout(kDeptLength);
        DosFile::Lock lock = df.lockWhole();
        const QByteArray text = textOfRecords(df.readAll(), kDeptLength, df.name());
        if (text.isEmpty())
            return;
        // The department's record: its id and name fields, whole, at a record start.
        const QByteArray id = fixedText(storedDeptId, 2);
        const QByteArray name = fixedText(storedName, 24);
        qint64 k = 0;
        for (qint64 at = 0; at + 26 <= text.size() && !k; at += kDeptLength)
            if (text.mid(at, 2) == id && text.mid(at + 2, 24) == name)
                k = at / kDeptLength + 1;
        if (!k)
            return;
        df.replaceAll(text.left((k - 1) * kDeptLength) + text.mid(k * kDeptLength) + "\r\n");

        if (!dosFileExists(context.folder, kHrs))
            return;
        DosFile hf(dosPath(context.folder, kHrs));
        hf.setLayout(kHrsLength);
        DosFile::Lock hrsLock = hf.lockWhole();
        const QByteArray hrs = textOfRecords(hf.readAll(), kHrsLength, hf.name());
        if (hrs.isEmpty())
            return;
        hf.replaceAll(hrs.left((k - 1) * kHrsLength) + hrs.mid(k * kHrsLength) + "\r\n");
    });
}

} // namespace dk::dos
