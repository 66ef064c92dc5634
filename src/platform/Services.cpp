#include "Services.h"

#include "clock/Clock.h"
#include "launcher/Launcher.h"
#include "prompter/Prompter.h"
#include "settings/Settings.h"

#include <memory>

namespace dk {

namespace {
Settings *g_settings = nullptr;
Prompter *g_prompter = nullptr;
Clock *g_clock = nullptr;
Launcher *g_launcher = nullptr;

std::unique_ptr<Settings> g_defaultSettings;
std::unique_ptr<Prompter> g_defaultPrompter;
std::unique_ptr<Clock> g_defaultClock;
std::unique_ptr<Launcher> g_defaultLauncher;
} // namespace

Settings &settings()
{
    if (g_settings)
        return *g_settings;
    if (!g_defaultSettings)
        g_defaultSettings = std::make_unique<Settings>(Settings::defaultPath());
    return *g_defaultSettings;
}

Prompter &prompter()
{
    if (g_prompter)
        return *g_prompter;
    if (!g_defaultPrompter)
        g_defaultPrompter = std::make_unique<QtPrompter>();
    return *g_defaultPrompter;
}

Clock &clock()
{
    if (g_clock)
        return *g_clock;
    if (!g_defaultClock)
        g_defaultClock = std::make_unique<SystemClock>();
    return *g_defaultClock;
}

Launcher &launcher()
{
    if (g_launcher)
        return *g_launcher;
    if (!g_defaultLauncher)
        g_defaultLauncher = std::make_unique<ProcessLauncher>();
    return *g_defaultLauncher;
}

void installSettings(Settings *s) { g_settings = s; }
void installPrompter(Prompter *p) { g_prompter = p; }
void installClock(Clock *c) { g_clock = c; }
void installLauncher(Launcher *l) { g_launcher = l; }

} // namespace dk
