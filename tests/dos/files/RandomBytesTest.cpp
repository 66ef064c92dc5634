// Truncated, oversized and garbled DOS files give an error text or are
// worked on as they are: never a crash, never a file blown up by a record
// number read from garbage.
#include "DosTestSupport.h"

#include "database/ProgramState.h"
#include "dos/files/DosError.h"
#include "dos/files/DosFiles.h"
#include "dos/files/DosRecords.h"

#include <QFile>
#include <random>

using namespace dk::dos;
using namespace dk::test;

namespace {

// The day every job line and minutes booking below is made on.
const QDate kDay(2007, 8, 27);

class RandomBytes : public DosTest {
protected:
    // A fixed seed, so every run garbles the same bytes and a failure can be replayed.
    std::mt19937 rng{20070827};

    // Both ends are inclusive: pick(0, 9) gives one of ten values.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Bytes a DOS file is made of, and the ones that trip readers up.
    QByteArray garble(int length)
    {
        QByteArray b(length, ' ');
        for (char &c : b) {
            const int k = pick(0, 99);
            // k runs 0 to 99, so about 40% of bytes are blanks, 20% digits, 5% each carriage
            // returns, line feeds and NULs, and the remaining 25% any byte at all.
            c = k < 40 ? ' ' : k < 60 ? char('0' + pick(0, 9)) : k < 65 ? '\r' : k < 70 ? '\n' : k < 75 ? '\0' : char(pick(0, 255));
        }
        return b;
    }

    // A file of about the record length's scale, sometimes with a sound
    // header in front so that the writers get past it.
    QByteArray randomFile(int recordLength, const QByteArray &soundHeader)
    {
        // Lengths on both sides of the record boundary: empty, one or two bytes, one short of a
        // record, a record, one or two past it, two records, three and a bit, or anything up to
        // six records. For 35-byte records that is 0, 1, 2, 34, 35, 36, 37, 70, 110 or 0..210.
        const int lengths[] = {0, 1, 2, recordLength - 1, recordLength, recordLength + 1, recordLength + 2, 2 * recordLength,
                               3 * recordLength + 5, pick(0, 6 * recordLength)};
        QByteArray b = garble(std::max(0, lengths[pick(0, 9)]));
        // Half the time, when the target has one, the sound header goes in front so the writer
        // reads a usable count and reaches the garbled records behind it.
        if (!soundHeader.isEmpty() && pick(0, 1))
            b = soundHeader + b;
        return b;
    }
};

// One write-back and the file it works on. recordLength scales the garbage, soundHeader is empty
// for files laid without one, and op returns the write-back's message, empty on success.
struct Target {
    const char *file;
    int recordLength;
    QByteArray soundHeader;
    std::function<QString()> op;
};

} // namespace

TEST_F(RandomBytes, WritersSurviveGarbledFiles)
{
    makeDatabase();
    dk::state().db->exec("CREATE TABLE OPN (DEPTID TEXT, OPN TEXT, DESC TEXT, PERCENT REAL)");
    dk::state().db->exec("CREATE TABLE DEPTSTD (DEPTID TEXT, OPN TEXT, STD REAL)");
    const dk::db::Row any = everyColumnRow();
    const JobLine line{"00001234", {"07", kDay, "08:00", "09:00", "01:00", "1"}, {"07", kDay, "08:00", "09:00", "01:00", "1"}};
    // Captured by reference in the lambdas. Each lambda that hands it to a writer sets it first,
    // so no run starts from the value an earlier run left.
    bool adding = false;
    // First records with " 2" as the last record's number, padded to the 35- and 255-byte record
    // lengths.
    const QByteArray h35 = field(" 2", 35), h255 = field(" 2", 255);
    // The employee header holds 2 as a little-endian 16-bit number after five blanks: 5 + 2 + 105
    // = 112 bytes, one record.
    const QByteArray hEmp = blanks(5) + int16le(2) + blanks(105), hProd = field("02 Code", 43);
    const std::vector<Target> targets = {
        {"00001234.dat", 35, h35, [&] { return writeDOSJobTime(dosContext(), "00001234", any).message(); }},
        {"00001234.dat", 35, h35, [&] { adding = false; return writeDOSJobLine(dosContext(), line, adding, 0).message(); }},
        {"00001234.dat", 35, h35, [&] { return deleteDOSJobLine(dosContext(), line).message(); }},
        {"moda0827.07", 48, {}, [&] { return writeDOSModaTime(dosContext(), any).message(); }},
        {"MODA0827.07", 48, {}, [&] { adding = true; return writeDOSJobLine(dosContext(), line, adding, 2).message(); }},
        {"MODA0827.07", 48, {}, [&] { return deleteDOSJobLine(dosContext(), line).message(); }},
        {"0707.emp", 14, {}, [&] { return writeDOSEmplMinutes(dosContext(), "07", kDay, "01:00").message(); }},
        {"stock.dat", 256, {}, [&] { std::optional<StockFigures> held; return moveDOSStock(dosContext(), {"0012", 8, -1, -1, 1}, held).message(); }},
        {"Job.log", 255, h255, [&] { return deleteDOSJobLog(dosContext(), "00001234").message(); }},
        {"Job.log", 255, h255, [&] { return flagDosJobLog(dosContext(), "00001234").message(); }},
        {"Job.his", 255, h255, [&] { return writeDOSJobHis(dosContext(), any).message(); }},
        {"Dept.dat", 35, {}, [&] { adding = pick(0, 1); return writeDOSDept(dosContext(), {"01", "Press", "1", "1", "1", "01"}, adding).message(); }},
        {"DeptHrs.dat", 6, {}, [&] { adding = false; return writeDOSDept(dosContext(), {"01", "Press", "1", "1", "1", "01"}, adding).message(); }},
        {"Dept.dat", 35, {}, [&] { return deleteDOSDept(dosContext(), "01", "Press").message(); }},
        {"Pre01.dat", 60, {}, [&] { return writeDOSOpn(dosContext(), {"01", "Press", "1", "Run", "1", "1", "001"}).message(); }},
        {"Pre01.std", 256, {}, [&] { return writeDOSOpn(dosContext(), {"01", "Press", "1", "Run", "1", "1", "001"}).message(); }},
        {"Pre01.dat", 60, {}, [&] { return deleteDOSOpn(dosContext(), {"01", "Press", "1", "Run", "1", "1", "001"}).message(); }},
        {"Employee.dat", 112, hEmp, [&] { adding = pick(0, 1); return writeDOSEmpl(dosContext(), {"07", "Ann", "", "", "", "", "", "", "8", "07"}, adding).message(); }},
        {"Employee.dat", 112, hEmp, [&] { return deleteDOSEmpl(dosContext(), "07").message(); }},
        {"Product.dat", 43, hProd, [&] { adding = pick(0, 1); return writeDOSProd(dosContext(), {"07", "Forms", "07"}, adding).message(); }},
        {"Product.dat", 43, hProd, [&] { return deleteDOSProd(dosContext(), "07", "Forms").message(); }},
    };
    // Counts the runs whose write-back returned a message.
    int failures = 0;
    for (const Target &t : targets) {
        // 150 files for each of the 21 targets: 3150 runs in all.
        for (int i = 0; i < 150; ++i) {
            // The other files of the target's group start from nothing.
            for (const QString &n : QDir(dosDir()).entryList(QDir::Files))
                QFile::remove(dosFile(n));
            // This target alone is given a Pre01.dat of 42 seven-byte lines beside its garbled
            // file, after the clearing above removed every file.
            if (QByteArray(t.file) == "Pre01.std")
                writeDos("Pre01.dat", QByteArray("01001\r\n").repeated(42));
            const QByteArray before = randomFile(t.recordLength, t.soundHeader);
            writeDos(t.file, before);
            const QString r = t.op();
            failures += r.isEmpty() ? 0 : 1;
            // No file may end more than 16 records of 256 bytes past the garbage it started from.
            // A write to a record number read from garbage would stretch a file far beyond that.
            for (const QString &n : QDir(dosDir()).entryList(QDir::Files))
                ASSERT_LE(QFileInfo(dosFile(n)).size(), before.size() + 16 * 256) << t.file << " " << n.toStdString();
        }
    }
    // Garbage is reported, not silently worked on every time.
    EXPECT_GT(failures, 0);
}

TEST_F(RandomBytes, ReadersGiveErrorsForGarbage)
{
    // 2000 byte strings of 0 to 300 bytes go through every record decoder. A DosError is an
    // accepted outcome; any other exception, or a crash, fails the test.
    for (int i = 0; i < 2000; ++i) {
        const QByteArray bytes = garble(pick(0, 300));
        try { decodeStockRecord(bytes); } catch (const DosError &) {}
        try { decodeJobLogRecord(bytes); } catch (const DosError &) {}
        try { decodeEmployeeRecord(bytes); } catch (const DosError &) {}
        try { decodeSalesmanRecord(bytes); } catch (const DosError &) {}
        try { decodeProductRecord(bytes); } catch (const DosError &) {}
    }
    for (int i = 0; i < 300; ++i) {
        // The header's count is drawn from -3 to 5, so negative counts, zero, and counts past the
        // records the file holds are all tried.
        writeDos("Employee.dat", randomFile(112, blanks(5) + int16le(pick(-3, 5)) + blanks(105)));
        try {
            const auto employees = readEmployees(dosContext().folder);
            // Reading never yields more employees than whole 112-byte records in the file, with
            // the header counted among them.
            EXPECT_LE(employees.size(), readDos("Employee.dat").size() / 112);
        } catch (const DosError &e) {
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
    // A file far too large to be a DOS data file is refused, not read.
    {
        QFile big(dosFile("Job.log"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 100 MiB, far beyond any register of 255-byte records.
        ASSERT_TRUE(big.resize(100LL * 1024 * 1024));
    }
    // The write-back reports the size in its message, while the plain reader throws.
    EXPECT_TRUE(deleteDOSJobLog(dosContext(), "00000001").message().contains("too large"));
    EXPECT_THROW(readDosRecords(dosContext().folder, "Job.log", 255), DosError);
}
