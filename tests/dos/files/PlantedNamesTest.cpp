// What another user who may write the DOS folder puts there under the name
// of a DOS file: a symbolic link to a private file of the user at another
// station, or a FIFO. No write-back writes through it, reads through it or
// waits on it; each refuses in words that name what stands there.
#include "DosTestSupport.h"
#include "PlantedFiles.h"

#include "database/ProgramState.h"
#include "dos/files/DosError.h"
#include "dos/files/DosFile.h"
#include "platform/files/PlainFile.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace dk;
using namespace dk::test;

namespace {

class PlantedNames : public DosTest {
protected:
    void SetUp() override
    {
        DosTest::SetUp();
        makeDatabase();
        state().db->exec("CREATE TABLE CONCUR (OPCODE TEXT, RECNUM INTEGER)");
        state().db->exec("CREATE TABLE OPN (DEPTID TEXT, OPN TEXT, DESC TEXT, PERCENT REAL)");
        state().db->exec("CREATE TABLE DEPTSTD (DEPTID TEXT, OPN TEXT, STD REAL)");
        QDir().mkpath(path("home"));
    }

    // The DOS folder holding exactly these files.
    void lay(const QMap<QString, QByteArray> &files)
    {
        QDir dir(dosDir());
        for (const QString &n : dir.entryList(QDir::Files | QDir::System | QDir::Hidden))
            dir.remove(n);
        for (auto it = files.begin(); it != files.end(); ++it)
            writeDos(it.key(), it.value());
    }

    // Runs every write-back; their messages.
    QStringList runAll()
    {
        QStringList out;
        for (const auto &[name, op] : everyWriteBack(dosContext()))
            if (const QString m = op(); !m.isEmpty())
                out << QString::fromLatin1(name) + ": " + m;
        return out;
    }
};

TEST_F(PlantedNames, NoWriteBackWritesThroughALinkOrWaitsOnAFifoUnderTheNameOfADosFile)
{
    // Every file the write-backs make, with the bytes they give it.
    EXPECT_TRUE(runAll().filter("WriteDOS").isEmpty()) << runAll().join('\n').toStdString();
    const QMap<QString, QByteArray> made = snapshot();
    ASSERT_GE(made.size(), 10);

    for (auto it = made.begin(); it != made.end(); ++it) {
        for (const bool fifo : {false, true}) {
            const QString name = it.key();
            SCOPED_TRACE((name + (fifo ? " as a FIFO" : " as a link")).toStdString());
            lay(made);
            QFile::remove(dosFile(name));
            // The victim's file is empty: a write-back that follows the link
            // finds a DOS file with nothing in it yet, and writes.
            const QString victimPath = path("home/" + name);
            QFile::remove(victimPath);
            {
                QFile v(victimPath);
                ASSERT_TRUE(v.open(QIODevice::WriteOnly));
            }
            ::chmod(QFile::encodeName(victimPath).constData(), 0600);
            ASSERT_TRUE(fifo ? plantFifo(dosFile(name)) : plantLink(dosFile(name), victimPath));

            QStringList messages;
            bool sprung = false;
            {
                FifoWatch watch({dosFile(name)});
                messages = runAll();
                sprung = watch.sprung();
            }
            EXPECT_FALSE(sprung) << "a write-back waited on the FIFO";
            EXPECT_EQ(bytesOf(victimPath), QByteArray()) << "written through the link";
            EXPECT_EQ(modeOf(victimPath), 0600);
            EXPECT_EQ(files::kindOf(dosFile(name)), fifo ? files::NameKind::Fifo : files::NameKind::Link) << "the planted name was replaced";
            // Refused, in words that name the file and what it is.
            const QString what = fifo ? QStringLiteral("is a FIFO") : QStringLiteral("is a symbolic link");
            EXPECT_FALSE(messages.filter(QStringLiteral("'%1' %2").arg(dosFile(name), what)).isEmpty()) << messages.join('\n').toStdString();
        }
    }
}

TEST_F(PlantedNames, ADosFileIsReadOnlyAsARegularFileStandingUnderItsName)
{
    const QString victimPath = path("home/Employee.dat");
    {
        QFile v(victimPath);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write(blanks(5) + int16le(2) + blanks(105) + field("7  07Ann", 112));
    }
    ASSERT_TRUE(plantLink(dosFile("Employee.dat"), victimPath));
    ASSERT_TRUE(plantFifo(dosFile("stock.dat")));
    for (const QString &name : {QStringLiteral("Employee.dat"), QStringLiteral("stock.dat")}) {
        SCOPED_TRACE(name.toStdString());
        FifoWatch watch({dosFile("stock.dat")});
        try {
            dos::DosFile f(dos::dosPath(dosDir(), name), dos::DosFile::Mode::ReadOnly);
            ADD_FAILURE() << "opened";
        } catch (const dos::DosError &e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("'%1' is ").arg(dosFile(name)))) << e.description().toStdString();
        }
        EXPECT_FALSE(watch.sprung());
    }
}

} // namespace
