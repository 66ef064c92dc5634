#include "NeededNames.h"

#include "SchemaCheck.h"
#include "StockTables.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>

namespace dk {

const QStringList &namesTheProgramNeeds()
{
    static const QStringList names = [] {
        // Made by the start's check when missing.
        QStringList n = ownedTableNames();
        n << testDbLayout().name;
        // Made by the stock loader, the Job Entry view's work list, the
        // access codes' store and the compatible-mode saves (the marks of
        // their journals of DOS writes).
        n << stockLayout().name << wipTableName() << accessCodesTableName() << dosWriteMarksTableName();
        // The engine layer's own: the stored links and queries, and the
        // copy a table is rebuilt into.
        n << QStringLiteral("_dk_links") << QStringLiteral("_dk_queries") << QStringLiteral("_dk_rebuild");
        return n;
    }();
    return names;
}

const QStringList &namesThePostedJobsFileNeeds()
{
    static const QStringList names{QStringLiteral("POSTED"), QStringLiteral("PENDING_JOBS"), QStringLiteral("PENDING_ROWS")};
    return names;
}

QString postedJobsFileIn(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("PostedJobs.mdb"));
}

namespace {

// What the file gives a name of `needed` that is not that table, each in
// words that name it.
QStringList takenIn(db::Database &db, const QStringList &needed)
{
    const auto isNeeded = [&needed](const QString &name) { return needed.contains(name, Qt::CaseInsensitive); };
    QStringList taken;
    for (const auto &r : db.query(QStringLiteral("SELECT type, name, tbl_name FROM main.sqlite_master "
                                                 "WHERE type IN ('view', 'trigger', 'index') ORDER BY rowid"))) {
        const QString type = r.text(QStringLiteral("type"));
        const QString name = r.text(QStringLiteral("name"));
        if (!isNeeded(name))
            continue;
        if (type == QLatin1String("view"))
            taken << QStringLiteral("a view named \"%1\"").arg(name);
        else
            taken << QStringLiteral("%1 named \"%2\" (on the table %3)")
                         .arg(type == QLatin1String("index") ? QStringLiteral("an index") : QStringLiteral("a trigger"), name,
                              r.text(QStringLiteral("tbl_name")));
    }
    // The stored links and queries made on this connection stand before the
    // file's own tables wherever a name is read.
    const QStringList links = db.linkNames();
    for (const auto &r : db.query(QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type = 'view' ORDER BY rowid"))) {
        const QString name = r.text(QStringLiteral("name"));
        if (isNeeded(name))
            taken << QStringLiteral("a stored %1 named \"%2\"").arg(links.contains(name) ? QStringLiteral("link") : QStringLiteral("query"), name);
    }
    return taken;
}

QString refusal(const QString &file, const QStringList &taken)
{
    if (taken.isEmpty())
        return {};
    const bool one = taken.size() == 1;
    return QStringLiteral("The database file %1 cannot be used: it holds %2, %3 a name Dravick keeps for a table of its own, "
                          "which it makes in the file when it first needs it. Nothing in the file was changed. Have %4 removed "
                          "or renamed, then start Dravick again.")
        .arg(file, taken.join(QStringLiteral(", ")), one ? QStringLiteral("under") : QStringLiteral("each under"),
             one ? QStringLiteral("it") : QStringLiteral("each"));
}

} // namespace

QString whyNeededNamesTaken(db::Database &shop)
{
    if (const QString why = refusal(shop.path(), takenIn(shop, namesTheProgramNeeds())); !why.isEmpty())
        return why;
    // The posted-jobs file, when there is one: an empty file is a making cut
    // short, which the next posting makes again.
    const QString posted = postedJobsFileIn(QFileInfo(shop.path()).absolutePath());
    if (QFileInfo(posted).size() == 0)
        return {};
    try {
        auto db = db::Database::open(posted, db::Database::Mode::Shared, db::Database::Journal::AsItIs);
        return refusal(posted, takenIn(*db, namesThePostedJobsFileNeeds()));
    } catch (const db::DbError &e) {
        // A cause of the system's is told as itself; anything else of that
        // file is no fault of the shop's file, and the posting that opens it
        // tells it.
        if (db::isSystemCause(e))
            throw;
        return {};
    }
}

} // namespace dk
