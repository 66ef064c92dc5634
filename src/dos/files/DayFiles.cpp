/*
 * Builds, rewrites and drops the fixed-length lines of the transaction ("moda") and inventory
 * ("inv") day files. modaLine and invLineOf lay the fields out through RecordBuilder, which checks
 * each value against its field; modaLineOf and invLineOf take their values from a database row.
 * The labour-line editor calls planJobLineDay first, which builds the line once so that a bad
 * value is refused before any file is touched. It then calls writeJobLineDay, or dropJobLineDay
 * followed by appendJobLineDay. Every function here that changes a file holds a lock of the whole
 * file from its read to its write.
 */
#include "DayFiles.h"
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "RecordBuilder.h"

#include "platform/text/Numbers.h"

#include <cmath>

namespace dk::dos {

QString modaFileName(const QDate &date, bool editorSpelling)
{
    // A missing date throws here, before any name is built.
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
    using namespace dayLine;
    // A base is cut or blank-padded to exactly one line. An empty base gives an all-blank line, so
    // fields left unset stay blank.
    RecordBuilder b(base.isEmpty() ? QByteArray(kModaLineLength, ' ') : base.left(kModaLineLength).leftJustified(kModaLineLength, ' '),
                    fileName);
    b.layoutBytes(layout)
        .put(EmplId, f.emplId)
        .put(EmplIdAgain, f.emplId)
        .put(Start, f.start)
        .put(End, f.end)
        .put(Elapsed, f.elapsed)
        .put(Job, f.job);
    // With setCode or setQty false, that field keeps the base's bytes. The editor sets only the
    // one field its kind fills.
    if (setCode)
        b.put(Code, f.code);
    if (setQty)
        b.put(Qty, f.qty);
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
        // A null quantity gives empty text, so the field stays blank rather than showing 0.
        f.qty = moda.isNull(QStringLiteral("QTY")) ? QString() : numberText(moda.number(QStringLiteral("QTY")));
    } else {
        f.code = moda.text(QStringLiteral("OPCODE"));
    }
    return modaLine(f, fileName);
}

namespace {
// The quantity with its sign after it, right-justified in its field.
QString invQuantity(double qty, const QString &fileName)
{
    // One place of the field is kept for the sign. With a field length of 8 and digit text "12.5"
    // for a negative quantity, the result is "   12.5-".
    const int digits = invLine::Qty.length - 1; // and the sign
    const QString d = numberText(std::fabs(qty));
    const QString s = qty < 0 ? QStringLiteral("-") : QStringLiteral("+");
    if (d.size() <= digits)
        return (d + s).rightJustified(invLine::Qty.length, QLatin1Char(' '));
    // Text too long is cut to the digits that fit. If the cut text no longer reads as the same
    // value, checkFits judges the whole text against the field.
    const auto kept = text::numberOf(d.left(digits));
    if (!kept || *kept != std::fabs(qty))
        RecordBuilder::checkFits(d, digits, invLine::Qty.label(), fileName);
    return d.left(digits) + s;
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
    // Each text field is checked before anything is built. The first one holding a quote is
    // refused with its label.
    for (const auto &[v, l] : {std::pair{term, QStringLiteral("terminal")}, {empl, QStringLiteral("employee id")},
                               {job, QStringLiteral("job number")}, {code, QStringLiteral("material code")},
                               {desc, QStringLiteral("material description")}, {size, QStringLiteral("size")}})
        checkNoQuote(v, l);
    using namespace invLine;
    // The material code is kept whole (with the "-" after it); its
    // description and the size are labels that the layout cuts.
    RecordBuilder::checkFits(code, Material.length - 1, QStringLiteral("material code"), fileName);
    // The material field takes the code, a "-" and the description together; the layout cuts the
    // description.
    return RecordBuilder(layout, fileName)
        .put(Terminal, term)
        .put(EmplId, empl)
        .put(EmplIdAgain, empl)
        .put(Time, timeText(inv.time(QStringLiteral("TIME"))))
        .put(Job, job)
        .put(Material, code + QLatin1Char('-') + desc)
        .put(Size, size)
        .put(Qty, invQuantity(inv.number(QStringLiteral("QTY")), fileName))
        .record();
}

void appendDayLine(const QString &folder, const QString &fileName, const QByteArray &line)
{
    DosFile f(dosPath(folder, fileName));
    DosFile::Lock lock = f.lockWhole();
    // The size is read under the lock, so the line lands after any line another process appended
    // first.
    f.write(f.size(), line);
}

namespace {
// A day-file line against the line's stored values, by whole fields. The
// code is compared in the field of the line's kind (byCodeField: always
// the code field).
bool dayLineMatches(const QByteArray &l, const JobLine &line, int kind, bool byCodeField)
{
    using namespace dayLine;
    const JobLineValues &b = line.before;
    // A line that is short, or a stored employee id that is blank, never matches. A line with no
    // old values therefore always appends.
    if (l.size() < textLength || b.emplId.trimmed().isEmpty())
        return false;
    const auto holds = [&](const Field &f, const QString &value) { return fieldBytes(l, f) == fixedText(value, f.length); };
    // The fields are compared byte for byte in their fixed-width form, and only the job is
    // compared trimmed.
    if (!holds(EmplId, employeeIdField(b.emplId)) || !holds(EmplIdAgain, employeeIdField(b.emplId)) || !holds(Start, b.start) || !holds(End, b.end)
        || !holds(Elapsed, b.elapsed) || fieldText(l, Job).trimmed() != line.job.trimmed())
        return false;
    // For kind 2 the code was stored in the quantity field (see planJobLineDay), so it is compared
    // there unless byCodeField forces the code field.
    return fieldText(l, byCodeField || kind != 2 ? Code : Qty).trimmed() == b.code.trimmed();
}
} // namespace

DayLinePlan planJobLineDay(const JobLine &line, int kind)
{
    DayLinePlan p;
    p.kind = kind;
    p.fileName = modaFileName(line.now.date, true);
    p.fields.emplId = employeeIdField(line.now.emplId);
    p.fields.start = typedTimeField(line.now.start, QStringLiteral("start time"));
    p.fields.end = typedTimeField(line.now.end, QStringLiteral("end time"));
    p.fields.elapsed = typedTimeField(line.now.elapsed, QStringLiteral("elapsed time"));
    p.fields.job = line.job.trimmed();
    // For kind 2 the editor's code text fills the quantity field, and the code field is left to
    // the base.
    if (kind == 2)
        p.fields.qty = line.now.code.trimmed();
    else
        p.fields.code = line.now.code.trimmed();
    // Built once here so that a value the file cannot hold is refused
    // before anything is written.
    modaLine(p.fields, p.fileName);
    return p;
}

bool writeJobLineDay(const QString &folder, const DayLinePlan &plan, const JobLine &line, bool &adding)
{
    DosFile f(dosPath(folder, plan.fileName));
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    // Only whole lines are counted. A partial tail is overwritten by an append at m times the line
    // length.
    const qint64 m = all.size() / kModaLineLength;
    qint64 found = 0;
    for (qint64 n = 1; n <= m && !found; ++n)
        if (dayLineMatches(all.mid((n - 1) * kModaLineLength, kModaLineLength), line, plan.kind, adding))
            found = n;
    // When adding finds a line with the same values, the add becomes a rewrite, and the caller
    // sees adding turned false.
    if (found && adding)
        adding = false;
    const bool code = plan.kind != 2;
    if (found) {
        const qint64 at = (found - 1) * kModaLineLength;
        // The found line is passed as the base, so the field that the kind does not set keeps its
        // value.
        f.write(at, modaLine(plan.fields, plan.fileName, code, !code, all.mid(at, kModaLineLength)));
    } else {
        f.write(m * kModaLineLength, modaLine(plan.fields, plan.fileName, code, !code));
    }
    return found != 0;
}

bool deleteJobLineDay(const QString &folder, const JobLine &line)
{
    return dropJobLineDay(folder, line, 0);
}

bool dropJobLineDay(const QString &folder, const JobLine &line, int kind, QByteArray *dropped)
{
    const QString name = modaFileName(line.before.date, true);
    // Without the file there is nothing to drop, and no empty file is created.
    if (!dosFileExists(folder, name))
        return false;
    DosFile f(dosPath(folder, name));
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    if (all.isEmpty()) {
        f.removeFile(); // under its lock
        return false;
    }
    QByteArray kept;
    bool taken = false;
    for (qint64 at = 0; at < all.size(); at += kModaLineLength) {
        QByteArray l = all.mid(at, kModaLineLength);
        // The line end is stripped so that a short last line can still be compared once it is
        // padded.
        while (l.endsWith('\r') || l.endsWith('\n'))
            l.chop(1);
        // A line whose employee fields do not read as a number is left out of kept, so it
        // disappears from the file.
        if (!text::readsAsNumber(fieldText(l, dayLine::EmplId, dayLine::EmplIdAgain)))
            continue;
        // The first line with the old values is the line's own; another
        // with the same values is an identical booking, which stays.
        if (!taken && dayLineMatches(l.leftJustified(dayLine::textLength, ' '), line, kind, kind != 2)) {
            if (dropped)
                *dropped = l.left(dayLine::textLength);
            taken = true;
            continue;
        }
        // Each kept line is rewritten as its text with the standard line end.
        kept += l.left(dayLine::textLength) + dayLine::LineEnd.fixed;
    }
    // A file with no lines left is removed rather than rewritten empty.
    if (kept.isEmpty()) {
        f.removeFile(); // under its lock
        return taken;
    }
    f.replaceAll(kept);
    return taken;
}

void appendJobLineDay(const QString &folder, const DayLinePlan &plan, const QByteArray &base)
{
    DosFile f(dosPath(folder, plan.fileName));
    DosFile::Lock lock = f.lockWhole();
    // The append lands at a whole-line boundary, overwriting any partial tail.
    const qint64 m = f.size() / kModaLineLength;
    const bool code = plan.kind != 2;
    f.write(m * kModaLineLength, modaLine(plan.fields, plan.fileName, code, !code, base));
}

} // namespace dk::dos
