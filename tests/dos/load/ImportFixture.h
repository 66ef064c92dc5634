#pragma once

#include "DosStock.h"
#include "TestServices.h"

#include "platform/db/Database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <ostream>

namespace dk::test {

// The rows of a query on db as text, one "a|b|c" line each, Null as "<null>".
QStringList rowsOf(db::Database &db, const QString &sql, const QVariantList &params = {});

// A new shop database (dbPath, open as db) and an empty DOS folder
// (dosDir), compatible mode, today 27 August 2007.
class ImportTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dos(const QString &name) const { return m_dosDir + name; }
    void writeDos(const QString &name, const QByteArray &bytes) const;
    db::Database &db() { return *m_db; }
    // rowsOf the test's own connection.
    QStringList rows(const QString &sql, const QVariantList &params = {}) { return rowsOf(*m_db, sql, params); }
    int count(const QString &table);
    // Every table the DOS files fill, as text, for "nothing changed" checks.
    QStringList everything();
    // A small shop in the database (departments with operations and a
    // standard, an employee, products, the break codes, two jobs, a labour
    // line and a material use of job 1234 on 27 August 2007) and the DOS
    // files the program's own writers make of it, as a shop running both
    // versions has them: Dept.dat, DeptHrs.dat, PRE01.dat, PRE01.std,
    // BIN02.dat, Employee.dat, Product.dat, concur.brk, Job.log,
    // 00001234.dat, moda0827.07, inv0827.07, 0707.emp and stock.dat.
    void writeShopThroughTheWriters();

    QString m_dosDir;
    std::unique_ptr<db::Database> m_db; // the test's own connection
};

// ---- Files that stay under a journal's name -------------------------------

// What stands under "dos-writes-0001.journal" in the data folder: a file
// that is no journal of the program's (it holds nothing back), or a journal
// of the program's that cannot be read whole (it holds back the one DOS file
// its step names).
struct StayingJournal {
    const char *file;
    QByteArray content;
    bool holdsBack;
};
QList<StayingJournal> stayingJournals(const QByteArray &named);
// Writes content at path, in place of what stood there.
void plantJournalFile(const QString &path, const QByteArray &content);

// ---- Byte-built records, as the DOS programs write them ---------------------

QByteArray blanks(int n);
QByteArray &put(QByteArray &rec, int offset, const QByteArray &text);
QByteArray lastRecordHeader(int last, int length);

struct JobFields {
    QByteArray job = "00001234", start = "08/20/07", proof = "        ", due = "09/01/07", acctNo = "A100", acctName = "ACME PRINTING",
               phone = "555-0100", prodCode = "01", quoteNo = "Q77", estCost = "12.50", stock = "0012", desc = "BUSINESS CARDS",
               desc2 = "TWO SIDED", qty = "500", status = "0", press = "", bind = "", dueHour = "00", estHrs = "3.5", csr = "07";
};
QByteArray jobLogRecord(const JobFields &f);

// A stock record: StockFields and stockRecord (DosStock.h).
QByteArray mbfBytes(double value);

QByteArray salesmanRecord(const QByteArray &id, const QByteArray &name, const QByteArray &ssn = QByteArray());
QByteArray productRecord(const QByteArray &code, const QByteArray &desc);
QByteArray detailRecord(const QByteArray &empl, const QByteArray &date, const QByteArray &start, const QByteArray &end,
                        const QByteArray &elapsed, const QByteArray &code);
QByteArray modaLine(const QByteArray &empl, const QByteArray &start, const QByteArray &end, const QByteArray &elapsed,
                    const QByteArray &job, const QByteArray &code, const QByteArray &qty = QByteArray());
QByteArray employeeRecord(int number, const QByteArray &id, const QByteArray &name, const QByteArray &hours);
QByteArray employeeHeaderRecord(int last);

} // namespace dk::test

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(", ").toStdString() << ']';
}
