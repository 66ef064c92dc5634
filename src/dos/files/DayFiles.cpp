#include "DayFiles.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "RecordBuilder.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Numbers.h"

#include <cmath>

namespace dk::dos {

QString modaFileName(const QDate &date, bool editorSpelling)
{
    if (!date.isValid())
        throw DosError(err::InvalidUseOfNull, QStringLiteral("Invalid use of Null: the entry has no date"));
    return (editorSpelling ? QStringLiteral("MODA") : QStringLiteral("moda")) + dayFileSuffix(date);
}

QString invFileName(const QDate &date)
{
    return QStringLiteral("inv") + dayFileSuffix(date);
}

QByteArray modaLine(const ModaFields &f, const QString &fileName, bool setCode, bool setQty, const QByteArray &base)
{
    RecordBuilder b(base.isEmpty() ? QByteArray(kModaLineLength, ' ') : base.left(kModaLineLength).leftJustified(kModaLineLength, ' '),
                    fileName);
    b.text(0, 2, f.emplId, QStringLiteral("employee id"))
        .text(2, 2, f.emplId, QStringLiteral("employee id"))
        .bytes(4, " ")
        .text(5, 5, f.start, QStringLiteral("start time"))
        .bytes(10, " ")
        .text(11, 5, f.end, QStringLiteral("end time"))
        .bytes(16, " ")
        .text(17, 5, f.elapsed, QStringLiteral("elapsed time"))
        .bytes(22, " ")
        .text(23, 8, f.job, QStringLiteral("job number"))
        .bytes(31, " ")
        .bytes(37, " ")
        .bytes(46, "\r\n");
    if (setCode)
        b.text(32, 5, f.code, QStringLiteral("operation or material code"));
    if (setQty)
        b.number(38, 8, f.qty, QStringLiteral("quantity"));
    return b.record();
}

QByteArray modaLineOf(const dk::db::Row &moda, bool material, const QString &fileName)
{
    ModaFields f;
    f.emplId = moda.text(QStringLiteral("EMPLID"));
    f.start = timeText(moda.time(QStringLiteral("LOGINTIME")));
    f.end = timeText(moda.time(QStringLiteral("LOGOUTTIME")));
    f.elapsed = moda.text(QStringLiteral("ELAPSED"));
    f.job = moda.text(QStringLiteral("JOB"));
    if (material) {
        f.code = moda.text(QStringLiteral("MATLCODE"));
        f.qty = moda.isNull(QStringLiteral("QTY")) ? QString() : numberText(moda.number(QStringLiteral("QTY")));
    } else {
        f.code = moda.text(QStringLiteral("OPCODE"));
    }
    return modaLine(f, fileName);
}

namespace {
// The quantity with its sign after it, right-justified in six characters.
QString invQuantity(double qty, const QString &fileName)
{
    const QString d = numberText(std::fabs(qty));
    const QString s = qty < 0 ? QStringLiteral("-") : QStringLiteral("+");
    if (d.size() <= 5)
        return (d + s).rightJustified(6, QLatin1Char(' '));
    const auto kept = text::numberOf(d.left(5));
    if (!kept || *kept != std::fabs(qty))
        RecordBuilder::checkFits(d, 5, QStringLiteral("quantity"), fileName);
    return d.left(5) + s;
}

void checkNoQuote(const QString &value, const QString &label)
{
    if (value.contains(QLatin1Char('"')))
        throw DosRefusal(QStringLiteral("The %1 \"%2\" holds a double quote, which the DOS inventory file cannot store.").arg(label, value));
}
} // namespace

QByteArray invLineOf(const dk::db::Row &inv, const QString &fileName)
{
    const QString term = inv.text(QStringLiteral("TERMID"));
    const QString empl = inv.text(QStringLiteral("EMPLID"));
    const QString job = inv.text(QStringLiteral("JOB"));
    const QString code = inv.text(QStringLiteral("MATLCODE"));
    const QString desc = inv.text(QStringLiteral("DESC"));
    const QString size = inv.text(QStringLiteral("SIZE"));
    for (const auto &[v, l] : {std::pair{term, QStringLiteral("terminal")}, {empl, QStringLiteral("employee id")},
                               {job, QStringLiteral("job number")}, {code, QStringLiteral("material code")},
                               {desc, QStringLiteral("material description")}, {size, QStringLiteral("size")}})
        checkNoQuote(v, l);
    // The material code is kept whole; its description and the size are
    // labels that the layout cuts.
    RecordBuilder::checkFits(code, 24, QStringLiteral("material code"), fileName);
    RecordBuilder b(kInvLineLength, fileName);
    b.bytes(0, "\"KP")
        .text(3, 2, term, QStringLiteral("terminal"))
        .text(6, 2, empl, QStringLiteral("employee id"))
        .text(8, 2, empl, QStringLiteral("employee id"))
        .text(11, 5, timeText(inv.time(QStringLiteral("TIME"))), QStringLiteral("time"))
        .text(17, 8, job, QStringLiteral("job number"))
        .cut(26, 25, code + QLatin1Char('-') + desc, QStringLiteral("material description"))
        .cut(52, 10, size, QStringLiteral("size"))
        .bytes(62, dk::text::toCp1252(invQuantity(inv.number(QStringLiteral("QTY")), fileName)))
        .bytes(68, "\"\r\n");
    return b.record();
}

void appendDayLine(const QString &folder, const QString &fileName, const QByteArray &line)
{
    DosFile f(dosPath(folder, fileName));
    DosFile::Lock lock = f.lockWhole();
    f.write(f.size(), line);
}

namespace {
QString twoDigits(const QString &id)
{
    return zeroPadded(id, 2);
}

// A day-file line against the line's stored values, by whole fields. The
// code is compared in the field of the line's kind (byCodeField: always
// the code field).
bool dayLineMatches(const QByteArray &l, const JobLine &line, int kind, bool byCodeField)
{
    const JobLineValues &b = line.before;
    if (l.size() < 46 || b.emplId.trimmed().isEmpty())
        return false;
    const QByteArray id = fixedText(twoDigits(b.emplId), 2);
    if (l.mid(0, 2) != id || l.mid(2, 2) != id || l.mid(5, 5) != fixedText(b.start, 5) || l.mid(11, 5) != fixedText(b.end, 5)
        || l.mid(17, 5) != fixedText(b.elapsed, 5) || fieldText(l, 23, 8).trimmed() != line.job.trimmed())
        return false;
    if (byCodeField || kind != 2)
        return fieldText(l, 32, 5).trimmed() == b.code.trimmed();
    return fieldText(l, 38, 8).trimmed() == b.code.trimmed();
}
} // namespace

DayLinePlan planJobLineDay(const JobLine &line, int kind)
{
    DayLinePlan p;
    p.kind = kind;
    p.fileName = modaFileName(line.now.date, true);
    p.fields.emplId = twoDigits(line.now.emplId);
    p.fields.start = typedTimeField(line.now.start, QStringLiteral("start time"));
    p.fields.end = typedTimeField(line.now.end, QStringLiteral("end time"));
    p.fields.elapsed = typedTimeField(line.now.elapsed, QStringLiteral("elapsed time"));
    p.fields.job = line.job.trimmed();
    if (kind == 2)
        p.fields.qty = line.now.code.trimmed();
    else
        p.fields.code = line.now.code.trimmed();
    // Built once here so that a value the file cannot hold is refused
    // before anything is written.
    modaLine(p.fields, p.fileName);
    return p;
}

void writeJobLineDay(const QString &folder, const DayLinePlan &plan, const JobLine &line, bool &adding)
{
    DosFile f(dosPath(folder, plan.fileName));
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    const qint64 m = all.size() / kModaLineLength;
    qint64 found = 0;
    for (qint64 n = 1; n <= m && !found; ++n)
        if (dayLineMatches(all.mid((n - 1) * kModaLineLength, kModaLineLength), line, plan.kind, adding))
            found = n;
    if (found && adding)
        adding = false;
    const bool code = plan.kind != 2;
    if (found) {
        const qint64 at = (found - 1) * kModaLineLength;
        f.write(at, modaLine(plan.fields, plan.fileName, code, !code, all.mid(at, kModaLineLength)));
    } else {
        f.write(m * kModaLineLength, modaLine(plan.fields, plan.fileName, code, !code));
    }
}

void deleteJobLineDay(const QString &folder, const JobLine &line)
{
    const QString name = modaFileName(line.before.date, true);
    if (!dosFileExists(folder, name))
        return;
    DosFile f(dosPath(folder, name));
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    if (all.isEmpty()) {
        lock.release();
        f.removeFile();
        return;
    }
    QByteArray kept;
    for (qint64 at = 0; at < all.size(); at += kModaLineLength) {
        QByteArray l = all.mid(at, kModaLineLength);
        while (l.endsWith('\r') || l.endsWith('\n'))
            l.chop(1);
        if (!text::readsAsNumber(fieldText(l, 0, 4)) || dayLineMatches(l.leftJustified(46, ' '), line, 0, true))
            continue;
        kept += l.left(46) + "\r\n";
    }
    if (kept.isEmpty()) {
        lock.release();
        f.removeFile();
        return;
    }
    f.replaceAll(kept);
}

} // namespace dk::dos
