/*
 * Helpers for the labour tests. SetUp adds the build's program folder to the shop fixture. dosFile
 * and counts read back what a booking left behind. openJobLines and fillJobLine drive the jobs
 * screen by keystrokes.
 */
#include "LabourFixture.h"

#include "labour/JobLinesView.h"

#include <QFile>

namespace dk::test {

void LabourTest::SetUp()
{
    ShopTest::SetUp();
    // Set only after the shop fixture's own SetUp has run.
    state().appDir = QStringLiteral(DK_APP_DIR);
}

QByteArray LabourTest::dosFile(const QString &name) const
{
    QFile f(dosDir() + name);
    // A file that cannot be opened, whether missing or a folder, reads as empty bytes, the same as
    // an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString LabourTest::counts()
{
    QStringList parts;
    for (const char *t : {"JOB", "MODA", "MODASTD", "INV", "EMPL_SUMMARY", "STOCK"})
        parts << QStringLiteral("%1=%2").arg(QString::fromLatin1(t)).arg(count(QString::fromLatin1(t)));
    // The summed minutes are added to the counts, so a change of minutes with no change of rows
    // still shows up.
    parts << QStringLiteral("MINUTES=%1").arg(scalar(QStringLiteral("SELECT sum(MINUTES) FROM EMPL_SUMMARY")).toLongLong());
    return parts.join(QLatin1Char(' '));
}

labour::JobLinesView *LabourTest::openJobLines()
{
    auto *v = new labour::JobLinesView;
    show(v);
    v->afterHosted();
    // Lets pending events finish before a test starts typing.
    settle();
    return v;
}

void LabourTest::fillJobLine(const QString &empl, const QString &code, const QString &start, const QString &end)
{
    typeHere(empl);
    press(Qt::Key_Tab);
    // The second Tab passes the date box without typing, so the day's date stays.
    press(Qt::Key_Tab);
    typeHere(code);
    press(Qt::Key_Tab);
    typeHere(start);
    press(Qt::Key_Tab);
    typeHere(end);
}

} // namespace dk::test
