#pragma once

#include "database/Messages.h"
#include "platform/prompter/Prompter.h"

#include <QString>

class QWidget;

namespace dk { class Outcome; }

namespace dk::viewkit {

// The kinds of failure box the views show. The kind decides how the box is
// laid out: what stands between the text and the support request (a blank
// line or one line break), which form of the support request follows (two
// lines or one), whether a refusal gets it too, and whether a beep goes
// before the box.
enum class FailureKind {
    // A save, a delete, a refresh, a list that is filled, a file that is
    // read: a failure is its text, a blank line and the two-line support
    // request; a refusal (a message about the entry) stands alone.
    Error,
    // A report's Apply or preparation, and a posting: a beep, then a
    // failure's text, one line break and the two-line support request; a
    // refusal (a message about the entry) after the beep as it stands.
    StepFailure,
    // The job location report's build: a beep, then whatever the build
    // returned, a refusal too ("No open jobs to view"), a blank line and the
    // support request on one line.
    LocationBuild,
    // The labour-line editor's check of a line: a failure is "Error
    // validating the data.", a blank line, its number, "-" and its
    // description, with no support request; a refusal stands alone.
    Validation,
};

// The text of the box for an outcome (empty when it is done).
QString failureText(const Outcome &outcome, FailureKind kind);
// The text of the box for a failure's own text ("Error N: ..." or the words
// of the step that failed).
QString failureText(const QString &text, FailureKind kind);

// Shows the box: the icon (a warning unless another is given), an OK button,
// the title (the program's title unless another is given). F1 on it opens
// the outcome's place in the help, when it names one, else the help of the
// view or dialog the box is about (helpOf), or the place given. An outcome
// that is done shows nothing.
void showFailure(const Outcome &outcome, FailureKind kind, QWidget *about, const QString &title = programTitle(),
                 Prompter::Icon icon = Prompter::Icon::Warning);
void showFailure(const Outcome &outcome, FailureKind kind, const HelpPlace &help, QWidget *parent = nullptr,
                 const QString &title = programTitle(), Prompter::Icon icon = Prompter::Icon::Warning);
void showFailure(const QString &text, FailureKind kind, QWidget *about, const QString &title = programTitle(),
                 Prompter::Icon icon = Prompter::Icon::Warning);
void showFailure(const QString &text, FailureKind kind, const HelpPlace &help, QWidget *parent = nullptr,
                 const QString &title = programTitle(), Prompter::Icon icon = Prompter::Icon::Warning);

} // namespace dk::viewkit
