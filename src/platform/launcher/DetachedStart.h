#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace dk {

// Starts the program at exe (an absolute path) with args and env on its
// own: in a session of its own, no child of this process, with no signal
// blocked, and with the limits the program was given (the soft limit of
// open files the program raised for descriptors it keeps goes back to
// what it was). Its process id; -1 when it could not be started (errno
// says why).
qint64 startDetached(const QString &exe, const QStringList &args, const QProcessEnvironment &env);

} // namespace dk
