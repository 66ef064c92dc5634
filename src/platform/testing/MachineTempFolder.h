#pragma once

#include "platform/db/EngineTempFolder.h"

#include <QByteArray>
#include <QString>

namespace dk::test {

// The machine's temporary folder, for the program (TMPDIR) and for the
// database engine, while it stands: the folder given. What was there
// before comes back with its end.
class MachineTempFolder {
public:
    explicit MachineTempFolder(const QString &folder);
    ~MachineTempFolder();
    MachineTempFolder(const MachineTempFolder &) = delete;
    MachineTempFolder &operator=(const MachineTempFolder &) = delete;

private:
    QByteArray m_before;
    db::EngineTempFolder m_engine;
};

} // namespace dk::test
