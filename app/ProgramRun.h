#pragma once

#include <functional>

namespace dk::shell {
class MainWindow;
}

namespace dk::app {

// The program's run once the application, the prompter and the program's end
// are set: the views registered, start-up, the main window until the
// program ends, then the end steps (the temporary report databases, the
// database, the instance lock), whatever ended it. running is given the main
// window as it is shown, before the event loop runs. The exit code.
int runProgram(const std::function<void(shell::MainWindow &)> &running = {});

} // namespace dk::app
