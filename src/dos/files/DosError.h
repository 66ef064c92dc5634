#pragma once

#include <QString>
#include "platform/Outcome.h"

namespace dk::dos {

// Error numbers of the file failures, as the DOS-era programs knew them.
namespace err {
constexpr int BadFileNumber = 52;
constexpr int FileNotFound = 53;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int BadRecordNumber = 63;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int DeviceIo = 57;
constexpr int TooManyFiles = 67;
constexpr int Overflow = 6;
constexpr int TypeMismatch = 13;
constexpr int InvalidUseOfNull = 94;
constexpr int NoCurrentRecord = 3021;
}

// A failure of a DOS file operation. text() is the result text the
// write-back operations return: "Error " + number + ": " + description.
class DosError : public Error {
public:
    DosError(int number, const QString &description);

    // A failed system call on the named file (errno taken from the call);
    // the file's path, when given, names its folder where the cause is
    // told with it.
    static DosError fromErrno(int errnum, const QString &fileName, const QString &path = {});
    // A file whose contents do not follow its layout.
    static DosError damaged(const QString &fileName, const QString &what);
};

// A result given in words and shown as it is: a value that the DOS files
// cannot hold whole (the save is refused before anything is written), or a
// condition an operation reports in its own text ("... not found").
class DosRefusal : public std::runtime_error {
public:
    explicit DosRefusal(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace dk::dos
