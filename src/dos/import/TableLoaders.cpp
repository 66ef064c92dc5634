#include "TableLoaders.h"
#include "DosImport.h"
#include "MainWindowProgress.h"

#include "database/ClientTables.h"
#include "database/JobTables.h"
#include "database/Messages.h"
#include "database/ProgramState.h"
#include "database/StockTables.h"
#include "database/SuiteTables.h"
#include "dos/files/DosError.h"
#include "dos/files/DosRecords.h"
#include "dos/files/EmployeeFile.h"
#include "dos/files/JobRegister.h"
#include "dos/files/ProductFile.h"
#include "dos/files/StockFile.h"
#include "dos/load/LoadSupport.h"
#include "dos/load/RecordRows.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"
#include "shop/jobs/JobLoaders.h"
#include "viewkit/RefreshHold.h"
#include "viewkit/Shell.h"
#include "platform/db/RowInserter.h"

#include <QFileInfo>
#include <functional>

namespace dk::dosimport {

namespace {

// "While loading <file>:  <number>-<description>", the warning of a table
// loader; shown without the support request.
QString loadFailureText(const QString &file, int number, const QString &description)
{
    return QStringLiteral("While loading %1:  %2-%3").arg(file).arg(number).arg(description);
}

QString loadFailureText(const QString &file, const Error &error)
{
    return loadFailureText(file, error.number(), error.description());
}

void showLoadFailure(const QString &text)
{
    prompter().message(text, programTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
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

// Loads the records into the table, in one transaction: after emptying it
// (clearFirst), or else only when it is still empty inside the transaction.
// progress gets the number of rows added so far.
void loadRecords(db::Database &db, const TableLoad &l, const QByteArray &bytes, bool clearFirst, const std::function<void(int)> &progress)
{
    const bool withExtra = l.extra && db.hasField(l.table, l.extraColumn);
    db::Transaction t(db);
    if (clearFirst)
        db.exec(QStringLiteral("DELETE FROM %1").arg(l.table));
    else if (hasRows(db, l.table))
        return; // another station has just loaded it
    const std::optional<qint64> last = l.checkFile(bytes, l.fileName);
    QList<QByteArray> records = dos::recordsOf(bytes, l.recordLength);
    if (last && *last < records.size())
        records.resize(*last);
    auto ins = db.prepare(db::insertSql(l.table, withExtra ? l.columns + QStringList{l.extraColumn} : l.columns));
    int added = 0;
    for (int r = l.firstRecord; r < records.size(); ++r) {
        auto v = l.values(records[r], {l.fileName, r + 1});
        if (!v) {
            if (l.stopAtSkip)
                break;
            continue;
        }
        if (withExtra)
            *v << l.extra(*v);
        ins.exec(*v);
        ++added;
        if (progress)
            progress(added);
    }
    t.commit();
}

// The shared shape of the loaders the job-entry view runs. No window events
// run while a load's transaction is open: an event could start another
// database operation that would wait on this one.
void runTableLoad(db::Database &db, const TableLoad &l)
{
    viewkit::RefreshHold hold;
    try {
        if (!db.hasTable(l.table)) {
            db.createTable(l.layout());
            if (!db.hasTable(l.table))
                throw db::DbError(db::err::NoSuchTable, QStringLiteral("The table %1 could not be made.").arg(l.table));
        }
        if (hasRows(db, l.table))
            return;
        const QString file = findDosFile(state().dosDir, l.fileName);
        if (file.isEmpty() || QFileInfo(file).size() == 0)
            return;
        loadRecords(db, l, dos::readDosFile(file), false, {});
    } catch (const dos::DosRefusal &e) {
        showLoadFailure(loadFailureText(l.fileName, 0, e.message()));
    } catch (const Error &e) {
        showLoadFailure(loadFailureText(l.fileName, e));
    }
}

void setStatus(const QString &text)
{
    if (viewkit::Shell *s = viewkit::shell())
        s->setStatus(text);
}

void setProgress(int value)
{
    if (viewkit::Shell *s = viewkit::shell())
        s->setProgress(value);
}
} // namespace

void loadJobLog(db::Database &db)
{
    runTableLoad(db, {.table = QStringLiteral("JOBLOG"),
                  .fileName = QStringLiteral("Job.log"),
                  .recordLength = dos::kJobLogLength,
                  .firstRecord = 1,
                  .layout = jobLogLayout,
                  .columns = jobLogColumns(),
                  .values = jobLogValues,
                  .checkFile = checkJobLogFile,
                  // The one description the program shows, made of the two lines.
                  .extraColumn = QStringLiteral("DESCRIPTION"),
                  .extra = [](const QVariantList &v) { return QVariant(joinedDescription(v[11].toString(), v[12].toString())); }});
}

void loadSalesmen(db::Database &db)
{
    runTableLoad(db, {.table = QStringLiteral("SALESMEN"),
                  .fileName = QStringLiteral("Salesman.dat"),
                  .recordLength = dos::kSalesmanLength,
                  .firstRecord = 0,
                  .layout = salesmenLayout,
                  .columns = salesmanColumns(),
                  .values = salesmanValues,
                  .checkFile = wholeRecords(dos::kSalesmanLength)});
}

void setProd(db::Database &db)
{
    runTableLoad(db, {.table = QStringLiteral("PROD"),
                  .fileName = QStringLiteral("Product.dat"),
                  .recordLength = dos::kProductLength,
                  .firstRecord = 1,
                  .layout = prodLayout,
                  .columns = {QStringLiteral("PRODUCTID"), QStringLiteral("DESC")},
                  .values = productValues,
                  .checkFile = [](const QByteArray &bytes, const QString &file) -> std::optional<qint64> {
                      checkProductFile(bytes, file);
                      return std::nullopt;
                  }});
}

Outcome loadStockFile(const QString &path, db::Database &db, bool clearFirst)
{
    const QString file = findDosFile(path);
    if (file.isEmpty() || !QFileInfo(db.path()).isFile())
        return Outcome::failed(path + QStringLiteral(" or ") + db.path() + QStringLiteral(" not found."));
    const TableLoad stock{.table = QStringLiteral("STOCK"),
                          .fileName = QStringLiteral("Stock.dat"),
                          .recordLength = dos::kStockLength,
                          .firstRecord = 0,
                          .layout = stockLayout,
                          .columns = stockColumns(),
                          .values = stockValues,
                          .checkFile = wholeRecords(dos::kStockLength),
                          .stopAtSkip = true}; // a stop record ends the stock items
    viewkit::RefreshHold hold;
    Outcome result;
    try {
        const QByteArray bytes = dos::readDosFile(file);
        if (viewkit::Shell *s = viewkit::shell()) {
            s->setProgressMin(0);
            s->setProgressMax(int(bytes.size() / stock.recordLength));
        }
        setStatus(QStringLiteral("Loading stock file..."));
        if (!db.hasTable(stock.table))
            db.createTable(stock.layout());
        loadRecords(db, stock, bytes, clearFirst, setProgress);
    } catch (const dos::DosRefusal &e) {
        result = Outcome::failed(loadFailureText(stock.fileName, 0, e.message()));
    } catch (const Error &e) {
        result = Outcome::failed(loadFailureText(stock.fileName, e));
    }
    clearMainWindowProgress();
    return result;
}

void loadStock(db::Database &db)
{
    const QString path = state().dosDir + QStringLiteral("Stock.dat");
    Outcome result;
    try {
        if (db.hasTable(QStringLiteral("STOCK"))) {
            if (hasRows(db, QStringLiteral("STOCK")))
                return;
            const QString file = findDosFile(path);
            if (file.isEmpty() || QFileInfo(file).size() == 0)
                return;
        }
        // The empty table is tested again inside the load's transaction.
        result = loadStockFile(path, db, false);
    } catch (const Error &e) {
        result = Outcome::failed(loadFailureText(QStringLiteral("Stock.dat"), e));
    }
    if (!result)
        showLoadFailure(result.message());
}

void installJobLoaders()
{
    auto &l = jobs::jobLoaders();
    l.loadJobLog = loadJobLog;
    l.loadSalesmen = loadSalesmen;
    l.loadStock = loadStock;
    l.setProd = setProd;
}

} // namespace dk::dosimport
