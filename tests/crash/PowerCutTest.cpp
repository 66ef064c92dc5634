// The power going off under the writes that span two files: a labour line
// saved in compatible mode and a refresh after it while another connection
// keeps the data file open, a posting, an archive of two jobs, and the next
// start's take-back of a booking killed before its commit. Each run's calls
// are replayed to every state a cut can leave (PowerCut.h); a station
// started on each must find the stores agreeing: each save, posting, job
// archived and take-back whole or absent in the database, the DOS files
// and the posted-jobs file alike, or the user told which.
#include "CrashRules.h"
#include "DosCounted.h"
#include "PowerCut.h"

#include "dos/files/RecordLayouts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cstdio>

using namespace dk::test;
using namespace dk::test::crash;

namespace {

// A rule of the crash tests, which reads the shop folder alone.
CutRule ruleOf(const CrashCase &c)
{
    return [check = c.check](const QString &folder, const QString &, const WholeRuns &) { return check(folder); };
}

// Every file of the DOS folder, by name, as hex.
QStringList dosFilesOf(const QString &folder)
{
    QStringList state;
    const QDir dos(folder + QStringLiteral("dos"));
    for (const QString &name : dos.entryList(QDir::Files, QDir::Name)) {
        QFile f(dos.filePath(name));
        state << name + QLatin1Char(' ') + QString::fromLatin1((f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()).toHex());
    }
    return state;
}

// The rule, or, where the start told that it could not judge what a save
// cut short left (a write's bytes on the disk without the mark that
// follows them, as the same bytes another program could write): each
// problem the rule finds in a file the start named, and each DOS file as
// without the operation, as with it, or named in what it told.
CutRule orToldByName(const CutRule &rule)
{
    return [rule](const QString &folder, const QString &told, const WholeRuns &whole) {
        QStringList wrong = rule(folder, told, whole);
        if (wrong.isEmpty() || !told.contains(QLatin1String(" may hold ")))
            return wrong;
        const QStringList names = QDir(folder + QStringLiteral("dos")).entryList(QDir::Files);
        const auto ofAToldFile = [&](const QString &problem) {
            for (const QString &n : names)
                if (problem.contains(n, Qt::CaseInsensitive) && told.contains(n))
                    return true;
            return false;
        };
        wrong.removeIf(ofAToldFile);
        if (wrong.isEmpty())
            return wrong;
        const QStringList run = dosFilesOf(whole.run), notRun = dosFilesOf(whole.notRun);
        QStringList unnamed;
        for (const QString &l : dosFilesOf(folder))
            if (!run.contains(l) && !notRun.contains(l) && !told.contains(l.section(QLatin1Char(' '), 0, 0)))
                unnamed << QStringLiteral("told, but not of ") + l.left(60);
        return unnamed;
    };
}

void expectNoProblems(const QStringList &problems, int tried)
{
    std::printf("%d states a cut can leave were started\n", tried);
    EXPECT_GT(tried, 0) << "no state was tried";
    EXPECT_THAT(problems, ::testing::IsEmpty()) << problems.size() << " of " << tried << " states:\n"
                                                << problems.mid(0, 20).join(QLatin1Char('\n')).toStdString();
}

TEST(PowerCut, ALabourLineSavedAndARefreshWithAnotherConnectionOpenStandOrGoWhole)
{
    QTemporaryDir parent;
    const QString shop = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
    const CrashCase saves = wholeSaves(QStringLiteral("labourline"), 1,
                                       {QStringLiteral("JOB"), QStringLiteral("MODA"), QStringLiteral("MODASTD"),
                                        QStringLiteral("EMPL_SUMMARY")},
                                       labourLineHolds);
    int tried = 0;
    const QStringList problems = powerCutRounds(shop, QStringLiteral("labourline-refresh"), {}, Mode::Compatible,
                                                {QStringLiteral("start")}, orToldByName(ruleOf(saves)), &tried);
    expectNoProblems(problems, tried);
}

// A booking on the time card of a job whose detail file holds lines
// already (its records, on the disk before the header that counts them is
// written), of time and of paper (a stock item's figures moved too): the
// shop is as the booking found it or as it left it, once started; or, where
// a write's bytes reached the disk without the mark that follows them, the
// start tells which file it could not judge.
TEST(PowerCut, ABookingOnTheTimeCardStandsOrGoesWhole)
{
    // MODA's rows carry the moment of their booking: the labour lines stand
    // for them.
    const QStringList tables{QStringLiteral("JOB"), QStringLiteral("EMPL_SUMMARY")};
    for (const QString &scenario : {QStringLiteral("booktime"), QStringLiteral("bookpaper")}) {
        SCOPED_TRACE(scenario.toStdString());
        QTemporaryDir parent;
        const QString shop = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
        int tried = 0;
        const QStringList problems = powerCutRounds(shop, scenario, {}, Mode::Compatible, {QStringLiteral("start")},
                                                    orToldByName([&](const QString &folder, const QString &, const WholeRuns &whole) {
                                                        const QStringList now = shopState(folder, tables);
                                                        if (now == shopState(whole.notRun, tables) || now == shopState(whole.run, tables))
                                                            return labourLineHolds(folder);
                                                        return QStringList{
                                                            QStringLiteral("the shop is neither as without the booking nor as with it")};
                                                    }),
                                                    &tried);
        expectNoProblems(problems, tried);
    }
}

// The same bookings, each state as the cut leaves it, before any station
// starts on it (the DOS version may be the first to read it): the job's
// detail file's header never counts a record the file does not hold as the
// booking wrote it.
TEST(PowerCut, ABookingsHeaderNeverCountsARecordTheCutLost)
{
    constexpr int length = dk::dos::kJobDetailLength;
    for (const auto &[scenario, file] : {std::pair{QStringLiteral("booktime"), QStringLiteral("dos/00001004.dat")},
                                         std::pair{QStringLiteral("bookpaper"), QStringLiteral("dos/00001003.dat")}}) {
        SCOPED_TRACE(scenario.toStdString());
        QTemporaryDir parent;
        const QString shop = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
        const qint64 before = countedIn(shopFiles(shop).value(file), length);
        ASSERT_GT(before, 0) << "the job's detail file holds lines";
        QList<std::pair<QString, QByteArray>> states;
        DiskFiles left;
        statesOfARun(shop, scenario, {}, [&](const CutState &s) { states.append({s.how, s.files.value(file)}); }, &left);
        const QByteArray wrote = left.value(file);
        ASSERT_GT(countedIn(wrote, length), before) << "the booking added to the file";
        QStringList problems;
        int raised = 0;
        for (const auto &[how, bytes] : std::as_const(states)) {
            const qint64 counted = countedIn(bytes, length);
            raised += counted > before;
            for (qint64 r = before + 1; r <= counted; ++r)
                if (bytes.mid((r - 1) * length, length) != wrote.mid((r - 1) * length, length))
                    problems << QStringLiteral("%1: the header counts %2 records, and record %3 is not the booking's").arg(how).arg(counted).arg(r);
        }
        EXPECT_GT(raised, 0) << "no state holds the header raised";
        EXPECT_THAT(problems, ::testing::IsEmpty()) << problems.size() << " of " << states.size() << " states:\n"
                                                    << problems.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    }
}

TEST(PowerCut, APostingIsWholeOrUndoneAfterTheNextStart)
{
    QTemporaryDir parent;
    const QString shop = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
    const QStringList args{QStringLiteral("only"), QStringLiteral("00001004")};
    int tried = 0;
    const QStringList problems = powerCutRounds(shop, QStringLiteral("post"), args, Mode::Compatible, {QStringLiteral("start")},
                                                ruleOf(postingCase(QStringLiteral("postOne"), Mode::Compatible, args)), &tried);
    expectNoProblems(problems, tried);
}

TEST(PowerCut, EachJobOfAnArchiveIsArchivedOrLiveInBothStoresAfterTheNextStart)
{
    QTemporaryDir parent;
    const QString shop = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
    int tried = 0;
    const QStringList problems = powerCutRounds(
        shop, QStringLiteral("archive"), {}, Mode::Compatible, {QStringLiteral("start")},
        orToldByName([](const QString &folder, const QString &, const WholeRuns &) { return archivedOrLive(folder, Mode::Compatible); }),
        &tried);
    expectNoProblems(problems, tried);
}


// The rows a booking's take-back leaves.
QStringList bookingRows(const QString &folder)
{
    QStringList rows;
    for (const char *sql : {"SELECT EmplNo, DATE, MINUTES FROM EMPL_SUMMARY ORDER BY 1, 2",
                            "SELECT EMPLID, DATE, JOB, LOGINTIME, ELAPSED FROM MODA ORDER BY 1, 2, 3, 4, 5",
                            "SELECT JOB, DATE, EMPLID, LOGINTIME, ELAPSED FROM JOB ORDER BY 1, 2, 3, 4, 5"})
        rows += rowsIn(folder + QStringLiteral("data/hvdata.mdb"), QString::fromLatin1(sql));
    return rows;
}

TEST(PowerCut, TheNextStartsTakeBackOfABookingKilledBeforeItsCommitEndsExact)
{
    QTemporaryDir parent;
    const QString killed = killedJustBeforeItsCommit(QStringLiteral("booktime"), parent.path(), QStringLiteral("killed"));
    ASSERT_FALSE(killed.isEmpty()) << "the booking was not killed after its DOS writes";
    const QString whole = copyOfShop(killed, parent.path(), QStringLiteral("whole"), Mode::Compatible);
    ASSERT_TRUE(runChild(QStringLiteral("start"), whole).finished());
    const QStringList exactFiles = dosFilesOf(whole), exactRows = bookingRows(whole);
    int tried = 0;
    // The replay makes each state a copy, whose files the journal's stamps
    // do not know: a take-back cut short may be told where it could not
    // tell whether the file was written since its note. A file left as it
    // is must then be named.
    const QStringList problems = powerCutRounds(
        killed, QStringLiteral("start"), {}, Mode::Compatible, {QStringLiteral("start")},
        [&](const QString &folder, const QString &told, const WholeRuns &) -> QStringList {
            QStringList wrong;
            const QStringList files = dosFilesOf(folder);
            for (const QString &l : files)
                if (!exactFiles.contains(l) && !(told.contains(QLatin1String(" may hold ")) && told.contains(l.section(QLatin1Char(' '), 0, 0))))
                    wrong << QStringLiteral("now ") + l.left(120);
            for (const QString &l : exactFiles)
                if (!files.contains(l) && !told.contains(l.section(QLatin1Char(' '), 0, 0)))
                    wrong << QStringLiteral("not ") + l.left(120);
            if (bookingRows(folder) != exactRows)
                wrong << QStringLiteral("the rows are not as one unbroken start leaves them");
            return wrong;
        },
        &tried);
    expectNoProblems(problems, tried);
}

} // namespace
