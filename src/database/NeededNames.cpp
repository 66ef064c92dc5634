#include "NeededNames.h"

#include "SchemaCheck.h"
#include "StockTables.h"

#include "platform/db/Database.h"
#include "platform/db/SqlNames.h"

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

// What the file gives a name of `needed` that is not that table, and what
// it gives a name the engine keeps for its own (SqlNames.h) that is not
// the engine's own, each in words that name it.
struct Taken {
    QStringList needed;
    QStringList engines;
    qsizetype size() const { return needed.size() + engines.size(); }
};

Taken takenIn(db::Database &db, const QStringList &needed)
{
    const auto isNeeded = [&needed](const QString &name) { return db::hasSqlName(needed, name); };
    Taken taken;
    for (const auto &r : db.query(QStringLiteral("SELECT type, name, tbl_name, sql IS NOT NULL AS written FROM main.sqlite_master "
                                                 "WHERE type IN ('table', 'view', 'trigger', 'index') ORDER BY rowid"))) {
        const QString type = r.text(QStringLiteral("type"));
        const QString name = r.text(QStringLiteral("name"));
        const bool engines = db::engineKeepsName(name) && !db::isEnginesOwn(type, name, r.integer(QStringLiteral("written")) != 0);
        if (!engines && (type == QLatin1String("table") || !isNeeded(name)))
            continue;
        QString thing;
        if (type == QLatin1String("view") || type == QLatin1String("table"))
            thing = QStringLiteral("a %1 named \"%2\"").arg(type, name);
        else
            thing = QStringLiteral("%1 named \"%2\" (on the table %3)")
                        .arg(type == QLatin1String("index") ? QStringLiteral("an index") : QStringLiteral("a trigger"), name,
                             r.text(QStringLiteral("tbl_name")));
        (engines ? taken.engines : taken.needed) << thing;
    }
    // The stored links and queries made on this connection stand before the
    // file's own tables wherever a name is read; one under a name the engine
    // keeps is never made, and is told as the file keeps it.
    const QStringList links = db.linkNames();
    for (const auto &r : db.query(QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type = 'view' ORDER BY rowid"))) {
        const QString name = r.text(QStringLiteral("name"));
        if (isNeeded(name))
            taken.needed << QStringLiteral("a stored %1 named \"%2\"").arg(links.contains(name) ? QStringLiteral("link") : QStringLiteral("query"), name);
    }
    for (const auto &[kind, names] : {std::pair{QStringLiteral("link"), db.storedLinkNames()}, std::pair{QStringLiteral("query"), db.queryNames()}})
        for (const QString &name : names)
            if (db::engineKeepsName(name))
                taken.engines << QStringLiteral("a stored %1 named \"%2\"").arg(kind, name);
    return taken;
}

QString refusal(const QString &file, const Taken &taken)
{
    if (taken.size() == 0)
        return {};
    QStringList held;
    if (!taken.needed.isEmpty())
        held << QStringLiteral("%1, %2 a name Dravick keeps for a table of its own, which it makes in the file when it first needs it")
                    .arg(taken.needed.join(QStringLiteral(", ")), taken.needed.size() == 1 ? QStringLiteral("under") : QStringLiteral("each under"));
    if (!taken.engines.isEmpty())
        held << QStringLiteral("%1, %2 a name the database engine keeps for its own tables and lists (a name beginning \"sqlite_\" or "
                               "\"pragma_\"), where %3 would stand in front of the engine's own")
                    .arg(taken.engines.join(QStringLiteral(", ")),
                         taken.engines.size() == 1 ? QStringLiteral("under") : QStringLiteral("each under"),
                         taken.engines.size() == 1 ? QStringLiteral("it") : QStringLiteral("each"));
    return QStringLiteral("The database file %1 cannot be used: it holds %2. Nothing in the file was changed. Have %3 removed or renamed, "
                          "then start Dravick again.")
        .arg(file, held.join(QStringLiteral(", and ")), taken.size() == 1 ? QStringLiteral("it") : QStringLiteral("each"));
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
