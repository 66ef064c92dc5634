#pragma once

#include <QString>

namespace dk::files {

// Why a file cannot be written in place together with the working files an
// engine makes beside it (a journal): "" when both the file and its folder
// may be written. The system answers (access(2)), so a read-only mount and
// an immutable file or folder are seen for every user, root included; the
// file and the folder are left exactly as they were.
QString whyNotWritable(const QString &file);
// Why the file's rights let no user write it: none of its write permission
// bits is set. "" when one is, or when its rights cannot be read. The system
// lets root write such a file all the same, so whyNotWritable does not see
// it for root.
QString whyNoWriteBits(const QString &file);

} // namespace dk::files
