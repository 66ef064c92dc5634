#pragma once

#include <QString>
#include "platform/Outcome.h"

namespace dk::db {

// Error numbers the program shows and tests. They are the numbers the suite's
// other programs show for the same failures ("Error 3022: ...").
namespace err {
constexpr int FileNotFound = 3024;
constexpr int NotADatabase = 3343;
constexpr int ReadOnly = 3027;
constexpr int Duplicate = 3022;
constexpr int NullInRequired = 3314;
constexpr int ZeroLength = 3315;
constexpr int TooLong = 3163;
constexpr int Overflow = 3349;
constexpr int TypeMismatch = 3464;
constexpr int Locked = 3260;
constexpr int OpenedExclusively = 3356;
constexpr int NoSuchTable = 3078;
constexpr int NoSuchField = 3265;
constexpr int Syntax = 3075;
constexpr int General = 3000;
constexpr int Io = 3043;
constexpr int DiskFull = 3026;
// Causes of the system's (files/SystemCause.h), told as themselves.
constexpr int NoLocks = 3050;
constexpr int TooManyFiles = 3048;
constexpr int FileSizeLimit = 3035;
// A name the program needs taken by something not its own.
constexpr int NameTaken = 3012;
}

class DbError : public Error {
public:
    DbError(int number, const QString &description);

    // Turns an SQLite message (and extended code, when known) into our error.
    static DbError fromSqlite(const QString &message, int sqliteCode = -1);
    // A cause of the system's (a folder that takes no locks, no file left
    // to open, no room, a file-size limit) met on a file, from the system's
    // error number, in words that name it and the file's folder:
    // err::NoLocks, err::TooManyFiles, err::DiskFull or err::FileSizeLimit.
    static DbError ofSystemCause(int error, const QString &file);
    // Memory the system refused the engine (its own allocation, or a map of
    // a file or of its log's index, which it tells as an I/O error):
    // memory run out, not the disk nor the file.
    static DbError memoryRunOut();
};

// Whether an error's cause is the system's: no locks, no file left to open,
// a full disk, a file-size limit, memory run out. Such an error says nothing
// of the file's state.
bool isSystemCause(const DbError &e);
// Throws the error again when its cause is the system's: where a failure
// would be taken for a finding of the file (a row not carried over, an index
// not made), such a cause stops the work instead, told in its own words.
inline void rethrowSystemCause(const DbError &e)
{
    if (isSystemCause(e))
        throw e;
}

} // namespace dk::db
