/*
 * Shows the master-data warnings and delete confirmations through the platform prompter.
 */
#include "Notices.h"

#include "database/Messages.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"

namespace dk::masterdata {

void warn(const QString &text, QWidget *parent)
{
    // A text starting with "Error " counts as a failure and goes through withSupport; any other
    // text is shown as it is.
    const bool failure = text.startsWith(QLatin1String("Error "));
    prompter().message(failure ? withSupport(text) : text, programTitle(), Prompter::Icon::Warning,
                       Prompter::Buttons::Ok, parent);
}

bool confirmDelete(QWidget *parent)
{
    // Only a Yes answer confirms; every other answer returns false.
    return prompter().message(QStringLiteral("Choose Yes to delete the current record or No to exit."),
                              QStringLiteral("Delete Rows"), Prompter::Icon::Question, Prompter::Buttons::YesNo,
                              parent) == Prompter::Answer::Yes;
}

} // namespace dk::masterdata
