// Every kind of DOS write a save notes, cut short at every point a kill can
// leave it (noted and not made; made and not noted as made; noted as made;
// its take-back noted and not made; its take-back made and not noted as
// made), then the DOS version's writes before the next refresh: none, the
// same bytes at the write's place (the same booking made there again),
// another record of the file, or both. The refresh takes the write back in
// silence, every byte of the file then as before the save with what the
// DOS version wrote elsewhere, exactly where it can judge the record; where
// the record reads as the save wrote it in a file written since by another
// (or as a take-back wrote it, only there), it leaves the file as it stands
// and tells, naming the file.
#include "ImportFixture.h"

#include "database/ProgramState.h"
#include "dos/files/DosFile.h"
#include "dos/files/DosFormat.h"
#include "dos/files/RecordLayouts.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QThread>

#include <functional>

using namespace dk;
using namespace dk::test;
using dos::UndoStep;

namespace {

enum class Cut { Noted, Written, Made, TakeBackNoted, TakeBackMade };
enum Dos { None = 0, Same = 1, Elsewhere = 2, Both = 3 };

// A kind of write: its file before the save, the step the save notes, and
// the DOS version's writes on the file's bytes.
struct KindCase {
    const char *what;
    QString file;
    QByteArray before;
    UndoStep step;
    // The save's write of the step into the file, noted as n: its bytes,
    // each write given the step's mark (a step of more than one write).
    std::function<void(dos::DosFile &f, dos::UndoJournal &j, int n)> write;
    std::function<QByteArray(const QByteArray &)> same, elsewhere;
};

QByteArray at(QByteArray bytes, qint64 offset, const QByteArray &with)
{
    bytes.replace(offset, with.size(), with);
    return bytes;
}

QByteArray stockRecord(const char *id, float avail)
{
    QByteArray r(dos::kStockLength, ' ');
    r.replace(0, 2, dos::int16Bytes(1));
    r.replace(46, 4, dos::mbfSingle(avail));
    r.replace(50, 6, QByteArray(id).leftJustified(6, ' '));
    r.replace(129, 4, dos::mbfSingle(1.5f));
    for (int m = 0; m < 12; ++m)
        r.replace(139 + 4 * m, 4, dos::mbfSingle(0));
    return r;
}

class TakeBackTable : public ImportTest {
protected:
    QByteArray file(const QString &name)
    {
        QFile f(dos(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The DOS version's write: the whole file as it makes it.
    void dosWrites(const QString &name, const QByteArray &bytes)
    {
        QFile f(dos(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(bytes), bytes.size());
        ASSERT_TRUE(f.resize(bytes.size()));
    }
    QStringList journals() { return QDir(QFileInfo(state().dbPath).absolutePath()).entryList({QStringLiteral("dos-writes-*")}, QDir::Files); }
    void appendToJournal(const QByteArray &line)
    {
        QFile j(QFileInfo(state().dbPath).absolutePath() + QLatin1Char('/') + journals().value(0));
        ASSERT_TRUE(j.open(QIODevice::Append));
        j.write(line);
    }

    // The save, cut short at cut, its transaction never committed.
    void cutShort(const KindCase &k, Cut cut)
    {
        auto save = db::Database::open(state().dbPath);
        db::Transaction transaction(*save);
        auto journal = std::make_unique<dos::UndoJournal>(*save, m_dosDir);
        UndoStep step = k.step;
        {
            dos::DosFile f(dos(k.file));
            dos::DosFile::Lock lock = f.lockWhole();
            const int n = journal->noteWrite(step, f);
            if (cut != Cut::Noted) {
                const dos::UndoJournal::Quiet quiet;
                k.write(f, *journal, n);
            }
            if (cut != Cut::Noted && cut != Cut::Written) {
                journal->noteWritten(n);
                step.done = true;
            }
        }
        transaction.rollback();
        journal.reset();
        if (cut == Cut::TakeBackNoted || cut == Cut::TakeBackMade) {
            // The take-back's change noted as a take-back notes it, and made
            // or not: the program ends before it notes it as made.
            struct Ended {};
            try {
                dos::takeBackStep(m_dosDir, step, ::geteuid(), [&](const dos::TakeBackChange &c) {
                    appendToJournal(undoingLine(c));
                    if (cut == Cut::TakeBackNoted)
                        throw Ended{};
                });
            } catch (const Ended &) {
            }
        }
    }

    static QByteArray undoingLine(const dos::TakeBackChange &c)
    {
        QByteArray line = "undoing 0 " + QByteArray::number(c.at) + ' ' + QByteArray::number(c.sizeBefore) + ' ' + (c.removes ? '1' : '0') +
                          ' ' + c.before.toBase64() + ' ' + c.after.toBase64() + ' ' + QByteArray::number(c.stamp->inode) + ' ' +
                          QByteArray::number(c.stamp->modified) + ' ' + QByteArray::number(c.stamp->changed);
        line += c.mark ? ' ' + QByteArray::number(*c.mark) : QByteArray(" -");
        if (c.rest)
            line += ' ' + c.rest->toBase64();
        return line + '\n';
    }
};

TEST_F(TakeBackTable, EveryKindOfWriteCutShortAtEveryPointIsTakenBackExactlyOrTold)
{
    state().errorLog = m_dosDir + QStringLiteral("../dkerror.txt");
    const QByteArray len35 = lastRecordHeader(2, 35), len35Raised = lastRecordHeader(3, 35);
    const QByteArray detail1 = detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01001");
    const QByteArray detail2 = detailRecord("07", "08/27/07", "10:00", "11:00", "01:00", "01002");
    const QByteArray line1 = modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001");
    const QByteArray line2 = modaLine("07", "10:00", "11:00", "01:00", "00001234", "01002");
    const QByteArray yesterday = "070826" "10      ", today90 = "070827" "90      ", today150 = "070827" "150     ";
    const QByteArray today60 = "070827" "60      ", yesterday17 = "070826" "17      ";
    const QByteArray item12 = stockRecord("0012", 12), item11 = stockRecord("0012", 11.5f), other = stockRecord("0101", 4);
    const QByteArray jobA = "00001001 first job\r\n", jobB = "00001002 second job\r\n", jobC = "00001003 third job\r\n",
                     jobD = "00001099 the DOS version's\r\n";
    const auto writesStep = [](const UndoStep &s) {
        return [s](dos::DosFile &f, dos::UndoJournal &, int) { f.write(s.offset, s.bytes); };
    };

    QList<KindCase> kinds;
    {
        UndoStep s{UndoStep::Kind::Line, QStringLiteral("moda0827.07"), line1.size(), line2, {}};
        kinds << KindCase{"a line appended to a day file", s.file, line1, s, writesStep(s),
                          [=](const QByteArray &b) { return at(b, line1.size(), line2); },
                          [=](const QByteArray &b) { return at(b, 0, "08"); }};
    }
    {
        UndoStep s{UndoStep::Kind::Record, QStringLiteral("00001234.dat"), 35, detail2, detail1};
        kinds << KindCase{"a record rewritten in place", s.file, len35 + detail1 + detail1, s, writesStep(s),
                          [=](const QByteArray &b) { return at(b, 35, detail2); }, [=](const QByteArray &b) { return at(b, 70, "08"); }};
    }
    {
        UndoStep s{UndoStep::Kind::Counted, QStringLiteral("00001234.dat"), 70, detail2, {}, 35, len35};
        s.codec = "last";
        kinds << KindCase{"a record added after those a header counts, and the header raised", s.file, len35 + detail1, s,
                          [=](dos::DosFile &f, dos::UndoJournal &j, int n) {
                              f.write(70, detail2);
                              f.markNextWrite(*j.markOf(n));
                              f.write(0, len35Raised);
                          },
                          [=](const QByteArray &b) { return at(at(b, 70, detail2), 0, len35Raised); },
                          [=](const QByteArray &b) { return at(b, 35, "08"); }};
    }
    {
        UndoStep s{UndoStep::Kind::Minutes, QStringLiteral("0707.emp"), 14, today150, today90, 14};
        kinds << KindCase{"an employee's day raised in place in the minutes file", s.file, yesterday + today90, s, writesStep(s),
                          [=](const QByteArray &b) { return at(b, 14, today150); }, [=](const QByteArray &b) { return at(b, 0, yesterday17); }};
    }
    {
        UndoStep s{UndoStep::Kind::Minutes, QStringLiteral("0707.emp"), 14, today60, {}, 14};
        kinds << KindCase{"an employee's day appended to the minutes file", s.file, yesterday, s, writesStep(s),
                          [=](const QByteArray &b) { return at(b, 14, today60); }, [=](const QByteArray &b) { return at(b, 0, yesterday17); }};
    }
    {
        UndoStep s{UndoStep::Kind::Figures, QStringLiteral("stock.dat"), 0, item11.left(dos::kStockUsedLength), item12.left(dos::kStockUsedLength),
                   dos::kStockLength};
        s.codec = "stock";
        kinds << KindCase{"a stock item's figures moved in place", s.file, item12 + other, s, writesStep(s),
                          [=](const QByteArray &b) { return at(b, 0, s.bytes); },
                          [=](const QByteArray &b) { return at(b, dos::kStockLength + 46, dos::mbfSingle(3)); }};
    }
    {
        UndoStep s{UndoStep::Kind::Whole, QStringLiteral("job.txt"), 0, jobA + jobC, jobA + jobB + jobC};
        kinds << KindCase{"a file rewritten whole without a record", s.file, s.was, s,
                          [=](dos::DosFile &f, dos::UndoJournal &, int) { f.replaceAll(s.bytes); },
                          [=](const QByteArray &b) { return b == s.was ? s.bytes : b; },
                          [=](const QByteArray &b) { return b + jobD; }};
    }

    const struct {
        const char *what;
        Cut cut;
        int toldWith; // the DOS version's writes (a set of Dos) after which the start tells
    } cuts[] = {
        {"noted, not made", Cut::Noted, 1 << Same | 1 << Both},
        {"made, not noted as made", Cut::Written, 1 << Same | 1 << Elsewhere | 1 << Both},
        {"noted as made", Cut::Made, 0},
        {"its take-back noted, not made", Cut::TakeBackNoted, 1 << Same | 1 << Elsewhere | 1 << Both},
        {"its take-back made, not noted as made", Cut::TakeBackMade, 1 << Same | 1 << Both},
    };
    const char *dosWritesInWords[] = {"nothing", "the same bytes", "another record", "the same bytes and another record"};

    for (const KindCase &k : kinds) {
        SCOPED_TRACE(k.what);
        for (const auto &c : cuts) {
            SCOPED_TRACE(c.what);
            for (const Dos d : {None, Same, Elsewhere, Both}) {
                SCOPED_TRACE(dosWritesInWords[d]);
                QFile::remove(dos(k.file));
                writeDos(k.file, k.before);
                cutShort(k, c.cut);
                ASSERT_EQ(journals().size(), 1);
                // The DOS version writes on a later tick of the clock than the last note.
                QThread::msleep(20);
                QByteArray now = file(k.file);
                if (d & Same)
                    now = k.same(now);
                if (d & Elsewhere)
                    now = k.elsewhere(now);
                // A write of the same bytes moves the file's times all the same.
                if (d != None)
                    dosWrites(k.file, now);

                const dos::HeldBack held = dos::takeBackAbandonedSaves(db(), m_dosDir, true, dos::Notices::Tell);
                EXPECT_TRUE(held.ok()) << held.problems.join('\n').toStdString();
                EXPECT_TRUE(journals().isEmpty());
                if (c.toldWith & (1 << d)) {
                    ASSERT_EQ(held.notices.size(), 1) << "told";
                    EXPECT_TRUE(held.notices[0].contains(k.file)) << held.notices[0].toStdString();
                    EXPECT_EQ(file(k.file).toHex().toStdString(), now.toHex().toStdString()) << "left as it stands";
                } else {
                    EXPECT_TRUE(held.notices.isEmpty()) << held.notices.join('\n').toStdString();
                    const QByteArray exact = d & Elsewhere ? k.elsewhere(k.before) : k.before;
                    EXPECT_EQ(file(k.file).toHex().toStdString(), exact.toHex().toStdString()) << "as before the save";
                }
            }
        }
    }
}

} // namespace
