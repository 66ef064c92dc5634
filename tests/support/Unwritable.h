#pragma once

#include <QString>

namespace dk::test {

// Makes a file or folder unwritable for every user while it lives, root
// included: the immutable attribute, or, where that is refused and the test
// does not run as root, the write bits taken away. Puts everything back when
// it ends. held() says whether it took; why() says why not.
class Unwritable {
public:
    explicit Unwritable(const QString &path);
    ~Unwritable();
    Unwritable(const Unwritable &) = delete;
    Unwritable &operator=(const Unwritable &) = delete;

    bool held() const { return m_how != How::None; }
    QString why() const { return m_why; }

private:
    enum class How { None, Immutable, Mode };
    QString m_path;
    How m_how = How::None;
    unsigned m_mode = 0;
    QString m_why;
};

} // namespace dk::test
