#pragma once

#include <QString>
#include <functional>

namespace dk::shell {

// What the shell keeps for the whole run besides the program state: the
// settings loaded at start and by the main window, whether the splash is
// still up, and where the help file is.
struct ShellState {
    bool gAlwaysMaximize = false; // start maximised, without a maximise box
    bool gCentered = false;       // centre the main window at start
    bool gSaveSettings = false;   // save the main window's placement at exit
    int gRefreshInterval = 0;     // minutes between two refreshes from the DOS files
    bool gSplashUp = false;       // the splash is still to be removed by the main window
    bool gResLib = false;         // the resource bundle is loaded
    QString gHelpFile;            // the help book's contents page beside the program
    // Finds the system information program ("" when there is none); the
    // platform's search unless replaced.
    std::function<QString()> findSysInfo;
};

ShellState &shellState();

// The system information program, "" when there is none.
QString sysInfoPath();

} // namespace dk::shell
