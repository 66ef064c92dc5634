// Which files a report, a pivot file or the settings may not take the
// place of, told on real files in a shop's folders: every file the
// stations use, the DOS version's by their names and the forms of the
// names it gives them, whatever path names it (its own, its name in other
// letters, a symbolic link, a hard link in another folder); and none of
// what the user keeps beside them in the DOS folder.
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
    const char *const form = "a name of the form the DOS version gives ";
    const char *const kept = ", kept for the DOS version";
    const auto ofTheForm = [&](const char *what) { return QLatin1String(form) + QLatin1String(what) + QLatin1String(kept); };
    const struct {
        const char *folder; // "data" or "dos"
        const char *name;
        QString words;
    } cases[] = {
        {"data", "hvdata.ldb", QStringLiteral("the file by which the stations that share the shop's data know each other")},
        {"data", "dkerror.txt", QStringLiteral("the error log the stations write")},
        {"data", "PostedJobs.mdb", QStringLiteral("the posted-jobs file, which the stations share")},
        {"dos", "Job.log", QStringLiteral("the name of the DOS version's job register")},
        {"dos", "Job.his", QStringLiteral("the name of the DOS version's job history")},
        {"dos", "wip.dat", QStringLiteral("the name of the DOS version's work-in-process file")},
        {"dos", "concur.brk", QStringLiteral("the name of the DOS version's break codes")},
        {"dos", "Employee.dat", QStringLiteral("the name of the DOS version's employee file")},
        {"dos", "Salesman.dat", QStringLiteral("the name of the DOS version's salesman file")},
        {"dos", "Product.dat", QStringLiteral("the name of the DOS version's product file")},
        {"dos", "stock.dat", QStringLiteral("the name of the DOS version's stock file")},
        {"dos", "Dept.dat", QStringLiteral("the name of the DOS version's department file")},
        {"dos", "DeptHrs.dat", QStringLiteral("the name of the DOS version's departments' hours")},
        {"dos", "costfile.dat", QStringLiteral("the name of the file that marks the DOS version's data folder")},
        {"dos", "dsadmin.ter", QStringLiteral("the name of the DOS version's access codes")},
        {"dos", "halvorst.cli", QStringLiteral("the name of the DOS version's customer file")},
        {"dos", "moda0827.07", ofTheForm("a day's transactions")},
        {"dos", "inv0827.07", ofTheForm("a day's inventory bookings")},
        {"dos", "term3.tmp", ofTheForm("a shop-floor terminal's status")},
        {"dos", "00001003.dat", ofTheForm("a job's lines")},
        {"dos", "00001003.his", ofTheForm("an archived job's lines")},
        {"dos", "Pre01.dat", ofTheForm("a department's operations")},
        {"dos", "Ty01.dat", ofTheForm("a department's operations")},  // department 01, "Ty"
        {"dos", "A B02.dat", ofTheForm("a department's operations")}, // department 02, "A B Press"
        {"dos", "Pre01.std", ofTheForm("a department's standards")},
        {"dos", "0505.emp", ofTheForm("an employee's minutes")},
        {"dos", "1105.emp", ofTheForm("an employee's minutes")},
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
// a name of no form the DOS version gives its files), and a new name
// there, are none of the shop's files, whatever path names them; so is a
// file of the user's elsewhere that has a second name of its own.
TEST_F(ShopFilesTest, TheUsersOwnFilesInTheDosFolderAreNoneOfTheShops)
{
    make(dos + QStringLiteral("Job.log"));
    const QStringList own{dos + QStringLiteral("ticket.pdf"), dos + QStringLiteral("letter to client.txt"),
                          dos + QStringLiteral("customers 2024.dat"), dos + QStringLiteral("Job.log.pdf"),
                          // Names of no form the DOS version gives its files: no
                          // department's number, no job's eight digits, no
                          // employee's number after two characters.
                          dos + QStringLiteral("notes.dat"), dos + QStringLiteral("a.b.dat"), dos + QStringLiteral("x y.dat"),
                          dos + QStringLiteral("budget.std"), dos + QStringLiteral("log.his"),
                          dos + QStringLiteral("staff.emp")};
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
