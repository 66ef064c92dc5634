#include "Notices.h"

#include "database/Messages.h"
#include "platform/Outcome.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"

#include <QRegularExpression>

namespace dk::viewkit {

bool isFailureText(const QString &text)
{
    static const QRegularExpression failureText(QStringLiteral("^Error -?\\d+: "));
    return failureText.match(text).hasMatch();
}

void warn(const QString &text, QWidget *parent)
{
    prompter().message(isFailureText(text) ? withSupport(text) : text, programTitle(), Prompter::Icon::Warning,
                       Prompter::Buttons::Ok, parent);
}

void warn(const dk::Outcome &outcome, QWidget *parent)
{
    if (outcome.ok())
        return;
    prompter().message(outcome.isFailed() ? withSupport(outcome.message()) : outcome.message(), programTitle(),
                       Prompter::Icon::Warning, Prompter::Buttons::Ok, parent);
}

bool confirmDiscard(QWidget *parent)
{
    return prompter().message(QStringLiteral("The changes to this record could not be saved.\n\n"
                                             "Choose Yes to discard the changes, or No to stay in the record and correct them."),
                              QStringLiteral("Unsaved Changes"), Prompter::Icon::Question, Prompter::Buttons::YesNo,
                              parent, Prompter::Answer::No) == Prompter::Answer::Yes;
}

bool confirmDelete(QWidget *parent)
{
    return prompter().message(QStringLiteral("Choose Yes to delete the current record or No to exit."),
                              QStringLiteral("Delete Rows"), Prompter::Icon::Question, Prompter::Buttons::YesNo,
                              parent) == Prompter::Answer::Yes;
}

} // namespace dk::viewkit
