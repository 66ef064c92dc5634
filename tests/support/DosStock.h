#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace dk::test {

// A stock.dat record as the DOS programs write it, from its fields: the
// twelve singles before the stock number (numbers[11] is AVAIL), the stock
// number as the DOS version writes it ("    12"), ...
struct StockFields {
    int record = 1;
    double numbers[12] = {0.01, 20, 30, 95, 2, 90, 0.004, 2.5, 40, 35, 30, 12};
    QByteArray stockId = "    12";
    QByteArray desc = "20# BOND", size = "8.5x11", color = "WHITE";
    double onOrder = 0, used = 1.5;
    int ind[3] = {1, 10, 50};
    double months[12] = {};
};
QByteArray stockRecord(const StockFields &f);

// The item's figures in stock.dat: AVAIL, USED, then the twelve months;
// none when the file lacks the item ("0012").
QList<double> dosStockFigures(const QString &path, const QString &stockId);
// The DOS version's booking of stock: the item's record locked alone, read
// and written in place with AVAIL and USED down by the cartons and the
// month's use (1 to 12) up by them.
void dosVersionBooksStock(const QString &path, const QString &stockId, int month, double cartons);

} // namespace dk::test
