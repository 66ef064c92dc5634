// DOS files that are not what their layouts say: each is refused by the
// refresh and the full import with a message naming the file and the
// record, and the database is left exactly as it was. What the DOS files
// really hold (blank optional fields, padding, gaps, the line break a
// rewrite leaves) still loads.
#include "ImportFixture.h"

#include "database/ProgramState.h"
#include "dos/files/DosFiles.h"
#include "dos/files/DosFormat.h"
#include "dos/files/RecordLayouts.h"
#include "dos/load/LoadSupport.h"
#include "dos/load/DosLoader.h"
#include "dos/load/PeriodicLoads.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>

using namespace dk;
using namespace dk::test;
using namespace dk::dosimport;

namespace {
const QDate kToday(2007, 8, 27);

// Which load reads the file.
enum class Load {
    Refresh, // the start-up refresh: break codes, employees, job log, today's day file and detail files
    Stock,   // the refresh of chosen items: the stock file
    Import,  // the full import: every file
    Minutes, // the time card's booking of minutes: the employee's minutes file
};

using Change = std::function<QByteArray(QByteArray)>;

// The bytes with text written over them at offset.
Change over(qsizetype offset, const QByteArray &text)
{
    return [=](QByteArray b) { return b.replace(offset, text.size(), text); };
}

Change cutTo(qsizetype size)
{
    return [=](QByteArray b) { return b.left(size); };
}

QByteArray randomBytes(int n, quint32 seed, bool withLineBreaks)
{
    QRandomGenerator rng(seed);
    QByteArray b(n, '\0');
    for (char &c : b) {
        do
            c = char(rng.bounded(256));
        while (!withLineBreaks && (c == '\r' || c == '\n'));
    }
    return b;
}

class HostileFiles : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        writeShopThroughTheWriters();
        ASSERT_FALSE(HasFatalFailure());
        writeDos(QStringLiteral("Salesman.dat"), salesmanRecord("01", "SMITH", "123-45-6789") + salesmanRecord("02", "JONES"));
        // The database holds what the files hold.
        const QString text = load(Load::Import);
        ASSERT_EQ(text, QString());
    }

    QByteArray dosBytes(const QString &name)
    {
        QFile f(dos(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The load's joined texts; a load that fails rolls back.
    QString load(Load which)
    {
        DosLoader c;
        c.DosDir = m_dosDir;
        if (which == Load::Refresh) {
            const RefreshRun run = runRefreshLoads(c, {state().dbPath, m_dosDir, kToday, true, true}, nullptr);
            return run.errors;
        }
        if (which == Load::Minutes)
            return dos::writeDOSEmplMinutes({m_dosDir, true, &db()}, QStringLiteral("07"), kToday, QStringLiteral("00:10")).message();
        db::Transaction t(db());
        const Outcome o = which == Load::Stock ? c.importStock(dos(QStringLiteral("stock.dat")), db(), true, true) : c.importAll(db());
        if (!o.ok())
            return o.message().isEmpty() ? o.errorDescription() : o.message();
        t.commit();
        return {};
    }
};
} // namespace

TEST_F(HostileFiles, ARecordThatIsNotWhatItsLayoutSaysIsRefusedAndNothingChanges)
{
    struct Case {
        const char *what;
        QString file;
        Change change;
        Load load;
        QStringList says; // besides the file's name
    };
    const QByteArray binaryLines = [] {
        QByteArray b;
        for (int i = 0; i < 5; ++i)
            b += randomBytes(4, 7 + i, false) + "\r\n";
        return b;
    }();
    const int detail = 35, job = 255, line = 48;
    const QList<Case> cases = {
        {"five short random binary lines", "concur.brk", [&](QByteArray) { return binaryLines; }, Load::Refresh, {"line 1", "break code"}},
        {"a break code cut short", "concur.brk", cutTo(16), Load::Refresh, {"line 3", "\"88\""}},
        {"a blank header", "00001234.dat", over(0, QByteArray(detail, ' ')), Load::Refresh, {"first record"}},
        {"a header of 99", "00001234.dat", over(0, " 99"), Load::Refresh, {"names record 99"}},
        {"the last line cut short", "00001234.dat", [&](QByteArray b) { return b.left(b.size() - 10); }, Load::Refresh, {"names record 4"}},
        {"a date that is no date", "00001234.dat", over(detail + 4, "13/45/07"), Load::Refresh, {"record 2", "date"}},
        {"a control character in a code", "00001234.dat", over(2 * detail + 28, "\x1b"), Load::Refresh, {"record 3", "control"}},
        {"an elapsed time that is no time", "00001234.dat", over(detail + 22, "1:3x "), Load::Refresh, {"record 2", "elapsed"}},
        {"an employee key of two ids", "00001234.dat", over(detail + 2, "09"), Load::Refresh, {"record 2", "\"0709\""}},
        {"a register cut short", "Job.log", [&](QByteArray b) { return b.left(b.size() - 100); }, Load::Refresh, {"names record 3"}},
        {"a header of 99999", "Job.log", over(0, " 99999"), Load::Refresh, {"names record 99999"}},
        {"random bytes", "Job.log", [](QByteArray) { return randomBytes(3000, 42, true); }, Load::Refresh, {"first record"}},
        {"a negative job number", "Job.log", over(job, "-0001234"), Load::Refresh, {"record 2", "\"-0001234\""}},
        {"a start date that is no date", "Job.log", over(2 * job + 8, "AB/CD/EF"), Load::Refresh, {"record 3", "start date"}},
        {"a quantity that is no number", "Job.log", over(job + 200, "5OO"), Load::Refresh, {"record 2", "quantity"}},
        {"a control character in a name", "Job.log", over(job + 45, "\x07"), Load::Refresh, {"record 2", "client name"}},
        {"a day file cut short", "moda0827.07", cutTo(line + 20), Load::Refresh, {"line 2", "cut short"}},
        {"a time that is no time", "moda0827.07", over(5, "8x:00"), Load::Refresh, {"line 1", "start time"}},
        {"a quantity that is no number", "moda0827.07", over(line + 38, "ABC"), Load::Refresh, {"line 2", "quantity"}},
        {"a line one character short", "moda0827.07", [](QByteArray b) { return b.remove(10, 1); }, Load::Refresh, {"line 1"}},
        {"a header naming too many employees", "Employee.dat", over(5, dos::int16Bytes(5)), Load::Refresh, {"names record 5"}},
        {"hours that are no number", "Employee.dat", over(112 + 107, "X"), Load::Refresh, {"record 2", "hours"}},
        {"an employee id of letters", "Employee.dat", over(112 + 3, "A7"), Load::Refresh, {"record 2", "employee id"}},
        {"a stock file cut short", "stock.dat", cutTo(200), Load::Stock, {"record 1 is cut short"}},
        {"a control character in a description", "stock.dat", over(60, "\x01"), Load::Stock, {"record 1", "description"}},
        {"a product header of 99", "Product.dat", over(0, "99"), Load::Import, {"names record 99"}},
        {"a control character in a product", "Product.dat", over(43 + 10, "\x1f"), Load::Import, {"record 2"}},
        {"a salesman file cut short", "Salesman.dat", cutTo(150), Load::Import, {"record 2 is cut short"}},
        {"a cost per hour that is no number", "Dept.dat", over(26, "ab    "), Load::Import, {"record 1", "cost per hour"}},
        {"hours per day that are no number", "DeptHrs.dat", over(6, "xx"), Load::Import, {"record 2", "hours per day"}},
        {"a percent that is no number", "PRE01.dat", [](QByteArray b) { return b.replace("100\r\n", "1O0\r\n"); }, Load::Import,
         {"line 29", "percent"}},
        {"a key of another department", "PRE01.dat", [](QByteArray b) { return b.replace("01001\r\n", "02001\r\n"); }, Load::Import,
         {"line 1", "\"02001\""}},
        {"a standard that is no number", "PRE01.std", over(3, "15x0      "), Load::Import, {"record 1", "standard"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(k.file, QLatin1String(k.what)).toStdString());
        const QByteArray good = dosBytes(k.file);
        ASSERT_FALSE(good.isEmpty());
        writeDos(k.file, k.change(good));
        const QStringList before = everything();

        const QString text = load(k.load);
        EXPECT_TRUE(text.contains(k.file)) << text.toStdString();
        for (const QString &piece : k.says)
            EXPECT_TRUE(text.contains(piece)) << text.toStdString();
        EXPECT_EQ(everything(), before);
        writeDos(k.file, good);
    }
    EXPECT_EQ(load(Load::Import), QString()) << "every file put back loads again";
}

// A key field that holds a number in another form than the one its file
// keeps keys in (blanks before the digits, a sign, a point, fewer digits) is
// refused by the loads that read it, naming the file, the record and the
// key as it stands: it is never read as the number it may stand for, which
// would load it over the record of that key ("    1234" over 00001234).
TEST_F(HostileFiles, AKeyInAnotherFormIsRefusedNeverLoadedOverTheRecordOfItsNumber)
{
    struct Case {
        QString file;
        qsizetype at;       // where the key stands
        QByteArray key;     // written over it
        QStringList loads;  // "refresh", "import"
        QString record;     // "record 3", "line 2"
        qsizetype length = -1; // the bytes it takes the place of (-1: as many as it has)
        QByteArray quoted = {}; // what the words quote ("": the key written)
    };
    const int job = 255, employee = 112, product = 43, dept = 35;
    const QList<Case> cases = {
        {"Job.log", 2 * job, "    1234", {"refresh", "import"}, "record 3"},
        {"Job.log", 2 * job, "1234    ", {"refresh", "import"}, "record 3"},
        {"Job.log", 2 * job, "+0001234", {"refresh"}, "record 3"},
        {"Job.log", 2 * job, "1234.000", {"refresh"}, "record 3"},
        {"Employee.dat", employee + 3, " 7", {"refresh", "import"}, "record 2"},
        {"Employee.dat", employee + 3, "7 ", {"refresh", "import"}, "record 2"},
        {"Product.dat", 2 * product, " 1", {"import"}, "record 3"},
        {"Product.dat", 2 * product, "+1", {"import"}, "record 3"},
        {"Product.dat", 2 * product, "1.", {"import"}, "record 3"},
        {"Dept.dat", dept, " 1", {"import"}, "record 2"},
        {"Dept.dat", dept, "1 ", {"import"}, "record 2"},
        {"Dept.dat", dept, "+1", {"import"}, "record 2"},
        {"PRE01.dat", 7 + 2, " 2", {"import"}, "line 2", -1, "01 22"},
        {"PRE01.dat", 7, "012", {"import"}, "line 2", 5},
        {"PRE01.std", 0, " 01", {"import"}, "record 1"},
        // A line's employee is named by the key's one form too.
        {"00001234.dat", 35, " 7 7", {"refresh"}, "record 2", -1, " 7"},
        {"00001234.dat", 35, "7 7 ", {"refresh"}, "record 2", -1, "7 "},
        {"moda0827.07", 48, "+7+7", {"refresh"}, "line 2", -1, "+7"},
    };
    for (const Case &k : cases) {
        for (const QString &which : k.loads) {
            SCOPED_TRACE(QStringLiteral("%1 \"%2\", %3").arg(k.file, QString::fromLatin1(k.key), which).toStdString());
            const QByteArray good = dosBytes(k.file);
            ASSERT_FALSE(good.isEmpty());
            writeDos(k.file, QByteArray(good).replace(k.at, k.length < 0 ? k.key.size() : k.length, k.key));
            const QStringList before = everything();

            const QString text = load(which == QLatin1String("refresh") ? Load::Refresh : Load::Import);
            const QByteArray quoted = k.quoted.isEmpty() ? k.key : k.quoted;
            for (const QString &piece : {k.file, k.record, QStringLiteral("\"%1").arg(QString::fromLatin1(quoted))})
                EXPECT_TRUE(text.contains(piece)) << text.toStdString();
            EXPECT_EQ(everything(), before) << "nothing is loaded over another record";
            writeDos(k.file, good);
        }
    }
    EXPECT_EQ(load(Load::Import), QString()) << "every file put back loads again";
}

namespace {
// What makes a field of each checked kind wrong, written over its start; a
// kind the checks do not read (a key, fixed bytes, binary numbers) has none.
QByteArray wrongFor(const dos::Field &f)
{
    using dos::FieldKind;
    switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Label:
    case FieldKind::Filler:
        return "\x07";
    case FieldKind::Number:
        return "X";
    case FieldKind::Digits:
        return "A";
    case FieldKind::Date:
        return "13/45/07";
    case FieldKind::Time:
        return "25:99";
    case FieldKind::Duration:
        return "9x:99";
    case FieldKind::Separator:
        return "x";
    default:
        return {};
    }
}
} // namespace

// Every field of every layout the loads check, by its table: the records
// the program's own writers made load, and each field made wrong as its
// kind can be is refused, naming the file, the record and the field.
TEST_F(HostileFiles, EachFieldOfEveryLayoutIsCheckedByItsKind)
{
    ASSERT_EQ(load(Load::Minutes), QString()); // the minutes file, made by its writer
    struct Case {
        QString file;
        const dos::RecordLayout &layout;
        int recordLength; // 0: a line file, whose layout counts lines
        int record;       // the record (or line) made wrong
        bool lines;       // the file's records are called lines
        Load load;
        bool namesField = true;
    };
    const QList<Case> cases = {
        {"Job.log", dos::jobLog::layout, dos::kJobLogLength, 2, false, Load::Refresh},
        {"Employee.dat", dos::employee::layout, dos::kEmployeeLength, 2, false, Load::Refresh},
        {"00001234.dat", dos::jobDetail::layout, dos::kJobDetailLength, 2, false, Load::Refresh},
        {"moda0827.07", dos::dayLine::layout, dos::kModaLineLength, 1, true, Load::Refresh},
        {"stock.dat", dos::stock::layout, dos::kStockLength, 1, false, Load::Stock},
        {"Salesman.dat", dos::salesman::layout, dos::kSalesmanLength, 1, false, Load::Import},
        {"Product.dat", dos::product::layout, dos::kProductLength, 2, false, Load::Import},
        {"Dept.dat", dos::dept::layout, dos::kDeptLength, 1, false, Load::Import},
        {"DeptHrs.dat", dos::deptHours::layout, dos::kDeptHoursLength, 1, false, Load::Import},
        {"PRE01.dat", dos::operations::layout, 0, 0, true, Load::Import},
        {"PRE01.std", dos::standards::layout, dos::kStandardsLength, 1, false, Load::Import},
        // The booking checks the day's record it adds to; its message names no field.
        {"0707.emp", dos::emplMinutes::layout, dos::kMinutesLength, 1, false, Load::Minutes, false},
    };
    for (const Load which : {Load::Refresh, Load::Stock, Load::Import})
        ASSERT_EQ(load(which), QString());
    for (const Case &k : cases) {
        const QByteArray good = dosBytes(k.file);
        ASSERT_FALSE(good.isEmpty()) << k.file.toStdString();
        for (const dos::Field &f : k.layout.fields) {
            const QByteArray wrong = wrongFor(f).left(f.length);
            if (wrong.isEmpty())
                continue;
            SCOPED_TRACE(QStringLiteral("%1: the %2 made \"%3\"").arg(k.file, f.label(), QString::fromLatin1(wrong)).toStdString());
            QByteArray bytes = good;
            int record = k.record;
            if (k.recordLength > 0) {
                bytes.replace((k.record - 1) * k.recordLength + f.offset, wrong.size(), wrong);
            } else {
                // The first line of the field's lines.
                QList<QByteArray> lines = good.split('\n');
                lines[f.offset].replace(0, wrong.size(), wrong);
                bytes = lines.join('\n');
                record = f.offset + 1;
            }
            writeDos(k.file, bytes);
            const QStringList before = everything();

            const QString text = load(k.load);
            EXPECT_TRUE(text.contains(k.file)) << text.toStdString();
            const QRegularExpression where(QStringLiteral("\\b%1 %2\\b").arg(k.lines ? "line" : "record").arg(record));
            EXPECT_TRUE(text.contains(where)) << text.toStdString();
            if (k.namesField) {
                EXPECT_TRUE(text.contains(QStringLiteral("the %1 ").arg(f.label()))) << text.toStdString();
            }
            EXPECT_EQ(everything(), before);
            EXPECT_EQ(dosBytes(k.file), bytes) << "the file is left as it was";
            writeDos(k.file, good);
        }
    }
    for (const Load which : {Load::Refresh, Load::Stock, Load::Import})
        EXPECT_EQ(load(which), QString()) << "every file put back loads again";
}

TEST_F(HostileFiles, WhatTheDosFilesReallyHoldIsNotRefused)
{
    struct Case {
        const char *what;
        QString file;
        Change change;
        Load load;
    };
    const int job = 255;
    const QByteArray gap(job, '\0');
    const QList<Case> cases = {
        {"the DOS end-of-file mark", "concur.brk", [](QByteArray b) { return b + "\x1a"; }, Load::Refresh},
        {"a gap of NUL bytes the header counts", "Job.log", [&](QByteArray b) { return b.replace(0, 2, " 4").append(gap); }, Load::Refresh},
        {"dates of blanks and slashes, or zeros", "Job.log", over(job + 8, "  /  /  00/00/00        "), Load::Refresh},
        {"blank cost, quantity and status", "Job.log", [&](QByteArray b) {
             return b.replace(job + 91, 8, QByteArray(8, ' ')).replace(job + 200, 11, QByteArray(11, ' '));
         }, Load::Refresh},
        {"records whose job field is blank or letters", "Job.log", [&](QByteArray b) {
             return b.replace(0, 2, " 5").append(QByteArray(job, ' ')).append(b.mid(job, job).replace(0, 8, "AB123456"));
         }, Load::Refresh},
        {"the line break a rewrite leaves", "00001234.dat", [](QByteArray b) { return b + "\r\n"; }, Load::Refresh},
        {"a line past the last the header names", "00001234.dat", [](QByteArray b) { return b + b.mid(35, 35); }, Load::Refresh},
        {"a last line without its line break", "moda0827.07", [](QByteArray b) { return b.left(b.size() - 2); }, Load::Refresh},
        {"the line break a rewrite leaves", "Employee.dat", [](QByteArray b) { return b + "\r\n"; }, Load::Refresh},
        {"the line break a rewrite leaves", "stock.dat", [](QByteArray b) { return b + "\r\n"; }, Load::Stock},
        {"NUL bytes padding a name", "Salesman.dat", over(2 + 5, QByteArray(4, '\0')), Load::Import},
        {"NUL bytes padding a description", "Product.dat", over(43 + 3 + 14, QByteArray(3, '\0')), Load::Import},
        {"a blank percent and a blank standard", "PRE01.dat", [](QByteArray b) { return b.replace("\r\n90\r\n", "\r\n\r\n"); }, Load::Import},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(k.file, QLatin1String(k.what)).toStdString());
        const QByteArray good = dosBytes(k.file);
        ASSERT_FALSE(good.isEmpty());
        const QByteArray real = k.change(good);
        ASSERT_NE(real, good);
        writeDos(k.file, real);
        EXPECT_EQ(load(k.load), QString());
        writeDos(k.file, good);
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM JOBLOG ORDER BY JOB")), QStringList({"00001234", "00001235"}));
}

TEST_F(HostileFiles, AJobPastTheLastTheHeaderNamesIsNoJob)
{
    // What an addition cut short between its record and its count leaves,
    // or the tail of a removal before the file was shortened.
    const QByteArray good = dosBytes(QStringLiteral("Job.log"));
    QByteArray stray = good.mid(255, 255);
    stray.replace(0, 8, "00001299");
    writeDos(QStringLiteral("Job.log"), good + stray);
    for (Load which : {Load::Refresh, Load::Import}) {
        EXPECT_EQ(load(which), QString());
        EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM JOBLOG ORDER BY JOB")), QStringList({"00001234", "00001235"}));
    }
}
