#include "TableLoaders.h"
#include "DosImport.h"
#include "LoadSupport.h"
#include "RecordRows.h"

#include "database/ClientTables.h"
#include "database/JobTables.h"
#include "database/ProgramState.h"
#include "database/StockTables.h"
#include "database/SuiteTables.h"
#include "dos/files/DosError.h"
#include "dos/files/EmployeeFile.h"
#include "dos/files/JobRegister.h"
#include "dos/files/StockFile.h"
#include "viewkit/JobLoaders.h"
#include "viewkit/RefreshHold.h"
#include "viewkit/Shell.h"

#include <QFileInfo>
#include <functional>

namespace dk::dosimport {

namespace {
struct TableLoad {
    QString table;
    QString fileName;   // as the DOS folder names it
    int recordLength;
    int firstRecord;    // 0, or 1 to pass over a header
    std::function<void(db::Database &)> create;
    QStringList columns;
    std::function<std::optional<QVariantList>(const QByteArray &)> values;
    bool stopAtSkip = false; // a record without values ends the load (else it is passed over)
    std::function<void(QVariantList &)> extra; // further values for added columns
    QStringList extraColumns;
};

QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList names, marks;
    for (const QString &c : columns) {
        names << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// Loads the records into the table, when it is still empty inside the load's transaction.
void loadRecords(db::Database &db, const TableLoad &l, const QString &file, const std::function<void(int, int)> &progress)
{
    const QList<QByteArray> records = readRecords(file, l.recordLength);
    db::Transaction t(db);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 LIMIT 1)").arg(l.table)).toInt() > 0)
        return; // another station has just loaded it
    auto ins = db.prepare(insertSql(l.table, l.columns + l.extraColumns));
    int added = 0;
    for (int r = l.firstRecord; r < records.size(); ++r) {
        auto v = l.values(records[r]);
        if (!v) {
            if (l.stopAtSkip)
                break;
            continue;
        }
        if (l.extra)
            l.extra(*v);
        ins.exec(*v);
        ++added;
        if (progress)
            progress(added, int(records.size()));
    }
    t.commit();
}

// The shared shape of the four loaders. No window events run while a load's
// transaction is open: an event could start another database operation
// that would wait on this one.
void runTableLoad(const TableLoad &l)
{
    viewkit::RefreshHold hold;
    const QString label = l.fileName;
    try {
        auto db = db::Database::open(state().gDBPath, db::Database::Mode::Shared);
        if (!tablePresent(*db, l.table)) {
            l.create(*db);
            if (!tablePresent(*db, l.table))
                throw db::DbError(db::err::NoSuchTable, QStringLiteral("The table %1 could not be made.").arg(l.table));
        }
        if (db.get()->scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 LIMIT 1)").arg(l.table)).toInt() > 0)
            return;
        const QString file = findDosFile(state().gDOSDir, l.fileName);
        if (file.isEmpty() || QFileInfo(file).size() == 0)
            return;
        loadRecords(*db, l, file, {});
    } catch (const dos::DosRefusal &e) {
        showLoadFailure(loadFailureText(label, 0, e.message()));
    } catch (const Error &e) {
        showLoadFailure(loadFailureText(label, e));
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

void LoadJobLog()
{
    TableLoad l;
    l.table = QStringLiteral("JOBLOG");
    l.fileName = QStringLiteral("Job.log");
    l.recordLength = dos::kJobLogLength;
    l.firstRecord = 1;
    l.create = [](db::Database &db) { db.createTable(jobLogLayout()); };
    l.columns = jobLogColumns();
    l.values = [](const QByteArray &r) { return jobLogValues(r); };
    // The one description the program shows, made of the two lines.
    l.extraColumns = {QStringLiteral("DESCRIPTION")};
    l.extra = [](QVariantList &v) {
        const QString d1 = v[11].toString(), d2 = v[12].toString();
        v << d1 + (d2.isEmpty() ? QString() : QStringLiteral(" ") + d2);
    };
    // A table of the older layout has no DESCRIPTION.
    try {
        auto db = db::Database::open(state().gDBPath, db::Database::Mode::Shared);
        if (tablePresent(*db, l.table) && !db->hasField(l.table, QStringLiteral("DESCRIPTION"))) {
            l.extraColumns.clear();
            l.extra = nullptr;
        }
    } catch (const Error &e) {
        showLoadFailure(loadFailureText(l.fileName, e));
        return;
    }
    runTableLoad(l);
}

void LoadSalesmen()
{
    TableLoad l;
    l.table = QStringLiteral("SALESMEN");
    l.fileName = QStringLiteral("Salesman.dat");
    l.recordLength = dos::kSalesmanLength;
    l.firstRecord = 0;
    l.create = [](db::Database &db) { db.createTable(salesmenLayout()); };
    l.columns = salesmanColumns();
    l.values = [](const QByteArray &r) { return salesmanValues(r); };
    runTableLoad(l);
}

void SetProd()
{
    TableLoad l;
    l.table = QStringLiteral("PROD");
    l.fileName = QStringLiteral("Product.dat");
    l.recordLength = 43;
    l.firstRecord = 1;
    l.create = [](db::Database &db) { db.createTable(prodLayout()); };
    l.columns = {QStringLiteral("PRODUCTID"), QStringLiteral("DESC")};
    l.values = [](const QByteArray &r) { return productValues(r); };
    runTableLoad(l);
}

QString LoadStockFile(const QString &path, const QString &dbPath, bool clearFirst)
{
    const QString file = findDosFile(path);
    if (file.isEmpty() || !QFileInfo(dbPath).isFile())
        return path + QStringLiteral(" or ") + dbPath + QStringLiteral(" not found.");
    viewkit::RefreshHold hold;
    QString result;
    try {
        QList<QByteArray> records = readRecords(file, dos::kStockLength);
        if (viewkit::Shell *s = viewkit::shell()) {
            s->setProgressMin(0);
            s->setProgressMax(int(records.size()));
        }
        setStatus(QStringLiteral("Loading stock file..."));
        auto db = db::Database::open(dbPath, db::Database::Mode::Shared);
        if (!tablePresent(*db, QStringLiteral("STOCK")))
            CreateStockTable(*db);
        db::Transaction t(*db);
        if (clearFirst)
            db->exec(QStringLiteral("DELETE FROM STOCK"));
        else if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM STOCK LIMIT 1)")).toInt() > 0)
            records.clear(); // another station has just loaded it
        auto ins = db->prepare(insertSql(QStringLiteral("STOCK"), stockColumns()));
        int added = 0;
        for (const QByteArray &r : records) {
            const auto v = stockValues(r);
            if (!v)
                break; // a stop record ends the stock items
            ++added;
            setProgress(added);
            ins.exec(*v);
        }
        t.commit();
    } catch (const dos::DosRefusal &e) {
        result = loadFailureText(QStringLiteral("Stock.dat"), 0, e.message());
    } catch (const Error &e) {
        result = loadFailureText(QStringLiteral("Stock.dat"), e);
    }
    setProgress(0);
    setStatus(QString());
    return result;
}

void LoadStock()
{
    const QString path = state().gDOSDir + QStringLiteral("Stock.dat");
    QString result;
    try {
        auto db = db::Database::open(state().gDBPath, db::Database::Mode::Shared);
        if (tablePresent(*db, QStringLiteral("STOCK"))) {
            if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM STOCK LIMIT 1)")).toInt() > 0)
                return;
            const QString file = findDosFile(path);
            if (file.isEmpty() || QFileInfo(file).size() == 0)
                return;
        }
        db.reset();
        // The empty table is tested again inside the load's transaction.
        result = LoadStockFile(path, state().gDBPath, false);
    } catch (const Error &e) {
        result = loadFailureText(QStringLiteral("Stock.dat"), e);
    }
    if (!result.isEmpty())
        showLoadFailure(result);
}

void installJobLoaders()
{
    auto &l = viewkit::jobLoaders();
    l.loadJobLog = [] { LoadJobLog(); };
    l.loadSalesmen = [] { LoadSalesmen(); };
    l.loadStock = [] { LoadStock(); };
    l.setProd = [] { SetProd(); };
}

} // namespace dk::dosimport
