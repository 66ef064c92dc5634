#pragma once

// What another user who may write a shared folder puts in it: a symbolic
// link to a victim's private file outside the folder, or a FIFO under a
// name the program uses. A FIFO is a trap: a program that waits on it is
// let go after a deadline (its other end opened), so that a test fails
// rather than hangs.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace dk::test {

// A private file of the victim's, outside the shared folder: its bytes and
// its mode (0600) are what a test checks were never touched.
class VictimFile {
public:
    // Made at path with a line of its own, 0600.
    explicit VictimFile(const QString &path);
    QString path() const { return m_path; }
    QByteArray bytes() const;
    unsigned mode() const;
    // Bytes and mode as they were made.
    bool untouched() const;

private:
    QString m_path;
    QByteArray m_bytes;
};

// The bytes of a file ("<unreadable>" when it cannot be read).
QByteArray bytesOf(const QString &path);

// A symbolic link at link to target; false when it could not be made.
bool plantLink(const QString &link, const QString &target);

// A FIFO at path; false when it could not be made.
bool plantFifo(const QString &path);

// While it lives, a program that waits on one of these FIFOs for longer
// than deadlineMs is let go (their other ends are opened), and sprung()
// says that the deadline passed: the step it watches waited, or hung.
class FifoWatch {
public:
    explicit FifoWatch(const QStringList &fifos, int deadlineMs = 5000);
    ~FifoWatch();
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    bool sprung() const { return m_sprung; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_sprung{false};
    std::thread m_watch;
};

// The rights bits of what stands under the name (not followed); -1 when
// nothing does.
int modeOf(const QString &path);

} // namespace dk::test
