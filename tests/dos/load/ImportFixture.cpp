/*
 * Builds the world for the DOS import tests: a fresh shop database and DOS folder for each test,
 * helpers that read tables back as text, and DOS records built byte by byte at fixed offsets.
 * SetUp opens two connections on the same database file. One sits in the program state for the
 * code under test; the test reads and writes through the other. writeShopThroughTheWriters fills
 * the tables with SQL, then has the program's DOS writers and stock loader turn those rows into
 * DOS files. Most record builders start from a run of blanks and overwrite slices with put, so any
 * field left unset stays blank.
 */
#include "ImportFixture.h"
#include "ShopState.h"

#include "database/ProgramState.h"
#include "dos/files/DosFormat.h"
#include "dos/files/DosFiles.h"
#include "dos/files/EmployeeFile.h"
#include "dos/files/JobRegister.h"
#include "dos/load/DosLoader.h"

#include <QDir>
#include <QFile>

namespace dk::test {

void ImportTest::SetUp()
{
    // The base fixture is set up first, and the folders below are made under its path().
    ServicesTest::SetUp();
    QDir().mkpath(path(QStringLiteral("data")));
    QDir().mkpath(path(QStringLiteral("dos")));
    // The shop database is made in the data folder here, and state().dbPath is read after this
    // call, so it has to come before both opens below.
    useNewShop(path(QStringLiteral("data")), false);
    // The trailing slash lets dos(name) and writeDos join folder and file name by plain
    // concatenation.
    m_dosDir = path(QStringLiteral("dos")) + QLatin1Char('/');
    state().dosDir = m_dosDir;
    state().mode = 1;
    // This opens two connections on one file: state().db is the one program code uses, and m_db is
    // the test's own, so the test reads through a connection separate from the code under test.
    state().db = db::Database::open(state().dbPath);
    m_db = db::Database::open(state().dbPath);
}

void ImportTest::TearDown()
{
    // The test's connection is dropped before the shop is forgotten and the base fixture tears
    // down, which is the reverse of SetUp's order.
    m_db.reset();
    forgetShop();
    ServicesTest::TearDown();
}

void ImportTest::writeDos(const QString &name, const QByteArray &bytes) const
{
    QFile f(m_dosDir + name);
    // Truncate drops any earlier, longer content. A failed ASSERT_TRUE ends only this helper, not
    // the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void ImportTest::writeShopThroughTheWriters()
{
    auto &d = db();
    // The tables are filled with SQL first; later steps read JOBLOG, JOB and MODA back to hand
    // whole rows to the writers.
    d.exec(QStringLiteral("INSERT INTO DEPTS VALUES ('01','PRESS',45.5,30,8), ('02','BINDERY',30,25,7.5)"));
    d.exec(QStringLiteral("INSERT INTO OPN VALUES ('01','001','MAKEREADY',100,'01001'), ('01','002','RUN',90,'01002'), ('02','001','FOLD',100,'02001')"));
    d.exec(QStringLiteral("INSERT INTO DEPTSTD VALUES ('01','001',1500)"));
    d.exec(QStringLiteral("INSERT INTO EMPLOYEES VALUES ('07','JANE DOE','1 MAIN ST','SPRINGFIELD','IL','62701','555-0101','123-45-6789',8)"));
    d.exec(QStringLiteral("INSERT INTO PROD VALUES ('01','BUSINESS CARDS'), ('02','FLYERS')"));
    // CONCUR is emptied first so it holds exactly the five codes inserted next, whatever the new
    // shop started with.
    d.exec(QStringLiteral("DELETE FROM CONCUR"));
    d.exec(QStringLiteral("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('88887',1),('88888',2),('88889',3),('88890',4),('99999',5)"));
    // The second job has a doubled apostrophe in its name, a NULL due date and empty strings, so
    // the Job.log made from it covers quoting and missing fields.
    d.exec(QStringLiteral("INSERT INTO JOBLOG (JOB, STARTDATE, DUEDATE, ACCTNO, ACCTNAME, PRODCODE, PHONE, QUOTENO, ESTCOST, STOCKNO, "
                          "\"DESC\", DESC2, QTY, STATUS, ESTHRS, CSRCODE) VALUES "
                          "('00001234','2007-08-20 00:00:00','2007-09-01 00:00:00','A100','ACME','01','555-0100','Q7',12.5,'0012',"
                          "'CARDS','TWO SIDED',500,0,'3.5','07'), "
                          "('00001235','2007-08-21 00:00:00',NULL,'B200','O''BRIEN & SONS','02','','',0,'0012','FLYERS','',1000,1,'','')"));
    // These are three JOB rows of one job: a labour line, then two rows with ORDERBY 1 and 2 that
    // are handed to the material writer as a pair further down.
    d.exec(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) VALUES "
                          "('00001234','2007-08-27 00:00:00','07','1899-12-30 08:00:00','1899-12-30 09:30:00','01:30','01001',NULL), "
                          "('00001234','2007-08-27 00:00:00','07','2007-08-27 10:00:00','2007-08-27 10:00:00','00:00','0012',1), "
                          "('00001234','2007-08-27 00:00:00','07','2007-08-27 10:00:00','2007-08-27 10:00:00','00:00','500',2)"));
    // MODA gets a labour line and a material use; they are read back by rowid below so moda[0] is
    // the labour line and moda[1] the material.
    d.exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, JOB, OPCODE, MATLCODE, QTY) VALUES "
                          "('2007-08-27 00:00:00','07','1899-12-30 08:00:00','1899-12-30 09:30:00','01:30','00001234','01001',NULL,NULL), "
                          "('2007-08-27 00:00:00','07','2007-08-27 10:00:00','2007-08-27 10:00:00','00:00','00001234',NULL,'0012',500)"));

    // The writers, as the views call them, on this connection.
    const dos::Context ctx{m_dosDir, true, &d};
    // adding is set back to true before every write, so each record goes in as an addition
    // whatever an earlier call left in the variable.
    bool adding = true;
    for (const auto &[id, name, cost, markup, hrs] : {std::tuple{"01", "PRESS", "45.5", "30", "8"}, std::tuple{"02", "BINDERY", "30", "25", "7.5"}}) {
        adding = true;
        // An empty message means the writer succeeded; any text fails the assertion and shows the
        // writer's complaint.
        ASSERT_EQ(dos::writeDOSDept(ctx, {id, name, cost, markup, hrs, QString()}, adding).message(), QString());
    }
    // The same three operations are written in two passes, so the second pass writes operations
    // that are already in the files.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(dos::writeDOSOpn(ctx, {"01", "PRESS", "001", "MAKEREADY", "100", "1500", "001"}).message(), QString());
        ASSERT_EQ(dos::writeDOSOpn(ctx, {"01", "PRESS", "002", "RUN", "90", "", "002"}).message(), QString());
        ASSERT_EQ(dos::writeDOSOpn(ctx, {"02", "BINDERY", "001", "FOLD", "100", "", "001"}).message(), QString());
    }
    adding = true;
    ASSERT_EQ(dos::writeDOSEmpl(ctx, {"07", "JANE DOE", "1 MAIN ST", "SPRINGFIELD", "IL", "62701", "555-0101", "123-45-6789", "8", QString()}, adding).message(), QString());
    for (const auto &[id, desc] : {std::pair{"01", "BUSINESS CARDS"}, std::pair{"02", "FLYERS"}}) {
        adding = true;
        ASSERT_EQ(dos::writeDOSProd(ctx, {id, desc, QString()}, adding).message(), QString());
    }
    ASSERT_EQ(dos::writeDOSConcur(ctx).message(), QString());
    // Job.log is assembled here: a header naming the last record, then one record per JOBLOG row.
    // With the two jobs above, the records are 2 and 3 (the header is record 1), so the header
    // says 3.
    QByteArray register_ = dos::lastRecordHeader(3, dos::kJobLogLength);
    for (const db::Row &r : d.query(QStringLiteral("SELECT * FROM JOBLOG ORDER BY JOB")))
        register_ += dos::jobLogRecordOf(r, QStringLiteral("Job.log"));
    writeDos(QStringLiteral("Job.log"), register_);
    // lines[0] goes in as the labour line and lines[1], lines[2] as the material pair, so ordering
    // by ID has to keep the order of the inserts above.
    const db::Rows lines = d.query(QStringLiteral("SELECT * FROM JOB ORDER BY ID"));
    ASSERT_EQ(dos::writeDOSJobTime(ctx, QStringLiteral("00001234"), lines[0]).message(), QString());
    ASSERT_EQ(dos::writeDOSJobMatl(ctx, lines[1], lines[2]).message(), QString());
    const db::Rows moda = d.query(QStringLiteral("SELECT * FROM MODA ORDER BY rowid"));
    ASSERT_EQ(dos::writeDOSModaTime(ctx, moda[0]).message(), QString());
    ASSERT_EQ(dos::writeDOSModa(ctx, moda[1]).message(), QString());
    // Stock: the DOS record, then the time card's move of its quantities.
    writeDos(QStringLiteral("stock.dat"), stockRecord(StockFields{}));
    // STOCK is emptied so importStock fills it from stock.dat alone.
    d.exec(QStringLiteral("DELETE FROM STOCK"));
    dosimport::DosLoader first;
    first.DosDir = m_dosDir;
    // The loader imports the record just written, which gives the row for 0012 that the UPDATE
    // below adjusts before moveDOSStock works on it.
    ASSERT_TRUE(first.importStock(dos(QStringLiteral("stock.dat")), d, true, true).ok());
    d.exec(QStringLiteral("UPDATE STOCK SET AVAIL = '9.5', USED = '2.5', AUG = '2.5' WHERE STOCKID = '0012'"));
    std::optional<dos::StockFigures> held;
    ASSERT_EQ(dos::moveDOSStock(ctx, {QStringLiteral("0012"), 8, -2.5f, 1.0f, 2.5f}, held).message(), QString());
}

// Values go through QVariant::toString, so numbers and dates show in Qt's text form. An empty
// result gives an empty list.
QStringList rowsOf(db::Database &db, const QString &sql, const QVariantList &params)
{
    QStringList out;
    for (const db::Row &r : db.query(sql, params)) {
        QStringList cells;
        for (const QVariant &v : r.values())
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

int ImportTest::count(const QString &table)
{
    // The table name is spliced into the SQL with arg, not bound, so only fixed table names belong
    // here.
    return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

QStringList ImportTest::everything()
{
    QStringList all;
    // Each entry reads "TABLE:row;row", with rows ordered by the first two columns so the text
    // depends on content rather than insertion order, as long as those columns tell rows apart. An
    // empty table gives just "TABLE:".
    for (const char *t : {"CONCUR", "EMPLOYEES", "DEPTS", "OPN", "DEPTSTD", "PROD", "SALESMEN", "STOCK", "JOBLOG", "JOB", "MODA"})
        all << QString::fromLatin1(t) + QLatin1Char(':') + rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t))).join(QLatin1Char(';'));
    return all;
}

QList<StayingJournal> stayingJournals(const QByteArray &named)
{
    // The second content has mark and step lines carrying base64-encoded names, followed by a
    // plain-text line, so it starts like a journal but cannot be read to its end. holdsBack says
    // which case keeps the named file back.
    return {
        {"a text file of notes", "Order more paper on Monday.\n", false},
        {"a journal of the program's with a line no journal holds",
         "mark " + QByteArray("dos-writes-0001").toBase64() + "\nstep line " + named.toBase64() + " 0 0 0 " + QByteArray("x").toBase64() +
             "  \nnot a journal's line\n",
         true},
    };
}

void plantJournalFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // Truncate replaces the whole of what stood at path; a failed open ends only this helper.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray blanks(int n)
{
    // The record builders start from these spaces, so any field they do not put reads as blanks.
    return QByteArray(n, ' ');
}

QByteArray &put(QByteArray &rec, int offset, const QByteArray &text)
{
    // Overwrites exactly text.size() bytes at offset, so the record keeps its length while the
    // text fits inside it. The text is neither padded nor cut here; callers do that with
    // leftJustified.
    rec.replace(offset, text.size(), text);
    return rec;
}

QByteArray lastRecordHeader(int last, int length)
{
    // Writes a space, the number, then blanks up to length. For example, last 4 and length 255
    // give " 4" followed by 253 spaces. leftJustified does not cut here, so no digits are lost.
    return (" " + QByteArray::number(last)).leftJustified(length, ' ');
}

QByteArray jobLogRecord(const JobFields &f)
{
    // Fields go in by offset, in rising order, onto 255 blanks. Values are not padded: a short
    // value leaves the rest of its slot blank ("ACME PRINTING" fills 42..54 and 55..66 stay
    // blank). A value that runs into the next slot is overwritten there when that field is put.
    QByteArray r = blanks(255);
    const std::pair<int, const QByteArray *> fields[] = {
        {0, &f.job},       {8, &f.start},     {16, &f.proof},   {24, &f.due},     {32, &f.acctNo},  {42, &f.acctName},
        {67, &f.phone},    {81, &f.prodCode}, {83, &f.quoteNo}, {91, &f.estCost}, {99, &f.stock},   {124, &f.desc},
        {171, &f.desc2},   {200, &f.qty},     {210, &f.status}, {211, &f.press},  {219, &f.bind},   {227, &f.dueHour},
        {229, &f.estHrs},  {237, &f.csr}};
    for (const auto &[at, v] : fields)
        put(r, at, *v);
    return r;
}

QByteArray mbfBytes(double value)
{
    // The value is narrowed to float first, so the bytes are those dos::mbfSingle makes of the
    // single-precision figure.
    return dos::mbfSingle(float(value));
}

QByteArray salesmanRecord(const QByteArray &id, const QByteArray &name, const QByteArray &ssn)
{
    // Makes 103 bytes: id in 0..1, name in 2..26, ssn in 92..102. Each value is cut or padded to
    // its width, so a long name cannot spill into later fields.
    QByteArray r = blanks(103);
    put(r, 0, id.leftJustified(2, ' ', true));
    put(r, 2, name.leftJustified(25, ' ', true));
    put(r, 92, ssn.leftJustified(11, ' ', true));
    return r;
}

QByteArray productRecord(const QByteArray &code, const QByteArray &desc)
{
    // Makes 43 bytes: code in 0..1, byte 2 left blank, description in 3..42.
    QByteArray r = blanks(43);
    put(r, 0, code.leftJustified(2, ' ', true));
    put(r, 3, desc.leftJustified(40, ' ', true));
    return r;
}

QByteArray detailRecord(const QByteArray &empl, const QByteArray &date, const QByteArray &start, const QByteArray &end,
                        const QByteArray &elapsed, const QByteArray &code)
{
    // Makes 35 bytes: the employee id at 0 and again at 2, date at 4, start at 12, end at 17,
    // elapsed at 22, and the code padded to 8 at 27, ending the record exactly. Only the code is
    // padded, so the other values must come at their widths.
    QByteArray r = blanks(35);
    put(r, 0, empl);
    put(r, 2, empl);
    put(r, 4, date);
    put(r, 12, start);
    put(r, 17, end);
    put(r, 22, elapsed);
    put(r, 27, code.leftJustified(8, ' '));
    return r;
}

QByteArray modaLine(const QByteArray &empl, const QByteArray &start, const QByteArray &end, const QByteArray &elapsed,
                    const QByteArray &job, const QByteArray &code, const QByteArray &qty)
{
    QByteArray r = blanks(46);
    put(r, 0, empl + empl);
    put(r, 5, start);
    put(r, 11, end);
    put(r, 17, elapsed);
    put(r, 23, job);
    put(r, 32, code.leftJustified(5, ' '));
    put(r, 38, qty.leftJustified(8, ' '));
    return r + "\r\n";
}

QByteArray employeeHeaderRecord(int last)
{
    return dos::employeeHeader(last);
}

QByteArray employeeRecord(int number, const QByteArray &id, const QByteArray &name, const QByteArray &hours)
{
    // Makes 112 bytes: the number left-justified to 3 without cutting, id at 3, name cut or padded
    // to 25 at 5, and hours padded to 5 at 107, filling the record's last bytes.
    QByteArray r = blanks(112);
    put(r, 0, QByteArray::number(number).leftJustified(3, ' '));
    put(r, 3, id);
    put(r, 5, name.leftJustified(25, ' ', true));
    put(r, 107, hours.leftJustified(5, ' '));
    return r;
}

} // namespace dk::test
