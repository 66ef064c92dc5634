#pragma once

namespace dk {

class Settings;
class Prompter;
class Clock;
class Launcher;

// The platform services the program runs on. The application installs the
// real ones at start; tests install their own. A service asked for before one
// was installed is made on first use (the real one), except the prompter:
// the program of windows installs its dialogs (QtPrompter), and a program
// without windows writes its messages to the standard error and takes each
// question's default answer.
Settings &settings();
Prompter &prompter();
Clock &clock();
Launcher &launcher();

// Installs a service; the caller keeps ownership. nullptr goes back to the default.
void installSettings(Settings *s);
void installPrompter(Prompter *p);
void installClock(Clock *c);
void installLauncher(Launcher *l);

} // namespace dk
