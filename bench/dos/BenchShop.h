#pragma once

// The large shop the DOS import benchmarks run on: a copy of the generated
// shop database and the generated DOS folder, with the program state
// pointing at them.
#include "dos/import/Refresh.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QDate>
#include <QString>

namespace dk::bench {

// The day of the generated DOS folder.
QDate dosBenchDay();
// A fresh copy of the shop (name: the copy's file name) as dbPath, open as
// db, the DOS folder as dosDir, compatible mode, the clock at the day.
void freshDosShop(const char *name);
// The prompter the benchmarks install; it records what was shown.
test::ScriptedPrompter &benchPrompter();
// The process's peak resident memory.
double peakMegabytes();

// A splash that shows nothing.
class NullSplash : public dosimport::SplashFeedback {
public:
    void setStatus(const QString &) override {}
    void setRange(int, int) override {}
    void setValue(int) override {}
    void hideProgress() override {}
    void remove() override {}
    bool bringBack() override { return true; }
};

} // namespace dk::bench
