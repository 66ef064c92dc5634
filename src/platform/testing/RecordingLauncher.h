#pragma once

#include "platform/launcher/Launcher.h"

#include <QList>
#include <QSet>

namespace dk::test {

// Records what would be started. Programs listed as missing fail as a real
// launcher does when the program is not there.
class RecordingLauncher : public Launcher {
public:
    struct Call { QString program; QStringList args; };

    Outcome start(const QString &program, const QStringList &args) override;
    Outcome open(const QString &target) override;

    void setMissing(const QString &program) { m_missing.insert(program); }
    // Programs that count as still running from an earlier start.
    void setRunning(const QString &program, bool on) { on ? (void)m_running.insert(program) : (void)m_running.remove(program); }
    bool isRunning(const QString &program) const override { return m_running.contains(program); }
    const QList<Call> &calls() const { return m_calls; }
    const QStringList &opened() const { return m_opened; }

private:
    QList<Call> m_calls;
    QStringList m_opened;
    QSet<QString> m_missing;
    QSet<QString> m_running;
};

} // namespace dk::test
