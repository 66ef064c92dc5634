#pragma once

namespace dk::dosimport {

class Tessup;

// Points the component's events at the main window's status text and block
// progress bar, and makes it ready to load from the DOS folder into the
// program's database.
void setUpForMainWindow(Tessup &component);

// Keeps the main window from input, shows the hourglass and stops the
// periodic refresh for its life.
class MainWindowBusy {
public:
    MainWindowBusy();
    ~MainWindowBusy();
    MainWindowBusy(const MainWindowBusy &) = delete;
    MainWindowBusy &operator=(const MainWindowBusy &) = delete;
    // Gives the window back early (before a message).
    void end();

private:
    bool m_on = false;
};

} // namespace dk::dosimport
