#include "JobsFixture.h"

#include "ShopState.h"

#include "database/BreakCodes.h"
#include "dos/files/JobRegister.h"
#include "viewkit/JobLoaders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace dk::test {

void JobsTest::SetUp()
{
    ServicesTest::SetUp();
    useNewShop(dir(), true);
    state().gDOSDir = dir() + QStringLiteral("/dos/");
    state().gAppDir = QStringLiteral(DK_APP_DIR);
    QDir().mkpath(state().gDOSDir);
    LoadBreakCodes(dbPath());
    viewkit::jobLoaders() = viewkit::JobLoaders{};
    m_shell = std::make_unique<RecordingShell>();
    viewkit::installShell(m_shell.get());
}

void JobsTest::TearDown()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows << w;
    for (const auto &w : windows)
        delete w.data();
    viewkit::installShell(nullptr);
    m_shell.reset();
    forgetShop();
    ServicesTest::TearDown();
}

void JobsTest::exec(const QString &sql, const QVariantList &params)
{
    open()->exec(sql, params);
}

QVariant JobsTest::scalar(const QString &sql, const QVariantList &params)
{
    return open()->scalar(sql, params);
}

QStringList JobsTest::rows(const QString &sql, const QVariantList &params)
{
    QStringList out;
    for (const auto &r : open()->query(sql, params)) {
        QStringList fields;
        for (const auto &v : r.values())
            fields << (db::isNull(v) ? QStringLiteral("NULL") : v.toString());
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

void JobsTest::writeDosJobLog(const QStringList &jobs)
{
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
    for (qsizetype at = dos::kJobLogLength; at + 8 <= all.size(); at += dos::kJobLogLength)
        jobs << QString::fromLatin1(all.mid(at, 8));
    return jobs;
}

void JobsTest::settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void JobsTest::show(QWidget *w, QSize size)
{
    if (size.isValid())
        w->resize(size);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    if (!w->focusWidget())
        w->setFocus();
    settle();
}

void JobsTest::key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || (target != w && !w->isAncestorOf(target)))
        target = w;
    QTest::keyClick(target, k, mods);
    settle();
}

QLineEdit *JobsTest::box(QWidget *w, const QString &name)
{
    auto *b = w->findChild<QLineEdit *>(name);
    EXPECT_NE(b, nullptr) << name.toStdString();
    return b;
}

void JobsTest::type(QWidget *w, const QString &name, const QString &text)
{
    QLineEdit *b = box(w, name);
    if (!b)
        return;
    EXPECT_TRUE(b->isVisible()) << name.toStdString() << " is not shown";
    b->setFocus(Qt::TabFocusReason);
    settle();
    b->selectAll();
    QTest::keyClick(b, Qt::Key_Delete);
    if (!text.isEmpty())
        QTest::keyClicks(b, text);
    settle();
}

} // namespace dk::test
