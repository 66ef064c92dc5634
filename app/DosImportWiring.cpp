/*
 * Connects the DOS import to the shell's refresh hook. SplashBridge passes each splash call
 * straight through to the shell's SplashProgress. DosImportRefresh passes each refresh call to the
 * dosimport function with the same role, and turns the start-up load's result into the shell's
 * StartupResult. installDosImport gives the shell one static instance and installs the job
 * loaders.
 */
#include "DosImportWiring.h"

#include "dos/import/DosImport.h"
#include "dos/import/Refresh.h"
#include "shell/AccessGuard.h"
#include "shell/DosRefresh.h"

namespace dk::app {

namespace {
// The shell's splash, as the start-up refresh drives it.
class SplashBridge : public dosimport::SplashFeedback {
public:
    explicit SplashBridge(shell::SplashProgress &s) : m_s(s) {}
    void setStatus(const QString &text) override { m_s.setStatus(text); }
    void setRange(int min, int max) override { m_s.setRange(min, max); }
    void setValue(int value) override { m_s.setValue(value); }
    void hideProgress() override { m_s.hideProgress(); }
    void remove() override { m_s.remove(); }
    bool bringBack() override { return m_s.bringBack(); }

private:
    // Held by reference, so the bridge must not outlive the splash; loadAtStartup keeps it only
    // for the length of one call.
    shell::SplashProgress &m_s;
};

class DosImportRefresh : public shell::DosRefresh {
public:
    StartupResult loadAtStartup(shell::SplashProgress &splash) override
    {
        SplashBridge bridge(splash);
        const dosimport::StartupRefreshResult r = dosimport::loadData(bridge);
        // The load's failure and endProgram are carried into the shell's result in that order.
        return {r.failure, r.endProgram};
    }
    bool periodicRefresh() override { return dosimport::periodicRefresh(); }
    void startPeriodicRefresh(const std::function<void(bool)> &landed) override { dosimport::startPeriodicRefresh(landed); }
    void waitForPeriodicLoads() override { dosimport::waitForPeriodicLoads(); }
    bool mustWait() const override { return dosimport::refreshMustWait(); }
    void refreshItems() override { dosimport::refreshItems(); }
    void importDataFiles() override
    {
        // The access check is passed in as a callable, so the shell's prompt stays out of
        // dosimport.
        dosimport::importDataFiles([] { return shell::askAccess(shell::AccessLevel::Secondary); });
    }
};
} // namespace

void installDosImport()
{
    // Static, so the pointer handed to the shell stays valid for the rest of the process.
    static DosImportRefresh refresh;
    shell::installDosRefresh(&refresh);
    dosimport::installJobLoaders();
}

} // namespace dk::app
