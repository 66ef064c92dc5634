#include "NeededNames.h"

#include "SchemaCheck.h"
#include "StockTables.h"

#include "platform/db/Database.h"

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
        n << stockLayout().name << QStringLiteral("WIPDAT") << QStringLiteral("PWD") << QStringLiteral("DOSWRITES");
        // The engine layer's own: the stored links and queries, and the
        // copy a table is rebuilt into.
        n << QStringLiteral("_dk_links") << QStringLiteral("_dk_queries") << QStringLiteral("_dk_rebuild");
        return n;
    }();
    return names;
}

QString whyNeededNamesTaken(db::Database &db)
{
    const auto needed = [](const QString &name) { return namesTheProgramNeeds().contains(name, Qt::CaseInsensitive); };
    QStringList taken;
    for (const auto &r : db.query(QStringLiteral("SELECT type, name, tbl_name FROM main.sqlite_master "
                                                 "WHERE type IN ('view', 'trigger', 'index') ORDER BY rowid"))) {
        const QString type = r.text(QStringLiteral("type"));
        const QString name = r.text(QStringLiteral("name"));
        if (!needed(name))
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
        if (needed(name))
            taken << QStringLiteral("a stored %1 named \"%2\"").arg(links.contains(name) ? QStringLiteral("link") : QStringLiteral("query"), name);
    }
    if (taken.isEmpty())
        return {};
    const bool one = taken.size() == 1;
    return QStringLiteral("The database file %1 cannot be used: it holds %2, %3 a name Dravick keeps for a table of its own, "
                          "which it makes in the file when it first needs it. Nothing in the file was changed. Have %4 removed "
                          "or renamed, then start Dravick again.")
        .arg(db.path(), taken.join(QStringLiteral(", ")), one ? QStringLiteral("under") : QStringLiteral("each under"),
             one ? QStringLiteral("it") : QStringLiteral("each"));
}

} // namespace dk
