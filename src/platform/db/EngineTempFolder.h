#pragma once

#include <QString>

namespace dk::db {

// While it stands, the engine keeps the work files it needs beyond memory
// (the runs of a large sort, transient tables) in the folder given, not in
// the system's temporary folder, which may be small. It holds for every
// connection of the process, so it is made only while no connection is in
// use on another thread; the folder in use before comes back with its end.
class EngineTempFolder {
public:
    explicit EngineTempFolder(const QString &folder);
    ~EngineTempFolder();
    EngineTempFolder(const EngineTempFolder &) = delete;
    EngineTempFolder &operator=(const EngineTempFolder &) = delete;

private:
    char *m_previous = nullptr;
    char *m_own = nullptr;
};

} // namespace dk::db
