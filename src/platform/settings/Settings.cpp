#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

namespace dk {

namespace {

// The file can hold the mail password: only its owner may read or write it.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// How much of the file is looked at to tell whether it is a settings file.
constexpr qint64 kCheckedBytes = 1024 * 1024;
constexpr QFileDevice::Permissions kGroupAndOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                   | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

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

void Settings::writeOut(bool create)
{
    // QSettings writes a new copy and renames it over the file, giving the
    // copy the permissions of the file it replaces (those of a new file when
    // there is none). So the file is made owner-only first, and a missing
    // one is created owner-only, before anything is written into it.
    const QString path = m_settings->fileName();
    if (QFileInfo::exists(path)) {
        if (QFile::permissions(path) & kGroupAndOthers)
            QFile::setPermissions(path, kOwnerOnly);
    } else if (create) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            f.close();
    }
    m_settings->sync();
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
        m_settings->setValue(key, defaultValue);
        writeOut(true);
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

void Settings::put(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    writeOut(true);
}

void Settings::remove(const QString &key)
{
    m_settings->remove(key);
    writeOut(true);
}

void Settings::sync()
{
    writeOut(false);
}

bool Settings::ok() const
{
    return m_settings->status() == QSettings::NoError;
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
