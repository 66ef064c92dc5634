// A time-card save cut short by the end of its program, built by hand: its
// MODA row in a transaction that commits or not, the DOS files as its
// writes left them, and its journal as it noted them. The next refresh
// takes back every write of a save that did not commit, keeps what other
// stations wrote after it, loads nothing of it, and leaves a committed
// save and a running one as they are.
#include "DosCounted.h"
#include "DosMinutes.h"
#include "DosStock.h"
#include "RefreshFixture.h"

#include "database/ProgramState.h"
#include "dos/files/DayFiles.h"
#include "dos/files/DosFile.h"
#include "dos/files/DosFiles.h"
#include "dos/files/JobDetailFile.h"
#include "dos/files/RecordLayouts.h"
#include "dos/files/UndoJournal.h"
#include "dos/load/PeriodicLoads.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>
#include <optional>

using namespace dk;
using namespace dk::test;
using namespace dk::dosimport;
using dos::UndoStep;

namespace {

// The shop of the refresh tests: today's line of employee 07 in the day
// file and the detail file of job 1234, and the employee's 90 minutes.
// The save books 07 on job 1234 from 10:00 to 11:00.
class AbandonedSaves : public RefreshTest {
protected:
    void SetUp() override
    {
        RefreshTest::SetUp();
        writeToday();
        writeDos(QStringLiteral("0707.emp"), "070827" "90      ");
        ASSERT_TRUE(tick().errors.isEmpty());
        m_before = dosFiles();
        m_tables = everything();
    }

    RefreshRun tick() { return runPeriodicLoads(state().dbPath, m_dosDir, today(), true); }

    // Every DOS file, name and bytes.
    QStringList dosFiles()
    {
        QStringList files;
        for (const QString &n : QDir(m_dosDir).entryList(QDir::Files, QDir::Name)) {
            QFile f(dos(n));
            f.open(QIODevice::ReadOnly);
            files << n + QLatin1Char('=') + QString::fromLatin1(f.readAll());
        }
        return files;
    }
    QStringList journals() { return QDir(path(QStringLiteral("data"))).entryList({QStringLiteral("dos-writes-*")}, QDir::Files); }
    QByteArray file(const QString &name)
    {
        QFile f(dos(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A write noted as the program notes it (with its file's stamp) and
    // made with its mark, as the program makes it, never noted as made.
    void notedAndWritten(const UndoStep &s, const QByteArray &bytes)
    {
        dos::DosFile f(dos(s.file));
        dos::DosFile::Lock lock = f.lockWhole();
        journal()->noteWrite(s, f);
        const dos::UndoJournal::Quiet quiet;
        f.write(s.offset, bytes);
    }
    void writeAt(const QString &name, qint64 at, const QByteArray &bytes)
    {
        QFile f(dos(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(at));
        f.write(bytes);
    }

    // The save begins: its MODA row in a transaction of its own connection,
    // and its journal.
    void startSave()
    {
        m_save = db::Database::open(state().dbPath);
        m_transaction.emplace(*m_save);
        m_save->insert(QStringLiteral("MODA"),
                       {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "JOB", "OPCODE", "TERM", "TIMESTAMP"},
                       {today(), QStringLiteral("07"), QTime(10, 0), QTime(11, 0), QStringLiteral("10:00"), QStringLiteral("11:00"),
                        QStringLiteral("01:00"), QStringLiteral("00001234"), QStringLiteral("01002"), 0, 39321.42});
        const db::Row moda = *m_save->first(QStringLiteral("SELECT * FROM MODA WHERE ID = ?"), {m_save->lastInsertId()});
        m_journal.emplace(*m_save, moda, m_dosDir);
    }
    dos::UndoJournal *journal() { return &*m_journal; }
    dos::Context context() { return {m_dosDir, true, m_save.get()}; }
    // The program ends: its transaction committed or not, its journal as it was.
    void programEnds(bool committed)
    {
        committed ? m_transaction->commit() : m_transaction->rollback();
        m_transaction.reset();
        m_journal.reset();
        m_save.reset();
    }

    // The save's writes, as its writers make them.
    void writeLine(const QString &day = QStringLiteral("moda0827.07"))
    {
        const dos::UndoJournal::Recording recording(journal());
        dos::appendDayLine(m_dosDir, day, kLine);
    }
    void writeRecord(const QString &file = QStringLiteral("00001234.dat"))
    {
        const dos::UndoJournal::Recording recording(journal());
        dos::appendJobDetail(m_dosDir, file, {kRecord});
    }
    void writeMinutes(const QDate &day = today(), const QString &elapsed = QStringLiteral("01:00"))
    {
        const dos::UndoJournal::Recording recording(journal());
        ASSERT_TRUE(dos::writeDOSEmplMinutes(context(), QStringLiteral("07"), day, elapsed).ok());
    }

    const QByteArray kLine = modaLine("07", "10:00", "11:00", "01:00", "00001234", "01002");
    const QByteArray kRecord = detailRecord("07", "08/27/07", "10:00", "11:00", "01:00", "01002");
    QStringList m_before, m_tables;
    std::unique_ptr<db::Database> m_save;
    std::optional<db::Transaction> m_transaction;
    std::optional<dos::UndoJournal> m_journal;
};

TEST_F(AbandonedSaves, EveryHalfWrittenStateIsTakenBackByTheNextRefresh)
{
    const qint64 dayEnd = 48, detailEnd = 70;
    const struct {
        const char *state;
        std::function<void()> writes;
    } cases[] = {
        {"a write noted but never begun",
         [&] { journal()->noteWrite({UndoStep::Kind::Line, "moda0827.07", dayEnd, kLine, {}, 0, {}, false}); }},
        {"a day line written, not noted as made",
         [&] { notedAndWritten({UndoStep::Kind::Line, "moda0827.07", dayEnd, kLine, {}, 0, {}, false}, kLine); }},
        {"a detail record written, its header not raised",
         [&] {
             journal()->noteWrite(
                 {UndoStep::Kind::Counted, "00001234.dat", detailEnd, kRecord, {}, 35, lastRecordHeader(2, 35), false});
             writeAt("00001234.dat", detailEnd, kRecord);
         }},
        {"the minutes raised, then the day line", [&] {
             writeMinutes();
             writeLine();
         }},
        {"every file of a time entry", [&] {
             writeMinutes();
             writeLine();
             writeRecord();
         }},
        {"files the save made: a new day's minutes, day file and detail file", [&] {
             writeMinutes(today().addDays(1));
             writeLine(QStringLiteral("moda0828.07"));
             writeRecord(QStringLiteral("00001240.dat"));
         }},
        // A write that ran out of room part way, its program ended before
        // it put the file back: a piece of it stays where it went.
        {"part of a day line written",
         [&] {
             journal()->noteWrite({UndoStep::Kind::Line, "moda0827.07", dayEnd, kLine, {}, 0, {}, false});
             writeAt("moda0827.07", dayEnd, kLine.left(16));
         }},
        {"part of a detail record written, its header not raised",
         [&] {
             UndoStep s{UndoStep::Kind::Counted, "00001234.dat", detailEnd, kRecord, {}, 35, lastRecordHeader(2, 35), false};
             s.codec = "last";
             journal()->noteWrite(s);
             writeAt("00001234.dat", detailEnd, kRecord.left(20));
         }},
        {"part of a new day's minutes",
         [&] {
             journal()->noteWrite({UndoStep::Kind::Minutes, "0707.emp", 14, "070828" "60      ", {}, 14, {}, false});
             writeAt("0707.emp", 14, "0708");
         }},
        {"part of the header and record of a detail file the save made",
         [&] {
             UndoStep made{UndoStep::Kind::Whole, "00001240.dat"};
             made.created = true;
             journal()->noteWritten(journal()->noteWrite(made));
             UndoStep s{UndoStep::Kind::Counted, "00001240.dat", 35, kRecord, {}, 35, {}, true};
             s.codec = "last";
             journal()->noteWrite(s);
             writeDos(QStringLiteral("00001240.dat"), (lastRecordHeader(2, 35) + kRecord).left(50));
         }},
    };
    for (const auto &c : cases) {
        startSave();
        c.writes();
        programEnds(false);
        EXPECT_EQ(journals().size(), 1) << c.state;
        const RefreshRun run = tick();
        EXPECT_TRUE(run.errors.isEmpty()) << c.state << ": " << run.errors.toStdString();
        EXPECT_EQ(dosFiles(), m_before) << c.state;
        EXPECT_EQ(everything(), m_tables) << c.state << ": nothing of the save is loaded";
        EXPECT_TRUE(journals().isEmpty()) << c.state;
    }
}

TEST_F(AbandonedSaves, WhatOtherStationsWroteAfterItStays)
{
    startSave();
    writeMinutes();
    writeLine();
    writeRecord();
    programEnds(false);
    // The DOS version's time clock books 07 on job 1234 before any refresh
    // (a station of this program would take the cut-short save back first).
    const QByteArray line = modaLine("07", "13:00", "13:30", "00:30", "00001234", "01001");
    const QByteArray record = detailRecord("07", "08/27/07", "13:00", "13:30", "00:30", "01001");
    dos::appendDayLine(m_dosDir, QStringLiteral("moda0827.07"), line);
    dos::appendJobDetail(m_dosDir, QStringLiteral("00001234.dat"), {record});
    ASSERT_TRUE(dos::writeDOSEmplMinutes({m_dosDir, true, nullptr}, QStringLiteral("07"), today(), QStringLiteral("00:30")).ok());
    ASSERT_EQ(file("0707.emp"), QByteArray("070827" "180     "));

    ASSERT_TRUE(tick().errors.isEmpty());
    EXPECT_EQ(file("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001") + line);
    EXPECT_EQ(file("00001234.dat"), lastRecordHeader(3, 35) + detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01001") + record);
    EXPECT_EQ(file("0707.emp"), QByteArray("070827" "120     ")) << "only the cut-short booking's 60 minutes come off";
    EXPECT_EQ(rows("SELECT SLOGINTIME, OPCODE FROM MODA ORDER BY ID"), (QStringList{"08:00|01001", "13:00|01001"}));
    EXPECT_EQ(rows("SELECT ELAPSED, CODE FROM JOB ORDER BY ID"), (QStringList{"01:30|01001", "00:30|01001"}));
}

// A save's record written into job 1234's detail file (over the CR LF the
// file ends with, where it does), its header raised or not, the program
// ended before its commit and before the write was noted as made; then the
// DOS version appends its own line after those the header counts, into the
// save's place, and raises the header, or changes the save's line in place.
// The refresh leaves the DOS version's line as it wrote it, counted, and
// loads it.
TEST_F(AbandonedSaves, WhatTheDosVersionWroteInTheSavesPlaceStaysCounted)
{
    const QByteArray dosLine = detailRecord("08", "08/27/07", "07:00", "07:45", "00:45", "01002");
    const QByteArray dosChange = detailRecord("07", "08/27/07", "10:00", "11:30", "01:30", "01002");
    const struct {
        const char *state;
        QByteArray end; // what the file holds after its records
        bool raised;    // the save's header written too
        bool inPlace;   // the DOS version changes the save's line, else appends its own
    } cases[] = {
        {"the header not raised, the DOS version appending", {}, false, false},
        {"the header not raised, the file ending with CR LF, the DOS version appending", "\r\n", false, false},
        {"the header raised, the DOS version changing the save's line", {}, true, true},
        {"the header raised, the file ending with CR LF, the DOS version changing the save's line", "\r\n", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        writeToday();
        writeDos(QStringLiteral("00001234.dat"), file(QStringLiteral("00001234.dat")) + c.end);
        startSave();
        UndoStep s{UndoStep::Kind::Counted, "00001234.dat", 70, kRecord, c.end, 35, lastRecordHeader(2, 35), false};
        s.codec = "last";
        journal()->noteWrite(s);
        writeAt(QStringLiteral("00001234.dat"), 70, kRecord);
        if (c.raised)
            writeAt(QStringLiteral("00001234.dat"), 0, lastRecordHeader(3, 35));
        programEnds(false);
        if (c.inPlace)
            dosVersionChanges(dos(QStringLiteral("00001234.dat")), 35, 3, dosChange);
        else
            dosVersionAppends(dos(QStringLiteral("00001234.dat")), 35, {dosLine});
        const QByteArray dosWrote = file(QStringLiteral("00001234.dat"));

        const RefreshRun run = tick();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        EXPECT_TRUE(run.held.notices.isEmpty()) << run.held.notices.join('\n').toStdString();
        EXPECT_EQ(file(QStringLiteral("00001234.dat")).toStdString(), dosWrote.toStdString());
        EXPECT_EQ(countedBy(dos(QStringLiteral("00001234.dat")), 35), 3);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM JOB WHERE JOB = '00001234'"), QStringList{"2"}) << "the DOS version's line is loaded";
        EXPECT_TRUE(journals().isEmpty());
    }
}

// A save that booked a day the minutes file did not hold appended the
// day's record at the end; cut short, the record goes again while it is
// the last, whatever part of the write was made. No record moves: with a
// record of another booking after it, it stays, holding none of the cut-
// short booking's minutes. What another station booked on the day stays.
TEST_F(AbandonedSaves, ADayAppendedToTheMinutesFileIsTakenBack)
{
    const QDate earlier = today().addDays(-1);
    const QByteArray mine = "070826" "60      ", later = "070827" "90      ";
    const dos::Context theirs{m_dosDir, true, nullptr};
    const struct {
        const char *state;
        std::function<void()> writes;
        QByteArray after;
        bool told = false;
    } cases[] = {
        {"the record appended", [&] { writeMinutes(earlier); }, later},
        {"the record appended, not noted as made",
         [&] { notedAndWritten({UndoStep::Kind::Minutes, "0707.emp", 14, mine, {}, 14, {}, false}, mine); }, later},
        {"a write noted but never begun",
         [&] { journal()->noteWrite({UndoStep::Kind::Minutes, "0707.emp", 14, mine, {}, 14, {}, false}); }, later},
        {"part of the record written",
         [&] {
             journal()->noteWrite({UndoStep::Kind::Minutes, "0707.emp", 14, mine, {}, 14, {}, false});
             writeAt("0707.emp", 14, mine.left(10));
         },
         later},
        {"the day booked again by another station",
         [&] {
             writeMinutes(earlier);
             ASSERT_TRUE(dos::writeDOSEmplMinutes(theirs, QStringLiteral("07"), earlier, QStringLiteral("00:30")).ok());
         },
         later + "070826" "30      "},
        {"a day appended after it by another station",
         [&] {
             writeMinutes(earlier);
             ASSERT_TRUE(dos::writeDOSEmplMinutes(theirs, QStringLiteral("07"), today().addDays(-2), QStringLiteral("00:15")).ok());
         },
         later + "070826" "0       " + "070825" "15      "},
        // A record that others follow, written and not noted as made: the
        // same bytes the DOS version writes when it books the same day, in a
        // file it wrote since. It stays, and the refresh tells.
        {"the record appended, not noted as made, a day the DOS version appended after it",
         [&] {
             notedAndWritten({UndoStep::Kind::Minutes, "0707.emp", 14, mine, {}, 14, {}, false}, mine);
             dosVersionBooks(dos(QStringLiteral("0707.emp")), today().addDays(-2), 15);
         },
         later + mine + "070825" "15      ", true},
        // A journal an earlier version of the program left: the day put in
        // before the later one, which moved along.
        {"a day put in before a later one by an earlier version",
         [&] {
             journal()->noteWritten(journal()->noteWrite({UndoStep::Kind::Minutes, "0707.emp", 0, mine + later, later, 14, {}, false}));
             writeAt("0707.emp", 0, mine + later);
         },
         later},
    };
    for (const auto &c : cases) {
        writeDos(QStringLiteral("0707.emp"), later);
        startSave();
        c.writes();
        programEnds(false);
        const RefreshRun run = tick();
        EXPECT_TRUE(run.errors.isEmpty()) << c.state << ": " << run.errors.toStdString();
        EXPECT_EQ(file("0707.emp"), c.after) << c.state;
        EXPECT_EQ(run.held.notices.size(), c.told ? 1 : 0) << c.state << ": " << run.held.notices.join('\n').toStdString();
        EXPECT_TRUE(journals().isEmpty()) << c.state;
    }
}

// A figure the save moved: employee 07's minutes of today (90, raised by
// the booking's 60) or item 0012's stock (12 cartons available, 1.5 used,
// none in August; the booking takes 0.5). The program ends before the
// commit; then the DOS version books on the same record in place, under
// its lock (7 minutes, 1 carton), or nothing. Where the save's write is
// known to have landed (noted as made), only its difference comes off;
// where the record is as the save wrote it, it gets back the bytes it
// replaced. Where the write was never noted as made and the record changed
// since, it may have landed or not: the record stays as it is, and the
// refresh tells, and logs, which record may hold how much. A take-back that
// cannot tell the user (another station's save takes it back first) keeps
// its journal for the refresh to tell.
TEST_F(AbandonedSaves, AFigureMovedSinceLosesOnlyTheSavesDifferenceOrIsTold)
{
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    const QByteArray ninety = "070827" "90      ", written = "070827" "150     ";
    StockFields item;
    const QByteArray stockWas = stockRecord(item).left(dos::kStockUsedLength);
    item.numbers[11] = 11.5;
    item.used = 1;
    item.months[7] = 0.5;
    const QByteArray stockWritten = stockRecord(item).left(dos::kStockUsedLength);
    const auto noteStock = [&] {
        UndoStep s{UndoStep::Kind::Figures, "stock.dat", 0, stockWritten, stockWas, dos::kStockLength};
        s.codec = "stock";
        journal()->noteWrite(s);
    };
    const auto dosBooksMinutes = [&] { dosVersionBooks(dos(QStringLiteral("0707.emp")), today(), 7); };
    const auto dosBooksStock = [&] { dosVersionBooksStock(dos(QStringLiteral("stock.dat")), QStringLiteral("0012"), 8, 1); };
    const QString minutesNotice = QStringLiteral("the minutes file 0707.emp may hold 60 minutes too many for employee 07 on 08/27/2007");
    const QString stockNotice = QStringLiteral("the record of item 12 in stock.dat may hold the save's change (available -0.5, used -0.5, "
                                               "August use +0.5)");
    const struct {
        const char *state;
        std::function<void()> save, dosVersion;
        QString file;
        QList<double> after; // the minutes of the day, or the item's AVAIL, USED and August use
        QString notice;
    } cases[] = {
        {"minutes noted as made, the DOS version's 7 after them", [&] { writeMinutes(); }, dosBooksMinutes, "0707.emp", {97}, {}},
        {"minutes written, not noted as made, the DOS version's 7 after them",
         [&] {
             journal()->noteWrite({UndoStep::Kind::Minutes, "0707.emp", 0, written, ninety, 14, {}, false});
             writeAt("0707.emp", 0, written);
         },
         dosBooksMinutes, "0707.emp", {157}, minutesNotice},
        {"minutes noted, never written, the DOS version's 7 after them",
         [&] { journal()->noteWrite({UndoStep::Kind::Minutes, "0707.emp", 0, written, ninety, 14, {}, false}); }, dosBooksMinutes,
         "0707.emp", {97}, minutesNotice},
        {"minutes written, not noted as made, nothing since",
         [&] { notedAndWritten({UndoStep::Kind::Minutes, "0707.emp", 0, written, ninety, 14, {}, false}, written); }, [] {},
         "0707.emp", {90}, {}},
        {"stock moved, noted as made, the DOS version's carton after it",
         [&] {
             const dos::UndoJournal::Recording recording(journal());
             std::optional<dos::StockFigures> held;
             ASSERT_TRUE(dos::moveDOSStock(context(), {QStringLiteral("0012"), 8, -0.5f, -0.5f, 0.5f}, held).ok());
         },
         dosBooksStock, "stock.dat", {11, 0.5, 1}, {}},
        {"stock written, not noted as made, the DOS version's carton after it",
         [&] {
             noteStock();
             writeAt("stock.dat", 0, stockWritten);
         },
         dosBooksStock, "stock.dat", {10.5, 0, 1.5}, stockNotice},
        {"stock moved, noted as made, nothing since",
         [&] {
             const dos::UndoJournal::Recording recording(journal());
             std::optional<dos::StockFigures> held;
             ASSERT_TRUE(dos::moveDOSStock(context(), {QStringLiteral("0012"), 8, -0.5f, -0.5f, 0.5f}, held).ok());
         },
         [] {}, "stock.dat", {12, 1.5, 0}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        writeDos(QStringLiteral("0707.emp"), ninety);
        writeDos(QStringLiteral("stock.dat"), stockRecord(StockFields{}));
        QFile::remove(state().errorLog);
        startSave();
        c.save();
        programEnds(false);
        c.dosVersion();
        const QByteArray left = file(c.file);

        // Another station's save takes the booking back first: what it could
        // not know waits in the journal.
        ASSERT_TRUE(dos::undoAbandonedSaves(db(), m_dosDir).ok());
        if (!c.notice.isEmpty()) {
            EXPECT_EQ(file(c.file), left) << "the record stays as it is";
            EXPECT_EQ(journals().size(), 1);
        }
        const RefreshRun run = tick();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        EXPECT_TRUE(run.held.ok());
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(run.held.notices.isEmpty()) << run.held.notices.join('\n').toStdString();
        } else {
            ASSERT_EQ(run.held.notices.size(), 1);
            EXPECT_TRUE(run.held.notices[0].contains(c.notice)) << run.held.notices[0].toStdString();
            QFile l(state().errorLog);
            ASSERT_TRUE(l.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(l.readAll()).contains(c.notice));
        }
        EXPECT_TRUE(journals().isEmpty());
        if (c.file == QLatin1String("0707.emp")) {
            EXPECT_EQ(minutesFileDays(m_dosDir).value(QStringLiteral("07|2007-08-27")), c.after.value(0));
        } else {
            const QList<double> figures = dosStockFigures(dos(QStringLiteral("stock.dat")), QStringLiteral("0012"));
            ASSERT_EQ(figures.size(), 14);
            for (const auto &[n, at] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 2 + 7}})
                EXPECT_NEAR(figures[at], c.after[n], 1e-5) << n;
        }
        // A tick after it tells nothing more.
        EXPECT_TRUE(tick().held.notices.isEmpty());
    }
    // A record as the save wrote it gets back the very bytes it replaced.
    EXPECT_EQ(file(QStringLiteral("stock.dat")), stockRecord(StockFields{}));
}

// Employee 07's minutes file out of order: today 30, tomorrow 60,
// yesterday 10. A booking of 45 minutes today is cut short after its DOS
// writes; then the DOS version books 5 minutes on a day its own way (its
// search from the end, stopping at the first earlier day, then the record
// it found written in place, or a record appended); then the next refresh
// takes the booking back. Every day holds what it held before the booking
// plus the DOS version's minutes.
TEST_F(AbandonedSaves, ABookingTakenBackFromAMinutesFileOutOfOrderKeepsEveryDay)
{
    const QDate yesterday = today().addDays(-1), tomorrow = today().addDays(1);
    const QByteArray file0 = minutesRecordOf(today(), 30) + minutesRecordOf(tomorrow, 60) + minutesRecordOf(yesterday, 10);
    const auto key = [](const QDate &d) { return QStringLiteral("07|") + d.toString(Qt::ISODate); };
    // Where the DOS version's search does not find the day (it stops at
    // yesterday, the last record), it appends the day.
    const struct {
        const char *what;
        std::optional<QDate> dosDay;
        QByteArray after;
    } cases[] = {
        {"the DOS version books nothing", std::nullopt, file0},
        {"the DOS version books tomorrow", tomorrow, file0 + minutesRecordOf(tomorrow, 5)},
        {"the DOS version books today", today(), file0 + minutesRecordOf(today(), 5)},
        {"the DOS version books yesterday", yesterday, file0.left(28) + minutesRecordOf(yesterday, 15)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeDos(QStringLiteral("0707.emp"), file0);
        startSave();
        writeMinutes(today(), QStringLiteral("00:45"));
        programEnds(false);
        if (c.dosDay)
            dosVersionBooks(dos(QStringLiteral("0707.emp")), *c.dosDay, 5);
        const RefreshRun run = tick();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        QMap<QString, double> want{{key(today()), 30}, {key(tomorrow), 60}, {key(yesterday), 10}};
        if (c.dosDay)
            want[key(*c.dosDay)] += 5;
        EXPECT_EQ(minutesFileDays(m_dosDir), want);
        EXPECT_EQ(file("0707.emp"), c.after) << "no record has moved";
        EXPECT_TRUE(journals().isEmpty());
    }
}

// Only the piece of a line cut short goes: the lines the DOS version's time
// clock appended after it stay, and so does a line of theirs that merely
// begins like the save's, where nothing of the save's was written.
TEST_F(AbandonedSaves, APieceOfALineGoesAndWhatOthersAppendedStays)
{
    const QByteArray first = modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001");
    const QByteArray theirs = modaLine("07", "10:00", "12:00", "02:00", "00001234", "01003");
    ASSERT_EQ(theirs.left(11), kLine.left(11)) << "their line begins as the save's does";
    const struct {
        const char *state;
        int piece;
    } cases[] = {
        {"a piece of the save's line, their line after it", 16},
        {"nothing of the save's line, their line where it would have gone", 0},
    };
    for (const auto &c : cases) {
        startSave();
        journal()->noteWrite({UndoStep::Kind::Line, "moda0827.07", first.size(), kLine, {}, 0, {}, false});
        writeAt("moda0827.07", first.size(), kLine.left(c.piece));
        programEnds(false);
        dos::appendDayLine(m_dosDir, QStringLiteral("moda0827.07"), theirs);

        const RefreshRun run = tick();
        EXPECT_TRUE(run.errors.isEmpty()) << c.state << ": " << run.errors.toStdString();
        EXPECT_EQ(file("moda0827.07"), first + theirs) << c.state;
        EXPECT_EQ(rows("SELECT SLOGINTIME, SLOGOUTTIME FROM MODA ORDER BY ID"), (QStringList{"08:00|09:30", "10:00|12:00"})) << c.state;
        EXPECT_TRUE(journals().isEmpty()) << c.state;
        writeDos(QStringLiteral("moda0827.07"), first);
        ASSERT_TRUE(tick().errors.isEmpty());
    }
}

TEST_F(AbandonedSaves, AWriteTakenBackBeforeAKillIsNotTakenBackTwice)
{
    startSave();
    writeLine();
    programEnds(false);
    // A refresh took the line back and was killed before it noted so; then
    // another station booked the same line.
    const QString name = journals().value(0);
    writeDos(QStringLiteral("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001"));
    QFile j(path(QStringLiteral("data/")) + name);
    ASSERT_TRUE(j.open(QIODevice::Append));
    j.write("undone 0\n");
    j.close();
    dos::appendDayLine(m_dosDir, QStringLiteral("moda0827.07"), kLine);

    ASSERT_TRUE(tick().errors.isEmpty());
    EXPECT_TRUE(file("moda0827.07").endsWith(kLine)) << "the other station's identical line stays";
    EXPECT_TRUE(journals().isEmpty());
}

// A booking's 60 minutes (90 to 150), noted as made, whose take-back noted
// its change (150 back to 90) and the file's stamp, and was killed before it
// noted itself done: made or not, and the DOS version's 7 or 60 after it or
// not. A take-back made is not made again; one not made, the file not
// written since its note, is made; where the DOS version wrote the record
// since, nobody can know which, even where the record reads as it did
// before the take-back: the record stays, and the refresh tells so.
TEST_F(AbandonedSaves, ATakeBackCutShortIsMadeOnceOrTold)
{
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    const QByteArray ninety = "070827" "90      ", written = "070827" "150     ";
    const QString notice = QStringLiteral("the minutes file 0707.emp may hold 60 minutes too many for employee 07 on 08/27/2007. The "
                                          "change was being taken out when a program ended again");
    const struct {
        const char *state;
        bool made;
        int dosVersion; // the minutes it books after the take-back's kill
        double after;
        bool told;
    } cases[] = {
        {"the take-back made", true, 0, 90, false},
        {"the take-back not made", false, 0, 90, false},
        {"the take-back made, the DOS version's 7 after it", true, 7, 97, true},
        {"the take-back not made, the DOS version's 7 after it", false, 7, 157, true},
        {"the take-back made, the DOS version's 60 after it", true, 60, 150, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        writeDos(QStringLiteral("0707.emp"), ninety);
        QFile::remove(state().errorLog);
        startSave();
        writeMinutes();
        programEnds(false);
        ASSERT_EQ(file(QStringLiteral("0707.emp")), written);
        const dos::FileStamp stamp = dos::DosFile(dos(QStringLiteral("0707.emp")), dos::DosFile::Mode::ReadOnly).stamp();
        QFile j(path(QStringLiteral("data/")) + journals().value(0));
        ASSERT_TRUE(j.open(QIODevice::Append));
        j.write("undoing 0 0 14 0 " + written.toBase64() + ' ' + ninety.toBase64() + ' ' + QByteArray::number(stamp.inode) + ' ' +
                QByteArray::number(stamp.modified) + ' ' + QByteArray::number(stamp.changed) + '\n');
        j.close();
        // As a take-back does, its write waits for the clock to move on
        // from the file's last write.
        QThread::msleep(20);
        if (c.made)
            writeAt(QStringLiteral("0707.emp"), 0, ninety);
        if (c.dosVersion)
            dosVersionBooks(dos(QStringLiteral("0707.emp")), today(), c.dosVersion);

        const RefreshRun run = tick();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        EXPECT_EQ(minutesFileDays(m_dosDir).value(QStringLiteral("07|2007-08-27")), c.after);
        if (c.told) {
            ASSERT_EQ(run.held.notices.size(), 1);
            EXPECT_TRUE(run.held.notices[0].contains(notice)) << run.held.notices[0].toStdString();
        } else {
            EXPECT_TRUE(run.held.notices.isEmpty()) << run.held.notices.join('\n').toStdString();
        }
        EXPECT_TRUE(journals().isEmpty());
    }
}

// A journal whose last note a cut kept in part (written, never synced, no
// line end): the minutes' note that its write was made, torn. The DOS
// version then books 7 minutes on the day; a take-back that keeps what it
// cannot know for the refresh to tell (a save's, before its writes) runs,
// then the refresh. The torn piece is read as what a cut leaves, and no
// note is joined to it: the refresh tells what may stay, refuses nothing
// and holds no file back, and the journal goes.
TEST_F(AbandonedSaves, ANoteACutKeptInPartIsNeverJoinedToTheTakeBacksOwn)
{
    startSave();
    writeMinutes();
    programEnds(false);
    const QString journal = path(QStringLiteral("data/")) + journals().value(0);
    QFile j(journal);
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    const QByteArray noted = j.readAll();
    j.close();
    ASSERT_TRUE(noted.endsWith("\ndone 0\n")) << noted.toStdString();
    ASSERT_TRUE(j.open(QIODevice::WriteOnly | QIODevice::Truncate));
    j.write(noted.left(noted.size() - 4));
    j.close();
    dosVersionBooks(dos(QStringLiteral("0707.emp")), today(), 7);

    ASSERT_TRUE(dos::undoAbandonedSaves(db(), m_dosDir).ok());
    ASSERT_EQ(journals().size(), 1) << "the journal stays for the refresh to tell";
    const RefreshRun run = tick();
    EXPECT_TRUE(run.held.ok()) << run.held.problems.join('\n').toStdString();
    EXPECT_TRUE(run.held.files.isEmpty());
    ASSERT_EQ(run.held.notices.size(), 1);
    EXPECT_TRUE(run.held.notices[0].contains(QStringLiteral("the minutes file 0707.emp may hold 60 minutes too many for employee 07 on "
                                                             "08/27/2007")))
        << run.held.notices[0].toStdString();
    EXPECT_EQ(minutesFileDays(m_dosDir).value(QStringLiteral("07|2007-08-27")), 157);
    EXPECT_TRUE(journals().isEmpty());
}

TEST_F(AbandonedSaves, ACommittedSaveKeepsItsWritesAndIsLoadedOnce)
{
    startSave();
    writeMinutes();
    writeLine();
    writeRecord();
    programEnds(true); // killed after the commit, before the journal went
    ASSERT_TRUE(tick().errors.isEmpty());
    EXPECT_EQ(file("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001") + kLine);
    EXPECT_EQ(file("0707.emp"), QByteArray("070827" "150     "));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM MODA WHERE SLOGINTIME = '10:00'"), QStringList{"1"});
    EXPECT_TRUE(journals().isEmpty());
}

TEST_F(AbandonedSaves, ASaveStillRunningIsLeftAlone)
{
    startSave();
    writeLine();
    // Another station's refresh meanwhile: the journal is locked by the save.
    ASSERT_TRUE(dos::undoAbandonedSaves(db(), m_dosDir).ok());
    EXPECT_TRUE(file("moda0827.07").endsWith(kLine));
    EXPECT_EQ(journals().size(), 1);
    EXPECT_TRUE(dos::savesPending(db()));
    m_transaction->commit();
    m_transaction.reset();
    m_journal->finish();
    EXPECT_TRUE(journals().isEmpty());
    EXPECT_TRUE(file("moda0827.07").endsWith(kLine));
}

// A journal whose writes cannot be taken back yet (another program holds
// the job's detail file) stays and holds back that file alone: the job log
// comes in meanwhile, and the next refresh takes the record back.
TEST_F(AbandonedSaves, AJournalThatCannotBeTakenBackYetHoldsBackOnlyItsFiles)
{
    startSave();
    writeRecord();
    programEnds(false);
    const QString journal = path(QStringLiteral("data/")) + journals().value(0);
    JobFields job;
    job.desc = "POSTERS";
    writeDos(QStringLiteral("job.log"), lastRecordHeader(2, 255) + jobLogRecord(job));
    dos::setLockWaitMs(50);
    {
        dos::DosFile theirs(dos(QStringLiteral("00001234.dat")));
        const dos::DosFile::Lock held = theirs.lockWhole();
        const RefreshRun run = tick();
        EXPECT_EQ(run.errors, QString());
        EXPECT_EQ(run.held.files, QStringList{"00001234.dat"});
        EXPECT_EQ(run.held.problems.value(0),
                  QStringLiteral("A booking cut short by the end of a program could not be taken out of the DOS files (%1): Error 70: "
                                 "Permission denied: 00001234.dat is locked by another program\nUntil it is, no refresh loads the DOS "
                                 "files its journal names (00001234.dat); every other DOS file is loaded. Each refresh tries again: "
                                 "once the cause above is mended, those files are loaded again.")
                      .arg(journal));
    }
    dos::setLockWaitMs(3000);
    EXPECT_EQ(rows("SELECT \"DESC\" FROM JOBLOG"), QStringList{"POSTERS"});
    EXPECT_EQ(rows("SELECT ELAPSED, CODE FROM JOB ORDER BY ID"), QStringList{"01:30|01001"}) << "the cut-short record is not loaded";

    EXPECT_TRUE(tick().held.ok());
    EXPECT_TRUE(m_before.contains(QStringLiteral("00001234.dat=") + QString::fromLatin1(file("00001234.dat")))) << "the record is taken back";
    EXPECT_TRUE(journals().isEmpty());
}

// A journal of the program's that cannot be read whole is refused, told
// with its whole path, and holds back the files its lines name: the
// cut-short line in the day file is not loaded, and the rest of the refresh
// goes on.
TEST_F(AbandonedSaves, AJournalThatCannotBeReadHoldsBackTheFilesItNames)
{
    startSave();
    writeLine();
    programEnds(false);
    const QString name = journals().value(0);
    QFile j(path(QStringLiteral("data/")) + name);
    ASSERT_TRUE(j.open(QIODevice::Append));
    j.write("step line ???\n");
    j.close();
    const RefreshRun run = tick();
    EXPECT_EQ(run.errors, QString());
    EXPECT_EQ(run.held.files, QStringList{"moda0827.07"});
    EXPECT_EQ(run.held.problems.value(0), QStringLiteral("The journal of DOS writes %1 is refused, nothing of it is taken back, and "
                                                         "it is kept: line 4 is not a line of a journal. While it stays, no refresh "
                                                         "loads the DOS files it names (moda0827.07); every other DOS file is "
                                                         "loaded. Check those files with the DOS version, then move the journal out "
                                                         "of the folder %2 to have them loaded again.")
                                              .arg(j.fileName(), path(QStringLiteral("data/"))));
    EXPECT_EQ(everything(), m_tables) << "the cut-short line is not loaded";
    EXPECT_EQ(journals(), QStringList{name}) << "the journal stays";
}

} // namespace
