// From process start to the main window shown: the real program, offscreen,
// on a shop of realistic size (the cached generated database, about 400 MB)
// and on the sample shop. The large shop should start within 1.2 times the
// sample shop's time. One untimed start first brings each file up to date.
#include "ShopGenerator.h"

#include "database/NewDatabase.h"
#include "platform/settings/Settings.h"
#include "shop/sample/SampleShop.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

struct Stand {
    QString folder;
    QString data;
    QString settings;
    QString runtime;
};

// A data folder holding a copy of the generated shop (or a new sample shop)
// as hvdata.mdb, settings pointing at it, and a runtime folder of its own for
// the single-instance lock.
Stand prepare(bool large)
{
    Stand s;
    s.folder = QDir::tempPath() + (large ? QStringLiteral("/dravick-bench/shell-start") : QStringLiteral("/dravick-bench/shell-start-sample"));
    s.data = s.folder + QStringLiteral("/data/");
    s.settings = s.folder + QStringLiteral("/settings.ini");
    s.runtime = s.folder + QStringLiteral("/runtime");
    QDir().mkpath(s.data);
    QDir().mkpath(s.runtime);
    QFile::setPermissions(s.runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString db = s.data + QStringLiteral("hvdata.mdb");
    if (large) {
        const QString shop = dk::bench::cachedShop();
        if (QFileInfo(db).size() < QFileInfo(shop).size() / 2) {
            for (const char *ext : {"", "-wal", "-shm"})
                QFile::remove(db + QLatin1String(ext));
            QFile::copy(shop, db);
        }
    } else if (!QFileInfo::exists(db)) {
        dk::createNewDatabase(db);
        dk::fillSampleShop(db, dk::clock().today());
    }
    QFile::remove(s.settings);
    dk::Settings ini(s.settings);
    ini.put(QStringLiteral("NewDataDir"), s.data);
    ini.put(QStringLiteral("Dravick/Mode"), QStringLiteral("0"));
    ini.put(QStringLiteral("Dravick/ErrPath"), s.folder + '/');
    ini.sync();
    return s;
}

void BM_StartToMainWindow(benchmark::State &state)
{
    const Stand s = prepare(state.range(0) != 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DRAVICK_SETTINGS"), s.settings);
    env.insert(QStringLiteral("DRAVICK_REPORT_SHOWN"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), s.runtime);
    bool warmedUp = false;
    for (auto _ : state) {
        if (!warmedUp) {
            // Untimed: the first start of a file brings its layout up to date.
            state.PauseTiming();
            QProcess first;
            first.setProcessEnvironment(env);
            first.start(QStringLiteral(DK_DRAVICK_EXE), {});
            QByteArray seen;
            QElapsedTimer wait;
            wait.start();
            while (first.state() != QProcess::NotRunning && !seen.contains("main window shown") && wait.elapsed() < 120000)
                if (first.waitForReadyRead(100))
                    seen += first.readAllStandardOutput();
            first.terminate();
            if (!first.waitForFinished(5000)) {
                first.kill();
                first.waitForFinished(5000);
            }
            warmedUp = true;
            state.ResumeTiming();
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(DK_DRAVICK_EXE), {});
        if (!p.waitForStarted(10000)) {
            state.SkipWithError("dravick did not start");
            break;
        }
        QByteArray out;
        bool shown = false;
        while (!shown && p.state() != QProcess::NotRunning && t.elapsed() < 60000) {
            if (p.waitForReadyRead(100))
                out += p.readAllStandardOutput();
            shown = out.contains("main window shown");
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        if (!shown) {
            state.SkipWithError(("the main window was not shown: " + p.readAllStandardError()).constData());
            break;
        }
    }
}
BENCHMARK(BM_StartToMainWindow)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
