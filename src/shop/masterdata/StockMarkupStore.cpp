/*
 * Keeps STOCKMARKUP, one markup per stock id, in step with STOCK and serves the markup grid. rows
 * runs the grid statement itself, so the list and the grid show the same items. setMarkup and
 * setAll only change existing rows; synchronize adds and removes them. The writers turn a DbError
 * into a failed Outcome, while rows lets it through.
 */
#include "StockMarkupStore.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

namespace dk::masterdata {

QString StockMarkupStore::gridSql()
{
    // Markup rows whose stock item is gone, and stock items without a markup row, stay out of the
    // grid until synchronize runs.
    return QStringLiteral("SELECT STOCKMARKUP.rowid AS RID, STOCKMARKUP.STOCKID, STOCK.\"DESC\", STOCKMARKUP.MARKUP "
                          "FROM STOCK INNER JOIN STOCKMARKUP ON STOCK.STOCKID = STOCKMARKUP.STOCKID "
                          "ORDER BY STOCKMARKUP.STOCKID");
}

QList<StockMarkupRow> StockMarkupStore::rows() const
{
    QList<StockMarkupRow> out;
    const auto rows = m_db.query(gridSql());
    for (const auto &r : rows) {
        StockMarkupRow row{r.text(QStringLiteral("STOCKID")), r.text(QStringLiteral("DESC")), std::nullopt};
        // A null MARKUP stays nullopt rather than 0.
        if (!r.isNull(QStringLiteral("MARKUP")))
            row.markup = r.number(QStringLiteral("MARKUP"));
        out << row;
    }
    return out;
}

Outcome StockMarkupStore::setMarkup(const QString &stockId, double percent)
{
    try {
        // An unknown stockId updates no row and still returns done.
        m_db.exec(QStringLiteral("UPDATE STOCKMARKUP SET MARKUP = ? WHERE STOCKID = ?"), {percent, stockId});
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome StockMarkupStore::setAll(double percent)
{
    try {
        m_db.exec(QStringLiteral("UPDATE STOCKMARKUP SET MARKUP = ?"), {percent});
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome StockMarkupStore::synchronize(double defaultPercent)
{
    try {
        db::Transaction t(m_db);
        m_db.exec(QStringLiteral("INSERT OR IGNORE INTO STOCKMARKUP (STOCKID, MARKUP) SELECT STOCKID, ? FROM STOCK "
                                 "WHERE STOCKID IS NOT NULL"),
                  {defaultPercent});
        // The subquery drops null ids because NOT IN against a list holding NULL matches no row,
        // which would make this delete remove nothing.
        m_db.exec(QStringLiteral("DELETE FROM STOCKMARKUP WHERE STOCKID NOT IN (SELECT STOCKID FROM STOCK WHERE STOCKID IS NOT NULL)"));
        t.commit();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

} // namespace dk::masterdata
