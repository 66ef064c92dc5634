// Names every file or folder made in a folder while it is watched, however
// briefly it stood there (the engine removes its work files the moment it
// opens them).
#pragma once

#include <QString>
#include <QStringList>

namespace dk::test {

class FolderWatch {
public:
    explicit FolderWatch(const QString &folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    bool watching() const { return m_watch >= 0; }
    // What was made in the folder since the watch began.
    QStringList made();

private:
    int m_fd = -1;
    int m_watch = -1;
    QStringList m_made;
};

} // namespace dk::test
