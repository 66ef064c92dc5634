// Which files a report, a pivot file or the settings may not take the
// place of, told on real files in a shop's folders: every file the
// stations use, the DOS version's by the names of its layouts, whatever
// path names it (its own, its name in other letters, a symbolic link, a
// hard link in another folder); and none of what the user keeps beside
// them in the DOS folder.
#include "shop/ShopFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace dk;

namespace {

class ShopFilesTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString data = root.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QString dos = root.filePath(QStringLiteral("dos")) + QLatin1Char('/');
    QString mine = root.filePath(QStringLiteral("mine")) + QLatin1Char('/');

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(dos) && QDir().mkpath(mine));
        make(data + QStringLiteral("hvdata.mdb"));
    }
    shop::ShopPlaces places() const
    {
        return {data + QStringLiteral("hvdata.mdb"), data, dos, data + QStringLiteral("dkerror.txt")};
    }
    QString at(const QString &path) const { return shop::shopFileAt(path, places()); }
    static void make(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("bytes of its own\n") > 0) << path.toStdString();
    }
    static void link(const QString &to, const QString &path, bool hard)
    {
        const QByteArray from = QFile::encodeName(to), name = QFile::encodeName(path);
        ASSERT_EQ(hard ? ::link(from.constData(), name.constData()) : ::symlink(from.constData(), name.constData()), 0)
            << path.toStdString();
    }
    static QString otherLetters(const QString &name)
    {
        QString swapped;
        for (const QChar c : name)
            swapped += c.isUpper() ? c.toLower() : c.toUpper();
        return swapped;
    }
};

TEST_F(ShopFilesTest, EveryFileTheStationsUseIsRefusedByAnyPathInWordsThatSayWhatItIs)
{
    const char *const kept = ", which the stations keep in step with the database";
    const struct {
        const char *folder; // "data" or "dos"
        const char *name;
        QString words;
    } cases[] = {
        {"data", "hvdata.ldb", QStringLiteral("the file by which the stations that share the shop's data know each other")},
        {"data", "dkerror.txt", QStringLiteral("the error log the stations write")},
        {"data", "PostedJobs.mdb", QStringLiteral("the posted-jobs file, which the stations share")},
        {"dos", "Job.log", QStringLiteral("the name of the DOS version's job register") + kept},
        {"dos", "Job.his", QStringLiteral("the name of the DOS version's job history") + kept},
        {"dos", "concur.brk", QStringLiteral("the name of the DOS version's break codes") + kept},
        {"dos", "Employee.dat", QStringLiteral("the name of the DOS version's employee file") + kept},
        {"dos", "Salesman.dat", QStringLiteral("the name of the DOS version's salesman file") + kept},
        {"dos", "Product.dat", QStringLiteral("the name of the DOS version's product file") + kept},
        {"dos", "stock.dat", QStringLiteral("the name of the DOS version's stock file") + kept},
        {"dos", "Dept.dat", QStringLiteral("the name of the DOS version's department file") + kept},
        {"dos", "DeptHrs.dat", QStringLiteral("the name of the DOS version's departments' hours") + kept},
        {"dos", "costfile.dat", QStringLiteral("the name of the file that marks the DOS version's data folder") + kept},
        {"dos", "dsadmin.ter", QStringLiteral("the name of the DOS version's access codes") + kept},
        {"dos", "halvorst.cli", QStringLiteral("the name of the DOS version's customer file") + kept},
        {"dos", "moda0827.07", QStringLiteral("a name the DOS version gives a day's transactions") + kept},
        {"dos", "inv0827.07", QStringLiteral("a name the DOS version gives a day's inventory bookings") + kept},
        {"dos", "term3.tmp", QStringLiteral("a name the DOS version gives a shop-floor terminal's status") + kept},
        {"dos", "00001003.dat", QStringLiteral("a name the DOS version gives a job's lines or a department's operations") + kept},
        {"dos", "Pre01.dat", QStringLiteral("a name the DOS version gives a job's lines or a department's operations") + kept},
        {"dos", "00001003.his", QStringLiteral("a name the DOS version gives the lines of an archived job") + kept},
        {"dos", "Pre01.std", QStringLiteral("a name the DOS version gives a department's standards") + kept},
        {"dos", "0505.emp", QStringLiteral("a name the DOS version gives an employee's minutes") + kept},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = qstrcmp(c.folder, "dos") == 0 ? dos : data;
        const QString file = folder + QLatin1String(c.name);
        // Not there yet, then there.
        EXPECT_EQ(at(file), QStringLiteral("'%1' is %2").arg(file, c.words));
        make(file);
        const QString upper = folder + otherLetters(QLatin1String(c.name));
        const QString symbolic = mine + QStringLiteral("link-%1.pdf").arg(++n);
        const QString hard = mine + QStringLiteral("hard-%1.pdf").arg(n);
        link(file, symbolic, false);
        link(file, hard, true);
        EXPECT_EQ(at(file), QStringLiteral("'%1' is %2").arg(file, c.words));
        EXPECT_EQ(at(upper), QStringLiteral("'%1' is %2").arg(upper, c.words)) << "its name in other letters";
        EXPECT_EQ(at(symbolic), QStringLiteral("'%1' leads to '%2', %3").arg(symbolic, file, c.words)) << "a symbolic link";
        EXPECT_EQ(at(hard), QStringLiteral("'%1' is '%2' by another path, %3").arg(hard, file, c.words)) << "a hard link";
    }
}

// What the user keeps in the DOS folder (a ticket printed there, a letter,
// a name longer than the DOS version gives its files), and a new name
// there, are none of the shop's files, whatever path names them; so is a
// file of the user's elsewhere that has a second name of its own.
TEST_F(ShopFilesTest, TheUsersOwnFilesInTheDosFolderAreNoneOfTheShops)
{
    make(dos + QStringLiteral("Job.log"));
    const QStringList own{dos + QStringLiteral("ticket.pdf"), dos + QStringLiteral("letter to client.txt"),
                          dos + QStringLiteral("customers 2024.dat"), dos + QStringLiteral("Job.log.pdf")};
    int n = 0;
    for (const QString &file : own) {
        SCOPED_TRACE(file.toStdString());
        make(file);
        const QString symbolic = mine + QStringLiteral("link-%1.pdf").arg(++n);
        const QString hard = mine + QStringLiteral("hard-%1.pdf").arg(n);
        link(file, symbolic, false);
        link(file, hard, true);
        EXPECT_EQ(at(file), QString());
        EXPECT_EQ(at(symbolic), QString());
        EXPECT_EQ(at(hard), QString());
    }
    EXPECT_EQ(at(dos + QStringLiteral("new ticket.pdf")), QString());
    make(mine + QStringLiteral("report.pdf"));
    link(mine + QStringLiteral("report.pdf"), mine + QStringLiteral("report again.pdf"), true);
    EXPECT_EQ(at(mine + QStringLiteral("report again.pdf")), QString());
}

} // namespace
