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

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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

