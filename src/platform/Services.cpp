/*
 * Holds the process-wide services. Each accessor returns the installed instance when one is set;
 * otherwise it creates a default on first use and keeps it. The defaults are Settings at its
 * default path, a console prompter, the system clock and a process launcher. Installed pointers
 * are not owned, while defaults are owned by unique_ptrs and live until static destruction.
 * Installing nullptr sends the accessor back to the default, reusing it if it was already made.
 */
#include "Services.h"

#include "clock/Clock.h"
#include "launcher/Launcher.h"
#include "prompter/Prompter.h"
#include "settings/Settings.h"

#include <cstdio>
#include <memory>

namespace dk {

namespace {
// The prompter of a program without windows.
class ConsolePrompter : public Prompter {
public:
    // Writes the title and text to standard error and answers without asking. An explicit default
    // button wins; otherwise the first affirmative answer of the set is used, so YesNoCancel gives
    // Yes and AbortRetryIgnore gives Abort.
    Answer message(const QString &text, const QString &title, const HelpPlace &, Icon, Buttons buttons, QWidget *,
                   std::optional<Answer> defaultButton) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        if (defaultButton)
            return *defaultButton;
        switch (buttons) {
        case Buttons::Ok:
        case Buttons::OkCancel:
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return Answer::Yes;
        case Buttons::RetryCancel:
            return Answer::Retry;
        case Buttons::AbortRetryIgnore:
            return Answer::Abort;
        }
        // Reached only if buttons holds a value outside the listed cases.
        return Answer::Ok;
    }
    // The dialog methods act as if the user cancelled: an empty string, or false.
    QString browseForFolder(const QString &, const HelpPlace &, const QString &, QWidget *) override { return QString(); }
    QString openFileName(const QString &, const QString &, const QString &, const HelpPlace &, QWidget *) override { return QString(); }
    QString saveFileName(const QString &, const QString &, const QString &, const HelpPlace &, QWidget *) override { return QString(); }
    bool printDialog(QPrinter *, const HelpPlace &, QWidget *) override { return false; }
    bool inputText(const QString &, const QString &, QString *, const HelpPlace &, bool, QWidget *) override { return false; }
};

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
    // Made only when nothing is installed, and then kept, so later calls return the same object.
    if (!g_defaultSettings)
        g_defaultSettings = std::make_unique<Settings>(Settings::defaultPath());
    return *g_defaultSettings;
}

Prompter &prompter()
{
    if (g_prompter)
        return *g_prompter;
    if (!g_defaultPrompter)
        g_defaultPrompter = std::make_unique<ConsolePrompter>();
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

// Replacing or clearing an installed service leaves any default already made in place for later
// fallback.
void installSettings(Settings *s) { g_settings = s; }
void installPrompter(Prompter *p) { g_prompter = p; }
void installClock(Clock *c) { g_clock = c; }
void installLauncher(Launcher *l) { g_launcher = l; }

} // namespace dk
