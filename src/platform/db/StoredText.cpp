#include "StoredText.h"

#include <QString>

namespace dk::db {

QVariant storedText(QByteArray bytes)
{
    // Read as a QString where one is asked for (a name in a schema).
    static const bool readable = QMetaType::registerConverter<StoredText, QString>(
        [](const StoredText &t) { return QString::fromUtf8(t.bytes); });
    Q_UNUSED(readable);
    return QVariant::fromValue(StoredText{std::move(bytes)});
}

bool isStoredText(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<StoredText>();
}

bool isTextValue(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || isStoredText(v);
}

QByteArray textBytes(const QVariant &v)
{
    if (isStoredText(v))
        return v.value<StoredText>().bytes;
    return v.toString().toUtf8();
}

} // namespace dk::db
