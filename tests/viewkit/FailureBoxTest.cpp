// The one place that lays out a failure box: each kind of message against
// refusals, numbered failures, failures in their own words and plain texts.
#include "TestServices.h"

#include "platform/Outcome.h"
#include "platform/prompter/HelpPlaces.h"
#include "viewkit/FailureBox.h"

#include <gtest/gtest.h>

namespace dk::test {

using viewkit::FailureKind;

namespace {

class FailureBoxTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // The number stored here also appears in kTwoLines and kOneLine, so every expected text
        // below matches only while the setting and those constants agree.
        m_settings->put(QStringLiteral("Dravick/SupportPhone"), QStringLiteral("555-0199"));
    }
};

// The support request in two forms. The first breaks before "at" and is used by Error and
// StepFailure; the second stays on one line and is used by LocationBuild, as the case table shows.
const QString kTwoLines = QStringLiteral("Please Call Halvorsten Technical Support\nat 555-0199 for further assistance.");
const QString kOneLine = QStringLiteral("Please Call Halvorsten Technical Support at 555-0199 for further assistance.");

TEST_F(FailureBoxTest, EachKindLaysOutItsBox)
{
    // There are three outcomes: a numbered failure, a failure in its own words with no number, and
    // a refusal. The table crosses each of them with the kinds.
    const Outcome failed = Outcome::failed(70, QStringLiteral("Permission denied"));
    const Outcome ownWords = Outcome::failed(QStringLiteral("/dos/Job.log is empty"));
    const Outcome refused = Outcome::refused(QStringLiteral("No open jobs to view"));
    struct Case {
        const char *name;
        Outcome outcome;
        FailureKind kind;
        QString expected;
    };
    // Worked example: failed(70, "Permission denied") under Error gives "Error 70: Permission
    // denied", a blank line, then kTwoLines. Under Validation the same outcome gives a fixed lead
    // line, a blank line, then "70-Permission denied", with no support request. A refusal stays
    // bare except under LocationBuild.
    const Case cases[] = {
        // Saves, refreshes, lists: a blank line and two lines; a refusal alone.
        {"error, failed", failed, FailureKind::Error, "Error 70: Permission denied\n\n" + kTwoLines},
        {"error, own words", ownWords, FailureKind::Error, "/dos/Job.log is empty\n\n" + kTwoLines},
        {"error, refused", refused, FailureKind::Error, "No open jobs to view"},
        // Apply, report preparation, posting: one line break.
        {"step, failed", failed, FailureKind::StepFailure, "Error 70: Permission denied\n" + kTwoLines},
        {"step, own words", ownWords, FailureKind::StepFailure, "/dos/Job.log is empty\n" + kTwoLines},
        {"step, refused", refused, FailureKind::StepFailure, "No open jobs to view"},
        // The location build: a blank line and the one-line form, a refusal too.
        {"build, failed", failed, FailureKind::LocationBuild, "Error 70: Permission denied\n\n" + kOneLine},
        {"build, refused", refused, FailureKind::LocationBuild, "No open jobs to view\n\n" + kOneLine},
        // The labour-line check: no support request at all.
        {"validation, failed", failed, FailureKind::Validation, "Error validating the data.\n\n70-Permission denied"},
        {"validation, refused", refused, FailureKind::Validation, "No open jobs to view"},
    };
    // Each case checks the text builder and the box together. showFailure must ask the prompter
    // exactly once, with the same text, a warning icon and the default title. Clearing the
    // prompter first keeps asked() to this case's single question.
    for (const Case &c : cases) {
        EXPECT_EQ(viewkit::failureText(c.outcome, c.kind), c.expected) << c.name;
        m_prompter.clear();
        viewkit::showFailure(c.outcome, c.kind, help::mainWindow());
        ASSERT_EQ(m_prompter.asked().size(), 1) << c.name;
        EXPECT_EQ(m_prompter.lastMessage(), c.expected) << c.name;
        EXPECT_EQ(m_prompter.asked().last().icon, Prompter::Icon::Warning) << c.name;
        EXPECT_EQ(m_prompter.asked().last().title, QStringLiteral("Halvorsten Tamberlund - Dravick")) << c.name;
    }
}

TEST_F(FailureBoxTest, AStepsOwnTextTakesTheFormOfItsKind)
{
    const QString text = QStringLiteral("Could not create temporary data file for Job Status Report.");
    // A plain string takes the same separator and support form as a failed outcome of the same
    // kind. Validation returns it unchanged.
    EXPECT_EQ(viewkit::failureText(text, FailureKind::Error), text + "\n\n" + kTwoLines);
    EXPECT_EQ(viewkit::failureText(text, FailureKind::StepFailure), text + "\n" + kTwoLines);
    EXPECT_EQ(viewkit::failureText(text, FailureKind::LocationBuild), text + "\n\n" + kOneLine);
    EXPECT_EQ(viewkit::failureText(text, FailureKind::Validation), text);
}

TEST_F(FailureBoxTest, NothingIsShownForADoneOutcomeAndAnotherTitleIsKept)
{
    // A done outcome gives an empty text for every kind. showFailure asks nothing for it, which
    // the empty asked() list after the loop confirms.
    for (FailureKind kind : {FailureKind::Error, FailureKind::StepFailure, FailureKind::LocationBuild, FailureKind::Validation}) {
        EXPECT_EQ(viewkit::failureText(Outcome::done(), kind), QString());
        viewkit::showFailure(Outcome::done(), kind, help::mainWindow());
    }
    EXPECT_TRUE(m_prompter.asked().isEmpty());
    // The last argument replaces the default box title. The null passed before it is given as is.
    viewkit::showFailure(Outcome::failed(3024, QStringLiteral("Not open")), FailureKind::Error, help::locationReport(), nullptr,
                         QStringLiteral("Job Status Report"));
    EXPECT_EQ(m_prompter.asked().last().title, QStringLiteral("Job Status Report"));
}

} // namespace
} // namespace dk::test
