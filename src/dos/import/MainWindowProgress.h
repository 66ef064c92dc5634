#pragma once

#include "viewkit/WidgetUtils.h"

#include <QString>

namespace dk::dosimport {

class DosLoader;

// Makes the component ready to load from dosDir (into the database its
// loaders are handed), owned by the main window, with progress events on.
void setUpComponent(DosLoader &component, const QString &dosDir);
// Points the component's events at the main window's status text and block
// progress bar, and makes it ready to load from the DOS folder into the
// program's database.
void setUpForMainWindow(DosLoader &component);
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
