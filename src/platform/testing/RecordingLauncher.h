#pragma once

#include "../launcher/Launcher.h"

#include <QList>
#include <QSet>

namespace dk::test {

// Records what would be started. Programs listed as missing fail as a real
// launcher does when the program is not there.
class RecordingLauncher : public Launcher {
public:
    struct Call { QString program; QStringList args; };

    bool start(const QString &program, const QStringList &args, QString *error = nullptr) override;
    bool open(const QString &target, QString *error = nullptr) override;

    void setMissing(const QString &program) { m_missing.insert(program); }
    const QList<Call> &calls() const { return m_calls; }
    const QStringList &opened() const { return m_opened; }

private:
    QList<Call> m_calls;
    QStringList m_opened;
    QSet<QString> m_missing;
};

} // namespace dk::test
