#pragma once

#include "platform/Outcome.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace dk {

// Every program the application starts goes through here.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts a program without waiting. A failure, with the reason, when it cannot be started.
    virtual Outcome start(const QString &program, const QStringList &args) = 0;
    // Opens a web address or a document with the desktop's handler.
    virtual Outcome open(const QString &target) = 0;
    // Whether the program this launcher last started under that name is still running.
    virtual bool isRunning(const QString &program) const { (void)program; return false; }
};

// Starts programs with the environment the program was given
// (GivenEnvironment.h).
class ProcessLauncher : public Launcher {
public:
    Outcome start(const QString &program, const QStringList &args) override;
    Outcome open(const QString &target) override;
    bool isRunning(const QString &program) const override;

private:
    QHash<QString, qint64> m_started; // program -> process id
};

} // namespace dk
