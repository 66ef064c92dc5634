/*
 * Lists a folder's entries by readdir, skipping the dot entries, keeping those the optional
 * predicate accepts and sorting them; a folder that cannot be opened gives an empty list.
 */
#include "FolderNames.h"

#include <QFile>

#include <dirent.h>

namespace dk::files {

QStringList namesIn(const QString &folder, const std::function<bool(const QString &name)> &match)
{
    QStringList names;
    DIR *d = ::opendir(QFile::encodeName(folder).constData());
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d)) {
        const QString n = QFile::decodeName(e->d_name);
        if (n == QLatin1String(".") || n == QLatin1String(".."))
            continue;
        if (!match || match(n))
            names << n;
    }
    ::closedir(d);
    names.sort();
    return names;
}

} // namespace dk::files
