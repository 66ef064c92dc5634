/*
 * Helpers shared by the loaders: case-insensitive file lookup, SQL column lists, field and date
 * decoding, and error-log and message joining.
 */
#include "LoadSupport.h"

#include "database/BreakCodes.h"
#include "database/ErrorLog.h"
#include "database/ProgramState.h"
#include "dos/files/DosError.h"
#include "dos/files/DosFormat.h"
#include "platform/db/SchemaSql.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace dk::dosimport {

QString findDosFile(const QString &folder, const QString &name)
{
    // An empty folder means the current directory.
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    const QFileInfo exact(dir.filePath(name));
    if (exact.isFile() && !exact.isHidden())
        return exact.absoluteFilePath();
    // The QDir::Files listing skips hidden files, matching the hidden check on the exact name.
    for (const QString &f : dir.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(f);
    return QString();
}

QString findDosFile(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return findDosFile(QString(), path);
    // The folder keeps its slash: "dos/JOB.LOG" gives "dos/" and "JOB.LOG".
    return findDosFile(path.left(slash + 1), path.mid(slash + 1));
}

FolderIndex::FolderIndex(const QString &folder)
    : m_folder(QDir(folder.isEmpty() ? QDir::currentPath() : folder).absolutePath() + QLatin1Char('/'))
{
    const QDir dir(m_folder);
    // The listing is taken once, so files created after construction are not found by find.
    for (const QString &f : dir.entryList(QDir::Files)) {
        const QString key = f.toLower();
        // An exact spelling wins over another file that differs in case only.
        if (!m_names.contains(key))
            m_names.insert(key, f);
    }
}

QString FolderIndex::find(const QString &name) const
{
    // The exact spelling is returned only if it was present when the index was built.
    if (QFileInfo::exists(m_folder + name) && m_names.contains(name.toLower()))
        return m_folder + name;
    const auto it = m_names.constFind(name.toLower());
    return it == m_names.constEnd() ? QString() : m_folder + it.value();
}

// Each column is quoted and followed by suffix: {"A", "B"} with " = ?" gives quoted A = ?, quoted
// B = ?.
QString sqlList(const QStringList &columns, const QString &suffix)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << db::schema_sql::quoteIdent(c) + suffix;
    return parts.join(QStringLiteral(", "));
}

QString trimBlanks(const QString &text)
{
    // Only spaces are trimmed; tabs and other blanks stay.
    int b = 0, e = int(text.size());
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    // Never Null: an empty field is the empty text.
    return b == e ? QStringLiteral("") : text.mid(b, e - b);
}

QString field(const QByteArray &record, int offset, int width)
{
    return dos::fieldText(record, offset, width);
}

QString field(const QByteArray &record, const dos::Field &f)
{
    return dos::fieldText(record, f);
}

QString trimmedField(const QByteArray &record, int offset, int width)
{
    return trimBlanks(dos::fieldText(record, offset, width));
}

QString zeroPaddedNumber(double value, int digits)
{
    // Rounds half away from zero, then pads the magnitude and puts the sign in front: -7.4 with 3
    // digits gives "-007", and 2.5 gives "3" before padding.
    const qlonglong v = qlonglong(std::round(value));
    const QString d = QString::number(v < 0 ? -v : v).rightJustified(digits, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + d : d;
}

std::optional<QDate> dosDate(const QString &text)
{
    // m/d/yy or mm/dd/yyyy, blanks around it set aside
    const QString t = trimBlanks(text);
    const QList<QStringView> parts = QStringView(t).split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    int n[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QStringView p = parts[i];
        // Month and day take one or two digits; the year takes two or four, so "12/05/1999" is
        // accepted and "12/5/199" is not.
        const bool sized = i < 2 ? (p.size() == 1 || p.size() == 2) : (p.size() == 2 || p.size() == 4);
        if (!sized)
            return std::nullopt;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        n[i] = p.toInt();
    }
    const QDate d(parts[2].size() == 2 ? dos::fullYear(n[2]) : n[2], n[0], n[1]);
    // Parts that fit the pattern but name no real day, such as 2/30/24, give nullopt.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

void logHeldBack(const dos::HeldBack &held, const QString &source)
{
    // Each problem is a separate entry in the error log, with code 0.
    for (const QString &problem : held.problems)
        writeErrorLog(state().errorLog, 0, problem, source);
}

void reloadBreakCodes()
{
    try {
        // Any std::exception is caught and dropped, so a failed load does not reach the caller.
        loadBreakCodes(sharedDatabase());
    } catch (const std::exception &) {
    }
}

void JoinedTexts::add(const QString &text)
{
    // The test is on the previous piece, not on m_text. A first text that is empty therefore
    // leaves the next one without a line break, while add("a") then add("b") gives "a", a line
    // break, "b".
    const QString piece = m_previous.isEmpty() ? text : lineBreak() + text;
    m_text += piece;
    m_previous = piece;
}

} // namespace dk::dosimport
