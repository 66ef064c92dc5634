// A department's operation file (the line layout operations: keys,
// descriptions and percents, one of each per slot) and its standards file
// (records of the layout standards, one per slot).
#include "OpnFiles.h"

#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "RecordBuilder.h"
#include "RecordLayouts.h"
#include "dos/files/DosFiles.h"

#include "database/RecordKeys.h"
#include "platform/db/Database.h"

#include <QFileInfo>
#include <QHash>

#include "platform/text/Cp1252.h"
#include "platform/text/Numbers.h"

#include <memory>
#include <optional>
#include <vector>

#include <cerrno>

namespace dk::dos {

namespace {
constexpr int kSlots = operations::slotCount;
constexpr int kLines = operations::layout.length;

// The line of a slot (1 for the first) in a group of the operations file.
int lineOf(const Field &group, int slot)
{
    return group.offset + slot - 1;
}

// Asterisks over the fields (no value written), then the month labels.
QByteArray standardsTemplate()
{
    QByteArray t(standards::Standard.end(), '*');
    for (const char *p : {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "YTD", "YTD", "YTD"})
        t += QByteArray("TIME..") + p + " STD...";
    return t + "   ";
}

QString slotCode(int n)
{
    return QStringLiteral("%1").arg(n, operationKey::Operation.length, 10, QLatin1Char('0'));
}

struct OpsNames {
    QString ops;
    QString std;
};

OpsNames opsNames(const OpnEntry &o)
{
    const QString base = operationsFileBase(o.deptName, o.deptId);
    checkDosName(base, QStringLiteral("department name and id"));
    return {base + QStringLiteral(".dat"), base + QStringLiteral(".std")};
}

QStringList readLines(const DosFile &f)
{
    const QString text = dk::text::fromCp1252(f.readAll());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < kLines)
        throw DosError(err::InputPastEnd,
                       QStringLiteral("Input past end of file: %1 holds %2 lines instead of %3").arg(f.name()).arg(lines.size()).arg(kLines));
    return lines.mid(0, kLines);
}

void writeLines(DosFile &f, const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += dk::text::toCp1252(l) + "\r\n";
    f.replaceAll(out);
}

// What the database holds for the department: its operations and standards
// by operation number ("003"), read through the caller's connection.
struct DeptData {
    QHash<QString, dk::db::Row> opn;
    QHash<QString, QString> std;
};

DeptData readDeptData(dk::db::Database &db, const QString &deptId)
{
    DeptData d;
    for (const dk::db::Row &r : db.query(QStringLiteral("SELECT DEPTID, OPN, DESC, PERCENT FROM OPN WHERE DEPTID = ?"), {deptId}))
        if (!d.opn.contains(r.text(QStringLiteral("OPN"))))
            d.opn.insert(r.text(QStringLiteral("OPN")), r);
    for (const dk::db::Row &r : db.query(QStringLiteral("SELECT OPN, STD FROM DEPTSTD WHERE DEPTID = ?"), {deptId}))
        if (!d.std.contains(r.text(QStringLiteral("OPN"))) && !r.isNull(QStringLiteral("STD")))
            d.std.insert(r.text(QStringLiteral("OPN")), numberText(r.number(QStringLiteral("STD"))));
    return d;
}

QByteArray standardsRecord(const QString &code, const std::optional<QString> &standard, const QString &file)
{
    RecordBuilder b(standardsTemplate(), file);
    b.put(standards::Operation, code);
    if (standard)
        b.put(standards::Standard, *standard);
    return b.record();
}
} // namespace

QString operationsFileBase(const QString &deptName, const QString &deptId)
{
    return deptName.left(3) + deptId;
}

dk::Outcome writeDOSOpn(const Context &context, const OpnEntry &o)
{
    return writeBack(context, [&] {
        if (!context.db)
            throw DosError(err::BadFileNumber, QStringLiteral("The database is not open"));
        const OpsNames names = opsNames(o);
        // The operation's number in its one form names its slot; one that
        // is not digits would be read as another operation's.
        const std::optional<QString> opn = keyOf(o.opCode, recordKey::Operation.width);
        if (!opn)
            throw DosRefusal(keyFormText(recordKey::Operation, o.opCode, names.ops));
        const QString code = *opn;
        const int number = code.toInt();
        const QString standard = o.std.trimmed();
        // The DOS files hold 14 operation slots, new file or old.
        if (number < 1 || number > kSlots)
            throw DosRefusal(QStringLiteral("Operations must be between 1 and 14"));
        RecordBuilder::checkLine(o.desc, operations::Descriptions.label());
        RecordBuilder::checkLine(o.percent, operations::Percents.label());
        RecordBuilder::checkFits(standard, standards::Standard.length, standards::Standard.label(), names.std);

        DosFile ops(dosPath(context.folder, names.ops));
        DosFile::Lock lock = ops.lockWhole();

        if (ops.size() == 0) {
            // A new operation file: every slot from the database, the edited
            // operation from the entry. The standards file waits for the next save.
            const DeptData data = readDeptData(*context.db, o.deptId);
            QStringList lines(kLines);
            for (int n = 1; n <= kSlots; ++n) {
                QString &key = lines[lineOf(operations::Keys, n)];
                QString &desc = lines[lineOf(operations::Descriptions, n)];
                QString &percent = lines[lineOf(operations::Percents, n)];
                if (slotCode(n) == code) {
                    key = o.deptId + code;
                    desc = o.desc;
                    percent = o.percent;
                } else if (data.opn.contains(slotCode(n))) {
                    const dk::db::Row &r = data.opn[slotCode(n)];
                    key = r.text(QStringLiteral("DEPTID")) + r.text(QStringLiteral("OPN"));
                    desc = r.text(QStringLiteral("DESC"));
                    percent = r.isNull(QStringLiteral("PERCENT")) ? QString() : numberText(r.number(QStringLiteral("PERCENT")));
                } else {
                    key = o.deptId;
                    percent = QStringLiteral("0");
                }
                RecordBuilder::checkLine(desc, operations::Descriptions.label());
            }
            writeLines(ops, lines);
            DosFile std(dosPath(context.folder, names.std)); // made, empty, for the next save
            std.keep();
            return;
        }

        QStringList lines = readLines(ops);
        lines[lineOf(operations::Keys, number)] = o.deptId + code;
        lines[lineOf(operations::Descriptions, number)] = o.desc;
        lines[lineOf(operations::Percents, number)] = o.percent;

        // The standards file's change is built before either file is written.
        DosFile std(dosPath(context.folder, names.std));
        DosFile::Lock stdLock = std.lockWhole();
        const QByteArray stdAll = std.readAll();
        qint64 stdAt = 0;
        QByteArray stdBytes;
        if (stdAll.isEmpty()) {
            const DeptData data = readDeptData(*context.db, o.deptId);
            for (int m = 1; m <= kSlots; ++m) {
                std::optional<QString> s;
                if (m == number)
                    s = standard;
                else if (data.std.contains(slotCode(m)))
                    s = data.std[slotCode(m)];
                stdBytes += standardsRecord(slotCode(m), s, std.name());
            }
        } else {
            const qint64 count = stdAll.size() / kStandardsLength;
            qint64 found = 0;
            for (qint64 r = 1; r <= std::min<qint64>(count, kSlots) && !found; ++r)
                if (fieldBytes(stdAll.mid((r - 1) * kStandardsLength, kStandardsLength), standards::Operation)
                    == fixedText(code, standards::Operation.length))
                    found = r;
            if (found) {
                stdAt = (found - 1) * kStandardsLength;
                stdBytes = RecordBuilder(stdAll.mid(stdAt, kStandardsLength), std.name()).put(standards::Standard, standard).record();
            } else if (count == 0) {
                throw DosError(err::BadRecordNumber,
                               QStringLiteral("Bad record number: %1 is shorter than one record").arg(std.name()));
            } else {
                stdAt = count * kStandardsLength;
                stdBytes = standardsRecord(code, standard, std.name());
            }
        }
        writeLines(ops, lines);
        std.write(stdAt, stdBytes);
    });
}

dk::Outcome deleteDOSOpn(const Context &context, const OpnEntry &o)
{
    return writeBack(context, [&] {
        const OpsNames names = opsNames(o);
        if (!dosFileExists(context.folder, names.ops))
            return;
        DosFile ops(dosPath(context.folder, names.ops));
        DosFile::Lock lock = ops.lockWhole();
        if (ops.size() == 0)
            return;
        QStringList lines = readLines(ops);
        const QString key = o.deptId + o.storedOpCode;
        for (int n = 1; n <= kSlots; ++n) {
            if (lines[lineOf(operations::Keys, n)] == key) {
                lines[lineOf(operations::Keys, n)] = o.deptId;
                lines[lineOf(operations::Descriptions, n)] = QString();
                lines[lineOf(operations::Percents, n)] = QStringLiteral("0");
                break;
            }
        }
        writeLines(ops, lines);
    });
}

namespace {
// The operations an operations file holds, "002 Crating": the slots whose
// key is more than the department id.
QStringList operationsIn(const QStringList &lines, const QString &deptId)
{
    QStringList held;
    for (int n = 1; n <= kSlots; ++n) {
        const QString key = lines[lineOf(operations::Keys, n)];
        if (key.trimmed().size() > deptId.trimmed().size())
            held << (key.mid(deptId.size()).trimmed() + QLatin1Char(' ') + lines[lineOf(operations::Descriptions, n)].trimmed()).trimmed();
    }
    return held;
}

// Whether a base names files of the DOS folder at all: one that cannot
// (a name with a path separator) has none.
bool isFileName(const QString &base)
{
    try {
        checkDosName(base, QString());
        return true;
    } catch (const DosRefusal &) {
        return false;
    }
}

QStringList extensions()
{
    return {QStringLiteral(".dat"), QStringLiteral(".std")};
}
} // namespace

void removeOperationsFiles(const QString &folder, const QString &deptName, const QString &deptId, bool idChange)
{
    // Without its name the files are not known.
    const QString base = operationsFileBase(deptName, deptId);
    if (deptName.isEmpty() || !isFileName(base))
        return;
    // Each held under its lock until it has gone; the operations file is
    // read first, so that one still holding operations keeps both.
    std::vector<std::unique_ptr<DosFile>> files;
    std::vector<DosFile::Lock> locks;
    for (const QString &ext : extensions()) {
        if (!dosFileExists(folder, base + ext))
            continue;
        files.push_back(std::make_unique<DosFile>(dosPath(folder, base + ext)));
        DosFile *f = files.back().get();
        locks.push_back(f->lockWhole());
        if (ext == QLatin1String(".dat") && f->size() > 0) {
            const QStringList held = operationsIn(readLines(*f), deptId);
            if (!held.isEmpty())
                throw DosRefusal(QStringLiteral("Department %1 (%2) still has operations in the DOS file %3 (%4), which Dravick has "
                                                "not read, so %5. Delete them in the DOS version first, or read them with Data Files "
                                                "> Import Data Files and delete them in Operations.")
                                     .arg(deptId.trimmed(), deptName.trimmed(), f->name(), held.join(QStringLiteral(", ")),
                                          idChange ? QStringLiteral("its Dept ID was not changed") : QStringLiteral("it was not deleted")));
        }
    }
    for (const auto &f : files)
        if (!f->removeFile())
            throw DosError::fromErrno(errno, f->name());
}

void followOperationsFiles(const QString &folder, const DeptEntry &dept, const QString &id)
{
    if (dept.storedDeptId.trimmed().isEmpty() || dept.storedName.isEmpty())
        return;
    // The stored id in its one form (4 an older save stored is 04), as
    // the new one comes.
    const QString stored = codeKeyOf(dept.storedDeptId, recordKey::Department.width).value_or(dept.storedDeptId);
    if (stored.compare(id, Qt::CaseInsensitive) != 0) {
        removeOperationsFiles(folder, dept.storedName, dept.storedDeptId, true);
        return;
    }
    const QString from = operationsFileBase(dept.storedName, dept.storedDeptId);
    const QString to = operationsFileBase(dept.name, dept.storedDeptId);
    // The DOS folder knows no case: "Shi04" and "SHI04" are one file.
    if (!isFileName(from) || from.compare(to, Qt::CaseInsensitive) == 0)
        return;
    QStringList moving;
    for (const QString &ext : extensions())
        if (dosFileExists(folder, from + ext))
            moving << ext;
    if (moving.isEmpty())
        return;
    checkDosName(to, QStringLiteral("department name and id"));
    // Both new names free before either file moves: a file standing there
    // is another's, and stays as it is.
    for (const QString &ext : extensions())
        if (dosFileExists(folder, to + ext))
            throw DosRefusal(QStringLiteral("The DOS folder holds a file %1 already, so the operations files of department %2 "
                                            "(%3) cannot take the new name's file names, and the department was not changed. "
                                            "Move that file out of the DOS folder first, or give the department a name that begins "
                                            "with other letters.")
                                 .arg(QFileInfo(dosPath(folder, to + ext)).fileName(), dept.storedDeptId.trimmed(),
                                      dept.storedName.trimmed()));
    for (const QString &ext : moving) {
        DosFile f(dosPath(folder, from + ext));
        // Held until it has its new name, so that nothing is written to it meanwhile.
        DosFile::Lock lock = f.lockWhole();
        if (!renameDosFile(f.path(), dosFolder(folder) + to + ext))
            throw DosError::fromErrno(errno, f.name());
    }
}

} // namespace dk::dos
