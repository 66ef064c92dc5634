/*
 * Turns the engine's messages and the system's error numbers into DbError, with the program's
 * numbers and wording. fromSqlite sorts a message by its kind: memory run out first, then named
 * CHECK rules (through fromConstraint), NOT NULL, duplicates, and then format, read-only, lock,
 * missing name, syntax, disk full and I/O, by text or result code. The first test that matches
 * decides. ofSystemCause and memoryRunOut build the errors that isSystemCause then recognises, so
 * the two must keep the same set of numbers.
 */
#include "DbError.h"
#include "../MemoryRunOut.h"
#include "../files/SystemCause.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace dk::db {

DbError::DbError(int number, const QString &description) : Error(number, description) {}

namespace {
// Constraint names carry the kind and the field: "zl:JOB", "len:DESC", "rng:QTY" ...
DbError fromConstraint(const QString &name, const QString &raw)
{
    // Worked example: "rng:ORDERS.QTY" gives kind "rng", rest "ORDERS.QTY", field "QTY" and table
    // "ORDERS", so the text names "ORDERS.QTY". "len:DESC" has no dot, so the table is empty and
    // only "DESC" is named. With "a.b.c", the table is "a.b" and the field is "c".
    const QString kind = name.section(':', 0, 0);
    const QString rest = name.section(':', 1);
    const QString field = rest.section('.', -1);
    const QString table = rest.contains('.') ? rest.section('.', 0, -2) : QString();
    const QString qualified = table.isEmpty() ? field : table + '.' + field;
    if (kind == QLatin1String("zl"))
        return DbError(err::ZeroLength, QStringLiteral("Field '%1' cannot be a zero-length string.").arg(qualified));
    if (kind == QLatin1String("len"))
        return DbError(err::TooLong, QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add. Try inserting or pasting less data.").arg(qualified));
    if (kind == QLatin1String("rng"))
        return DbError(err::Overflow, QStringLiteral("Numeric field overflow in field '%1'.").arg(qualified));
    if (kind == QLatin1String("typ"))
        return DbError(err::TypeMismatch, QStringLiteral("Data type mismatch in field '%1'.").arg(qualified));
    // A kind not listed keeps the engine's whole message under the General number.
    return DbError(err::General, raw);
}
} // namespace

DbError DbError::fromSqlite(const QString &message, int code)
{
    // The capture needs letters, a colon and then a run of non-space characters. A CHECK failure
    // whose rule has no such name does not match here and goes on to the later tests.
    static const QRegularExpression check(QStringLiteral("CHECK constraint failed: ([A-Za-z]+:[^\\s]+)"));
    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed: ([^\\s]+)"));
    // Trimmed so that the exact "out of memory" comparison and the empty-message fallback still
    // hold when the engine adds surrounding whitespace.
    const QString m = message.trimmed();
    // The engine's own allocation refused: memory run out, no fault of the file.
    if (code == SQLITE_NOMEM || m == QLatin1String("out of memory"))
        return memoryRunOut();
    if (auto c = check.match(m); c.hasMatch())
        return fromConstraint(c.captured(1), m);
    if (auto n = notNull.match(m); n.hasMatch())
        return DbError(err::NullInRequired,
                       QStringLiteral("The field '%1' cannot contain a Null value because the Required property for this field is set to True.  Enter a value in this field.").arg(n.captured(1)));
    // Any message that holds "PRIMARY KEY" counts as a duplicate. This test comes after the NOT
    // NULL test, so a NOT NULL failure on a key field is still told as a required field.
    if (m.contains(QLatin1String("UNIQUE constraint failed")) || m.contains(QLatin1String("PRIMARY KEY")))
        return DbError(err::Duplicate,
                       QStringLiteral("The changes you requested to the table were not successful because they would create duplicate values in the index, primary key, or relationship.  Change the data in the field or fields that contain duplicate data, remove the index, or redefine the index to permit duplicate entries and try again."));
    // From here on a message matches either by its text or by the plain result code. A message
    // that fits two tests takes the earlier one, so reordering these tests changes which error is
    // shown.
    if (m.contains(QLatin1String("file is not a database")) || m.contains(QLatin1String("malformed")) || code == 26 || code == 11)
        return DbError(err::NotADatabase, QStringLiteral("Unrecognized database format. (%1)").arg(m));
    if (m.contains(QLatin1String("readonly")) || m.contains(QLatin1String("read-only")) || code == 8)
        return DbError(err::ReadOnly, QStringLiteral("Cannot update.  Database or object is read-only."));
    if (m.contains(QLatin1String("database is locked")) || m.contains(QLatin1String("database table is locked")) || code == 5 || code == 6)
        return DbError(err::Locked, QStringLiteral("Couldn't update; currently locked by another user."));
    if (m.contains(QLatin1String("no such table")))
        return DbError(err::NoSuchTable, QStringLiteral("The database engine cannot find the input table or query. (%1)").arg(m));
    if (m.contains(QLatin1String("no such column")))
        return DbError(err::NoSuchField, QStringLiteral("Item not found in this collection. (%1)").arg(m));
    if (m.contains(QLatin1String("syntax error")))
        return DbError(err::Syntax, QStringLiteral("Syntax error in query expression. (%1)").arg(m));
    if (m.contains(QLatin1String("database or disk is full")) || code == 13)
        return DbError(err::DiskFull, QStringLiteral("Not enough space on disk. (%1)").arg(m));
    if (m.contains(QLatin1String("disk I/O")) || m.contains(QLatin1String("unable to open")) || code == 10 || code == 14)
        return DbError(err::Io, QStringLiteral("Disk or network error. (%1)").arg(m));
    // Nothing matched: the trimmed message is kept, with a fixed text in its place when the
    // message is empty.
    return DbError(err::General, m.isEmpty() ? QStringLiteral("Unknown database error.") : m);
}

DbError DbError::ofSystemCause(int error, const QString &file)
{
    using files::SystemCause;
    const SystemCause cause = files::systemCauseOf(error);
    // Only three causes get their own numbers; every other cause that reaches this mapping is told
    // as DiskFull.
    const int number = cause == SystemCause::NoLocks         ? err::NoLocks
                       : cause == SystemCause::NoDescriptors ? err::TooManyFiles
                       : cause == SystemCause::FileSizeLimit ? err::FileSizeLimit
                                                             : err::DiskFull;
    return DbError(number, files::systemCauseText(error, file));
}

DbError DbError::memoryRunOut()
{
    // Uses MemoryRunOut's own number and description, so that isMemoryRunOut recognises the
    // result.
    return DbError(MemoryRunOut::kNumber, MemoryRunOut(QStringLiteral("the database engine was at work")).description());
}

bool isSystemCause(const DbError &e)
{
    // Must list every number that ofSystemCause can give, plus memory run out; otherwise
    // rethrowSystemCause would let such an error pass as a finding about the file.
    return e.number() == err::NoLocks || e.number() == err::TooManyFiles || e.number() == err::DiskFull ||
           e.number() == err::FileSizeLimit || isMemoryRunOut(e);
}

} // namespace dk::db
