#include "ShopFiles.h"

#include "database/ErrorLog.h"
#include "database/NeededNames.h"
#include "database/RepairFiles.h"
#include "database/TempDatabase.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>

namespace dk::shop {

namespace {

// A folder as its links lead; as named (made absolute) when it is not there.
QString folderReached(const QString &folder)
{
    const QString reached = QFileInfo(folder).canonicalFilePath();
    return reached.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : reached;
}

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

// What the file a name leads to is (its folder as its links lead).
QString whatIs(const QString &named, const ShopPlaces &s)
{
    const QFileInfo info(named);
    const QString folder = info.path();
    const QString name = info.fileName();
    QStringList dataFolders{folderReached(s.dataDir), folderReached(QFileInfo(s.dbPath).absolutePath())};
    if (const QString reached = QFileInfo(s.dbPath).canonicalFilePath(); !reached.isEmpty())
        dataFolders << QFileInfo(reached).path();
    if (dataFolders.contains(folder))
        if (const QString what = inTheDataFolder(name, s); !what.isEmpty())
            return what;
    if (!s.errorLog.isEmpty() && folderReached(QFileInfo(s.errorLog).absolutePath()) == folder) {
        if (sameName(name, QFileInfo(s.errorLog).fileName()))
            return QStringLiteral("the error log the stations write");
        if (sameName(name, QFileInfo(olderErrorLog(s.errorLog)).fileName()))
            return QStringLiteral("the error log the stations wrote before the one they write now");
    }
    if (!s.dosDir.isEmpty() && folderReached(s.dosDir) == folder) {
        const QStringList dosNames =
            QDir(s.dosDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &dosName : dosNames)
            if (sameName(name, dosName))
                return QStringLiteral("a file of the DOS version's data, which the stations keep in step with the database");
    }
    return {};
}

} // namespace

QString shopFileAt(const QString &path, const ShopPlaces &s)
{
    if (s.dbPath.isEmpty() || path.isEmpty())
        return {};
    const QFileInfo given(path);
    const QString named = QDir(folderReached(given.absolutePath())).filePath(given.fileName());
    QStringList names{named};
    if (const QString reached = given.canonicalFilePath(); !reached.isEmpty() && reached != named)
        names << reached;
    for (const QString &name : names) {
        const QString what = whatIs(name, s);
        if (what.isEmpty())
            continue;
        return name == named ? QStringLiteral("'%1' is %2").arg(path, what)
                             : QStringLiteral("'%1' leads to '%2', %3").arg(path, name, what);
    }
    return {};
}

} // namespace dk::shop
