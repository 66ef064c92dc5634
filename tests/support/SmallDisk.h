#pragma once

#include <QString>
#include <QStringList>

namespace dk::test {

// A small file system of the test's own (tmpfs) over a folder, for what a
// full disk does: mounted in a mount namespace of the test process's own
// (children it starts share it), the files the folder held moved onto it.
// Only root can make one: usable() says why not.
class SmallDisk {
public:
    SmallDisk(const QString &folder, qint64 bytes);
    ~SmallDisk(); // unmounts: what the folder then holds is gone
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    // Why it could not be mounted ("" when it is).
    QString why() const { return m_why; }

    // Takes every page left (a file "filler" in the folder), so that a write
    // finds room only in the last page of its file; true when done.
    bool fill();
    // Gives the pages back (the filler goes).
    void freeRoom();

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};

// Every file of a folder: its name, its length and a digest of its bytes,
// for comparisons whose failures print short.
QStringList filesIn(const QString &folder);

// The page of the small disk: a file takes room in pages of this size.
constexpr qint64 kDiskPage = 4096;

} // namespace dk::test
