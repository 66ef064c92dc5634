#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <sys/types.h>

namespace dk::test {

// A file's attributes as the system keeps them, names and values: its
// access list (system.posix_acl_access) among them.
QMap<QByteArray, QByteArray> attributesOf(const QString &file);

// An access list that lets one more user read and write the file: the
// system's form of it (version 2, then each entry's tag, rights and id).
QByteArray accessListFor(uid_t user);

} // namespace dk::test
