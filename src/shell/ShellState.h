#pragma once

#include <QString>
#include <functional>

namespace dk::shell {

// What the shell keeps for the whole run besides the program state: the
// settings loaded at start and by the main window, whether the splash is
// still up, and where the help file is.
struct ShellState {
    bool alwaysMaximize = false; // start maximised, without a maximise box
    bool centered = false;       // centre the main window at start
    bool saveSettings = false;   // save the main window's placement at exit
    int refreshInterval = 0;     // minutes between two refreshes from the DOS files
    bool splashUp = false;       // the splash is still to be removed by the main window
    bool resourceLibrary = false;         // the resource bundle is loaded
    QString helpFile;            // the help book's contents page beside the program
    // Finds the system information program ("" when there is none); the
    // platform's search unless replaced.
    std::function<QString()> findSysInfo;
};

ShellState &shellState();

// The system information program, "" when there is none.
QString sysInfoPath();

} // namespace dk::shell
