/*
 * Sets up each jobs test over the shop fixture, with no job loaders and a recording shell that
 * TearDown removes after the windows close. It adds helpers for typing into boxes and for the DOS
 * job register, which is one header record followed by one fixed-length record per job.
 */
#include "JobsFixture.h"

#include "dos/files/JobRegister.h"
#include "shop/jobs/JobLoaders.h"

#include <QFile>
#include <QLineEdit>

namespace dk::test {

void JobsTest::SetUp()
{
    ShopTest::SetUp();
    state().appDir = QStringLiteral(DK_APP_DIR);
    jobs::jobLoaders() = jobs::JobLoaders{};
    m_shell = std::make_unique<RecordingShell>();
    viewkit::installShell(m_shell.get());
}

void JobsTest::TearDown()
{
    // The views go while the shell they tell is still there.
    closeWindows();
    viewkit::installShell(nullptr);
    m_shell.reset();
    ShopTest::TearDown();
}

void JobsTest::writeDosJobLog(const QStringList &jobs)
{
    // The header holds a space and the job count plus one, padded to a record's length: three jobs
    // give " 4".
    QByteArray all = QByteArray(" ") + QByteArray::number(jobs.size() + 1);
    all = all.leftJustified(dos::kJobLogLength, ' ');
    auto db = open();
    for (const QString &j : jobs) {
        const auto row = db->first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = ?"), {j});
        all += dos::jobLogRecordOf(*row, QStringLiteral("Job.log"));
    }
    QFile f(dosDir() + QStringLiteral("Job.log"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(all);
}

QStringList JobsTest::dosJobLog()
{
    QFile f(dosDir() + QStringLiteral("Job.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    QStringList jobs;
    // Starts past the header record and takes the first 8 bytes of each record that holds at least
    // 8.
    for (qsizetype at = dos::kJobLogLength; at + 8 <= all.size(); at += dos::kJobLogLength)
        jobs << QString::fromLatin1(all.mid(at, 8));
    return jobs;
}

void JobsTest::type(QWidget *w, const QString &name, const QString &text)
{
    QLineEdit *b = shownBox(w, name);
    if (!b)
        return;
    b->setFocus(Qt::TabFocusReason);
    settle();
    // Selecting all and pressing Delete clears what the box held before the new text goes in.
    b->selectAll();
    QTest::keyClick(b, Qt::Key_Delete);
    if (!text.isEmpty())
        QTest::keyClicks(b, text);
    settle();
}

} // namespace dk::test
