#include "Messages.h"

#include "platform/Services.h"
#include "platform/files/WriteAccess.h"
#include "platform/settings/Settings.h"

namespace dk {

QString supportPhone()
{
    return settings().get(QStringLiteral("Dravick/SupportPhone"), QStringLiteral("1-800-555-0142"));
}

QString supportSentence()
{
    return QStringLiteral("Please Call Halvorsten Technical Support\nat %1 for further assistance.").arg(supportPhone());
}

QString oneLineSupportSentence()
{
    return QStringLiteral("Please Call Halvorsten Technical Support at %1 for further assistance.").arg(supportPhone());
}

QString withSupport(const QString &text)
{
    return text + QStringLiteral("\n\n") + supportSentence();
}

QString notWritableText(const QString &dbPath)
{
    const QString why = files::whyNotWritable(dbPath);
    return why.isEmpty() ? QString() : QStringLiteral("The database file %1 cannot be written: %2.").arg(dbPath, why);
}

} // namespace dk
