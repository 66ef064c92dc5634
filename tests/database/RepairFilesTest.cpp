// What a repair and a compaction touch beside the database file: only the
// files they make, known by their names (a user's own copy is never taken
// for one, whatever bytes it holds).
#include "RepairFixture.h"

#include "database/Repair.h"
#include "database/RepairFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace dk;
using namespace dk::db;
using test::bytesOf;
using test::writeBytes;

namespace {

// A step of the program that may touch the files beside the database: the
// repair, the compaction, start-up's clean-up of a run cut short.
struct Rebuild {
    const char *what;
    std::function<bool()> run;
};

class RepairFilesTest : public test::RepairTest {
protected:
    void checkpoint() const { open()->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); }
};

// Copies the user keeps beside the file, byte for byte the file as it
// stands: a name of the user's own, and names that merely start as the
// names of this station's runs do. Neither a repair nor a compaction takes
// any of them for a backup of its own (to rename and remove it after a
// plain success), nor does start-up's clean-up take them for a run cut
// short; each rebuild is a plain one, and the file keeps every row.
TEST_F(RepairFilesTest, TheUsersOwnCopiesBesideTheFileAreNeverTouched)
{
    fillJobs(30);
    checkpoint();
    const QString station = repair_files::stationRepairPrefix(dbPath());
    const QStringList copies{QStringLiteral("hvdata.save.bak"), station + QStringLiteral("bak"),
                             station + QStringLiteral("99999999-old.bak"), station + QStringLiteral("99999999-1.tmp"),
                             station + QStringLiteral("99999999-00001.bak.keep"), station + QStringLiteral("99999999-0001.part")};
    const Rebuild rebuilds[] = {
        {"a repair", [&] {
             const bool ok = repairDataFile(dbPath(), true);
             EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("Data files successfully repaired.\n\n")))
                 << m_prompter.lastMessage().toStdString();
             return ok;
         }},
        {"a compaction", [&] {
             const RepairOutcome out = compactDatabaseFile(dbPath());
             EXPECT_TRUE(out.plainSuccess()) << out.errorText.toStdString();
             return out.ok;
         }},
        {"start-up's clean-up", [&] {
             cleanLeftoverRepairFiles(dbPath());
             return QFileInfo(dbPath()).isFile();
         }},
    };
    for (const Rebuild &r : rebuilds) {
        SCOPED_TRACE(r.what);
        m_prompter.clear();
        const QByteArray file = bytesOf(dbPath());
        for (const QString &c : copies)
            writeBytes(path(c), file);
        const auto rows = rowsIn(dbPath());
        EXPECT_TRUE(r.run());
        for (const QString &c : copies)
            EXPECT_TRUE(QFileInfo::exists(path(c)) && bytesOf(path(c)) == file) << c.toStdString() << " is not as the user left it";
        EXPECT_TRUE(holdsRows(dbPath(), rows));
        QStringList left = strays();
        for (const QString &c : copies)
            left.removeAll(c);
        EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
        for (const QString &c : copies)
            QFile::remove(path(c));
    }
}

} // namespace
