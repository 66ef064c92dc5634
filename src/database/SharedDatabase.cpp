#include "SharedDatabase.h"

#include "ErrorLog.h"
#include "Messages.h"
#include "ProgramEnd.h"
#include "ProgramState.h"

#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/Outcome.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"

namespace dk {

bool openSharedDatabase()
{
    ProgramState &s = state();
    for (;;) {
        s.db.reset();
        try {
            s.db = db::Database::open(s.dbPath, db::Database::Mode::Shared);
            // Links and queries stored in the file that were not made: the
            // program goes on without them, and the log says which.
            for (const QString &refused : s.db->storedRefusals())
                writeErrorLog(s.errorLog, db::err::General, refused, QStringLiteral("OpenSharedDatabase"));
            return true;
        } catch (const Error &e) {
            writeErrorLog(s.errorLog, e.number(), e.description(), QStringLiteral("OpenSharedDatabase"));
            const QString text = QStringLiteral("The database could not be opened again: %1\n\nDravick cannot go on without it: "
                                                "choose Retry once the file can be reached, or Cancel to end Dravick.")
                                     .arg(e.text());
            // A program without windows takes the default, Cancel, and ends.
            if (prompter().message(withSupport(text), programTitle(), help::openedAgain(), Prompter::Icon::Critical,
                                   Prompter::Buttons::RetryCancel, nullptr, Prompter::Answer::Cancel)
                != Prompter::Answer::Retry) {
                programEnd();
                return false;
            }
        }
    }
}

} // namespace dk
