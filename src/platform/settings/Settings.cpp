#include "Settings.h"

#include "platform/files/PlainFile.h"
#include "platform/files/ShopFiles.h"
#include "platform/files/SystemCause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dk {

namespace {

// The file can hold the mail password: only its owner may read or write it.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// How much of the file is looked at to tell whether it is a settings file.
constexpr qint64 kCheckedBytes = 1024 * 1024;
constexpr QFileDevice::Permissions kGroupAndOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                   | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The size the file would have once written: each value on a line of its
// own under its group's, with room to spare.
qint64 writtenSize(const QSettings &settings)
{
    qint64 size = QFileInfo(settings.fileName()).size();
    qint64 lines = 64;
    for (const QString &key : settings.allKeys())
        lines += key.toUtf8().size() + settings.value(key).toString().toUtf8().size() + 16;
    return qMax(size, lines);
}

// What the system says to a file of that size written in the folder: made
// new beside the settings, written, put on the disk and taken away again.
// 0 when it took it, else the system's error number.
int trialWrite(const QString &folder, qint64 size)
{
    QString made;
    files::FileOpen trial = files::createNextFree(
        [&](int n) { return QDir(folder).filePath(QStringLiteral(".Tamberlund.ini.%1-%2.trial").arg(::getpid()).arg(n)); }, 0600,
        &made);
    if (!trial.ok())
        return trial.error;
    int error = 0;
    const QByteArray block(4096, '\n');
    for (qint64 done = 0; done < size && error == 0;) {
        const ssize_t n = ::write(trial.fd, block.constData(), size_t(qMin<qint64>(block.size(), size - done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += n;
    }
    if (error == 0 && ::fsync(trial.fd) != 0)
        error = errno;
    // Only the trial file goes, not what another program put under its name.
    if (files::namesOpenFile(trial.fd, made))
        files::removeName(made);
    ::close(trial.fd);
    return error;
}

} // namespace

Settings::Settings(const QString &iniPath)
{
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

Settings::~Settings()
{
    if (m_settings)
        writeOut(false);
}

bool Settings::writeOut(bool create)
{
    // QSettings writes a new copy and renames it over the file, giving the
    // copy the permissions of the file it replaces (those of a new file when
    // there is none). So the file is made owner-only first, and a missing
    // one is created owner-only, before anything is written into it.
    const QString path = m_settings->fileName();
    // The settings never take the place of a file the shop's stations use.
    if (!files::shopFileAt(path).isEmpty())
        return false;
    if (QFileInfo::exists(path)) {
        if (QFile::permissions(path) & kGroupAndOthers)
            QFile::setPermissions(path, kOwnerOnly);
    } else if (create) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            f.close();
    }
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool Settings::write(const QList<std::pair<QString, std::optional<QString>>> &values)
{
    // A QSettings keeps the failure of a write for good (one made while the
    // file cannot be written is born with it): after a failure, the write
    // is made through a new one, which tells this write's own outcome.
    if (m_settings->status() != QSettings::NoError) {
        const QString path = m_settings->fileName();
        m_settings.reset();
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    QList<std::pair<QString, std::optional<QString>>> before;
    for (const auto &[key, value] : values) {
        before.append({key, m_settings->contains(key) ? std::optional<QString>(m_settings->value(key).toString()) : std::nullopt});
        if (value)
            m_settings->setValue(key, *value);
        else
            m_settings->remove(key);
    }
    errno = 0;
    if (writeOut(true)) {
        m_writeProblem.clear();
        return true;
    }
    const int error = errno;
    // What the file holds is what is read: the values before stand again.
    for (auto it = before.crbegin(); it != before.crend(); ++it) {
        if (it->second)
            m_settings->setValue(it->first, *it->second);
        else
            m_settings->remove(it->first);
    }
    // They are written again with the next write, which changes nothing.
    m_writeProblem = whyNotWritten(error);
    return false;
}

QString Settings::whyNotWritten(int errorAfterWrite) const
{
    const QString path = m_settings->fileName();
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    const auto words = [&](int error) {
        if (const QString cause = files::systemCauseText(error, path); !cause.isEmpty())
            return cause;
        if (error == EACCES || error == EPERM)
            return QStringLiteral("this user may not write in the folder %1 (%2). Have its rights changed, then try again.")
                .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
        if (error == EROFS)
            return QStringLiteral("the folder %1 is on a disk that may not be written (%2).")
                .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
        return QStringLiteral("%1.").arg(QString::fromLocal8Bit(std::strerror(error)));
    };
    QString cause;
    if (const QString shopFile = files::shopFileAt(path); !shopFile.isEmpty()) {
        cause = shopFile + QStringLiteral(": the settings cannot be written in its place.");
    } else if (files::kindReached(path) == files::NameKind::Folder) {
        cause = QStringLiteral("a folder stands under its name.");
    } else if (QFileInfo::exists(path) && ::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        cause = QStringLiteral("this user may not write it (%1). Have its rights changed, then try again.")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else if (const int tried = trialWrite(folder, writtenSize(*m_settings)); tried != 0) {
        cause = words(tried);
    } else if (m_settings->status() == QSettings::FormatError) {
        cause = QStringLiteral("it is not a settings file.");
    } else if (errorAfterWrite != 0) {
        cause = words(errorAfterWrite);
    } else {
        cause = QStringLiteral("the system did not say why.");
    }
    return QStringLiteral("The settings file %1 cannot be written: %2").arg(path, cause);
}

QString Settings::defaultPath()
{
    const QByteArray env = qgetenv("DRAVICK_SETTINGS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Halvorsten/Tamberlund.ini");
}

QString Settings::get(const QString &key, const QString &defaultValue)
{
    if (!m_settings->contains(key)) {
        write({{key, defaultValue}});
        return defaultValue;
    }
    return m_settings->value(key).toString();
}

QString Settings::peek(const QString &key) const
{
    return m_settings->value(key).toString();
}

bool Settings::contains(const QString &key) const
{
    return m_settings->contains(key);
}

bool Settings::put(const QString &key, const QString &value)
{
    return write({{key, value}});
}

bool Settings::putAll(const QList<std::pair<QString, QString>> &values)
{
    QList<std::pair<QString, std::optional<QString>>> all;
    for (const auto &[key, value] : values)
        all.append({key, value});
    return write(all);
}

bool Settings::remove(const QString &key)
{
    return write({{key, std::nullopt}});
}

void Settings::sync()
{
    writeOut(false);
}

bool Settings::ok() const
{
    return m_writeProblem.isEmpty() && m_settings->status() == QSettings::NoError;
}

QString Settings::fileName() const
{
    return m_settings->fileName();
}

QString Settings::readProblem() const
{
    QFile f(m_settings->fileName());
    if (!f.exists() || QFileInfo(f).isDir())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(f.errorString());
    // The program writes its settings as text: a file holding bytes that are
    // no text, or lines the settings reader refused, is someone else's.
    const QByteArray head = f.read(kCheckedBytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(head);
    if (text.contains(QChar(0)) || utf8.hasError() || m_settings->status() == QSettings::FormatError)
        return QStringLiteral("it is not a settings file");
    return {};
}

QString Settings::setAside(QString *why)
{
    const QString path = m_settings->fileName();
    QString kept = path + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = path + QStringLiteral(".unreadable-%1").arg(n);
    // Nothing was changed, so letting go of the settings writes nothing.
    m_settings.reset();
    QFile f(path);
    const bool moved = f.rename(kept);
    if (!moved && why)
        *why = f.errorString();
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    return moved ? kept : QString();
}

bool Settings::readFlag(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0.0;
}

} // namespace dk
