#pragma once

#include <QString>
#include <QStringList>

namespace dk {

// Every program the application starts goes through here.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts a program without waiting. False, with a reason, when it cannot be started.
    virtual bool start(const QString &program, const QStringList &args, QString *error = nullptr) = 0;
    // Opens a web address or a document with the desktop's handler.
    virtual bool open(const QString &target, QString *error = nullptr) = 0;
};

class ProcessLauncher : public Launcher {
public:
    bool start(const QString &program, const QStringList &args, QString *error = nullptr) override;
    bool open(const QString &target, QString *error = nullptr) override;
};

} // namespace dk
