// A PDF its user asked for (Order Entry's job ticket saved as a PDF, a
// report printed to a PDF file), written by a station whose process may
// write no file beyond a limit ("ulimit -f", set on the running station):
// the user is told the file was not made, with the cause and the file's
// name; nothing is left under the name that is not the whole document (a
// file of that name from before stays as it was), and nothing beside it.
// Without the limit the same PDF is made whole.
#include "PlantedFiles.h"
#include "CrashHarness.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dk::test;
using namespace dk::test::crash;

namespace {

// Every name in the folder, hidden ones too.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(PdfFileSizeLimit, APdfCutShortIsToldAndLeavesNoPartOfItUnderItsName)
{
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("pdf"), Mode::StandAlone);
    const QString out = folder + QStringLiteral("out/");
    ASSERT_TRUE(QDir().mkpath(out));
    for (const char *kind : {"ticket", "report"}) {
        SCOPED_TRACE(kind);
        const QString whole = out + QString::fromLatin1(kind) + QStringLiteral("-whole.pdf");
        const ChildEnd made = runWithin(QStringLiteral("pdf"), folder, {QString::fromLatin1(kind), whole}, 120000);
        ASSERT_TRUE(made.finished()) << made.output.toStdString();
        ASSERT_TRUE(made.output.contains("told: \ndone")) << made.output.toStdString();
        const QByteArray document = bytesOf(whole);
        ASSERT_TRUE(document.startsWith("%PDF-"));
        ASSERT_TRUE(document.trimmed().endsWith("%%EOF"));
        // Less than the document, more than any other file the station
        // writes meanwhile.
        const qint64 limit = document.size() / 2;

        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(earlier ? "over a file of that name" : "under a new name");
            const QString file = out + QString::fromLatin1(kind) + QStringLiteral("-cut.pdf");
            QFile::remove(file);
            if (earlier)
                ASSERT_TRUE(QFile::copy(whole, file));
            const QStringList before = filesIn(out);
            const QStringList names = namesIn(out);
            const ChildEnd cut = runWithin(QStringLiteral("pdf"), folder, {QString::fromLatin1(kind), file, QString::number(limit)}, 120000);
            const QString told = QString::fromLocal8Bit(cut.output);
            EXPECT_TRUE(cut.finished()) << "ended by a signal: " << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("told: Error 20527: The report file \"%1\" cannot be written. %2A file-size limit of this "
                                                     "process stopped a write to %1, in the folder %3")
                                          .arg(file, earlier ? QStringLiteral("The file already of that name is left as it was. ") : QString(),
                                               QDir::cleanPath(out))))
                << told.toStdString();
            EXPECT_EQ(filesIn(out).join('\n').toStdString(), before.join('\n').toStdString())
                << "a part of the document under its name";
            EXPECT_EQ(namesIn(out).join('\n').toStdString(), names.join('\n').toStdString()) << "a part of it beside the name";
        }
    }
}
