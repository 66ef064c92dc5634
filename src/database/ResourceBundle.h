#pragma once

#include <QByteArray>
#include <QString>

namespace dk {

// The resource bundle ("DKRes.rcc" beside the program): the splash sound and
// other custom resources. Loading replaces a bundle loaded before; false
// when there is none.
bool loadResourceBundle(const QString &appDir);
void unloadResourceBundle();
// Resource `number` of `type` ("CUSTOM"): empty when no bundle is loaded or
// it holds no such resource.
QByteArray resourceData(int number, const QString &type);

} // namespace dk
