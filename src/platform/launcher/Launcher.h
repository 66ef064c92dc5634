#pragma once

#include <QHash>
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
    // Whether the program this launcher last started under that name is still running.
    virtual bool isRunning(const QString &program) const { (void)program; return false; }
};

class ProcessLauncher : public Launcher {
public:
    bool start(const QString &program, const QStringList &args, QString *error = nullptr) override;
    bool open(const QString &target, QString *error = nullptr) override;
    bool isRunning(const QString &program) const override;

private:
    QHash<QString, qint64> m_started; // program -> process id
};

} // namespace dk
