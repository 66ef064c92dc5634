/*
 * Builds the boxes and texts shown when a save or delete is refused because the record changed or
 * vanished meanwhile. shownNow words what the view will show, in the plural when the refusal says
 * a stale record was removed. The question and notice put that phrase after the refusal's own
 * message under one shared title and help place. recordGoneText and asSentenceStart build plain
 * strings for callers to show.
 */
#include "RecordChanged.h"

#include "platform/Outcome.h"
#include "platform/Services.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"

namespace dk::viewkit {

namespace {
const QString kTitle = QStringLiteral("Record Changed");

// What the view shows once the entry or the delete gives way.
QString shownNow(const Outcome &refusal, const QString &noun)
{
    // For noun "job": "the jobs as they stand now (the one nearest to it is shown)" when the stale
    // record was removed, otherwise "the job as it stands now".
    return refusal.staleRemoved() ? QStringLiteral("the %1s as they stand now (the one nearest to it is shown)").arg(noun)
                                  : QStringLiteral("the %1 as it stands now").arg(noun);
}
} // namespace

bool askToSeeAsItStands(const Outcome &refusal, const QString &noun, QWidget *parent)
{
    const QString text = refusal.message()
                         + QStringLiteral("\n\nChoose Yes to drop your changes and see %1, or No to stay in your entry.")
                               .arg(shownNow(refusal, noun));
    // The default answer is No, so Enter keeps the user's entry.
    return prompter().message(text, kTitle, help::recordChanged(), Prompter::Icon::Question, Prompter::Buttons::YesNo, parent,
                              Prompter::Answer::No)
           == Prompter::Answer::Yes;
}

void tellNotDeleted(const Outcome &refusal, const QString &noun, QWidget *parent)
{
    const QString text = refusal.message() + QStringLiteral("\n\nYou see %1.").arg(shownNow(refusal, noun));
    prompter().message(text, kTitle, help::recordChanged(), Prompter::Icon::Information, Prompter::Buttons::Ok, parent);
}

QString recordGoneText(const QString &gone, const QString &shown, const QString &noun)
{
    const QString text = asSentenceStart(gone) + QStringLiteral(" is no longer on file.");
    // Example: gone "job 12" with nothing shown gives "Job 12 is no longer on file. There is no
    // other job to show."
    if (shown.isEmpty())
        return text + QStringLiteral(" There is no other %1 to show.").arg(noun);
    return text + QStringLiteral(" You now see %1, the one nearest to it.").arg(shown);
}

QString asSentenceStart(const QString &name)
{
    // Only the first character is raised, and the rest stays as given. An empty name comes back
    // empty.
    return name.isEmpty() ? name : name.front().toUpper() + name.mid(1);
}

} // namespace dk::viewkit
