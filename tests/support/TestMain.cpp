// Entry point of every test executable: an offscreen QApplication, then gtest.
#include "platform/testing/EngineLockWatch.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool g_testsEnded = false;

// The program's end (an "Application terminated" path without a test's own
// end handler) calls exit(0): the tests after it would never run, and the
// run would still count as passed. It fails instead.
void failAnEarlyEnd()
{
    if (g_testsEnded)
        return;
    std::fputs("The test program ended before its tests did (the program's end was reached without an end handler).\n", stderr);
    ::_exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halvorsten"));
    QApplication::setApplicationName(QStringLiteral("Tamberlund"));
    ::testing::InitGoogleTest(&argc, argv);
    // Nothing a test drives may drop the database engine's locks.
    dk::test::watchEngineLocks([](const QString &words) { ADD_FAILURE() << words.toStdString(); });
    std::atexit(failAnEarlyEnd);
    const int result = RUN_ALL_TESTS();
    g_testsEnded = true;
    return result;
}
