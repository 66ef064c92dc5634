#pragma once

#include "ShellFixture.h"

#include <QSize>

#include <initializer_list>

namespace dk::test {

// The program as it is wired, started on the sample shop: every view
// registered and the main window shown.
class ProgramTest : public ShellTest {
protected:
    void SetUp() override;
    // Runs before start-up, to put files beside the program.
    virtual void prepareProgramFolder() {}
    // Puts the toolbar layouts beside the program, as the build does.
    void putToolbarLayouts();

    // Hosts a view with its group open, at a window size.
    viewkit::HostedView *host(const QString &key, QSize size);
    // The main window at the default size (626x480), the active window.
    void showAtDefaultSize();
    // The view of the key, chosen in the list bar with the mouse.
    viewkit::HostedView *choose(const QString &key);
    // What a window manager does once a dialog or a passing window is gone:
    // the main window is active again (the offscreen platform does not do it).
    void reactivate();
    // Waits until the splash has gone, a few seconds after start, then
    // reactivates: for a test that wants nothing of the start in its way.
    void waitForTheSplashToGo();
    static void settle();
    // The next prompt takes the activation while it is up, as a modal
    // dialog does, and gives it back to the main window as it goes: the box
    // the user was in loses the focus and gets it back, as on a real screen
    // (the scripted prompter alone moves no focus).
    void nextPromptIsADialog();
    // The button of a tool of the view's toolbar, clicked with the mouse.
    static void clickTool(QWidget *view, const QString &name);
    // On the Time Card just opened, keyed where the keys are: the employee,
    // two Tabs to the job box, the job and Enter.
    static void keyEmployeeAndJob(const QString &employee, const QString &job);
    // Each text keyed where the keys are, with Enter after it.
    static void keyEachWithEnter(std::initializer_list<const char *> texts);

    shell::MainWindow *w = nullptr;
};

// The program with its toolbar layouts beside it, its main window at the
// default size and active, as a user first sees it.
class ProgramAtDefaultSize : public ProgramTest {
protected:
    void prepareProgramFolder() override { putToolbarLayouts(); }
    void SetUp() override;
};

} // namespace dk::test
