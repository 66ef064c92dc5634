#include "LabourFixture.h"
#include "ShopState.h"

#include "database/BreakCodes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

namespace dk::test {

void LabourTest::SetUp()
{
    ServicesTest::SetUp();
    useNewShop(dir(), true);
    auto &s = state();
    s.gAppDir = QStringLiteral(DK_APP_DIR);
    s.gDOSDir = dir() + QStringLiteral("/dos/");
    QDir().mkpath(s.gDOSDir);
    LoadBreakCodes(dbPath());
}

void LabourTest::TearDown()
{
    // Pop-ups (the date box's calendar) go with their owners.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parent())
            windows << w;
    for (const auto &w : windows)
        delete w.data();
    forgetShop();
    ServicesTest::TearDown();
}

void LabourTest::exec(const QString &sql, const QVariantList &params)
{
    open()->exec(sql, params);
}

QVariant LabourTest::scalar(const QString &sql, const QVariantList &params)
{
    return open()->scalar(sql, params);
}

QStringList LabourTest::rows(const QString &sql, const QVariantList &params)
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

QByteArray LabourTest::dosFile(const QString &name) const
{
    QFile f(dosDir() + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString LabourTest::counts()
{
    QStringList parts;
    for (const char *t : {"JOB", "MODA", "MODASTD", "INV", "EMPL_SUMMARY", "STOCK"})
        parts << QStringLiteral("%1=%2").arg(QString::fromLatin1(t)).arg(count(QString::fromLatin1(t)));
    parts << QStringLiteral("MINUTES=%1").arg(scalar(QStringLiteral("SELECT sum(MINUTES) FROM EMPL_SUMMARY")).toLongLong());
    return parts.join(QLatin1Char(' '));
}

void LabourTest::show(QWidget *w, QSize size)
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

void LabourTest::key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || (target != w && !w->isAncestorOf(target)))
        target = w;
    QTest::keyClick(target, k, mods);
    settle();
}

void LabourTest::typeHere(const QString &text)
{
    settle();
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, text);
    settle();
}

QString LabourTest::label(QWidget *w, const QString &name)
{
    auto *l = w->findChild<QLabel *>(name);
    EXPECT_NE(l, nullptr) << name.toStdString();
    return l ? l->text() : QString();
}

void LabourTest::settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace dk::test
