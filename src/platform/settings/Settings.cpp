#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace dk {

Settings::Settings(const QString &iniPath)
{
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

Settings::~Settings()
{
    if (m_settings)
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
        m_settings->sync();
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
    m_settings->sync();
}

void Settings::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
}

void Settings::sync()
{
    m_settings->sync();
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
