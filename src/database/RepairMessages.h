#pragma once

#include "RepairOutcome.h"

#include "platform/prompter/Prompter.h"

#include <QString>

namespace dk {

// What the user is told of a repair, in one place: the message of an
// outcome (repaired, with the records and tables that could not be saved,
// what was mended and where the file as it was is kept; not a database;
// nothing in it saved, with where its backups of an earlier state are and
// which copies hold it as it stands; refused; or the error), and its icon.
// A file another station has open is told as that, with what to do and
// without the request to call support.
QString repairOutcomeText(const QString &path, const RepairOutcome &out);
// The same words without the request to call support, for a message that
// tells of a repair within its own. The file as it was is named only while
// the outcome holds it kept.
QString repairOutcomeWords(const QString &path, const RepairOutcome &out);
Prompter::Icon repairOutcomeIcon(const RepairOutcome &out);

// What a repair lost, found or mended, and a failure, into the error log,
// whether or not it is shown.
void logRepairOutcome(const QString &path, const RepairOutcome &out);

} // namespace dk
