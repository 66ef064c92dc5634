#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace dk {

namespace {

// The file can hold the mail password: only its owner may read or write it.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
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
