#pragma once

#include "viewkit/WidgetUtils.h"

namespace dk::dosimport {

class Tessup;

// Points the component's events at the main window's status text and block
// progress bar, and makes it ready to load from the DOS folder into the
// program's database.
void setUpForMainWindow(Tessup &component);
// Empties the main window's progress bar and status text.
void clearMainWindowProgress();

// Keeps the main window from input, shows the hourglass and stops the
// periodic refresh for its life.
class MainWindowBusy {
public:
    MainWindowBusy();
    ~MainWindowBusy();
    MainWindowBusy(const MainWindowBusy &) = delete;
    MainWindowBusy &operator=(const MainWindowBusy &) = delete;

private:
    cHourGlass m_hourGlass;
};

} // namespace dk::dosimport
