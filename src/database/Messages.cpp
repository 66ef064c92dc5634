/*
 * Builds the support sentences from the support phone setting, and the messages that refuse a
 * database file that cannot be written, from the reasons the files layer gives.
 */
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

namespace {
QString cannotBeWrittenText(const QString &dbPath, const QString &why)
{
    // An empty reason means the file may be written, so the message is empty as well.
    return why.isEmpty() ? QString() : QStringLiteral("The database file %1 cannot be written: %2.").arg(dbPath, why);
}
} // namespace

QString notWritableText(const QString &dbPath)
{
    return cannotBeWrittenText(dbPath, files::whyNotWritable(dbPath));
}

QString notReplaceableText(const QString &dbPath)
{
    // The write-bit reason is checked first; only when it is empty does the general writability
    // reason decide.
    const QString why = files::whyNoWriteBits(dbPath);
    return cannotBeWrittenText(dbPath, why.isEmpty() ? files::whyNotWritable(dbPath) : why);
}

} // namespace dk
