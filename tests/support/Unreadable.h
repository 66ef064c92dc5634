#pragma once

#include <QString>

namespace dk::test {

// Makes a file or folder unreadable for its owner while it lives: its read
// and search bits taken away. Root reads everything whatever the bits say,
// so as root it does nothing: held() says whether it took, why() why not.
// Puts the bits back when it ends.
class Unreadable {
public:
    explicit Unreadable(const QString &path);
    ~Unreadable();
    Unreadable(const Unreadable &) = delete;
    Unreadable &operator=(const Unreadable &) = delete;

    bool held() const { return m_held; }
    QString why() const { return m_why; }

private:
    QString m_path;
    bool m_held = false;
    unsigned m_mode = 0;
    QString m_why;
};

} // namespace dk::test
