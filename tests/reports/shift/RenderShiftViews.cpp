// Renders the shift, attendance and terminal views to PNG files, on the
// sample shop, at the panel size of the default main window and at a large
// one, so that they can be looked at: shift_render <folder>.
#include "reports/shift/frmShift.h"
#include "reports/shift/frmSumShift.h"
#include "reports/shift/frmTermStatus.h"
#include "reports/shift/frmTimeClock.h"
#include "reports/shift/RangeHeader.h"
#include "reports/shift/TerminalStore.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;
using namespace dk::shift;

namespace {
void shoot(QWidget *w, const QString &file, QSize size)
{
    w->resize(size);
    w->show();
    QTest::qWait(80);
    w->grab().save(file);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    QTemporaryDir tmp;
    Settings settings(tmp.filePath(QStringLiteral("settings.ini")));
    installSettings(&settings);
    test::ScriptedPrompter prompter;
    installPrompter(&prompter);
    auto &s = state();
    s.gDataDir = tmp.path() + QLatin1Char('/');
    s.gAppDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../../app/");
    s.gDBPath = tmp.filePath(QStringLiteral("hvdata.mdb"));
    CreateNewDatabase(s.gDBPath);
    FillSampleShop(s.gDBPath);
    LoadBreakCodes(s.gDBPath);
    s.gDB = db::Database::open(s.gDBPath);

    const QSize small(470, 360), large(1100, 760);
    for (const auto &[name, size] : {std::pair{QStringLiteral("small"), small}, std::pair{QStringLiteral("large"), large}}) {
        auto *sum = new frmSumShift;
        sum->range()->choose(viewkit::DatePreset::All);
        emit sum->range()->changed();
        shoot(sum, out + "/sumshift-" + name + ".png", size);
        auto *shift = new frmShift;
        shoot(shift, out + "/shift-" + name + ".png", size);
        auto *clock = new frmTimeClock;
        clock->range()->choose(viewkit::DatePreset::All);
        emit clock->range()->changed();
        shoot(clock, out + "/timeclock-" + name + ".png", size);
        auto *terms = new frmTermStatus;
        shoot(terms, out + "/terminals-" + name + ".png", size);
    }
    s.gDB.reset();
    return 0;
}
