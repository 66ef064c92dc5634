#include "AccessCodes.h"

#include "AccessCodePrompt.h"
#include "AccessGuard.h"
#include "viewkit/Shell.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/DbError.h"
#include "platform/prompter/Prompter.h"
#include "platform/settings/Settings.h"

namespace dk::shell {

namespace {

void warn(const QString &lead, const Outcome &failure)
{
    prompter().message(lead + QString::number(failure.errorNumber()) + '-' + failure.errorDescription(), programTitle(),
                       Prompter::Icon::Warning);
}

QWidget *dialogParent()
{
    return viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
}

} // namespace

AccessCodeState &accessCodes()
{
    static AccessCodeState s;
    return s;
}

QString defaultAccessCode()
{
    const QString stored = settings().peek(QStringLiteral("Dravick/DefaultAccessCode")).trimmed();
    return stored.isEmpty() ? QStringLiteral("47302") : stored;
}

QString getPassword(int id)
{
    QString hash;
    const Outcome read = readAccessCode(state().dbPath, state().dosDir, defaultAccessCode(), id, &hash);
    if (read)
        return hash;
    warn(QStringLiteral("Error while reading password file:  "), read);
    return {};
}

bool savePasswords(const QList<QPair<int, QString>> &codes, QStringList *storedHashes)
{
    Outcome saved;
    try {
        saved = saveAccessCodes(sharedDatabase(), codes, storedHashes);
    } catch (const Error &e) {
        saved = Outcome::failed(e); // the shared connection could not be opened
    }
    if (!saved) {
        warn(QStringLiteral("Error while saving password:  "), saved);
        return false;
    }
    return true;
}

bool savePassword(int id, const QString &code)
{
    return savePasswords({{id, code}});
}

void readAccessCodes()
{
    auto &c = accessCodes();
    c.masterCode = getPassword(1);
    c.secondaryCode = getPassword(2);
    c.read = true;
}

void installAccessCodes()
{
    // Start-up reads the codes once it knows the database; a call after that
    // reads them here when nothing has read them yet.
    installAccessCodeReader(readAccessCodes);
    if (!accessCodes().read && !state().dbPath.isEmpty())
        readAccessCodes();
    installAccessAsker([](AccessLevel level) {
        const auto &c = accessCodes();
        return AccessCodePrompt::start(level == AccessLevel::Master ? c.masterCode : c.secondaryCode, dialogParent());
    });
}

} // namespace dk::shell
