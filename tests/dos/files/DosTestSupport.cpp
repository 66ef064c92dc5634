/*
 * Builds, straight from the record layouts, the expected bytes and the database rows that the DOS
 * file tests compare against, and provides a fixture that points the program state at a fresh DOS
 * folder with no database. The byte builders never call the writers, so a writer's output is
 * checked against an independent picture of its record. everyWriteBack hands back calls that the
 * tests run later, each holding its own copy of the context. DosTest::SetUp must run before any
 * helper that uses m_dosDir, and makeDatabase swaps the state's empty connection for an open one.
 */
#include "DosTestSupport.h"

#include "dos/files/DosFiles.h"

#include "database/ProgramState.h"
#include "dos/files/DosFile.h"
#include "dos/files/WriteBack.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <memory>

namespace dk::test {

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

QByteArray field(const QByteArray &text, int width)
{
    // The third argument truncates, so text longer than width is cut to width; for example
    // field("abc", 5) gives "abc  ".
    return text.leftJustified(width, ' ', true);
}

QByteArray &put(QByteArray &rec, int offset, const QByteArray &bytes)
{
    // Overwrites bytes.size() bytes starting at offset, so the record keeps its length as long as
    // the bytes fit inside it.
    rec.replace(offset, bytes.size(), bytes);
    return rec;
}

QByteArray mbf(double value)
{
    // A zero value leaves all four bytes zero, and so does its exponent byte.
    QByteArray b(4, '\0');
    if (value == 0)
        return b;
    int e = 0;
    const double m = std::frexp(std::fabs(value), &e); // |value| = m * 2^e, m in [0.5, 1)
    // frexp puts the leading 1 bit at the half, so 2m-1 drops that implied bit and leaves the 23
    // stored bits. Take 12.5: m is 0.78125 and e is 4, 2m-1 is 0.5625, and times 2^23 that gives
    // 0x480000.
    const quint32 fraction = quint32(std::llround((2 * m - 1) * 8388608.0)); // 23 bits after the leading 1
    b[0] = char(fraction & 0xFF);
    b[1] = char((fraction >> 8) & 0xFF);
    // The low fraction byte comes first, and the top byte holds the last 7 fraction bits with the
    // sign in bit 7. For 12.5 the bytes are 00 00 48, then e+128 gives 132.
    b[2] = char(((fraction >> 16) & 0x7F) | (value < 0 ? 0x80 : 0));
    b[3] = char(e + 128);
    return b;
}

QByteArray int16le(int value)
{
    // Going through qint16 wraps the value to 16 bits. So -2 becomes 0xFFFE and is written low
    // byte first as FE FF.
    const quint16 u = quint16(qint16(value));
    QByteArray b(2, '\0');
    b[0] = char(u & 0xFF);
    b[1] = char(u >> 8);
    return b;
}

dk::db::Row row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    // The names list is shared through the pointer, and each name sits at the same index as its
    // value.
    auto names = std::make_shared<QStringList>();
    QVariantList vals;
    for (const auto &[n, v] : values) {
        *names << QString::fromLatin1(n);
        vals << v;
    }
    return dk::db::Row(names, vals);
}

dk::db::Row everyColumnRow()
{
    const QDate day(2007, 8, 27);
    return row({{"JOB", "00001234"}, {"EMPLID", "07"}, {"DATE", day}, {"LOGINTIME", QDateTime(day, QTime(8, 0))},
                {"LOGOUTTIME", QDateTime(day, QTime(9, 0))}, {"ELAPSED", "01:00"}, {"CODE", "01002"}, {"OPCODE", "01002"},
                {"MATLCODE", "0012"}, {"QTY", 5}, {"TERMID", "00"}, {"TIME", QTime(8, 0)}, {"DESC", "Gloss"}, {"SIZE", "A4"},
                {"STOCKID", "0012"}, {"AVAIL", 1}, {"USED", 1}, {"JAN", 1}, {"FEB", 1}, {"MAR", 1}, {"APR", 1}, {"MAY", 1},
                {"JUN", 1}, {"JUL", 1}, {"AUG", 1}, {"SEP", 1}, {"OCT", 1}, {"NOV", 1}, {"DEC", 1}, {"STATUS", 0},
                {"STARTDATE", day}, {"PROOFDATE", QVariant()}, {"DUEDATE", day}, {"PRESSDATE", QVariant()}, {"BINDDATE", QVariant()},
                {"DUETIME", QVariant()}, {"ACCTNO", "A1"}, {"ACCTNAME", "Client"}, {"PHONE", ""}, {"PRODCODE", "1"},
                {"QUOTENO", ""}, {"STOCKNO", "12"}, {"DESC2", ""}, {"ESTHRS", ""}, {"CSRCODE", ""}, {"ESTCOST", 10}});
}

QDate writeBackDay()
{
    return QDate(2007, 8, 27);
}

std::vector<std::pair<const char *, std::function<QString()>>> everyWriteBack(const dk::dos::Context &ctx)
{
    using namespace dk::dos;
    // A static local lives past the return and needs no capture. Each lambda that passes it sets
    // it to true right before its call, whatever an earlier call may have left in it.
    static bool adding;
    const QDate kDay = writeBackDay();
    const auto anyRow = [] { return everyColumnRow(); };
    const JobLine line{"00001234", {"07", kDay, "08:00", "09:00", "01:00", "01002"}, {"07", kDay, "08:00", "09:00", "01:00", "01002"}};
    // Each lambda copies ctx and the dates, because it runs after this function has returned.
    return {
        {"WriteDOSEmplMinutes", [ctx, kDay] { return writeDOSEmplMinutes(ctx, "07", kDay, "01:00").message(); }},
        {"WriteDOSModaTime", [ctx, anyRow] { return writeDOSModaTime(ctx, anyRow()).message(); }},
        {"WriteDOSJobTime", [ctx, anyRow] { return writeDOSJobTime(ctx, "00001234", anyRow()).message(); }},
        {"WriteDOSModa", [ctx, anyRow] { return writeDOSModa(ctx, anyRow()).message(); }},
        {"WriteDOSInv", [ctx, anyRow] { return writeDOSInv(ctx, anyRow()).message(); }},
        {"WriteDOSJobMatl", [ctx, anyRow] { return writeDOSJobMatl(ctx, anyRow(), anyRow()).message(); }},
        {"MoveDOSStock", [ctx] { std::optional<StockFigures> held; return moveDOSStock(ctx, {"0012", 8, -1, -1, 1}, held).message(); }},
        {"WriteDOSJobLine", [ctx, line] { adding = true; return writeDOSJobLine(ctx, line, adding, 0).message(); }},
        {"DeleteDOSJobLine", [ctx, line] { return deleteDOSJobLine(ctx, line).message(); }},
        {"WriteDOSJobHis", [ctx, anyRow] { return writeDOSJobHis(ctx, anyRow()).message(); }},
        {"DeleteDOSJobLog", [ctx] { return deleteDOSJobLog(ctx, "00001234").message(); }},
        {"DeleteDOSJob", [ctx] { return deleteDOSJob(ctx, "00001234").message(); }},
        {"ArchiveDOSJobDetail", [ctx] { return archiveDOSJobDetail(ctx, "00001234").message(); }},
        {"FlagDosJobLog", [ctx] { return flagDosJobLog(ctx, "00001234").message(); }},
        {"WriteDOSDept", [ctx] { adding = true; return writeDOSDept(ctx, {"01", "Press", "1", "1", "1", ""}, adding).message(); }},
        {"DeleteDOSDept", [ctx] { return deleteDOSDept(ctx, "01", "Press").message(); }},
        {"WriteDOSOpn", [ctx] { return writeDOSOpn(ctx, {"01", "Press", "1", "Run", "1", "1", "001"}).message(); }},
        {"DeleteDOSOpn", [ctx] { return deleteDOSOpn(ctx, {"01", "Press", "1", "Run", "1", "1", "001"}).message(); }},
        {"WriteDOSEmpl", [ctx] { adding = true; return writeDOSEmpl(ctx, {"07", "Ann", "", "", "", "", "", "", "8", ""}, adding).message(); }},
        {"DeleteDOSEmpl", [ctx] { return deleteDOSEmpl(ctx, "07").message(); }},
        {"WriteDOSProd", [ctx] { adding = true; return writeDOSProd(ctx, {"07", "Forms", ""}, adding).message(); }},
        {"DeleteDOSProd", [ctx] { return deleteDOSProd(ctx, "07", "Forms").message(); }},
        {"WriteDOSConcur", [ctx] { return writeDOSConcur(ctx).message(); }},
    };
}

dk::dos::Context dosContext()
{
    const auto &s = dk::state();
    // The database pointer does not own the connection, and it is null unless makeDatabase ran
    // after SetUp.
    return {s.dosDir, s.compatible(), s.db.get()};
}

void DosTest::SetUp()
{
    ServicesTest::SetUp();
    m_dosDir = path(QStringLiteral("dos/"));
    QDir().mkpath(m_dosDir);
    auto &s = dk::state();
    s.mode = 1;
    s.dosDir = m_dosDir;
    // Clearing the path and connection means the writers see no database unless a test calls
    // makeDatabase.
    s.dbPath.clear();
    s.db.reset();
    // Sets the lock wait to 3000 ms for every test of this fixture.
    dk::dos::setLockWaitMs(3000);
}

void DosTest::TearDown()
{
    auto &s = dk::state();
    // Puts the state back to no mode, folder or database before the base teardown, so the next
    // test starts clean.
    s.db.reset();
    s.mode = 0;
    s.dosDir.clear();
    s.dbPath.clear();
    ServicesTest::TearDown();
}

void DosTest::writeDos(const QString &name, const QByteArray &bytes) const
{
    QFile f(m_dosDir + name);
    // Inside a void helper, ASSERT_TRUE returns from this function only, not from the test.
    // Truncate makes the new bytes replace the whole file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray DosTest::readDos(const QString &name) const
{
    QFile f(m_dosDir + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

bool DosTest::hasDos(const QString &name) const
{
    return QFile::exists(m_dosDir + name);
}

QMap<QString, QByteArray> DosTest::snapshot() const
{
    QMap<QString, QByteArray> files;
    // Hidden files are included. A QMap is ordered by name, so two snapshots are equal only when
    // they hold the same names with the same bytes.
    for (const QString &n : QDir(m_dosDir).entryList(QDir::Files | QDir::Hidden))
        files.insert(n, readDos(n));
    return files;
}

void DosTest::makeDatabase()
{
    auto &s = dk::state();
    s.dbPath = path(QStringLiteral("hvdata.db"));
    // The handle from create is closed at once, so the state holds only the connection from open.
    dk::db::Database::create(s.dbPath)->close();
    s.db = dk::db::Database::open(s.dbPath);
}

} // namespace dk::test
