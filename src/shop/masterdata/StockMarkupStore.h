#pragma once

#include "platform/Outcome.h"

#include <QList>
#include <QString>
#include <optional>

namespace dk::db { class Database; }

namespace dk::masterdata {

// One stock item with a markup, as the stock markup grid shows it.
struct StockMarkupRow {
    QString stockId;
    QString desc;
    std::optional<double> markup;
};

// The stock markups' storage (STOCKMARKUP beside STOCK).
class StockMarkupStore {
public:
    explicit StockMarkupStore(db::Database &db) : m_db(db) {}

    // The grid's statement: every stock item that has a markup row, by
    // stock id, with the markup row's rowid as RID.
    static QString gridSql();
    // Every stock item that has a markup row, by stock id.
    QList<StockMarkupRow> rows() const;
    Outcome setMarkup(const QString &stockId, double percent);
    // Every markup row takes the same percent.
    Outcome setAll(double percent);
    // Stock items without a markup row get one with the default; markup rows
    // of items no longer in stock go. One transaction.
    Outcome synchronize(double defaultPercent);

private:
    db::Database &m_db;
};

} // namespace dk::masterdata
