/*
 * Converts stored setting text to numbers and flags, turns values back into text, and reads and
 * writes values through the program's settings object. The converters throw Error so that a reader
 * of several settings can catch one failure for all of them. Reads treat an empty value as
 * missing, and a failed write returns the settings object's own problem text.
 */
#include "SettingsKeys.h"
#include "shop/EntryText.h"

#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <cmath>

namespace dk::viewkit {

int toInteger16(double value)
{
    if (!std::isfinite(value))
        throw Error(6, QStringLiteral("Overflow"));
    const double r = std::nearbyint(value); // the default rounding mode sends halves to the even one
    // The range is checked after rounding: 32767.4 rounds to 32767 and passes, 32767.5 rounds to
    // 32768 and throws, and -32768.5 rounds to the even -32768 and passes.
    if (r < -32768.0 || r > 32767.0)
        throw Error(6, QStringLiteral("Overflow"));
    return int(r);
}

bool toFlag(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Text other than True or False must parse as a number: "2" gives true, "0.0" gives false, and
    // "yes" throws.
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw Error(13, QStringLiteral("Type mismatch"));
    return v != 0.0;
}

float toSingle(const QString &text)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    if (!ok)
        throw Error(13, QStringLiteral("Type mismatch"));
    return v;
}

QString numberText(int value)
{
    return QString::number(value);
}

QString numberText(float value)
{
    return shop::plainNumber(value);
}

QString flagText(bool on)
{
    return Settings::flagText(on);
}

QString readSetting(const QString &key, const QString &defaultValue)
{
    const QString v = settings().peek(key);
    if (!v.isEmpty())
        return v;
    // Kept when the file takes it; read as the default either way.
    settings().put(key, defaultValue);
    return defaultValue;
}

QString readSetting(const QString &key)
{
    return settings().peek(key);
}

Outcome writeSetting(const QString &key, const QString &value)
{
    return writeSettings({{key, value}});
}

Outcome writeSettings(const QList<std::pair<QString, QString>> &values)
{
    if (settings().putAll(values))
        return Outcome::done();
    return Outcome::failed(settings().writeProblem());
}

} // namespace dk::viewkit
