#pragma once

#include <QString>

#include <sys/stat.h>

namespace dk::files {

// Gives an open file the rights of the file at `from`, which st holds: its
// owner and group first where the process may set them (else its group,
// where the user is in it), its attributes and access lists (those it has
// that `from` lacks taken away), then the permission bits of st (which
// leave an access list's mask as the file's was). True when the file has
// those permission bits.
bool giveRights(int fd, const struct stat &st, const QString &from);

} // namespace dk::files
