#include "Notices.h"

#include "database/Messages.h"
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

bool confirmDelete(QWidget *parent)
{
    return prompter().message(QStringLiteral("Choose Yes to delete the current record or No to exit."),
                              QStringLiteral("Delete Rows"), Prompter::Icon::Question, Prompter::Buttons::YesNo,
                              parent) == Prompter::Answer::Yes;
}

} // namespace dk::viewkit
