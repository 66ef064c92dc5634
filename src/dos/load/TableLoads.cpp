#include "TableLoads.h"

#include "LoadSupport.h"
#include "RecordChecks.h"
#include "RecordRows.h"

#include "database/ClientTables.h"
#include "database/JobTables.h"
#include "database/StockTables.h"
#include "database/SuiteTables.h"
#include "dos/files/DosError.h"
#include "dos/files/DosRecords.h"
#include "dos/files/EmployeeFile.h"
#include "dos/files/JobRegister.h"
#include "dos/files/ProductFile.h"
#include "dos/files/StockFile.h"
#include "platform/db/DbError.h"
#include "platform/db/RowInserter.h"

#include <QFileInfo>
#include <QHash>
#include <functional>

namespace dk::dosimport {

namespace {

// "While loading <file>:  <number>-<description>", a table load's failure.
Outcome loadFailure(const QString &file, int number, const QString &description)
{
    return Outcome::failed(QStringLiteral("While loading %1:  %2-%3").arg(file).arg(number).arg(description));
}

// One table filled from one DOS file of fixed-length records.
struct TableLoad {
    QString table;
    QString fileName;   // as the DOS folder names it
    int recordLength;
    int firstRecord;    // 0, or 1 to pass over a header
    db::TableDef (*layout)();
    QStringList columns;
    std::optional<QVariantList> (*values)(const QByteArray &record, const RecordAt &at);
    // Refuses a file that is not what its layout says before any record is
    // read: a header that names a record the file does not hold, a last
    // record cut short. A file with a header that counts its records gives
    // the last one it counts: the records past it are left unread.
    std::function<std::optional<qint64>(const QByteArray &bytes, const QString &file)> checkFile;
    bool stopAtSkip = false; // a record without values ends the load (else it is passed over)
    // A record whose first value (the key) an earlier record had takes the
    // place of the earlier one (else the key's second row fails the load).
    bool laterOfAKeyReplaces = false;
    // A further column made from the record's values; left out when the
    // table, of an older layout, lacks it.
    QString extraColumn;
    std::function<QVariant(const QVariantList &)> extra;
};

// The check of a file of whole records without a header: all of them count.
std::function<std::optional<qint64>(const QByteArray &, const QString &)> wholeRecords(int recordLength)
{
    return [recordLength](const QByteArray &bytes, const QString &file) -> std::optional<qint64> {
        checkWholeRecords(bytes, recordLength, file);
        return std::nullopt;
    };
}

bool hasRows(db::Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 LIMIT 1)").arg(table)).toInt() > 0;
}

// Loads the records into the table, in one transaction, only when it is
// still empty inside the transaction. progress gets the number of rows
// added so far.
void loadRecords(db::Database &db, const TableLoad &l, const QByteArray &bytes, const std::function<void(int)> &progress)
{
    const bool withExtra = l.extra && db.hasField(l.table, l.extraColumn);
    db::Transaction t(db);
    if (hasRows(db, l.table))
        return; // another station has just loaded it
    const std::optional<qint64> last = l.checkFile(bytes, l.fileName);
    QList<QByteArray> records = dos::recordsOf(bytes, l.recordLength);
    if (last && *last < records.size())
        records.resize(*last);
    QList<QVariantList> rows;
    QHash<QString, qsizetype> rowOfKey;
    for (int r = l.firstRecord; r < records.size(); ++r) {
        auto v = l.values(records[r], {l.fileName, r + 1});
        if (!v) {
            if (l.stopAtSkip)
                break;
            continue;
        }
        if (withExtra)
            *v << l.extra(*v);
        if (l.laterOfAKeyReplaces) {
            const QString key = v->first().toString().toUpper(); // keys compare as the table compares them
            if (const auto at = rowOfKey.constFind(key); at != rowOfKey.constEnd()) {
                rows[*at] = *v;
                continue;
            }
            rowOfKey.insert(key, rows.size());
        }
        rows << *v;
    }
    auto ins = db.prepare(db::insertSql(l.table, withExtra ? l.columns + QStringList{l.extraColumn} : l.columns));
    int added = 0;
    for (const QVariantList &v : rows) {
        ins.exec(v);
        ++added;
        if (progress)
            progress(added);
    }
    t.commit();
}

// The shared shape of the loads of the job-entry view's tables.
Outcome runTableLoad(db::Database &db, const TableLoad &l, const QString &dosFolder)
{
    try {
        if (!db.hasTable(l.table)) {
            db.createTable(l.layout());
            if (!db.hasTable(l.table))
                throw db::DbError(db::err::NoSuchTable, QStringLiteral("The table %1 could not be made.").arg(l.table));
        }
        if (hasRows(db, l.table))
            return Outcome::done();
        const QString file = findDosFile(dosFolder, l.fileName);
        if (file.isEmpty() || QFileInfo(file).size() == 0)
            return Outcome::done();
        loadRecords(db, l, dos::readDosFile(file), {});
    } catch (const dos::DosRefusal &e) {
        return loadFailure(l.fileName, 0, e.message());
    } catch (const Error &e) {
        return loadFailure(l.fileName, e.number(), e.description());
    }
    return Outcome::done();
}

TableLoad stockLoad()
{
    return {.table = QStringLiteral("STOCK"),
            .fileName = QStringLiteral("Stock.dat"),
            .recordLength = dos::kStockLength,
            .firstRecord = 0,
            .layout = stockLayout,
            .columns = stockColumns(),
            .values = stockValues,
            .checkFile = wholeRecords(dos::kStockLength),
            .stopAtSkip = true}; // a stop record ends the stock items
}

// The stock file's load into db: done, or a failure in its own words: path +
// " or " + the database's path + " not found." when either file is missing;
// otherwise "While loading Stock.dat:  " with the error's number and
// description.
Outcome loadStockFile(const QString &path, db::Database &db, const TableLoadProgress &progress)
{
    const QString file = findDosFile(path);
    if (file.isEmpty() || !QFileInfo(db.path()).isFile())
        return Outcome::failed(path + QStringLiteral(" or ") + db.path() + QStringLiteral(" not found."));
    const TableLoad stock = stockLoad();
    Outcome result;
    try {
        const QByteArray bytes = dos::readDosFile(file);
        if (progress.start)
            progress.start(int(bytes.size() / stock.recordLength), QStringLiteral("Loading stock file..."));
        if (!db.hasTable(stock.table))
            db.createTable(stock.layout());
        loadRecords(db, stock, bytes, progress.step);
    } catch (const dos::DosRefusal &e) {
        result = loadFailure(stock.fileName, 0, e.message());
    } catch (const Error &e) {
        result = loadFailure(stock.fileName, e.number(), e.description());
    }
    if (progress.end)
        progress.end();
    return result;
}

} // namespace

Outcome loadJobLogTable(db::Database &db, const QString &dosFolder)
{
    return runTableLoad(db,
                        {.table = QStringLiteral("JOBLOG"),
                         .fileName = QStringLiteral("Job.log"),
                         .recordLength = dos::kJobLogLength,
                         .firstRecord = 1,
                         .layout = jobLogLayout,
                         .columns = jobLogColumns(),
                         .values = jobLogValues,
                         .checkFile = checkJobLogFile,
                         // The one description the program shows, made of the two lines.
                         .extraColumn = QStringLiteral("DESCRIPTION"),
                         .extra = [](const QVariantList &v) { return QVariant(joinedDescription(v[11].toString(), v[12].toString())); }},
                        dosFolder);
}

Outcome loadSalesmenTable(db::Database &db, const QString &dosFolder)
{
    return runTableLoad(db,
                        {.table = QStringLiteral("SALESMEN"),
                         .fileName = QStringLiteral("Salesman.dat"),
                         .recordLength = dos::kSalesmanLength,
                         .firstRecord = 0,
                         .layout = salesmenLayout,
                         .columns = salesmanColumns(),
                         .values = salesmanValues,
                         .checkFile = wholeRecords(dos::kSalesmanLength)},
                        dosFolder);
}

Outcome loadProdTable(db::Database &db, const QString &dosFolder)
{
    return runTableLoad(db,
                        {.table = QStringLiteral("PROD"),
                         .fileName = QStringLiteral("Product.dat"),
                         .recordLength = dos::kProductLength,
                         .firstRecord = 1,
                         .layout = prodLayout,
                         .columns = {QStringLiteral("PRODUCTID"), QStringLiteral("DESC")},
                         .values = productValues,
                         .checkFile = [](const QByteArray &bytes, const QString &file) -> std::optional<qint64> {
                             checkProductFile(bytes, file);
                             return std::nullopt;
                         },
                         // One row a product, whatever an older save appended.
                         .laterOfAKeyReplaces = true},
                        dosFolder);
}

Outcome loadStockTable(db::Database &db, const QString &dosFolder, const TableLoadProgress &progress)
{
    const QString path = dosFolder + QStringLiteral("Stock.dat");
    try {
        if (db.hasTable(QStringLiteral("STOCK"))) {
            if (hasRows(db, QStringLiteral("STOCK")))
                return Outcome::done();
            const QString file = findDosFile(path);
            if (file.isEmpty() || QFileInfo(file).size() == 0)
                return Outcome::done();
        }
        // The empty table is tested again inside the load's transaction.
        return loadStockFile(path, db, progress);
    } catch (const Error &e) {
        return loadFailure(QStringLiteral("Stock.dat"), e.number(), e.description());
    }
}

} // namespace dk::dosimport
