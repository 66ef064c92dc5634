// Saves of every kind that writes the DOS files in compatible mode (the
// labour-line editor, Order Entry, the master-data views, the break codes),
// cut short by the end of their program before their commit: their
// transaction gone, the journal of their DOS writes left as a kill leaves
// it. The next start or refresh takes each write back and keeps what other
// programs wrote since; a save that committed keeps its writes; a save of
// another station takes the cut-short writes back before it writes.
#include "ImportFixture.h"

#include "database/ProgramState.h"
#include "dos/files/DayFiles.h"
#include "dos/files/DosFiles.h"
#include "dos/files/DosFormat.h"
#include "dos/files/EmployeeFile.h"
#include "dos/files/JobDetailFile.h"
#include "dos/files/SaveJournal.h"
#include "dos/files/UndoJournal.h"
#include "platform/MemoryRunOut.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <new>
#include <optional>

using namespace dk;
using namespace dk::test;

namespace {

using Writer = std::function<Outcome(db::Database &db, const dos::Context &ctx)>;

const QDate kDay(2007, 8, 27);

dos::JobLineValues labourLine(const char *start, const char *end, const char *elapsed, const char *code)
{
    return {QStringLiteral("07"), kDay, QString::fromLatin1(start), QString::fromLatin1(end), QString::fromLatin1(elapsed),
            QString::fromLatin1(code)};
}

Outcome addLine(const dos::Context &ctx, const dos::JobLineValues &now, int kind = 0)
{
    bool adding = true;
    return dos::writeDOSJobLine(ctx, {QStringLiteral("00001234"), now, {}}, adding, kind);
}

Outcome deleteLine(const dos::Context &ctx, const dos::JobLineValues &before)
{
    return dos::deleteDOSJobLine(ctx, {QStringLiteral("00001234"), {}, before});
}

Outcome saveEmployee(const dos::Context &ctx, const char *id, const char *name, bool adding)
{
    return dos::writeDOSEmpl(ctx, {id, name, "1 MAIN ST", "SPRINGFIELD", "IL", "62701", "555-0101", "123-45-6789", "8", adding ? "" : id},
                             adding);
}

// Each writer as its save runs it: the rows first, in the save's transaction.
const struct WriterCase {
    const char *save;
    Writer write;
} kWriters[] = {
    {"a labour line added", [](db::Database &, const dos::Context &c) { return addLine(c, labourLine("11:00", "12:00", "01:00", "01002")); }},
    {"a labour line changed",
     [](db::Database &, const dos::Context &c) {
         bool adding = false;
         return dos::writeDOSJobLine(c, {"00001234", labourLine("08:00", "10:00", "02:00", "01001"), labourLine("08:00", "09:30", "01:30", "01001")},
                                     adding, 0);
     }},
    {"a labour line deleted", [](db::Database &, const dos::Context &c) { return deleteLine(c, labourLine("08:00", "09:30", "01:30", "01001")); }},
    {"every line of the job deleted, its detail file with them",
     [](db::Database &, const dos::Context &c) {
         Outcome o = deleteLine(c, labourLine("08:00", "09:30", "01:30", "01001"));
         for (const char *code : {"0012", "500"})
             if (o.ok())
                 o = deleteLine(c, labourLine("10:00", "10:00", "00:00", code));
         return o;
     }},
    {"a job changed",
     [](db::Database &d, const dos::Context &c) {
         d.exec(QStringLiteral("UPDATE JOBLOG SET \"DESC\" = 'CARDS, GLOSS' WHERE JOB = '00001234'"));
         return dos::writeDOSJobLog(c, *d.first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001234'")));
     }},
    {"a new job",
     [](db::Database &d, const dos::Context &c) {
         d.exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNO, ACCTNAME, \"DESC\", QTY, STATUS) VALUES ('00001236', 'A100', 'ACME', 'POSTERS', 50, 0)"));
         return dos::writeDOSJobLog(c, *d.first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001236'")));
     }},
    {"a job deleted with its detail file", [](db::Database &, const dos::Context &c) { return dos::deleteDOSJob(c, QStringLiteral("00001234")); }},
    {"a department added",
     [](db::Database &, const dos::Context &c) {
         bool adding = true;
         return dos::writeDOSDept(c, {"03", "SHIPPING", "20", "10", "8", ""}, adding);
     }},
    {"a department changed",
     [](db::Database &, const dos::Context &c) {
         bool adding = false;
         return dos::writeDOSDept(c, {"02", "BINDERY", "31", "25", "7.5", "02"}, adding);
     }},
    {"a department renamed, its operations files with it",
     [](db::Database &, const dos::Context &c) {
         bool adding = false;
         return dos::writeDOSDept(c, {"01", "OFFSET PRESS", "45.5", "30", "8", "01", "PRESS"}, adding);
     }},
    {"a department deleted after its operations, its operations files with it",
     [](db::Database &, const dos::Context &c) {
         Outcome o = Outcome::done();
         for (const char *op : {"001", "002"})
             if (o.ok())
                 o = dos::deleteDOSOpn(c, {"01", "PRESS", "", "", "", "", op});
         return o.ok() ? dos::deleteDOSDept(c, QStringLiteral("01"), QStringLiteral("PRESS")) : o;
     }},
    {"an operation and its standard changed",
     [](db::Database &, const dos::Context &c) { return dos::writeDOSOpn(c, {"01", "PRESS", "002", "RUN FAST", "95", "2000", "002"}); }},
    {"the first operation of a department: its files made",
     [](db::Database &, const dos::Context &c) { return dos::writeDOSOpn(c, {"03", "SHIPPING", "001", "PACK", "100", "50", "001"}); }},
    {"an operation deleted", [](db::Database &, const dos::Context &c) { return dos::deleteDOSOpn(c, {"01", "PRESS", "", "", "", "", "002"}); }},
    {"an employee added", [](db::Database &, const dos::Context &c) { return saveEmployee(c, "08", "JOHN ROE", true); }},
    {"an employee changed", [](db::Database &, const dos::Context &c) { return saveEmployee(c, "07", "JANE ROE", false); }},
    {"an employee deleted", [](db::Database &, const dos::Context &c) { return dos::deleteDOSEmpl(c, QStringLiteral("07")); }},
    {"a product added",
     [](db::Database &, const dos::Context &c) {
         bool adding = true;
         return dos::writeDOSProd(c, {"03", "POSTERS", ""}, adding);
     }},
    {"a product deleted", [](db::Database &, const dos::Context &c) { return dos::deleteDOSProd(c, QStringLiteral("01"), QStringLiteral("BUSINESS CARDS")); }},
    {"the break codes written again",
     [](db::Database &d, const dos::Context &c) {
         d.exec(QStringLiteral("UPDATE CONCUR SET OPCODE = '77777' WHERE RECNUM = 1"));
         d.exec(QStringLiteral("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('70001', 6)"));
         return dos::writeDOSConcur(c);
     }},
};

// The shop of the import tests, with every DOS file written by the
// program's own writers.
class CutShortSaves : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        writeShopThroughTheWriters();
        m_before = dosFiles();
        state().errorLog = path(QStringLiteral("dkerror.txt"));
    }

    // Every DOS file, name and bytes.
    QStringList dosFiles()
    {
        QStringList files;
        for (const QString &n : QDir(m_dosDir).entryList(QDir::Files, QDir::Name)) {
            QFile f(dos(n));
            f.open(QIODevice::ReadOnly);
            files << n + QLatin1Char('=') + QString::fromLatin1(f.readAll().toBase64());
        }
        return files;
    }
    QByteArray file(const QString &name)
    {
        QFile f(dos(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList journals() { return QDir(path(QStringLiteral("data"))).entryList({QStringLiteral("dos-writes-*")}, QDir::Files); }

    // A save on a connection of its own: its transaction, its rows, its
    // DOS writes through its journal.
    Outcome save(const Writer &write)
    {
        m_save = db::Database::open(state().dbPath);
        m_transaction.emplace(*m_save);
        const dos::Context ctx{m_dosDir, true, m_save.get()};
        m_journal.emplace(ctx);
        return m_journal->run([&] { return write(*m_save, ctx); });
    }
    // Its program ends: the transaction committed or not, the journal left
    // as a kill leaves it.
    void programEnds(bool committed)
    {
        committed ? m_transaction->commit() : m_transaction->rollback();
        m_transaction.reset();
        m_journal.reset();
        m_save.reset();
    }
    Outcome nextStart() { return dos::undoAbandonedSaves(db(), m_dosDir); }
    void removedAndMadeAgain(bool noted);

    QStringList m_before;
    std::unique_ptr<db::Database> m_save;
    std::optional<db::Transaction> m_transaction;
    std::optional<dos::SaveJournal> m_journal;
};

class EverySave : public CutShortSaves, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(EverySave, CutShortItIsTakenBackCommittedItStays)
{
    const WriterCase &c = GetParam();
    ASSERT_TRUE(save(c.write).ok()) << c.save;
    const QStringList written = dosFiles();
    ASSERT_NE(written, m_before) << c.save << ": the save writes the DOS files";
    programEnds(false);
    ASSERT_EQ(journals().size(), 1) << c.save;
    ASSERT_TRUE(nextStart().ok()) << c.save;
    EXPECT_EQ(dosFiles(), m_before) << c.save;
    EXPECT_TRUE(journals().isEmpty()) << c.save;

    // The same save committed, its program ended before its journal went.
    ASSERT_TRUE(save(c.write).ok()) << c.save;
    programEnds(true);
    ASSERT_TRUE(nextStart().ok()) << c.save;
    EXPECT_EQ(dosFiles(), written) << c.save;
    EXPECT_TRUE(journals().isEmpty()) << c.save;
    EXPECT_EQ(count(QStringLiteral("DOSWRITES")), 0) << c.save << ": the commit's mark goes with its journal";
}

INSTANTIATE_TEST_SUITE_P(Writers, EverySave, ::testing::ValuesIn(kWriters));

TEST_F(CutShortSaves, ASaveThatFailsTakesBackWhatItWrote)
{
    // The day file cannot be opened: the labour line's save fails after the
    // job's detail file was written, and takes that write back itself.
    ASSERT_TRUE(QFile::remove(dos(QStringLiteral("moda0827.07"))));
    ASSERT_TRUE(QDir().mkdir(dos(QStringLiteral("moda0827.07"))));
    const QStringList before = dosFiles();
    const Outcome o = save([](db::Database &, const dos::Context &c) { return addLine(c, labourLine("11:00", "12:00", "01:00", "01002")); });
    ASSERT_TRUE(o.isFailed());
    m_transaction->rollback();
    m_transaction.reset();
    m_journal->settle(o);
    EXPECT_EQ(dosFiles(), before);
    // Its journal stays, for a refresh that read the files meanwhile, until the next look.
    EXPECT_EQ(journals().size(), 1);
    ASSERT_TRUE(nextStart().ok());
    EXPECT_TRUE(journals().isEmpty());
    EXPECT_EQ(dosFiles(), before);
}

TEST_F(CutShortSaves, WhatTheDosVersionWroteSinceStays)
{
    // The labour line is deleted, the job's register record rewritten and
    // an employee deleted; the program ends before the commit.
    ASSERT_TRUE(save([](db::Database &d, const dos::Context &c) {
                    Outcome o = deleteLine(c, labourLine("08:00", "09:30", "01:30", "01001"));
                    d.exec(QStringLiteral("UPDATE JOBLOG SET QTY = 750 WHERE JOB = '00001234'"));
                    if (o.ok())
                        o = dos::writeDOSJobLog(c, *d.first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001234'")));
                    return o.ok() ? dos::deleteDOSEmpl(c, QStringLiteral("07")) : o;
                }).ok());
    programEnds(false);
    // Before any start, the DOS version's time clock books 07 on the job,
    // and its maintenance adds employee 09.
    const QByteArray line = modaLine("07", "13:00", "13:30", "00:30", "00001234", "01003");
    const QByteArray record = detailRecord("07", "08/27/07", "13:00", "13:30", "00:30", "01003");
    dos::appendDayLine(m_dosDir, QStringLiteral("moda0827.07"), line);
    dos::appendJobDetail(m_dosDir, QStringLiteral("00001234.dat"), {record});
    bool adding = true;
    ASSERT_TRUE(saveEmployee({m_dosDir, true, nullptr}, "09", "MAX POE", adding).ok());

    // The save's writes were never noted as made: in the files the DOS
    // version wrote since, whether the save's change is the save's or the
    // same change made by the DOS version cannot be told. Those files stay
    // as the DOS version left them, each told by name; the register record,
    // which nobody wrote since, is as it was.
    const QStringList dosLeft{file(QStringLiteral("00001234.dat")).toHex(), file(QStringLiteral("moda0827.07")).toHex(),
                              file(QStringLiteral("Employee.dat")).toHex()};
    const dos::HeldBack held = dos::takeBackAbandonedSaves(db(), m_dosDir, true, dos::Notices::Tell);
    ASSERT_TRUE(held.ok()) << held.problems.join('\n').toStdString();
    EXPECT_EQ((QStringList{file(QStringLiteral("00001234.dat")).toHex(), file(QStringLiteral("moda0827.07")).toHex(),
                           file(QStringLiteral("Employee.dat")).toHex()}),
              dosLeft);
    EXPECT_EQ(held.notices.size(), 3) << held.notices.join('\n').toStdString();
    for (const char *name : {"00001234.dat", "moda0827.07", "Employee.dat"})
        EXPECT_TRUE(held.notices.join('\n').contains(QLatin1String(name) + QStringLiteral(" may hold"))) << name;
    const QByteArray detail = file(QStringLiteral("00001234.dat"));
    EXPECT_EQ(detail.right(35), record) << "the DOS version's line counted last";
    EXPECT_TRUE(file(QStringLiteral("moda0827.07")).endsWith(line));
    EXPECT_TRUE(file(QStringLiteral("Job.log")).contains("CARDS")) << "the register record as it was";
    EXPECT_TRUE(file(QStringLiteral("Employee.dat")).contains("MAX POE"));
    EXPECT_TRUE(journals().isEmpty());
}

// The same save noted as made before its program ended: each change comes
// out where it is, and what the DOS version wrote since stays.
TEST_F(CutShortSaves, WhatTheDosVersionWroteAfterASaveNotedAsMadeStays)
{
    ASSERT_TRUE(save([](db::Database &d, const dos::Context &c) {
                    Outcome o = deleteLine(c, labourLine("08:00", "09:30", "01:30", "01001"));
                    d.exec(QStringLiteral("UPDATE JOBLOG SET QTY = 750 WHERE JOB = '00001234'"));
                    if (o.ok())
                        o = dos::writeDOSJobLog(c, *d.first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001234'")));
                    return o.ok() ? dos::deleteDOSEmpl(c, QStringLiteral("07")) : o;
                }).ok());
    ASSERT_TRUE(m_journal->confirm().ok());
    programEnds(false);
    const QByteArray line = modaLine("07", "13:00", "13:30", "00:30", "00001234", "01003");
    const QByteArray record = detailRecord("07", "08/27/07", "13:00", "13:30", "00:30", "01003");
    dos::appendDayLine(m_dosDir, QStringLiteral("moda0827.07"), line);
    dos::appendJobDetail(m_dosDir, QStringLiteral("00001234.dat"), {record});
    bool adding = true;
    ASSERT_TRUE(saveEmployee({m_dosDir, true, nullptr}, "09", "MAX POE", adding).ok());

    ASSERT_TRUE(nextStart().ok());
    const QByteArray labour = detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01001");
    const QByteArray detail = file(QStringLiteral("00001234.dat"));
    EXPECT_EQ(detail.left(35), lastRecordHeader(5, 35)) << "the header counts the line taken back and the new one";
    EXPECT_EQ(detail.mid(35, 35), labour) << "the deleted line is back in its place";
    EXPECT_EQ(detail.mid(4 * 35, 35), record);
    const QByteArray day = file(QStringLiteral("moda0827.07"));
    EXPECT_TRUE(day.startsWith(modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001")));
    EXPECT_TRUE(day.endsWith(line));
    EXPECT_TRUE(file(QStringLiteral("Job.log")).contains("CARDS")) << "the register record as it was";
    const QByteArray employees = file(QStringLiteral("Employee.dat"));
    EXPECT_EQ(dos::employeeHeaderCount(employees.left(dos::kEmployeeLength)), 3);
    EXPECT_EQ(employees.mid(dos::kEmployeeLength + 3, 2), "07");
    EXPECT_EQ(employees.mid(2 * dos::kEmployeeLength + 3, 2), "09");
}

// A file removed by a save noted as made, and made again since by the DOS
// version: it gets back what it held beside what the DOS version put in it.
// Where the removal was never noted as made, whether the save removed the
// file or the DOS version did cannot be told: the file stays as the DOS
// version made it, and the start tells.
TEST_F(CutShortSaves, AFileRemovedByTheSaveAndMadeAgainSinceKeepsBoth)
{
    for (const bool noted : {true, false}) {
        SCOPED_TRACE(noted ? "noted as made" : "never noted as made");
        // The DOS files as the shop began.
        for (const QString &n : QDir(m_dosDir).entryList(QDir::Files))
            QFile::remove(dos(n));
        for (const QString &f : std::as_const(m_before))
            writeDos(f.section(QLatin1Char('='), 0, 0), QByteArray::fromBase64(f.section(QLatin1Char('='), 1).toLatin1()));
        ASSERT_EQ(dosFiles(), m_before);
        removedAndMadeAgain(noted);
    }
}

void CutShortSaves::removedAndMadeAgain(bool noted)
{
    ASSERT_TRUE(save([](db::Database &, const dos::Context &c) { return dos::deleteDOSJob(c, QStringLiteral("00001234")); }).ok());
    if (noted)
        ASSERT_TRUE(m_journal->confirm().ok());
    programEnds(false);
    ASSERT_FALSE(QFile::exists(dos(QStringLiteral("00001234.dat"))));
    // The time clock books on the job again: a new detail file.
    const QByteArray record = detailRecord("07", "08/27/07", "13:00", "13:30", "00:30", "01003");
    dos::appendJobDetail(m_dosDir, QStringLiteral("00001234.dat"), {record});
    const QByteArray before = m_before.filter(QStringLiteral("00001234.dat=")).value(0).section(QLatin1Char('='), 1).toLatin1();
    const QByteArray held = QByteArray::fromBase64(before);

    ASSERT_TRUE(nextStart().ok());
    const dos::HeldBack told = dos::takeBackAbandonedSaves(db(), m_dosDir, true, dos::Notices::Tell);
    ASSERT_TRUE(told.ok());
    if (noted) {
        EXPECT_EQ(file(QStringLiteral("00001234.dat")), lastRecordHeader(5, 35) + held.mid(35, 3 * 35) + record);
        EXPECT_TRUE(told.notices.isEmpty()) << told.notices.join('\n').toStdString();
    } else {
        EXPECT_EQ(file(QStringLiteral("00001234.dat")), lastRecordHeader(2, 35) + record);
        EXPECT_TRUE(told.notices.join('\n').contains(QStringLiteral("00001234.dat may hold"))) << told.notices.join('\n').toStdString();
    }
    EXPECT_TRUE(file(QStringLiteral("Job.log")).contains("00001234")) << "the job's record back in the register";
    EXPECT_TRUE(journals().isEmpty());
}

TEST_F(CutShortSaves, ThePiecesOfAFileOthersChangedSinceKeepTheirChange)
{
    // The save changes the second operation's description and output.
    ASSERT_TRUE(save([](db::Database &, const dos::Context &c) {
                    return dos::writeDOSOpn(c, {"01", "PRESS", "002", "RUN FAST", "95", "2000", "002"});
                }).ok());
    ASSERT_TRUE(m_journal->confirm().ok());
    programEnds(false);
    // The DOS version's maintenance changes both descriptions meanwhile.
    QByteArray ops = file(QStringLiteral("PRE01.dat"));
    ops.replace("MAKEREADY", "SET UP").replace("RUN FAST", "RUN SLOW");
    writeDos(QStringLiteral("PRE01.dat"), ops);

    ASSERT_TRUE(nextStart().ok());
    QByteArray expected = QByteArray::fromBase64(m_before.filter(QStringLiteral("PRE01.dat=")).value(0).section(QLatin1Char('='), 1).toLatin1());
    expected.replace("MAKEREADY\r\nRUN\r\n", "SET UP\r\nRUN SLOW\r\n");
    EXPECT_EQ(file(QStringLiteral("PRE01.dat")), expected) << "their descriptions stay, the save's output goes";
}

TEST_F(CutShortSaves, WhereTheirChangeMeetsTheSavesTheFileStaysAsTheyLeftItAndItIsLogged)
{
    ASSERT_TRUE(save(kWriters[std::size(kWriters) - 1].write).ok());
    programEnds(false);
    // The DOS version rewrites the break code the save added.
    QByteArray codes = file(QStringLiteral("concur.brk"));
    ASSERT_TRUE(codes.contains("70001"));
    codes.replace("70001", "60001");
    writeDos(QStringLiteral("concur.brk"), codes);

    const dos::HeldBack held = dos::takeBackAbandonedSaves(db(), m_dosDir, true, dos::Notices::Tell);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(file(QStringLiteral("concur.brk")), codes);
    ASSERT_EQ(held.notices.size(), 1);
    EXPECT_TRUE(held.notices[0].contains(QStringLiteral("concur.brk may hold a change of its records that a save cut short made")))
        << held.notices[0].toStdString();
    QFile log(state().errorLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("concur.brk may hold"));
    EXPECT_TRUE(journals().isEmpty());
}

TEST_F(CutShortSaves, TheNextSaveTakesThemBackBeforeItWrites)
{
    ASSERT_TRUE(save([](db::Database &, const dos::Context &c) { return dos::deleteDOSEmpl(c, QStringLiteral("07")); }).ok());
    programEnds(false);
    // Another station changes employee 07 before any refresh: its save
    // finds the employee's record where it was.
    ASSERT_TRUE(save([](db::Database &, const dos::Context &c) { return saveEmployee(c, "07", "JANE ROE", false); }).ok());
    programEnds(true);
    const QByteArray employees = file(QStringLiteral("Employee.dat"));
    EXPECT_EQ(dos::employeeHeaderCount(employees.left(dos::kEmployeeLength)), 2);
    EXPECT_EQ(employees.mid(dos::kEmployeeLength + 5, 8), "JANE ROE");
    ASSERT_TRUE(nextStart().ok());
    EXPECT_EQ(file(QStringLiteral("Employee.dat")), employees);
    EXPECT_TRUE(journals().isEmpty());
}

// Memory run out part way through a save (a job's), after its row and its
// DOS write: told as memory run out, in words that fit a save of any kind
// and speak of the DOS files only in compatible mode; its transaction
// rolled back and its DOS write taken back.
TEST_F(CutShortSaves, MemoryRunOutInASaveIsToldAndLeavesEveryStoreAsItWas)
{
    const QStringList rowsBefore = everything();
    for (const bool compatible : {true, false}) {
        SCOPED_TRACE(compatible ? "compatible" : "stand-alone");
        const std::unique_ptr<db::Database> conn = db::Database::open(state().dbPath);
        const dos::Context ctx{m_dosDir, compatible, conn.get()};
        const Outcome o = dos::SaveJournal::save(ctx, [&](dos::SaveJournal &journal) -> Outcome {
            conn->exec(QStringLiteral("UPDATE JOBLOG SET \"DESC\" = 'CARDS, GLOSS' WHERE JOB = '00001234'"));
            const Outcome written = journal.run([&] {
                return dos::writeDOSJobLog(ctx, *conn->first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001234'")));
            });
            if (!written.ok())
                return written;
            throw std::bad_alloc();
        });
        ASSERT_TRUE(o.isFailed());
        EXPECT_EQ(o.errorNumber(), MemoryRunOut::kNumber);
        const QString told = QStringLiteral("Dravick ran out of memory while saving the change%1: ")
                                 .arg(compatible ? QStringLiteral(" and writing it to the DOS files") : QString());
        EXPECT_TRUE(o.errorDescription().startsWith(told)) << o.errorDescription().toStdString();
        EXPECT_EQ(everything(), rowsBefore);
        EXPECT_EQ(dosFiles(), m_before);
    }
    ASSERT_TRUE(nextStart().ok());
    EXPECT_EQ(dosFiles(), m_before);
}

TEST_F(CutShortSaves, ASaveThatWritesNothingMakesNoJournal)
{
    // A save with nothing to write to the DOS files.
    ASSERT_TRUE(save([](db::Database &, const dos::Context &) { return Outcome::done(); }).ok());
    EXPECT_TRUE(journals().isEmpty());
    EXPECT_FALSE(db().hasTable(QStringLiteral("DOSWRITES")));
    programEnds(true);
    EXPECT_EQ(dosFiles(), m_before);
}

} // namespace
