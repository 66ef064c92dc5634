/*
 * Helpers shared by the DOS loaders: finding a DOS file whatever the case of its name, reading a
 * fixed-length record file whole under a shared lock, cutting and trimming fields, reading m/d/y
 * dates, letting the event loop run during long loops, and wording load failures.
 */
#include "LoadSupport.h"

#include "database/Messages.h"
#include "dos/files/DosError.h"
#include "dos/files/DosFile.h"
#include "dos/files/DosFormat.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace dk::dosimport {

// Names are compared upper-cased, so "jobs" finds a table named "JOBS"; events are let through
// between names.
bool tablePresent(db::Database &db, const QString &name)
{
    const QString wanted = name.toUpper();
    for (const QString &t : db.tableNames()) {
        if (t.toUpper() == wanted)
            return true;
        yieldToEvents();
    }
    return false;
}

// An empty folder means the current directory; "" when nothing matches.
QString findDosFile(const QString &folder, const QString &name)
{
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    const QFileInfo exact(dir.filePath(name));
    // The exact name is tried first; a hidden file under it is passed over in favour of a
    // case-insensitive match.
    if (exact.isFile() && !exact.isHidden())
        return exact.absoluteFilePath();
    for (const QString &f : dir.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(f);
    return QString();
}

QString findDosFile(const QString &path)
{
    // "data/COSTFILE.DAT" splits into folder "data/" and name "COSTFILE.DAT"; a path with no slash
    // is looked for in the current directory.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return findDosFile(QString(), path);
    return findDosFile(path.left(slash + 1), path.mid(slash + 1));
}

QByteArray readWhole(const QString &path)
{
    dos::DosFile f(path, dos::DosFile::Mode::ReadOnly);
    // The lock is held until the function returns, so the whole read happens under it.
    dos::DosFile::Lock lock = f.lockWhole(dos::DosFile::LockKind::Shared);
    return f.readAll();
}

QList<QByteArray> readRecords(const QString &path, int recordLength)
{
    const QByteArray all = readWhole(path);
    QList<QByteArray> records;
    records.reserve(int(all.size() / recordLength));
    // A trailing partial record is dropped: 250 bytes at length 100 give two records, and the last
    // 50 bytes are ignored.
    for (qint64 at = 0; at + recordLength <= all.size(); at += recordLength)
        records << all.mid(at, recordLength);
    return records;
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

QString trimmedField(const QByteArray &record, int offset, int width)
{
    return trimBlanks(dos::fieldText(record, offset, width));
}

std::optional<QDate> dosDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^ *([0-9]{1,2})/([0-9]{1,2})/([0-9]{2}|[0-9]{4}) *$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // Two-digit years below 50 go to the 2000s, the rest to the 1900s: "3/7/49" gives 2049-03-07
    // and "3/7/50" gives 1950-03-07.
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate d(year, m.captured(1).toInt(), m.captured(2).toInt());
    // Month comes first, then day; an impossible date such as 2/30 gives no date.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

void yieldToEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void JoinedTexts::add(const QString &text)
{
    // A line break goes before a piece only when the previous piece was not empty, so the first
    // text added starts the result without one.
    const QString piece = m_previous.isEmpty() ? text : lineBreak() + text;
    m_text += piece;
    m_previous = piece;
}

QString loadFailureText(const QString &file, int number, const QString &description)
{
    // File "JOB.LOG", number 3 and "Bad" give "While loading JOB.LOG:  3-Bad".
    return QStringLiteral("While loading %1:  %2-%3").arg(file).arg(number).arg(description);
}

QString loadFailureText(const QString &file, const Error &error)
{
    return loadFailureText(file, error.number(), error.description());
}

void showLoadFailure(const QString &text)
{
    prompter().message(text, programTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
}

} // namespace dk::dosimport
