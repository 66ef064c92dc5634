#include "UserFolders.h"

#include "PlainFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

#include <sys/stat.h>

namespace dk::files {

namespace {

QString &lastSavedIn()
{
    static QString folder;
    return folder;
}

ShopFoldersRule &shopFolders()
{
    static ShopFoldersRule rule;
    return rule;
}

// A folder that is there, as the system knows it (its device and inode).
bool folderThere(const QString &path, struct stat *st)
{
    return !path.isEmpty() && statReached(path, st) && S_ISDIR(st->st_mode);
}

bool isShopFolder(const struct stat &folder)
{
    if (!shopFolders())
        return false;
    for (const QString &shop : shopFolders()()) {
        struct stat st {};
        if (folderThere(shop, &st) && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino)
            return true;
    }
    return false;
}

// The user's Documents folder as the desktop names it; "" when the desktop
// names none, or it is not there.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    struct stat st {};
    return folderThere(documents, &st) ? documents : QString();
}

} // namespace

QString userSaveFolder()
{
    for (const QString &folder : {lastSavedIn(), documentsFolder(), QDir::homePath()}) {
        struct stat st {};
        if (folderThere(folder, &st) && !isShopFolder(st))
            return QDir::cleanPath(folder);
    }
    return QDir::cleanPath(QDir::homePath());
}

QString offeredUserFile(const QString &fileName)
{
    return fileName.isEmpty() ? userSaveFolder() : QDir(userSaveFolder()).filePath(fileName);
}

void userFileSaved(const QString &path)
{
    if (!path.isEmpty())
        lastSavedIn() = QFileInfo(path).absolutePath();
}

void forgetUserFileSaved()
{
    lastSavedIn().clear();
}

ShopFoldersRule setShopFolders(ShopFoldersRule rule)
{
    return std::exchange(shopFolders(), std::move(rule));
}

} // namespace dk::files
