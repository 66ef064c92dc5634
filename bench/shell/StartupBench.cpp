// From process start to the main window shown: the real program, offscreen,
// on a shop of realistic size (the cached generated database, about 400 MB).
#include "ShopGenerator.h"

#include "platform/settings/Settings.h"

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

// A data folder holding a copy of the generated shop as hvdata.mdb, settings
// pointing at it, and a runtime folder of its own for the single-instance lock.
Stand prepare()
{
    Stand s;
    s.folder = QDir::tempPath() + QStringLiteral("/dravick-bench/shell-start");
    s.data = s.folder + QStringLiteral("/data/");
    s.settings = s.folder + QStringLiteral("/settings.ini");
    s.runtime = s.folder + QStringLiteral("/runtime");
    QDir().mkpath(s.data);
    QDir().mkpath(s.runtime);
    QFile::setPermissions(s.runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString shop = dk::bench::cachedShop();
    const QString db = s.data + QStringLiteral("hvdata.mdb");
    if (QFileInfo(db).size() < QFileInfo(shop).size() / 2) {
        for (const char *ext : {"", "-wal", "-shm"})
            QFile::remove(db + QLatin1String(ext));
        QFile::copy(shop, db);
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
    const Stand s = prepare();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DRAVICK_SETTINGS"), s.settings);
    env.insert(QStringLiteral("DRAVICK_REPORT_SHOWN"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), s.runtime);
    for (auto _ : state) {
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
BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
