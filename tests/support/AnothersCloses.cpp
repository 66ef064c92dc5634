/*
 * Acts out other code in the process opening, reading and closing a file many times.
 * AnothersLongSession runs this over a database file and the two files beside it, under a lowered
 * soft limit on open files. While it runs, a counting handler takes the place of the engine's
 * held-close handler, and the previous handler is put back afterward. Each helper reports only the
 * first step that failed.
 */
#include "AnothersCloses.h"

#include "platform/files/EngineFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dk::test {

namespace {

QString failed(const char *step, int turn, int error)
{
    return QStringLiteral("%1 failed at turn %2: %3").arg(QLatin1String(step)).arg(turn).arg(QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

QString openAndCloseAsAnother(const QString &file, int times)
{
    const QByteArray name = QFile::encodeName(file);
    for (int turn = 0; turn < times; ++turn) {
        char byte = 0;
        // Even turns use a raw descriptor and odd turns a stdio stream, so both ways of closing
        // are exercised. O_CLOEXEC and the 'e' in the mode keep the descriptor out of child
        // programs.
        if (turn % 2 == 0) {
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return failed("open", turn, errno);
            if (::read(fd, &byte, 1) < 0)
                return failed("read", turn, errno);
            if (::close(fd) != 0)
                return failed("close", turn, errno);
        } else {
            std::FILE *const stream = std::fopen(name.constData(), "rbe");
            if (!stream)
                return failed("fopen", turn, errno);
            // The byte read by fgetc is not checked; only fopen and fclose can fail a turn.
            std::fgetc(stream);
            if (std::fclose(stream) != 0)
                return failed("fclose", turn, errno);
        }
    }
    return {};
}

AnothersLongSession::AnothersLongSession(const QString &file)
    : m_limit(1024)
{
    // When noRoomFor gives a reason, construction ends with skipped set and nothing run, so
    // callers must check skipped before failed or told.
    skipped = m_limit.noRoomFor(kCloses);
    if (!skipped.empty())
        return;
    if (!m_limit.set()) {
        failed = "the soft limit of open files could not be set";
        return;
    }
    const struct {
        QString name;
        int times;
    } closes[] = {{file + QStringLiteral("-shm"), 3000}, {file + QStringLiteral("-wal"), 1000}, {file, 1000}};
    // The handler captures this and counts into told; it is swapped back at the end of the
    // constructor, so the count covers only these 5,000 opens.
    const files::KeptCloseHandler was = files::onCloseKeptForEngine([this](const files::KeptClose &) { ++told; });
    for (const auto &c : closes)
        if (const QString why = openAndCloseAsAnother(c.name, c.times); !why.isEmpty() && failed.empty())
            failed = (c.name + QStringLiteral(": ") + why).toStdString();
    files::onCloseKeptForEngine(was);
}

} // namespace dk::test
