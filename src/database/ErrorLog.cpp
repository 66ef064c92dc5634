#include "ErrorLog.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/text/Cp1252.h"

#include <QDateTime>
#include <QFile>

namespace dk {

QString errorLogLine(const QDateTime &when, qint32 number, const QString &description, const QString &source)
{
    const qint64 n = number;
    QString num = QStringLiteral("%1").arg(n < 0 ? -n : n, 6, 10, QLatin1Char('0'));
    if (n < 0)
        num.prepend('-');
    QString line = when.toString(QStringLiteral("MM-dd-yy HH:mm:ss")) + QStringLiteral("-  ") + num + '-' + description;
    if (!source.isEmpty())
        line += QStringLiteral(" (") + source + ')';
    return line;
}

void WriteErrorLog(const QString &path, qint32 number, const QString &description, const QString &source, bool overwrite)
{
    try {
        QFile f(path);
        const auto mode = overwrite ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append);
        if (!f.open(mode))
            return;
        f.write(text::toCp1252(errorLogLine(clock().now(), number, description, source)) + "\r\n");
        f.close();
    } catch (...) {
        // The log is written from error handlers: its own failure must not escape.
    }
}

} // namespace dk
