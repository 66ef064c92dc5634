/*
 * Lists terminals with open operations, and one terminal's open operations, from one of two
 * sources. In compatible mode it reads the term<key>.tmp status files of the DOS folder; otherwise
 * it reads the WIP_OPN table. Both functions clear the output first and return an Outcome.
 * Database errors are caught and returned rather than thrown. Terminals come back ordered by the
 * number their key begins with, and terminalOperations takes one of the terminals returned by
 * listTerminals.
 */
#include "TerminalStore.h"

#include "dos/files/TerminalFile.h"
#include "dos/files/WriteBack.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Row.h"
#include "platform/text/Numbers.h"
#include "platform/text/HoursMinutes.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <algorithm>

namespace dk::shift {

namespace {

// A terminal's number: the leading number of its key taken to the nearest
// whole number (0 when the key begins with none).
qint64 terminalNumber(const QString &key)
{
    // Clamping to ±1e15 before rounding keeps the value inside qint64; a key of "12" gives 12.
    return qRound64(std::clamp(dk::text::leadingNumber(key), -1e15, 1e15));
}

QString statusFile(const TerminalSource &s, const QString &key)
{
    // The folder is joined directly to the file name, so dosDir must already end with a separator.
    return s.dosDir + QStringLiteral("term") + key + QStringLiteral(".tmp");
}

// "13:05" as "1:05 pm"; a text that is no time is shown as stored.
QString timeText(const QString &stored)
{
    const std::optional<int> m = dk::text::storedMinutes(stored);
    if (!m || *m < 0 || *m >= 24 * 60 || !stored.contains(QLatin1Char(':')))
        return stored;
    return QTime(*m / 60, *m % 60).toString(QStringLiteral("h:mm ap"));
}

} // namespace

Outcome listTerminals(db::Database &db, const TerminalSource &source, QList<Terminal> *terminals)
{
    // failure keeps the last file or database error, is left as constructed when nothing fails,
    // and is returned with whatever was listed.
    Outcome failure;
    QList<Terminal> &out = *terminals;
    out.clear();
    // Compatible mode turned on in a run that started stand-alone has no DOS
    // folder until the next start (an empty name would be the working folder).
    if (source.compatible && source.dosDir.isEmpty())
        return Outcome::refused(dos::dosFolderUnknownText());
    if (source.compatible) {
        const QDir dir(source.dosDir);
        const QStringList files = dir.entryList({QStringLiteral("term*.tmp")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString &name : files) {
            // Dropping the four characters of "term" and the four of ".tmp" leaves the key, so
            // "term12.tmp" gives "12".
            const QString key = name.mid(4, name.size() - 8);
            // An empty status file is skipped without being read.
            if (QFileInfo(dir.filePath(name)).size() == 0)
                continue;
            dos::TerminalFile file;
            if (const dk::Outcome read = dos::readTerminalFile(dir.filePath(name), file); !read) {
                failure = read;
                continue; // on to the next file: a failing file never stops the listing
            }
            if (file.nothingOpen)
                continue;
            // The text between "term" and ".tmp" must be a whole number.
            const bool allDigits = !key.isEmpty() && key.size() <= 15
                && std::all_of(key.begin(), key.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
            if (!allDigits)
                continue;
            Terminal t;
            t.key = key;
            t.number = terminalNumber(key);
            // The open count is every record in the file.
            t.openCount = int(file.records.size());
            out << t;
        }
    } else {
        try {
            // One row per terminal id, with the number of its open operations.
            db.forEach(QStringLiteral("SELECT TERMID, COUNT(*) AS CNT FROM WIP_OPN GROUP BY TERMID"), {}, [&](const db::Row &r) {
                Terminal t;
                t.key = r.text(QStringLiteral("TERMID"));
                t.number = terminalNumber(t.key);
                t.openCount = int(r.integer(QStringLiteral("CNT")));
                out << t;
                return true;
            });
        } catch (const db::DbError &e) {
            failure = Outcome::failed(e);
        }
    }
    // The sort is stable, so terminals with equal numbers keep their earlier order, which is name
    // order for files.
    std::stable_sort(out.begin(), out.end(), [](const Terminal &a, const Terminal &b) { return a.number < b.number; });
    return failure;
}

Outcome terminalOperations(db::Database &db, const TerminalSource &source, const Terminal &terminal,
                           QList<TerminalOperation> *operations)
{
    QList<TerminalOperation> &out = *operations;
    out.clear();
    try {
        if (!source.compatible) {
            // The joins drop open operations lacking an employee, operation or department on file;
            // rows come ordered by start time.
            const QString sql = QStringLiteral(
                "SELECT WIP_OPN.JOB AS JOB, EMPLOYEES.NAME AS NAME, WIP_OPN.DATE AS DATE, OPN.DEPTID AS DEPTID, OPN.OPN AS OPN, "
                "DEPTS.DEPT AS DEPT, OPN.\"DESC\" AS DSC, WIP_OPN.STARTTIME AS STARTTIME "
                "FROM WIP_OPN INNER JOIN EMPLOYEES ON WIP_OPN.EMPLID = EMPLOYEES.EMPLID "
                "INNER JOIN OPN ON WIP_OPN.OPN = OPN.OPN AND WIP_OPN.DEPTID = OPN.DEPTID "
                "INNER JOIN DEPTS ON OPN.DEPTID = DEPTS.DEPTID "
                "WHERE WIP_OPN.EMPLID IS NOT NULL AND WIP_OPN.TERMID = ? ORDER BY WIP_OPN.STARTTIME");
            db.forEach(sql, {terminal.key}, [&](const db::Row &r) {
                TerminalOperation op;
                op.employee = r.text(QStringLiteral("NAME"));
                op.date = r.date(QStringLiteral("DATE")).toString(QStringLiteral("MM/dd/yy"));
                op.time = r.time(QStringLiteral("STARTTIME")).toString(QStringLiteral("h:mm:ss ap"));
                op.job = r.text(QStringLiteral("JOB"));
                // The department id and operation number are joined into one code, the same form
                // the status files carry.
                op.opCode = r.text(QStringLiteral("DEPTID")) + r.text(QStringLiteral("OPN"));
                op.description = r.text(QStringLiteral("DEPT")) + QLatin1Char('-') + r.text(QStringLiteral("DSC"));
                out << op;
                return true;
            });
            return Outcome::done();
        }
        if (source.dosDir.isEmpty())
            return Outcome::refused(dos::dosFolderUnknownText());
        const QString path = statusFile(source, terminal.key);
        // A missing or empty status file means nothing is open, so it returns success with an
        // empty list.
        if (!QFileInfo::exists(path) || QFileInfo(path).size() == 0)
            return Outcome::done();
        dos::TerminalFile file;
        if (const dk::Outcome read = dos::readTerminalFile(path, file); !read)
            return read;
        for (const dos::TerminalRecord &record : file.records) {
            if (dos::endsTerminalList(record.marker))
                break;
            const QString &opCode = record.opCode;
            // The code's first two characters are the department id and its last three the
            // operation number, so "01005" looks up "01" and "005".
            const auto operation = db.first(QStringLiteral("SELECT DEPTS.DEPT AS DEPT, OPN.\"DESC\" AS DSC FROM DEPTS "
                                                           "INNER JOIN OPN ON DEPTS.DEPTID = OPN.DEPTID "
                                                           "WHERE DEPTS.DEPTID = ? AND OPN.OPN = ?"),
                                            {opCode.left(2), opCode.right(3)});
            // An operation or employee not on file stops the listing at that record, keeping the
            // records before it.
            if (!operation)
                break;
            const auto person = db.first(QStringLiteral("SELECT NAME FROM EMPLOYEES WHERE EMPLID = ?"), {record.emplId});
            if (!person)
                break;
            TerminalOperation op;
            // Names are cut to 16 characters, and descriptions to 3 characters of department plus
            // 8 of operation.
            op.employee = person->text(QStringLiteral("NAME")).left(16);
            op.date = record.date;
            op.time = timeText(record.timeIn);
            op.job = record.job;
            op.opCode = opCode;
            op.description = operation->text(QStringLiteral("DEPT")).left(3) + QLatin1Char('-')
                + operation->text(QStringLiteral("DSC")).left(8);
            out << op;
        }
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

} // namespace dk::shift
