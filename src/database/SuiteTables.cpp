/*
 * Defines the layouts of the suite's other tables, gathered in one list by suiteLayouts, together
 * with the creation of PROD and a one-off fill-out of short PRODUCTID keys. The helpers txt, of
 * and ix shorten the definitions. Fields made with txt take empty text, while those made directly
 * with FieldDef::text (key and name fields of OPN, EMPLOYEES, DEPTS and PROD) do not. modaLayout
 * serves three tables with the same columns, and only MODA gets the ID field and two more indexes.
 * fillOutProductKeys reads the keys once without a transaction and writes only when some key needs
 * filling out.
 */
#include "SuiteTables.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlNames.h"
#include "platform/text/Numbers.h"

namespace dk {

using namespace db;

namespace {
FieldDef txt(const char *n, int size) { return FieldDef::text(n, size).zeroLength(); }
FieldDef of(const char *n, FieldType t) { return FieldDef::of(n, t); }
// primary and unique default to false. The fields keep the order given, which is the column order
// of a compound index.
IndexDef ix(const char *name, std::initializer_list<const char *> fields, bool primary = false, bool unique = false)
{
    IndexDef i{QString::fromLatin1(name), {}, primary, unique};
    for (const char *f : fields)
        i.fields << QString::fromLatin1(f);
    return i;
}
} // namespace

// suiteLayouts calls it with no name, as well as with MODASTD and MODATEMP.
TableDef modaLayout(const QString &name)
{
    TableDef t;
    t.name = name;
    t.fields << of("DATE", FieldType::DateTime) << txt("EMPLID", 4)
             << of("LOGINTIME", FieldType::DateTime) << of("LOGOUTTIME", FieldType::DateTime)
             << txt("SLOGINTIME", 5) << txt("SLOGOUTTIME", 5) << txt("ELAPSED", 10)
             << txt("JOB", 8) << txt("OPCODE", 10) << txt("MATLCODE", 10)
             << of("QTY", FieldType::Double) << of("TERM", FieldType::Integer) << of("TIMESTAMP", FieldType::Double);
    // The labour lines of JOB name the transaction that mirrors them by this key.
    const bool moda = sameSqlName(name, u"MODA");
    if (moda)
        t.fields << of("ID", FieldType::AutoNumber);
    // All three tables get these three indexes.
    t.indexes << ix("DATE", {"DATE"}) << ix("EMPLID", {"EMPLID"}) << ix("JOB", {"JOB"});
    // The labour hours the pivot sums, read from the index alone, a year's
    // entries found by their dates.
    // An employee's entries of a day or a span, as the shift screens read them.
    if (moda)
        t.indexes << ix("LabourHours", {"DATE", "OPCODE", "EMPLID", "JOB", "ELAPSED", "SLOGINTIME", "SLOGOUTTIME"})
                  << ix("EmplDate", {"EMPLID", "DATE"});
    return t;
}

TableDef invLayout()
{
    TableDef t;
    t.name = QStringLiteral("INV");
    t.fields << of("DATE", FieldType::DateTime) << txt("TERMID", 4) << txt("EMPLID", 4) << of("TIME", FieldType::DateTime)
             << txt("JOB", 8) << txt("MATLCODE", 10) << txt("DESC", 22) << txt("SIZE", 13) << of("QTY", FieldType::Double);
    t.indexes << ix("JOB", {"JOB"});
    return t;
}

TableDef wipOpnLayout()
{
    TableDef t;
    t.name = QStringLiteral("WIP_OPN");
    t.fields << txt("JOB", 8) << txt("EMPLID", 4) << txt("TERMID", 4) << of("DATE", FieldType::DateTime)
             << txt("DEPTID", 2) << txt("OPN", 3) << of("STARTTIME", FieldType::DateTime);
    t.indexes << ix("JOB", {"JOB"}) << ix("TERMID", {"TERMID"});
    return t;
}

TableDef emplSummaryLayout()
{
    TableDef t;
    t.name = QStringLiteral("EMPL_SUMMARY");
    t.fields << txt("EmplNo", 4) << of("DATE", FieldType::DateTime) << of("MINUTES", FieldType::Long);
    t.indexes << ix("EmplDate", {"EmplNo", "DATE"});
    return t;
}

TableDef emplStdLayout()
{
    TableDef t;
    t.name = QStringLiteral("EMPLSTD");
    // EMPLSTD is the only layout here without an index.
    t.fields << txt("EMPLID", 4) << txt("DEPTID", 2) << txt("OPN", 3) << of("STD", FieldType::Single);
    return t;
}

TableDef emplStdDetlLayout()
{
    TableDef t;
    t.name = QStringLiteral("EMPLSTDDETL");
    t.fields << txt("EMPLID", 4) << txt("DEPTID", 2) << txt("OPN", 3) << of("DATE", FieldType::DateTime)
             << of("STD", FieldType::Single) << of("TIME", FieldType::Long);
    // The production analysis sums quantity and time per employee and
    // operation in this order, from the index alone.
    t.indexes << ix("DATE", {"DATE"}) << ix("Analysis", {"EMPLID", "DEPTID", "OPN", "DATE", "STD", "TIME"});
    return t;
}

TableDef deptStdDetlLayout()
{
    TableDef t;
    t.name = QStringLiteral("DEPTSTDDETL");
    t.fields << txt("DEPTID", 2) << txt("OPN", 3) << of("DATE", FieldType::DateTime)
             << of("STD", FieldType::Single) << of("TIME", FieldType::Long);
    t.indexes << ix("DATE", {"DATE"}) << ix("Analysis", {"DEPTID", "OPN", "DATE", "STD", "TIME"});
    return t;
}

TableDef opnLayout()
{
    TableDef t;
    t.name = QStringLiteral("OPN");
    t.fields << FieldDef::text("DEPTID", 2) << FieldDef::text("OPN", 3) << txt("DESC", 30)
             << of("PERCENT", FieldType::Byte) << txt("OpCode", 5);
    // A primary key on the pair DEPTID and OPN, with a separate index on each of the two fields.
    t.indexes << ix("PrimaryKey", {"DEPTID", "OPN"}, true) << ix("DEPTID", {"DEPTID"}) << ix("OPN", {"OPN"});
    return t;
}

TableDef deptStdLayout()
{
    TableDef t;
    t.name = QStringLiteral("DEPTSTD");
    t.fields << txt("DEPTID", 2) << txt("OPN", 3) << of("STD", FieldType::Single);
    t.indexes << ix("PrimaryKey", {"DEPTID", "OPN"}, true);
    return t;
}

TableDef employeesLayout()
{
    TableDef t;
    t.name = QStringLiteral("EMPLOYEES");
    t.fields << FieldDef::text("EMPLID", 2) << FieldDef::text("NAME", 25) << txt("ADDRESS", 25) << txt("CITY", 25)
             << txt("STATE", 2) << txt("ZIP", 10) << txt("PHONE", 14) << txt("SSN", 11) << of("HRSPERDAY", FieldType::Single);
    // Index0 is EMPLOYEES' primary key, on EMPLID.
    t.indexes << ix("Index0", {"EMPLID"}, true);
    return t;
}

TableDef concurLayout()
{
    TableDef t;
    t.name = QStringLiteral("CONCUR");
    t.fields << txt("OPCODE", 8) << of("RECNUM", FieldType::Integer);
    t.indexes << ix("OPCODE", {"OPCODE"}) << ix("RECNUM", {"RECNUM"});
    return t;
}

TableDef ordersLayout()
{
    TableDef t;
    t.name = QStringLiteral("ORDERS");
    t.fields << txt("ORDERNO", 8) << txt("QUOTEORJOB", 1) << of("PARTNO", FieldType::Integer)
             << txt("PURCHASEORDER", 25) << txt("SHIPTONAME", 40);
    t.indexes << ix("ORDERNO", {"ORDERNO"});
    return t;
}

TableDef deptsLayout()
{
    TableDef t;
    t.name = QStringLiteral("DEPTS");
    t.fields << FieldDef::text("DEPTID", 2) << FieldDef::text("DEPT", 24) << of("CostPerHour", FieldType::Single)
             << of("PercentMarkup", FieldType::Single) << of("HrsDay", FieldType::Single);
    // The third argument makes DEPTID the primary key, not a plain unique index; PRODUCTID in PROD
    // is set up the same way.
    t.indexes << ix("DEPTID", {"DEPTID"}, true);
    return t;
}

TableDef prodLayout()
{
    TableDef t;
    t.name = QStringLiteral("PROD");
    t.fields << FieldDef::text("PRODUCTID", 2) << txt("DESC", 40);
    t.indexes << ix("PRODUCTID", {"PRODUCTID"}, true);
    return t;
}

QList<TableDef> suiteLayouts()
{
    // Sixteen layouts: the three MODA tables first, then the rest in a fixed order.
    return {modaLayout(), modaLayout(QStringLiteral("MODASTD")), modaLayout(QStringLiteral("MODATEMP")), invLayout(),
            wipOpnLayout(), emplSummaryLayout(), emplStdLayout(), emplStdDetlLayout(), deptStdDetlLayout(),
            opnLayout(), deptStdLayout(), employeesLayout(), concurLayout(), ordersLayout(), deptsLayout(), prodLayout()};
}

bool createProdTable(Database &db)
{
    try {
        // A PROD that is already there is left as it is, whatever its layout.
        if (!db.hasTable(QStringLiteral("PROD")))
            db.createTable(prodLayout());
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

bool fillOutProductKeys(Database &db)
{
    try {
        if (!db.hasTable(QStringLiteral("PROD")))
            return true;
        const TableDef prod = db.tableDef(QStringLiteral("PROD"));
        const FieldDef *key = prod.field(QStringLiteral("PRODUCTID"));
        // width is PRODUCTID's text size, or 0 when the field is missing or not text.
        const int width = key && key->type == FieldType::Text ? key->size : 0;
        // The keys to fill out, as they stand, whose full key no product
        // holds: none (every start after the first) takes no write lock
        // from the other stations.
        const auto shortKeys = [&] {
            QStringList stored;
            for (const Row &r : db.query(QStringLiteral("SELECT PRODUCTID FROM PROD WHERE PRODUCTID IS NOT NULL")))
                stored << r.text(QStringLiteral("PRODUCTID"));
            QStringList found;
            for (const QString &id : stored) {
                const QString full = text::keyForm(id, width);
                // A key is taken only when its filled form differs from it, fits the column and
                // belongs to no stored row. With "7" and "07" both stored, "7" is left as it is.
                if (full != id && full.size() <= width && !stored.contains(full))
                    found << id;
            }
            return found;
        };
        // shortKeys runs twice: here outside the transaction, to leave early with nothing written,
        // and again inside it.
        if (shortKeys().isEmpty())
            return true;
        Transaction t(db);
        // Read again under the lock: " 7" and "7" both fill out to "07",
        // which the first takes.
        for (const QString &id : shortKeys()) {
            const QString full = text::keyForm(id, width);
            // A key whose filled form is already taken keeps its short form, and no row is merged
            // or deleted.
            if (!db.first(QStringLiteral("SELECT 1 FROM PROD WHERE PRODUCTID = ?"), {full}))
                db.exec(QStringLiteral("UPDATE PROD SET PRODUCTID = ? WHERE PRODUCTID = ?"), {full, id});
        }
        t.commit();
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

} // namespace dk
