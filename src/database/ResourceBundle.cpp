/*
 * Registers one resource bundle file under the ":/dkres" root and reads entries from it by type
 * and number. The path kept in g_resourcePath is both the sign that a bundle is loaded and what
 * unloading needs.
 */
#include "ResourceBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>

namespace dk {

namespace {
// Empty while no bundle is registered.
QString g_resourcePath;
} // namespace

bool loadResourceBundle(const QString &appDir)
{
    // Unloading first makes a second load replace the first; after a failed load, none is loaded.
    unloadResourceBundle();
    const QString path = QDir(appDir).filePath(QStringLiteral("DKRes.rcc"));
    if (!QFileInfo::exists(path) || !QResource::registerResource(path, QStringLiteral("/dkres")))
        return false;
    g_resourcePath = path;
    return true;
}

void unloadResourceBundle()
{
    if (!g_resourcePath.isEmpty())
        QResource::unregisterResource(g_resourcePath, QStringLiteral("/dkres"));
    g_resourcePath.clear();
}

QByteArray resourceData(int number, const QString &type)
{
    if (g_resourcePath.isEmpty())
        return {};
    // Type "CUSTOM" with number 3 reads ":/dkres/custom/3".
    QFile f(QStringLiteral(":/dkres/%1/%2").arg(type.toLower()).arg(number));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace dk
