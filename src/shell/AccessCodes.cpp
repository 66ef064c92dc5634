/*
 * Joins the access-code prompt and revision dialog to the stored codes. getPassword and
 * savePasswords wrap the store's read and save, turning failures into warnings, and
 * installAccessCodes gives the access guard a reader and an asker built on them. The wait state is
 * one function-local object for the whole run.
 */
#include "AccessCodes.h"

#include "AccessCodePrompt.h"
#include "AccessGuard.h"
#include "viewkit/Shell.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/DbError.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "platform/settings/Settings.h"

namespace dk::shell {

namespace {

void warn(const QString &lead, const Outcome &failure)
{
    // The text is the lead, the error number, a hyphen and the description.
    prompter().message(lead + QString::number(failure.errorNumber()) + '-' + failure.errorDescription(), programTitle(), help::accessCode(),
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
    // The default code goes with every read, so that a table with no codes yet can be seeded.
    const Outcome read = readAccessCode(state().dbPath, state().dosDir, defaultAccessCode(), id, &hash);
    if (read)
        return hash;
    warn(QStringLiteral("Error while reading password file:  "), read);
    return {};
}

bool savePasswords(const QList<QPair<int, QString>> &codes, QStringList *storedHashes, const QStringList &checkedHashes)
{
    Outcome saved;
    try {
        saved = saveAccessCodes(sharedDatabase(), codes, storedHashes, checkedHashes);
    } catch (const Error &e) {
        // An open failure is then shown like any other save error.
        saved = Outcome::failed(e); // the shared connection could not be opened
    }
    // A refusal (a blank code, or a code changed since it was checked) shows the store's own
    // message, without a number.
    if (saved.isRefused()) {
        prompter().message(saved.message(), programTitle(), help::accessCode(), Prompter::Icon::Warning);
        return false;
    }
    if (!saved) {
        warn(QStringLiteral("Error while saving password:  "), saved);
        return false;
    }
    return true;
}

bool savePassword(int id, const QString &code)
{
    // No checked hashes are passed, so this save does not test for a change by another station.
    return savePasswords({{id, code}});
}

void readAccessCodes()
{
    getPassword(1);
    getPassword(2);
}

void installAccessCodes()
{
    installAccessCodeReader(readAccessCodes);
    installAccessAsker([](AccessLevel level) {
        const int id = level == AccessLevel::Master ? 1 : 2;
        // The lambda captures only the id; the hash is read when OK is pressed, not when the
        // prompt opens.
        return AccessCodePrompt::start([id] { return getPassword(id); }, dialogParent());
    });
}

} // namespace dk::shell
