#include "ShopFiles.h"

#include "database/ErrorLog.h"
#include "database/NeededNames.h"
#include "database/RepairFiles.h"
#include "database/TempDatabase.h"
#include "dos/files/DosFileNames.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"
#include "platform/files/FolderNames.h"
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

// The names of the data folder's files, worked out once for a check: a
// name is then told by comparing texts alone, however many the folder holds.
struct DataNames {
    struct Shared {
        QStringList names; // the file's, and that of the file its links lead to
        QString lock;      // its stations' lock
        const char *what;
        const char *ofIt;
        const char *shared;
    };
    QList<Shared> databases;
    QStringList dbNames; // the database file's, lower case: a repair's runs are named after it
    QStringList layouts;
};

DataNames dataNamesOf(const ShopPlaces &s)
{
    DataNames n;
    const struct {
        QString path;
        const char *what;
        const char *ofIt;
        const char *shared;
    } databases[] = {
        {s.dbPath, "the shop's database file, which the stations share", "the shop's database file", "the shop's data"},
        {postedJobsFileIn(s.dataDir), "the posted-jobs file, which the stations share", "the posted-jobs file", "the posted-jobs file"},
    };
    for (const auto &d : databases)
        n.databases << DataNames::Shared{namesOf(d.path), QFileInfo(db::Database::lockFilePath(d.path)).fileName(), d.what, d.ofIt,
                                         d.shared};
    for (const QString &name : namesOf(s.dbPath))
        n.dbNames << name.toLower();
    n.layouts = s.reportLayouts;
    return n;
}

// What a file of that name in the data folder (or in the database file's,
// when a link leads there) is; "" when it is none of the shop's.
QString inTheDataFolder(const QString &name, const DataNames &n)
{
    for (const DataNames::Shared &d : n.databases) {
        for (const QString &fileName : d.names) {
            if (sameName(name, fileName))
                return QLatin1String(d.what);
            if (const QString kept = db::Database::keptBesideAs(name, fileName); !kept.isEmpty())
                return QStringLiteral("where the database engine keeps the %1 of %2").arg(kept, QLatin1String(d.ofIt));
        }
        if (sameName(name, d.lock))
            return QStringLiteral("the file by which the stations that share %1 know each other").arg(QLatin1String(d.shared));
    }
    if (name.startsWith(reportDatabasePrefix()))
        return QStringLiteral("a station's report database, or a file the database engine keeps beside one: the stations' "
                              "report databases take the names that begin \"%1\"")
            .arg(reportDatabasePrefix());
    for (const QString &fileName : n.dbNames) {
        const auto run = repair_files::runFileOf(name.toLower(), fileName);
        if (!run)
            continue;
        if (run->kind == repair_files::RunFile::Kind::Work)
            return QStringLiteral("the work folder of a repair or compaction of the shop's database file");
        return run->log.isEmpty() ? QStringLiteral("a copy of the shop's database file that a repair or compaction keeps")
                                  : QStringLiteral("the log of a copy of the shop's database file that a repair or compaction keeps");
    }
    for (const QString &layout : n.layouts)
        if (sameName(name, layout))
            return QStringLiteral("the layout by which the stations print one of the shop's reports");
    if (dos::isJournalName(name.toLower()))
        return QStringLiteral("a journal of a station's writes to the DOS files, by which a save cut short is taken back");
    return {};
}

QString inTheErrorFolder(const QString &name, const ShopPlaces &s)
{
    if (sameName(name, QFileInfo(s.errorLog).fileName()))
        return QStringLiteral("the error log the stations write");
    if (sameName(name, QFileInfo(olderErrorLog(s.errorLog)).fileName()))
        return QStringLiteral("the error log the stations wrote before the one they write now");
    return {};
}

// The DOS version's files are known by their names and the forms of the
// names it gives its files: what else the user keeps in its folder (a PDF,
// a letter, "notes.dat") is none of them.
QString inTheDosFolder(const QString &name)
{
    return dos::dosDataFileWords(name);
}

// A file or folder as the system knows it, its links followed: its device
// and inode; none when nothing is there.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool there = false;
    bool operator==(const Identity &) const = default;
};

Identity identityOf(const struct stat &st)
{
    return {st.st_dev, st.st_ino, true};
}

Identity identityOf(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || !files::statReached(path, &st))
        return {};
    return identityOf(st);
}

// One of the shop's folders, as it is named and as the system knows it,
// and what the names of the shop's files in it are: a folder that is two
// of them (the error log kept in the data folder) is one place with the
// rules of both.
struct Place {
    QString path;
    Identity identity;
    QList<std::function<QString(const QString &name)>> rules;

    QString what(const QString &name) const
    {
        for (const auto &rule : rules)
            if (QString w = rule(name); !w.isEmpty())
                return w;
        return {};
    }
};

class ShopFolders {
public:
    ShopFolders(const ShopFolders &) = delete;
    ShopFolders &operator=(const ShopFolders &) = delete;
    explicit ShopFolders(const ShopPlaces &s) : m_data(dataNamesOf(s))
    {
        QStringList data{s.dataDir, QFileInfo(s.dbPath).absolutePath()};
        if (const QString reached = QFileInfo(s.dbPath).canonicalFilePath(); !reached.isEmpty())
            data << QFileInfo(reached).path();
        for (const QString &folder : data)
            add(folder, [this](const QString &name) { return inTheDataFolder(name, m_data); });
        if (!s.errorLog.isEmpty())
            add(QFileInfo(s.errorLog).absolutePath(), [s](const QString &name) { return inTheErrorFolder(name, s); });
        if (!s.dosDir.isEmpty())
            add(s.dosDir, inTheDosFolder);
    }

    // What a name in a folder is of the shop's, the folder known by what it
    // is (whatever path reaches it: a link, a second mount, its name in
    // other letters), and its path in the shop's folder in *shopPath; ""
    // when it is none.
    QString whatIsNamed(const Identity &folder, const QString &name, QString *shopPath = nullptr) const
    {
        if (!folder.there)
            return {};
        for (const Place &p : m_places) {
            if (p.identity != folder)
                continue;
            const QString what = p.what(name);
            if (!what.isEmpty() && shopPath)
                *shopPath = QDir(p.path).filePath(name);
            return what;
        }
        return {};
    }

    // The shop's file that the file target is (its device and inode), found
    // among those standing in the shop's folders on its device: each folder
    // read by its names, and only a name of the shop's files looked at, once.
    QString whatStandsAs(const Identity &target, QString *shopPath) const
    {
        for (const Place &p : m_places) {
            if (p.identity.device != target.device)
                continue;
            for (const QString &name : files::namesIn(p.path, [&](const QString &n) { return !p.what(n).isEmpty(); })) {
                const QString path = QDir(p.path).filePath(name);
                if (identityOf(path) == target) {
                    *shopPath = path;
                    return p.what(name);
                }
            }
        }
        return {};
    }

private:
    void add(const QString &folder, std::function<QString(const QString &name)> rule)
    {
        const Identity identity = identityOf(folder);
        if (!identity.there)
            return;
        const auto same = std::find_if(m_places.begin(), m_places.end(), [&](const Place &p) { return p.identity == identity; });
        if (same == m_places.end())
            m_places << Place{QDir::cleanPath(QFileInfo(folder).absoluteFilePath()), identity, {rule}};
        else
            same->rules << rule;
    }

    DataNames m_data;
    QList<Place> m_places;
};

} // namespace

QString shopFileAt(const QString &path, const ShopPlaces &s)
{
    if (s.dbPath.isEmpty() || path.isEmpty())
        return {};
    const ShopFolders f(s);
    const QFileInfo given(path);
    // A name of the shop's in one of its folders, there or not yet.
    if (const QString what = f.whatIsNamed(identityOf(given.absolutePath()), given.fileName()); !what.isEmpty())
        return QStringLiteral("'%1' is %2").arg(path, what);
    // A file of the shop's itself, by whatever path or link.
    struct stat st {};
    if (!files::statReached(path, &st))
        return {};
    QString shopPath;
    QString what;
    if (st.st_nlink <= 1 || S_ISDIR(st.st_mode)) {
        // A file of one name (a folder has one too): the file is one of the
        // shop's when the name its links and mounts lead to is.
        if (const QString reached = given.canonicalFilePath(); !reached.isEmpty())
            what = f.whatIsNamed(identityOf(QFileInfo(reached).absolutePath()), QFileInfo(reached).fileName(), &shopPath);
    } else {
        // A file of several names: any of them may be the shop's.
        what = f.whatStandsAs(identityOf(st), &shopPath);
    }
    if (what.isEmpty())
        return {};
    return given.isSymLink() ? QStringLiteral("'%1' leads to '%2', %3").arg(path, shopPath, what)
                             : QStringLiteral("'%1' is '%2' by another path, %3").arg(path, shopPath, what);
}

} // namespace dk::shop
