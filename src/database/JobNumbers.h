#pragma once

#include "platform/Outcome.h"

#include <QStringList>

#include <optional>

namespace dk {

namespace db { class Database; }

// A job number is eight decimal digits with leading zeros ("00001235"). It is
// the key of JOBLOG and also names the job's DOS files, so nothing else is
// accepted as one.
bool isJobNumber(const QString &text);
// What a typed job number becomes: blanks around it set aside, its digits
// given leading zeros up to eight ("12" gives "00000012", "000000012" gives
// "00000012"). Nothing when the text is not a job number: empty, anything
// but the digits 0 to 9 ("12a", "1.5", "-3"), or a number above 99999999
// ("123456789"). Callers refuse such a text or find nothing for it; they
// never shorten or round it into a number.
std::optional<QString> typedJobNumber(const QString &text);

struct CheckedJobNumber;

// A job number that has passed the rule: eight digits with leading zeros.
// Only checkedJobNumber makes one, so a store that takes a JobNumber never
// writes a job under anything else.
class JobNumber {
public:
    // The eight digits as stored ("00001235").
    const QString &text() const { return m_text; }
    bool operator==(const JobNumber &other) const = default;

private:
    explicit JobNumber(const QString &digits) : m_text(digits) {}
    friend CheckedJobNumber checkedJobNumber(const QString &text);

    QString m_text;
};

// What the job-number rule makes of a text: the job number, or the refusal
// of a text that is not one.
struct CheckedJobNumber {
    std::optional<JobNumber> number;
    Outcome refusal; // done when number holds one
};

// The rule of typedJobNumber, with the refusal of a text that is not a job
// number: "\"12a\" is not a job number (at most eight digits)."
CheckedJobNumber checkedJobNumber(const QString &text);

// Every job number of the register (JOBLOG), trimmed, in order: the lists
// the job pickers offer.
QStringList jobNumbers(db::Database &db);

} // namespace dk
