// A department's operation file (42 text lines: 14 keys, 14 descriptions,
// 14 percents) and its standards file (256-byte records, one per slot).
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "RecordBuilder.h"
#include "dos/files/DosFiles.h"

#include "platform/db/Database.h"

#include <QHash>

#include "platform/text/Cp1252.h"
#include "platform/text/Numbers.h"

#include <optional>

namespace dk::dos {

namespace {
constexpr int kSlots = 14;
constexpr int kLines = 3 * kSlots;
constexpr int kStdLength = 256;

QByteArray standardsTemplate()
{
    QByteArray t(13, '*');
    for (const char *p : {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "YTD", "YTD", "YTD"})
        t += QByteArray("TIME..") + p + " STD...";
    return t + "   ";
}

QString slotCode(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

struct OpsNames {
    QString ops;
    QString std;
};

OpsNames opsNames(const OpnEntry &o)
{
    const QString base = o.deptName.left(3) + o.deptId;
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
    b.text(0, 3, code, QStringLiteral("operation code"));
    if (standard)
        b.number(3, 10, *standard, QStringLiteral("standard"));
    return b.record();
}
} // namespace

dk::Outcome writeDOSOpn(const Context &context, const OpnEntry &o)
{
    return writeBack(context, [&] {
        if (!context.db)
            throw DosError(err::BadFileNumber, QStringLiteral("The database is not open"));
        const OpsNames names = opsNames(o);
        const QString code = zeroPadded(o.opCode, 3);
        const int number = int(text::leadingNumber(code));
        const QString standard = o.std.trimmed();
        // The DOS files hold 14 operation slots, new file or old.
        if (number < 1 || number > kSlots)
            throw DosRefusal(QStringLiteral("Operations must be between 1 and 14"));
        RecordBuilder::checkLine(o.desc, QStringLiteral("description"));
        RecordBuilder::checkLine(o.percent, QStringLiteral("percent"));
        RecordBuilder::checkFits(standard, 10, QStringLiteral("standard"), names.std);

        DosFile ops(dosPath(context.folder, names.ops));
        DosFile::Lock lock = ops.lockWhole();

        if (ops.size() == 0) {
            // A new operation file: every slot from the database, the edited
            // operation from the entry. The standards file waits for the next save.
            const DeptData data = readDeptData(*context.db, o.deptId);
            QStringList keys, descs, percents;
            for (int n = 1; n <= kSlots; ++n) {
                if (slotCode(n) == code) {
                    keys << zeroPadded(o.deptId, 2) + code;
                    descs << o.desc;
                    percents << o.percent;
                } else if (data.opn.contains(slotCode(n))) {
                    const dk::db::Row &r = data.opn[slotCode(n)];
                    keys << r.text(QStringLiteral("DEPTID")) + r.text(QStringLiteral("OPN"));
                    descs << r.text(QStringLiteral("DESC"));
                    percents << (r.isNull(QStringLiteral("PERCENT")) ? QString() : numberText(r.number(QStringLiteral("PERCENT"))));
                } else {
                    keys << zeroPadded(o.deptId, 2);
                    descs << QString();
                    percents << QStringLiteral("0");
                }
            }
            for (const QString &l : descs)
                RecordBuilder::checkLine(l, QStringLiteral("description"));
            writeLines(ops, keys + descs + percents);
            DosFile std(dosPath(context.folder, names.std)); // made, empty, for the next save
            return;
        }

        QStringList lines = readLines(ops);
        lines[number - 1] = o.deptId + code;
        lines[kSlots + number - 1] = o.desc;
        lines[2 * kSlots + number - 1] = o.percent;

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
            const qint64 count = stdAll.size() / kStdLength;
            qint64 found = 0;
            for (qint64 r = 1; r <= std::min<qint64>(count, kSlots) && !found; ++r)
                if (stdAll.mid((r - 1) * kStdLength, 3) == fixedText(code, 3))
                    found = r;
            if (found) {
                stdAt = (found - 1) * kStdLength;
                stdBytes = RecordBuilder(stdAll.mid(stdAt, kStdLength), std.name())
                               .number(3, 10, standard, QStringLiteral("standard"))
                               .record();
            } else if (count == 0) {
                throw DosError(err::BadRecordNumber,
                               QStringLiteral("Bad record number: %1 is shorter than one record").arg(std.name()));
            } else {
                stdAt = count * kStdLength;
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
            if (lines[n - 1] == key) {
                lines[n - 1] = o.deptId;
                lines[kSlots + n - 1] = QString();
                lines[2 * kSlots + n - 1] = QStringLiteral("0");
                break;
            }
        }
        writeLines(ops, lines);
    });
}

} // namespace dk::dos
