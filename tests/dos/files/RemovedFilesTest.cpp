// A station that opened a DOS file just before another took it away (its
// maker, which could not fill it; a delete; the archive's move to the
// history) writes, once it holds its lock, into the file under the name:
// never into the file that went, where its write would be lost, nor into
// the one renamed away.
#include "DosTestSupport.h"

#include "dos/files/DosError.h"
#include "dos/files/DosFile.h"
#include "dos/files/DosFiles.h"
#include "dos/files/DosFormat.h"
#include "dos/files/HeaderFile.h"
#include "dos/files/RecordLayouts.h"

#include <QFile>

#include <functional>
#include <optional>
#include <vector>

using namespace dk;
using namespace dk::dos;
using namespace dk::test;

namespace {

class RemovedFiles : public DosTest {};

QByteArray counted(int length, const QList<QByteArray> &records)
{
    QByteArray all = lastRecordHeader(records.size() + 1, length);
    for (const QByteArray &r : records)
        all += r;
    return all;
}

QByteArray registerRecord(const char *job)
{
    return field(job, kJobLogLength);
}

QByteArray detailRecord(const char *code)
{
    QByteArray r = blanks(kJobDetailLength);
    return put(put(put(r, 0, "07"), 2, "07"), 27, code);
}

} // namespace

TEST_F(RemovedFiles, AStationThatOpenedAFileBeforeItWentWritesUnderItsName)
{
    const Context ctx{dosDir(), true, nullptr};
    const QDate day = writeBackDay();
    const JobLine line{"00001234", {"07", day, "08:00", "09:00", "01:00", "01002"}, {"07", day, "08:00", "09:00", "01:00", "01002"}};
    const QByteArray dayLine = field("0707 10:00 10:30 00:30   00001234 01003", kModaLineLength - 2) + "\r\n";
    std::optional<DosFile> maker;

    struct Case {
        const char *remover;
        QString file;          // the file the station opened first
        int recordLength;      // its records' (the station appends one); 0: lines
        std::function<void()> setUp;
        std::function<QString()> remove;
    };
    const std::vector<Case> cases = {
        {"its maker, which wrote nothing to it", "Job.his", kJobLogLength,
         [&] { maker.emplace(dosFile(QStringLiteral("Job.his"))); },
         [&] {
             maker.reset();
             return QString();
         }},
        {"the register's last job deleted", "job.log", kJobLogLength,
         [&] { writeDos(QStringLiteral("job.log"), counted(kJobLogLength, {registerRecord("00001234")})); },
         [&] { return deleteDOSJobLog(ctx, QStringLiteral("00001234")).message(); }},
        {"the job deleted with its detail file", "00001234.dat", kJobDetailLength,
         [&] {
             writeDos(QStringLiteral("job.log"), counted(kJobLogLength, {registerRecord("00001234"), registerRecord("00001235")}));
             writeDos(QStringLiteral("00001234.dat"), counted(kJobDetailLength, {detailRecord("01002")}));
         },
         [&] { return deleteDOSJob(ctx, QStringLiteral("00001234")).message(); }},
        {"the archive's move of the detail file to the history", "00001234.dat", kJobDetailLength,
         [&] { writeDos(QStringLiteral("00001234.dat"), counted(kJobDetailLength, {detailRecord("01002")})); },
         [&] { return archiveDOSJobDetail(ctx, QStringLiteral("00001234")).message(); }},
        {"the last line of the day deleted", "MODA0827.07", 0,
         [&] {
             bool adding = true;
             ASSERT_TRUE(writeDOSJobLine(ctx, line, adding, 0).ok());
         },
         [&] { return deleteDOSJobLine(ctx, line).message(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remover);
        for (const QString &n : snapshot().keys())
            QFile::remove(dosFile(n));
        c.setUp();
        DosFile station(dosFile(c.file));
        ASSERT_EQ(c.remove(), QString());
        EXPECT_FALSE(hasDos(c.file)) << "the file went";
        QMap<QString, QByteArray> expected = snapshot();

        // The station's write, made as the writers make theirs: its lock
        // first, then the file's bytes read and written.
        if (c.recordLength > 0) {
            const QByteArray record = c.recordLength == kJobLogLength ? registerRecord("00001299") : detailRecord("01099");
            appendCounted(station, c.recordLength, {record}, lastRecordCodec(c.recordLength), true);
            expected.insert(c.file, counted(c.recordLength, {record}));
        } else {
            const DosFile::Lock lock = station.lockWhole();
            station.write(station.size(), dayLine);
            expected.insert(c.file, dayLine);
        }
        EXPECT_EQ(snapshot(), expected) << "the write stands under the name, and nothing else changed";
    }

    // A station that reads and may not make the file is told it is missing.
    writeDos(QStringLiteral("job.log"), counted(kJobLogLength, {registerRecord("00001234")}));
    DosFile reader(dosFile(QStringLiteral("job.log")), DosFile::Mode::ReadOnly);
    ASSERT_TRUE(deleteDOSJobLog(ctx, QStringLiteral("00001234")).ok());
    try {
        const DosFile::Lock lock = reader.lockWhole(DosFile::LockKind::Shared);
        ADD_FAILURE() << "read a register that went: " << reader.readAll().toStdString();
    } catch (const DosError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Error 53: File not found: job.log"));
    }
    EXPECT_FALSE(hasDos(QStringLiteral("job.log")));
}
