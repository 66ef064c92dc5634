// A booking killed after its DOS writes were made and noted, just before its
// commit (a day's minutes, a paper booking's stock figures); the DOS version
// books on the same record before the next start, or does not; that start
// killed at each place it writes a DOS file or a journal while it takes the
// booking's writes back; then the start after it. The DOS file and the
// database end as one unbroken start leaves them: each write taken back
// once, never twice, and every other write of the booking too.
#include "CrashHarness.h"
#include "DosMinutes.h"
#include "DosStock.h"
#include "PlantedFiles.h"
#include "ProgramForUser.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dk::test;
using namespace dk::test::crash;

namespace {

// The DOS file of the figure: employee 05's minutes file, or stock.dat.
QString figureFile(const QString &dos, const QString &pattern)
{
    return dos + QDir(dos).entryList({pattern}, QDir::Files).value(0);
}

// Every file of the DOS folder, by name, as hex (so that a difference shows).
QStringList dosFilesOf(const QString &folder)
{
    const QDir dos(folder + QStringLiteral("dos"));
    QStringList files;
    for (const QString &name : dos.entryList(QDir::Files, QDir::Name))
        files << name + QLatin1Char(' ') + QString::fromLatin1(bytesOf(dos.filePath(name)).toHex());
    return files;
}

struct Case {
    const char *what;
    QString scenario;
    QString file; // the pattern of the DOS file its figure lies in
    QStringList rows; // the database's rows of the figure
    std::function<void(const QString &file)> dosSide; // the DOS version's write between, or none
};

// The places of a start that write a file.
bool writesAFile(const QString &place)
{
    return place.startsWith(QLatin1String("DOS file"));
}

TEST(TakeBackKilled, AStartKilledWhileItTakesAFigureBackTakesItBackOnceAtTheNext)
{
    const QStringList minutesRows{
        QStringLiteral("SELECT EmplNo, DATE, MINUTES FROM EMPL_SUMMARY WHERE EmplNo = '05' ORDER BY 2"),
        QStringLiteral("SELECT EMPLID, DATE, LOGINTIME, ELAPSED FROM MODA WHERE EMPLID = '05' ORDER BY 1, 2, 3, 4")};
    const QStringList stockRows{QStringLiteral("SELECT STOCKID, AVAIL, USED FROM STOCK WHERE STOCKID = '0402'"),
                                QStringLiteral("SELECT EMPLID, MATLCODE, QTY FROM MODA WHERE EMPLID = '03' ORDER BY 1, 2, 3")};
    const Case cases[] = {
        {"a booking's minutes", QStringLiteral("booktime"), QStringLiteral("??05.emp"), minutesRows, {}},
        {"a booking's minutes, the DOS version booking 7 on the day", QStringLiteral("booktime"), QStringLiteral("??05.emp"),
         minutesRows, [](const QString &file) { dosVersionBooks(file, QDate::currentDate(), 7); }},
        {"a paper booking's stock figures", QStringLiteral("bookpaper"), QStringLiteral("stock.dat"), stockRows, {}},
        {"a paper booking's stock figures, the DOS version booking a carton", QStringLiteral("bookpaper"),
         QStringLiteral("stock.dat"), stockRows,
         [](const QString &file) { dosVersionBooksStock(file, QStringLiteral("0402"), QDate::currentDate().month(), 1); }},
    };
    QTemporaryDir parent;
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString killed = killedJustBeforeItsCommit(c.scenario, parent.path() + QStringLiteral("/%1").arg(++round),
                                                         c.scenario + QStringLiteral("-killed"));
        ASSERT_FALSE(killed.isEmpty()) << "the booking was not killed after its DOS writes";
        const QString file = figureFile(killed + QStringLiteral("dos/"), c.file);
        ASSERT_FALSE(QFileInfo(file).fileName().isEmpty()) << "the booking wrote no " << c.file.toStdString();
        if (c.dosSide)
            c.dosSide(file);
        ASSERT_FALSE(QDir(killed + QStringLiteral("data")).entryList({QStringLiteral("dos-writes-*.journal")}, QDir::Files).isEmpty())
            << "the kill left no journal to take back";

        // What one unbroken start makes of it.
        const QString whole = copyOfShop(killed, parent.path(), QStringLiteral("whole-%1").arg(round), Mode::Compatible);
        const QStringList startPlaces = pointsOf(QStringLiteral("start"), whole);
        const QByteArray figures = bytesOf(figureFile(whole + QStringLiteral("dos/"), c.file));
        const QStringList dosFiles = dosFilesOf(whole);
        QStringList rows;
        for (const QString &sql : c.rows)
            rows << rowsIn(whole + QStringLiteral("data/hvdata.mdb"), sql);
        ASSERT_NE(figures, bytesOf(file)) << "the start took nothing back";

        int kills = 0;
        for (int i = 0; i < startPlaces.size(); ++i) {
            if (!writesAFile(startPlaces[i]))
                continue;
            SCOPED_TRACE(QStringLiteral("the start killed at place %1 (%2)").arg(i + 1).arg(startPlaces[i]).toStdString());
            const QString folder = copyOfShop(killed, parent.path(), QStringLiteral("%1-%2").arg(round).arg(i + 1), Mode::Compatible);
            ASSERT_TRUE(runChild(QStringLiteral("start"), folder, {}, Kill::at(i + 1)).killed);
            ++kills;
            const ChildEnd next = runChild(QStringLiteral("start"), folder);
            ASSERT_TRUE(next.finished()) << next.told().toStdString();
            EXPECT_EQ(dosFilesOf(folder).join(QLatin1Char('\n')).toStdString(), dosFiles.join(QLatin1Char('\n')).toStdString());
            QStringList now;
            for (const QString &sql : c.rows)
                now << rowsIn(folder + QStringLiteral("data/hvdata.mdb"), sql);
            EXPECT_EQ(now.join(QLatin1Char('\n')).toStdString(), rows.join(QLatin1Char('\n')).toStdString());
            EXPECT_TRUE(QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("dos-writes-*.journal")}, QDir::Files).isEmpty());
            QDir(folder).removeRecursively();
        }
        EXPECT_GT(kills, 0) << "the start wrote no file";
    }
}

} // namespace

// The figure of a booking killed just before its commit, the next start
// killed while it takes that figure back: after its note of the change and
// before the change ("note"), or after the change and before its note that
// the change was made ("write"); then the DOS version books the same record,
// or another record of the file (another day's minutes, appended; another
// item's stock), or both, or nothing; then the start after it. Where
// nothing wrote the file since the take-back's note, or the DOS version
// wrote another record after the take-back's change, the figure ends exact
// and nothing is told: as one unbroken start leaves it, with what the DOS
// version booked. Where the record reads as the booking wrote it and the
// DOS version wrote the file since (another record only, before the
// take-back's change; the same amount and another record after it), the
// start cannot judge it: it leaves the record as it stands and tells,
// naming the file and the record. Where the DOS version wrote it (the
// same amount as the booking, so that the record reads as it did before the
// take-back; an amount whose digits, where the take-back changes them, read
// as the take-back writes them; or the booking's amount taken off, so that
// the record reads as the take-back writes it), the figure is exact or the start
// tells, in its box and the error log, which record may hold how much too
// much or too little.
namespace {

struct Figure {
    const char *what;
    QString scenario;
    QString file; // the pattern of its DOS file
    // Its figures in the DOS folder.
    std::function<QList<double>(const QString &dos)> figures;
    // The DOS version's booking of amount on its record, in its file.
    std::function<void(const QString &file, double amount)> dosBooks;
    // The amount the booking moved it by: its figures as killed against as taken back.
    std::function<double(const QList<double> &killed, const QList<double> &back)> booked;
    // What the start tells of the record, the figure's difference given.
    std::function<QString(const QString &file, double tooMany)> words;
    // What the DOS version books before the booking, in the shop folder, when anything.
    std::function<void(const QString &folder)> before;
    // The DOS version's booking of another record of the file.
    std::function<void(const QString &file)> dosElsewhere;
};

const QString kToday = QStringLiteral("05|") + QDate::currentDate().toString(Qt::ISODate);

// The amount the DOS version books on the minutes record that makes the
// record hold, where the take-back of the booking (before to after) changes
// it, the bytes the take-back writes there: digits that match.
double digitsThatMatch(double before, double after)
{
    const QDate today = QDate::currentDate();
    const QByteArray b = minutesRecordOf(today, before), a = minutesRecordOf(today, after);
    qsizetype from = 0, to = b.size();
    while (from < to && b[from] == a[from])
        ++from;
    while (to > from && b[to - 1] == a[to - 1])
        --to;
    for (int x = 1; x < 10000; ++x) {
        const QByteArray v = minutesRecordOf(today, before + x);
        if (v != a && v.mid(from, to - from) == a.mid(from, to - from))
            return x;
    }
    return 0;
}

QString lastJournalLine(const QString &folder)
{
    const QStringList journals =
        QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("dos-writes-*.journal")}, QDir::Files);
    const QList<QByteArray> lines = bytesOf(folder + QStringLiteral("data/") + journals.value(0)).trimmed().split('\n');
    return QString::fromLatin1(lines.last());
}

// The places of a start that takes back the booking killed in `killed`:
// its note of the change of the figure's file (pattern) and the change
// itself, the first place at which the file differs. The start is killed
// in copies of the shop under root: a copy of a file is another file.
struct TakeBackPlaces {
    int atNote = 0;
    int atWrite = 0;
};

TakeBackPlaces takeBackPlaces(const QString &killed, const QString &root, const QString &pattern)
{
    const QString whole = copyOfShop(killed, root, QStringLiteral("places"), Mode::Compatible);
    const QStringList places = pointsOf(QStringLiteral("start"), whole);
    const QByteArray killedBytes = bytesOf(figureFile(killed + QStringLiteral("dos/"), pattern));
    QList<int> writes;
    for (int i = 0; i < places.size(); ++i)
        if (writesAFile(places[i]))
            writes << i + 1;
    qsizetype lo = 0, hi = writes.size() - 1; // the first write that changed the file lies in [lo, hi]
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        const QString folder = copyOfShop(killed, root, QStringLiteral("search"), Mode::Compatible);
        runChild(QStringLiteral("start"), folder, {}, Kill::at(writes[mid]));
        if (bytesOf(figureFile(folder + QStringLiteral("dos/"), pattern)) != killedBytes)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == 0)
        return {};
    return {writes[lo - 1], writes[lo]};
}

bool closeTo(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 0.001)
            return false;
    return true;
}

QString asText(const QList<double> &figures)
{
    QStringList t;
    for (const double f : figures)
        t << QString::number(f);
    return t.join(QLatin1Char(' '));
}

TEST(TakeBackKilled, ATakeBackCutShortIsExactWhereNothingWroteTheFileSinceAndToldWhereTheDosVersionDid)
{
    const Figure figures[] = {
        {"a booking's minutes", QStringLiteral("booktime"), QStringLiteral("??05.emp"),
         [](const QString &dos) { return QList<double>{minutesFileDays(dos).value(kToday)}; },
         [](const QString &file, double amount) { dosVersionBooks(file, QDate::currentDate(), int(amount)); },
         [](const QList<double> &killed, const QList<double> &back) { return killed[0] - back[0]; },
         [](const QString &file, double tooMany) {
             return QStringLiteral("the minutes file %1 may hold %2 minutes too %3 for employee 05 on %4")
                 .arg(QFileInfo(file).fileName())
                 .arg(std::abs(tooMany))
                 .arg(tooMany > 0 ? QStringLiteral("many") : QStringLiteral("few"),
                      QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
         },
         // The day at 217 minutes: the booking's 45 make 262, and its take-back
         // changes "62" to "17", which the DOS version's 55 more (317) hold too.
         [](const QString &folder) {
             const QString dos = folder + QStringLiteral("dos/");
             dosVersionBooks(figureFile(dos, QStringLiteral("??05.emp")), QDate::currentDate(),
                             217 - int(minutesFileDays(dos).value(kToday)));
         },
         // Tomorrow's 30 minutes: a record of a day the file did not hold, appended.
         [](const QString &file) { dosVersionBooks(file, QDate::currentDate().addDays(1), 30); }},
        {"a paper booking's stock figures", QStringLiteral("bookpaper"), QStringLiteral("stock.dat"),
         [](const QString &dos) { return dosStockFigures(dos + QStringLiteral("stock.dat"), QStringLiteral("0402")); },
         [](const QString &file, double cartons) {
             dosVersionBooksStock(file, QStringLiteral("0402"), QDate::currentDate().month(), cartons);
         },
         // The cartons as the booking moved them (0.24), which the singles of
         // the file hold only near enough.
         [](const QList<double> &killed, const QList<double> &back) { return std::round((back[0] - killed[0]) * 10000) / 10000; },
         [](const QString &, double) { return QStringLiteral("the record of item 0402 in stock.dat may hold the save's change"); },
         {},
         // A carton of item 0101, in place in its own record.
         [](const QString &file) { dosVersionBooksStock(file, QStringLiteral("0101"), QDate::currentDate().month(), 1); }},
    };
    enum class Dos { None, SameAmount, DigitsThatMatch, WhatTheTakeBackWrites, AnotherRecord, SameAmountAndAnotherRecord };
    // What the start makes of it: the figure exact and nothing told; exact
    // or told; or told, naming the file and the record, the figure left as
    // it stands (a record that reads as the booking wrote it, in a file
    // written since, which the start cannot judge).
    enum class Ends { Exact, ExactOrTold, Told };
    const struct {
        const char *what;
        bool atWrite; // killed after the take-back's change, else after its note
        Dos dos;
        Ends ends;
    } rounds[] = {
        {"killed between its note and its change", false, Dos::None, Ends::Exact},
        {"killed between its change and its note that it was made", true, Dos::None, Ends::Exact},
        {"killed between its change and its note that it was made, the DOS version booking the same amount", true, Dos::SameAmount,
         Ends::ExactOrTold},
        {"killed between its note and its change, the DOS version booking digits that match", false, Dos::DigitsThatMatch,
         Ends::ExactOrTold},
        {"killed between its note and its change, the DOS version taking off what the booking put on", false,
         Dos::WhatTheTakeBackWrites, Ends::ExactOrTold},
        {"killed between its change and its note that it was made, the DOS version booking another record", true, Dos::AnotherRecord,
         Ends::Exact},
        {"killed between its note and its change, the DOS version booking another record", false, Dos::AnotherRecord, Ends::Told},
        {"killed between its change and its note that it was made, the DOS version booking the same amount and another record", true,
         Dos::SameAmountAndAnotherRecord, Ends::Told},
    };
    QTemporaryDir parent;
    int n = 0;
    for (const Figure &c : figures) {
        SCOPED_TRACE(c.what);
        const QString root = parent.path() + QStringLiteral("/%1").arg(++n);
        const QString killed = killedJustBeforeItsCommit(c.scenario, root, c.scenario + QStringLiteral("-killed"), {}, c.before);
        ASSERT_FALSE(killed.isEmpty()) << "the booking was not killed after its DOS writes";
        const QString killedFile = figureFile(killed + QStringLiteral("dos/"), c.file);
        const QByteArray killedBytes = bytesOf(killedFile);

        // One unbroken start.
        const QString whole = copyOfShop(killed, root, QStringLiteral("whole"), Mode::Compatible);
        ASSERT_TRUE(runChild(QStringLiteral("start"), whole).finished());
        const QList<double> back = c.figures(whole + QStringLiteral("dos/"));
        const double booked = c.booked(c.figures(killed + QStringLiteral("dos/")), back);
        ASSERT_NE(booked, 0) << "the start took nothing back";

        // The start killed at its note of the take-back's change, or at the change.
        const TakeBackPlaces at = takeBackPlaces(killed, root, c.file);
        ASSERT_GT(at.atWrite, 0);
        const int atWrite = at.atWrite, atNote = at.atNote;
        const auto killedAt = [&](int place, const QString &name) {
            const QString folder = copyOfShop(killed, root, name, Mode::Compatible);
            EXPECT_TRUE(runChild(QStringLiteral("start"), folder, {}, Kill::at(place)).killed);
            return folder;
        };

        for (const auto &r : rounds) {
            SCOPED_TRACE(r.what);
            double amount = 0;
            if (r.dos == Dos::SameAmount || r.dos == Dos::SameAmountAndAnotherRecord)
                amount = booked;
            // The record then reads as the take-back writes it.
            if (r.dos == Dos::WhatTheTakeBackWrites)
                amount = -booked;
            if (r.dos == Dos::DigitsThatMatch) {
                if (c.scenario != QLatin1String("booktime"))
                    continue;
                const double before = c.figures(killed + QStringLiteral("dos/"))[0];
                amount = digitsThatMatch(before, before - booked);
                ASSERT_NE(amount, 0);
            }
            const QString folder = killedAt(r.atWrite ? atWrite : atNote, QStringLiteral("round"));
            ASSERT_EQ(bytesOf(figureFile(folder + QStringLiteral("dos/"), c.file)) != killedBytes, r.atWrite);
            ASSERT_TRUE(lastJournalLine(folder).startsWith(QLatin1String("undoing "))) << lastJournalLine(folder).toStdString();
            const QString expected = copyOfShop(whole, root, QStringLiteral("expected"), Mode::Compatible);
            if (amount != 0) {
                c.dosBooks(figureFile(folder + QStringLiteral("dos/"), c.file), amount);
                c.dosBooks(figureFile(expected + QStringLiteral("dos/"), c.file), amount);
            }
            if (r.dos == Dos::AnotherRecord || r.dos == Dos::SameAmountAndAnotherRecord) {
                c.dosElsewhere(figureFile(folder + QStringLiteral("dos/"), c.file));
                c.dosElsewhere(figureFile(expected + QStringLiteral("dos/"), c.file));
            }
            const QByteArray dosWrote = bytesOf(figureFile(folder + QStringLiteral("dos/"), c.file));
            const ChildEnd start = runChild(QStringLiteral("start"), folder);
            ASSERT_TRUE(start.finished()) << start.told().toStdString();
            const QList<double> now = c.figures(folder + QStringLiteral("dos/")), exact = c.figures(expected + QStringLiteral("dos/"));
            EXPECT_TRUE(QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("dos-writes-*.journal")}, QDir::Files).isEmpty());
            if (r.ends == Ends::Exact) {
                EXPECT_EQ(asText(now).toStdString(), asText(exact).toStdString());
                EXPECT_EQ(bytesOf(figureFile(folder + QStringLiteral("dos/"), c.file)).toHex().toStdString(),
                          bytesOf(figureFile(expected + QStringLiteral("dos/"), c.file)).toHex().toStdString());
                EXPECT_FALSE(start.told().contains(QLatin1String(" may hold "))) << start.told().toStdString();
            } else if (r.ends == Ends::Told) {
                // Named with the booking's own amount: the record may hold it too much.
                const QString words = c.words(figureFile(folder + QStringLiteral("dos/"), c.file), booked);
                EXPECT_TRUE(start.told().contains(words)) << words.toStdString() << "\n" << start.told().toStdString();
                EXPECT_TRUE(QString::fromUtf8(bytesOf(folder + QStringLiteral("data/dkerror.txt"))).contains(words)) << words.toStdString();
                EXPECT_EQ(bytesOf(figureFile(folder + QStringLiteral("dos/"), c.file)), dosWrote) << "left as it stands";
            } else if (!closeTo(now, exact)) {
                const QString words = c.words(figureFile(folder + QStringLiteral("dos/"), c.file), now[0] - exact[0]);
                EXPECT_TRUE(start.told().contains(words)) << "neither exact (" << asText(exact).toStdString() << ") nor told: "
                                                          << asText(now).toStdString() << "\n" << start.told().toStdString();
                EXPECT_TRUE(QString::fromUtf8(bytesOf(folder + QStringLiteral("data/dkerror.txt"))).contains(words)) << words.toStdString();
            }
            QDir(folder).removeRecursively();
            QDir(expected).removeRecursively();
        }
    }
}

// A shop folder on a file system of whole seconds: a loop mount of ext2
// with small inodes, where the test may make one (root, a loop device).
// Beside it, and where it cannot be made, a library in the child plays a
// DOS folder of whole seconds.
class WholeSecondsMount {
public:
    explicit WholeSecondsMount(const QString &parent) : m_image(parent + QStringLiteral("/seconds.img")), m_at(parent + QStringLiteral("/seconds"))
    {
        QDir().mkpath(m_at);
        if (::geteuid() != 0 || !runs(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("64M"), m_image}) ||
            !runs(QStringLiteral("mkfs.ext2"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"), m_image}))
            return;
        m_mounted = runs(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_at});
    }
    ~WholeSecondsMount()
    {
        if (m_mounted)
            runs(QStringLiteral("umount"), {m_at});
    }
    bool mounted() const { return m_mounted; }
    QString folder() const { return m_at; }

private:
    static bool runs(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString m_image, m_at;
    bool m_mounted = false;
};

// A booking's take-back cut short right after its write of the day's
// minutes (before its note that the write was made), then the start after
// it, in these shops: the owner's on a fine clock; a station whose user
// does not own the DOS files (root's, mode 0666), which may not set their
// times; a DOS folder whose file system keeps whole seconds (mounted, and
// played). The minutes
// end right every time, and the start tells nothing that is not so: it is
// silent where the program can know; where it cannot (a write it could not
// mark), it says it cannot tell, never that another program wrote the file,
// nor to correct a figure that is right.
TEST(TakeBackKilled, ATakeBackCutShortAfterItsWriteEndsRightAndToldOnlyWhatIsSoWhateverTheFileKeepsOfItsTimes)
{
    constexpr uid_t user = 12345;
    QTemporaryDir parent;
    ASSERT_EQ(::chmod(QFile::encodeName(parent.path()).constData(), 0755), 0);
    const QString root = parent.path();
    const QString pattern = QStringLiteral("??05.emp");
    const QString killed = killedJustBeforeItsCommit(QStringLiteral("booktime"), root, QStringLiteral("killed"));
    ASSERT_FALSE(killed.isEmpty()) << "the booking was not killed after its DOS writes";
    const QString whole = copyOfShop(killed, root, QStringLiteral("whole"), Mode::Compatible);
    ASSERT_TRUE(runChild(QStringLiteral("start"), whole).finished());
    const double exact = minutesFileDays(whole + QStringLiteral("dos/")).value(kToday);
    const TakeBackPlaces at = takeBackPlaces(killed, root, pattern);
    ASSERT_GT(at.atWrite, 0);

    WholeSecondsMount seconds(root);
    const dk::test::ProgramForUser asUser(QStringLiteral(DK_CRASH_CHILD), user, gid_t(user));
    const auto becomeUser = [] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(user)) != 0 || ::setuid(user) != 0)
            ::_exit(99);
    };
    struct Shop {
        const char *what;
        QString folder;
        ChildSetUp setUp;
        bool mayTellItCannotTell;
    };
    QList<Shop> shops;
    shops << Shop{"the owner's, on a fine clock", copyOfShop(killed, root, QStringLiteral("fine"), Mode::Compatible), {}, false};
    if (::geteuid() == 0 && asUser.ready()) {
        // The station's user owns the data folder; the DOS files are root's,
        // which anyone may write.
        const QString folder = copyOfShop(killed, root, QStringLiteral("notowner"), Mode::Compatible);
        for (const QString &p : QStringList{folder, folder + QStringLiteral("data"), folder + QStringLiteral("settings.ini")})
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), user, gid_t(user)), 0);
        for (const QString &n : QDir(folder + QStringLiteral("data")).entryList(QDir::Files))
            ASSERT_EQ(::chown(QFile::encodeName(folder + QStringLiteral("data/") + n).constData(), user, gid_t(user)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder + QStringLiteral("dos")).constData(), 0777), 0);
        for (const QString &n : QDir(folder + QStringLiteral("dos")).entryList(QDir::Files))
            ASSERT_EQ(::chmod(QFile::encodeName(folder + QStringLiteral("dos/") + n).constData(), 0666), 0);
        shops << Shop{"a station whose user does not own the DOS files", folder, {{}, becomeUser, asUser.path()}, true};
    } else {
        ADD_FAILURE() << "the test runs as root, to give the DOS files to another user: " << asUser.why().toStdString();
    }
    if (seconds.mounted())
        shops << Shop{"a shop on a file system of whole seconds",
                      copyOfShop(killed, seconds.folder(), QStringLiteral("shop"), Mode::Compatible), {}, false};
    {
        const QString folder = copyOfShop(killed, root, QStringLiteral("played"), Mode::Compatible);
        QProcessEnvironment env;
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DK_WHOLE_SECOND_TIMES));
        env.insert(QStringLiteral("DRAVICK_WHOLE_SECONDS_IN"), folder + QStringLiteral("dos"));
        shops << Shop{"a DOS folder whose times keep whole seconds, played by a library", folder, {env, {}, {}}, false};
    }

    for (const Shop &shop : shops) {
        SCOPED_TRACE(shop.what);
        ChildSetUp cut = shop.setUp;
        cut.extra.insert(QStringLiteral("DRAVICK_CRASH_AT"), QString::number(at.atWrite));
        runWithin(QStringLiteral("start"), shop.folder, {}, 300000, cut);
        ASSERT_NE(bytesOf(figureFile(shop.folder + QStringLiteral("dos/"), pattern)),
                  bytesOf(figureFile(killed + QStringLiteral("dos/"), pattern)))
            << "the start was not killed after the take-back's write";
        ASSERT_TRUE(lastJournalLine(shop.folder).startsWith(QLatin1String("undoing "))) << lastJournalLine(shop.folder).toStdString();
        const ChildEnd start = runWithin(QStringLiteral("start"), shop.folder, {}, 300000, shop.setUp);
        ASSERT_EQ(start.exitCode, 0) << start.told().toStdString();
        EXPECT_EQ(minutesFileDays(shop.folder + QStringLiteral("dos/")).value(kToday), exact);
        const QString told = start.told();
        EXPECT_FALSE(told.contains(QLatin1String("another program wrote"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QLatin1String("correct it there"))) << told.toStdString();
        if (shop.mayTellItCannotTell && told.contains(QLatin1String(" may hold ")))
            EXPECT_TRUE(told.contains(QLatin1String("cannot be told"))) << told.toStdString();
        else
            EXPECT_FALSE(told.contains(QLatin1String(" may hold "))) << told.toStdString();
    }
}

} // namespace
