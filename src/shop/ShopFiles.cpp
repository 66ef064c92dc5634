#include "ShopFiles.h"

#include "database/ErrorLog.h"
#include "database/NeededNames.h"
#include "database/RepairFiles.h"
#include "database/TempDatabase.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"
#include "platform/files/PlainFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace dk::shop {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// A file's name, and the name of the file its links lead to.
QStringList namesOf(const QString &path)
{
    QStringList names{QFileInfo(path).fileName()};
    if (const QString reached = QFileInfo(path).canonicalFilePath(); !reached.isEmpty())
        names << QFileInfo(reached).fileName();
    names.removeDuplicates();
    return names;
}

// What a file of that name in the data folder (or in the database file's,
// when a link leads there) is; "" when it is none of the shop's.
QString inTheDataFolder(const QString &name, const ShopPlaces &s)
{
    const struct {
        QString path;
        const char *what;
        const char *ofIt;
        const char *shared;
    } databases[] = {
        {s.dbPath, "the shop's database file, which the stations share", "the shop's database file", "the shop's data"},
        {postedJobsFileIn(s.dataDir), "the posted-jobs file, which the stations share", "the posted-jobs file", "the posted-jobs file"},
    };
    for (const auto &d : databases) {
        for (const QString &fileName : namesOf(d.path)) {
            if (sameName(name, fileName))
                return QLatin1String(d.what);
            if (const QString kept = db::Database::keptBesideAs(name, fileName); !kept.isEmpty())
                return QStringLiteral("where the database engine keeps the %1 of %2").arg(kept, QLatin1String(d.ofIt));
        }
        if (sameName(name, QFileInfo(db::Database::lockFilePath(d.path)).fileName()))
            return QStringLiteral("the file by which the stations that share %1 know each other").arg(QLatin1String(d.shared));
    }
    if (name.startsWith(reportDatabasePrefix()))
        return QStringLiteral("a station's report database, or a file the database engine keeps beside one: the stations' "
                              "report databases take the names that begin \"%1\"")
            .arg(reportDatabasePrefix());
    for (const QString &fileName : namesOf(s.dbPath)) {
        const auto run = repair_files::runFileOf(name.toLower(), fileName.toLower());
        if (!run)
            continue;
        if (run->kind == repair_files::RunFile::Kind::Work)
            return QStringLiteral("the work folder of a repair or compaction of the shop's database file");
        return run->log.isEmpty() ? QStringLiteral("a copy of the shop's database file that a repair or compaction keeps")
                                  : QStringLiteral("the log of a copy of the shop's database file that a repair or compaction keeps");
    }
    for (const QString &layout : s.reportLayouts)
        if (sameName(name, layout))
            return QStringLiteral("the layout by which the stations print one of the shop's reports");
    if (dos::isJournalName(name.toLower()))
        return QStringLiteral("a journal of a station's writes to the DOS files, by which a save cut short is taken back");
    return {};
}

// A file or folder as the system knows it, its links followed: its device
// and inode; none when nothing is there.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool there = false;
    bool operator==(const Identity &) const = default;
};

Identity identityOf(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || !files::statReached(path, &st))
        return {};
    return {st.st_dev, st.st_ino, true};
}

// The shop's folders, each as it is named and as the system knows it.
struct Folder {
    QString path;
    Identity identity;
};

struct ShopFolders {
    QList<Folder> data; // the data folder, the database file's, the folder its links lead to
    Folder errors;
    Folder dos;
};

ShopFolders foldersOf(const ShopPlaces &s)
{
    ShopFolders f;
    QStringList data{s.dataDir, QFileInfo(s.dbPath).absolutePath()};
    if (const QString reached = QFileInfo(s.dbPath).canonicalFilePath(); !reached.isEmpty())
        data << QFileInfo(reached).path();
    for (const QString &folder : data) {
        const Folder one{QDir::cleanPath(QFileInfo(folder).absoluteFilePath()), identityOf(folder)};
        if (one.identity.there && std::none_of(f.data.cbegin(), f.data.cend(), [&](const Folder &d) { return d.identity == one.identity; }))
            f.data << one;
    }
    if (!s.errorLog.isEmpty()) {
        const QString folder = QFileInfo(s.errorLog).absolutePath();
        f.errors = {QDir::cleanPath(folder), identityOf(folder)};
    }
    if (!s.dosDir.isEmpty())
        f.dos = {QDir::cleanPath(QFileInfo(s.dosDir).absoluteFilePath()), identityOf(s.dosDir)};
    return f;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString inTheErrorFolder(const QString &name, const ShopPlaces &s)
{
    if (sameName(name, QFileInfo(s.errorLog).fileName()))
        return QStringLiteral("the error log the stations write");
    if (sameName(name, QFileInfo(olderErrorLog(s.errorLog)).fileName()))
        return QStringLiteral("the error log the stations wrote before the one they write now");
    return {};
}

QString dosFileWords()
{
    return QStringLiteral("a file of the DOS version's data, which the stations keep in step with the database");
}

// What a name in a folder is of the shop's, the folder known by what it is
// (whatever path reaches it: a link, a second mount, its name in other
// letters); "" when it is none.
QString whatIsNamed(const Identity &folder, const QString &name, const ShopPlaces &s, const ShopFolders &f)
{
    if (!folder.there)
        return {};
    if (std::any_of(f.data.cbegin(), f.data.cend(), [&](const Folder &d) { return d.identity == folder; }))
        if (const QString what = inTheDataFolder(name, s); !what.isEmpty())
            return what;
    if (f.errors.identity == folder)
        if (const QString what = inTheErrorFolder(name, s); !what.isEmpty())
            return what;
    if (f.dos.identity == folder) {
        const QStringList dosNames = entriesOf(f.dos.path);
        if (std::any_of(dosNames.cbegin(), dosNames.cend(), [&](const QString &dosName) { return sameName(name, dosName); }))
            return dosFileWords();
    }
    return {};
}

// The shop's file that the file target is (its device and inode), found
// among those standing in the shop's folders on its device: what it is,
// and its path there in *shopPath; "" when it is none of them.
QString whatStandsAs(const Identity &target, const ShopPlaces &s, const ShopFolders &f, QString *shopPath)
{
    const auto standsAs = [&](const Folder &folder, const std::function<QString(const QString &name)> &whatIs) {
        if (!folder.identity.there || folder.identity.device != target.device)
            return QString();
        for (const QString &name : entriesOf(folder.path)) {
            const QString what = whatIs(name);
            if (what.isEmpty())
                continue;
            const QString path = QDir(folder.path).filePath(name);
            if (identityOf(path) == target) {
                *shopPath = path;
                return what;
            }
        }
        return QString();
    };
    for (const Folder &data : f.data)
        if (const QString what = standsAs(data, [&](const QString &name) { return inTheDataFolder(name, s); }); !what.isEmpty())
            return what;
    if (const QString what = standsAs(f.errors, [&](const QString &name) { return inTheErrorFolder(name, s); }); !what.isEmpty())
        return what;
    return standsAs(f.dos, [](const QString &) { return dosFileWords(); });
}

} // namespace

QString shopFileAt(const QString &path, const ShopPlaces &s)
{
    if (s.dbPath.isEmpty() || path.isEmpty())
        return {};
    const ShopFolders f = foldersOf(s);
    const QFileInfo given(path);
    // A name of the shop's in one of its folders, there or not yet.
    if (const QString what = whatIsNamed(identityOf(given.absolutePath()), given.fileName(), s, f); !what.isEmpty())
        return QStringLiteral("'%1' is %2").arg(path, what);
    // A file of the shop's itself, by whatever path or link.
    const Identity target = identityOf(path);
    if (!target.there)
        return {};
    QString shopPath;
    const QString what = whatStandsAs(target, s, f, &shopPath);
    if (what.isEmpty())
        return {};
    return given.isSymLink() ? QStringLiteral("'%1' leads to '%2', %3").arg(path, shopPath, what)
                             : QStringLiteral("'%1' is '%2' by another path, %3").arg(path, shopPath, what);
}

} // namespace dk::shop
