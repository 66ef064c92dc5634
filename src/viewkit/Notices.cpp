/*
 * Thin wrappers that raise the program's standard message boxes through the shared prompter. Each
 * one fixes the title, the help place, the icon and the buttons, then turns the answer into a bool
 * where a question is asked. Warnings about a plain text look up their help from the widget they
 * concern. An Outcome warning is passed on to the failure box.
 */
#include "Notices.h"

#include "FailureBox.h"
#include "HelpOf.h"
#include "RecordChanged.h"

#include "database/Messages.h"
#include "platform/Outcome.h"
#include "platform/Services.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"

namespace dk::viewkit {

void warn(const QString &text, QWidget *about)
{
    // The widget serves twice: it picks the help place and it is the box's parent.
    warn(text, helpOf(about), about);
}

void warn(const QString &text, const HelpPlace &help, QWidget *parent)
{
    prompter().message(text, programTitle(), help, Prompter::Icon::Warning, Prompter::Buttons::Ok, parent);
}

void warn(const dk::Outcome &outcome, QWidget *about)
{
    // Passed on as an Error-kind failure box instead of a plain warning.
    showFailure(outcome, FailureKind::Error, about);
}

bool confirmDiscard(QWidget *parent)
{
    // The default answer is No, so pressing Enter keeps the user in the record and the edit is not
    // lost.
    return prompter().message(QStringLiteral("The changes to this record could not be saved.\n\n"
                                             "Choose Yes to discard the changes, or No to stay in the record and correct them."),
                              QStringLiteral("Unsaved Changes"), help::records(), Prompter::Icon::Question, Prompter::Buttons::YesNo,
                              parent, Prompter::Answer::No) == Prompter::Answer::Yes;
}

bool confirmDelete(const QStringList &named, QWidget *parent)
{
    QStringList lines;
    // Each name has its first letter raised, e.g. "department 02 (Press)" becomes "Department 02
    // (Press)".
    for (const QString &name : named)
        lines << asSentenceStart(name);
    QString text = QStringLiteral("Choose Yes to delete the current record or No to exit.");
    // With no names, the box holds only the question line.
    if (!lines.isEmpty())
        text += QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    return prompter().message(text, QStringLiteral("Delete Rows"), help::deleteRecord(), Prompter::Icon::Question,
                              Prompter::Buttons::YesNo, parent)
           == Prompter::Answer::Yes;
}

} // namespace dk::viewkit
