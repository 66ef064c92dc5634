/*
 * Keeps, under one mutex, the value each variable had before setForThisProgram first changed it;
 * givenEnvironment lays those values over the current environment and takes out the ones that were
 * not there.
 */
#include "GivenEnvironment.h"

#include <QList>
#include <QMutex>

#include <optional>
#include <utility>

namespace dk {

namespace {
QMutex g_mutex;
// Each variable set for the program's sake, with its value as given.
QList<std::pair<QByteArray, std::optional<QByteArray>>> g_given;
} // namespace

void setForThisProgram(const char *name, const QByteArray &value)
{
    QMutexLocker lock(&g_mutex);
    // Only a name's first setting is noted: a second would note the program's own value as the
    // given one.
    bool noted = false;
    for (const auto &given : std::as_const(g_given))
        noted = noted || given.first == name;
    if (!noted)
        g_given.append({QByteArray(name), qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt});
    qputenv(name, value);
}

QProcessEnvironment givenEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QMutexLocker lock(&g_mutex);
    for (const auto &[name, value] : std::as_const(g_given)) {
        const QString key = QString::fromLocal8Bit(name);
        if (value)
            env.insert(key, QString::fromLocal8Bit(*value));
        else
            env.remove(key);
    }
    return env;
}

} // namespace dk
