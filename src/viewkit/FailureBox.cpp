/*
 * formOf turns each kind into layout flags. failureText builds the text from them, and show()
 * beeps when the kind asks, then opens an OK box through the prompter. For an outcome, a done one
 * yields no text and no box. A refusal stands alone unless its kind lays refusals out as failures.
 * The help place the outcome names overrides the one given or found with helpOf.
 */
#include "FailureBox.h"
#include "HelpOf.h"

#include "platform/Outcome.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"

#include <QApplication>

namespace dk::viewkit {

namespace {

struct Form {
    const char *gap;      // between the text and the support request
    bool oneLine;         // the support request on one line
    bool support;         // a failure gets the support request
    bool refusalsToo;     // a refusal is laid out as a failure
    bool beep;
};

Form formOf(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Error: return {"\n\n", false, true, false, false};
    case FailureKind::StepFailure: return {"\n", false, true, false, true};
    // The only kind whose refusals also get the support request.
    case FailureKind::LocationBuild: return {"\n\n", true, true, true, true};
    case FailureKind::Validation: return {"\n\n", false, false, false, false};
    }
    // A value outside the enum is laid out as Error.
    return {"\n\n", false, true, false, false};
}

void show(const QString &text, FailureKind kind, const HelpPlace &help, QWidget *parent, const QString &title, Prompter::Icon icon)
{
    if (formOf(kind).beep)
        QApplication::beep();
    prompter().message(text, title, help, icon, Prompter::Buttons::Ok, parent);
}

// The outcome's own place in the help, when it names one.
HelpPlace placeOf(const Outcome &outcome, const HelpPlace &otherwise)
{
    return outcome.helpAnchor().isEmpty() ? otherwise : HelpPlace::at(outcome.helpAnchor());
}

} // namespace

QString failureText(const QString &text, FailureKind kind)
{
    const Form f = formOf(kind);
    if (!f.support)
        return text;
    // Given StepFailure, the text "Error 5: x" becomes "Error 5: x", one line break, then the
    // two-line support request.
    return text + QLatin1String(f.gap) + (f.oneLine ? oneLineSupportSentence() : supportSentence());
}

QString failureText(const Outcome &outcome, FailureKind kind)
{
    if (outcome.ok())
        return {};
    // Checked before Validation, so a refusal of that kind also returns its message alone.
    if (outcome.isRefused() && !formOf(kind).refusalsToo)
        return outcome.message();
    // Error 94 "Invalid use of Null" gives "Error validating the data.", a blank line, then
    // "94-Invalid use of Null".
    if (kind == FailureKind::Validation)
        return QStringLiteral("Error validating the data.\n\n%1-%2").arg(outcome.errorNumber()).arg(outcome.errorDescription());
    return failureText(outcome.message(), kind);
}

void showFailure(const Outcome &outcome, FailureKind kind, QWidget *about, const QString &title, Prompter::Icon icon)
{
    showFailure(outcome, kind, helpOf(about), about, title, icon);
}

void showFailure(const Outcome &outcome, FailureKind kind, const HelpPlace &help, QWidget *parent, const QString &title,
                 Prompter::Icon icon)
{
    // A done outcome shows nothing and gives no beep.
    if (!outcome.ok())
        show(failureText(outcome, kind), kind, placeOf(outcome, help), parent, title, icon);
}

void showFailure(const QString &text, FailureKind kind, QWidget *about, const QString &title, Prompter::Icon icon)
{
    show(failureText(text, kind), kind, helpOf(about), about, title, icon);
}

void showFailure(const QString &text, FailureKind kind, const HelpPlace &help, QWidget *parent, const QString &title,
                 Prompter::Icon icon)
{
    show(failureText(text, kind), kind, help, parent, title, icon);
}

} // namespace dk::viewkit
