// Selection formulas, formula assignments, sort fields and value formats:
// the texts the program hands the report control.
#include "ReportTestSupport.h"

#include "platform/report/ControlTexts.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportTotals.h"
#include "platform/report/SelectionFormula.h"
#include "platform/report/ValueFormat.h"

#include <QDate>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace dk::report;

namespace {

// parse throws ReportError on a bad formula. toSql names each field Table.FIELD and appends one
// bound value to params for each "?" it writes, in order.
QString sqlOf(const QString &formula, QVariantList *params)
{
    return SelectionFormula::parse(formula).toSql([](const FieldRef &f) { return f.table + QLatin1Char('.') + f.field; },
                                                  params);
}

// One case: a formula, the SQL expected from it, and the values bound to its placeholders in
// order.
struct Translation {
    const char *formula;
    const char *sql;
    QVariantList params;
};

// Each literal becomes a "?" bound as text, qint64, double or QDate. And binds tighter than Or,
// and every And, Or or Not group is parenthesised. Keywords match in any case. A date compare
// covers the whole day through half-open bounds: "= day" becomes ">= day AND < next day", "<= day"
// becomes "< next day", and "in a to b" ends at "< the day after b".
TEST(SelectionFormula, TranslatesTheShapesViewsUseToBoundSql)
{
    const QList<Translation> cases = {
        {"{JobLog.JOB} = '00001001'", "JobLog.JOB = ?", {QStringLiteral("00001001")}},
        {"{JobLog.STATUS} = 0 ", "JobLog.STATUS = ?", {qint64(0)}},
        // The job listing's status part ends with a blank before "And".
        {"{JobLog.STATUS} = 1 And {JobLog.ACCTNAME} = 'Alder Press'",
         "(JobLog.STATUS = ? AND JobLog.ACCTNAME = ?)", {qint64(1), QStringLiteral("Alder Press")}},
        {"{SummaryShift.EmplID} = '02' and {SummaryShift.DATE} in Date (2026, 01, 05) to Date (2026, 01, 31)",
         "(SummaryShift.EmplID = ? AND (SummaryShift.DATE >= ? AND SummaryShift.DATE < ?))",
         {QStringLiteral("02"), QDate(2026, 1, 5), QDate(2026, 2, 1)}},
        {"{EmplProd.DATE} in Date (2007, 08, 01) to Date (2007, 08, 31)", "(EmplProd.DATE >= ? AND EmplProd.DATE < ?)",
         {QDate(2007, 8, 1), QDate(2007, 9, 1)}},
        // A quote written twice is one quote of the text; nothing of it reaches the SQL.
        {"{JobLog.ACCTNAME} = 'O''Brien'' Print; DROP TABLE JOBLOG'", "JobLog.ACCTNAME = ?",
         {QStringLiteral("O'Brien' Print; DROP TABLE JOBLOG")}},
        {"{T.A} = 1 Or {T.B} = 2 And {T.C} = 3", "(T.A = ? OR (T.B = ? AND T.C = ?))", {qint64(1), qint64(2), qint64(3)}},
        {"({T.A} = 1 OR {T.B} <> 'x') AND NOT {T.C} >= 2.5", "((T.A = ? OR T.B <> ?) AND (NOT T.C >= ?))",
         {qint64(1), QStringLiteral("x"), 2.5}},
        {"{T.D} = Date (2007, 8, 27)", "(T.D >= ? AND T.D < ?)", {QDate(2007, 8, 27), QDate(2007, 8, 28)}},
        {"{T.D} <= Date (2007, 8, 27)", "T.D < ?", {QDate(2007, 8, 28)}},
        {"{T.D} > Date (2007, 8, 27)", "T.D >= ?", {QDate(2007, 8, 28)}},
        {"{T.N} = -4", "T.N = ?", {qint64(-4)}},
    };
    // params starts empty for each case, so the comparison sees only this formula's values.
    for (const Translation &c : cases) {
        QVariantList params;
        EXPECT_EQ(sqlOf(QString::fromUtf8(c.formula), &params), QString::fromUtf8(c.sql)) << c.formula;
        EXPECT_EQ(params, c.params) << c.formula;
    }
    QVariantList none;
    // A blank formula parses to an empty one, and a null formula yields no SQL at all.
    EXPECT_TRUE(SelectionFormula::parse(QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(sqlOf(QString(), &none), QString());
}

// Every refusal is a ReportError numbered BadFormula. Its text must contain both the phrase naming
// the problem and the whole trimmed formula.
TEST(SelectionFormula, RefusesWhatItCannotReadNamingThePlace)
{
    const QList<QPair<const char *, const char *>> cases = {
        {"{JobLog.ACCTNAME} = 'O'Brien'", "written twice"},   // a quote not doubled
        {"{JobLog.JOB} = '1001", "without its closing quote"},
        {"{JobLog.JOB} like '10%'", "a comparison"},
        {"JobLog.JOB = '1'", "\".\" was not expected"},
        {"{JOB} = '1'", "is not a field written {Table.FIELD}"},
        {"{T.D} in Date (2007, 2, 30) to Date (2007, 3, 1)", "not a day of the calendar"},
        {"{T.D} in Date (2007, 2, 1)", "\"to\" expected"},
        {"{T.A} = 1 And", "a field in braces"},
        {"({T.A} = 1", "\")\" expected"},
        {"{T.A} = 1 {T.B} = 2", "was not expected"},
        {"{T.A} = UpperCase('x')", "a text in quotes, a number or Date"},
        {"{T.A} = 1 ; {T.B} = 2", "\";\" was not expected"},
    };
    for (const auto &c : cases) {
        try {
            SelectionFormula::parse(QString::fromUtf8(c.first));
            // Reaching this line means parse accepted a formula it should refuse.
            ADD_FAILURE() << "accepted: " << c.first;
        } catch (const ReportError &e) {
            EXPECT_EQ(e.number(), err::BadFormula) << c.first;
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.second))) << c.first << " -> " << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.first).trimmed())) << "the formula is quoted in the error";
        }
    }
}

// formulaQuote must yield a literal whose bound value is exactly the input text. This includes
// empty text, a text of two quotes and a double quote.
TEST(SelectionFormula, QuotingHelperRoundTripsAnyText)
{
    for (const QString &s : {QStringLiteral("O'Brien"), QStringLiteral("''"), QStringLiteral("a\"b"), QString()}) {
        QVariantList params;
        sqlOf(QStringLiteral("{T.A} = ") + formulaQuote(s), &params);
        EXPECT_EQ(params, QVariantList{s});
    }
}

// The name is the part before "=". The text is everything between the first and last quote, so an
// undoubled inner quote stays as it is. A missing "=", an unquoted text, an empty name or a
// missing closing quote throws BadFormula.
TEST(FormulaAssignment, TakesTheWholeTextBetweenTheOuterQuotes)
{
    const auto a = parseFormulaAssignment(QStringLiteral("Criteria= 'For Open Jobs, All Clients.  Sorted by Job # descending.'"));
    EXPECT_EQ(a.name, QStringLiteral("Criteria"));
    EXPECT_EQ(a.text, QStringLiteral("For Open Jobs, All Clients.  Sorted by Job # descending."));
    // The views insert client names unchanged: a quote inside stays as it is.
    EXPECT_EQ(parseFormulaAssignment(QStringLiteral("Criteria= 'For All Jobs, O'Brien's.'")).text,
              QStringLiteral("For All Jobs, O'Brien's."));
    // Double quotes are accepted too; "" gives an empty text.
    EXPECT_EQ(parseFormulaAssignment(QStringLiteral("DateRange = \"\"")).text, QString());
    for (const char *bad : {"Criteria", "Criteria= For all", "= 'x'", "Criteria= 'open"}) {
        try {
            parseFormulaAssignment(QLatin1String(bad));
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const ReportError &e) {
            EXPECT_EQ(e.number(), err::BadFormula);
        }
    }
}

// formulaText doubles every quote in the text, and the parser reads each doubled pair back as one.
// So "O''Neil" comes back with both of its quotes, even though a lone inner quote is also read as
// itself.
TEST(FormulaAssignment, WritingAndReadingBackAreOnePair)
{
    // Whatever a view hands over comes back as it was: a quote in a name is
    // written twice and read once.
    for (const QString &text : {QStringLiteral("O'Neil Press, All Operations"), QStringLiteral("O''Neil"), QStringLiteral("'"),
                                QStringLiteral("ends with a quote'"), QStringLiteral("say \"hi\""), QString(),
                                QStringLiteral("Date Range: 08/01/2007-08/31/2007")}) {
        const FormulaAssignment a{QStringLiteral("Criteria"), text};
        EXPECT_EQ(parseFormulaAssignment(formulaText(a)), a) << text.toStdString() << " as " << formulaText(a).toStdString();
    }
    EXPECT_EQ(formulaText({QStringLiteral("Criteria"), QStringLiteral("O'Neil Press")}), QStringLiteral("Criteria= 'O''Neil Press'"));
    // A doubled quote of the other kind reads once too.
    EXPECT_EQ(parseFormulaAssignment(QStringLiteral("Criteria = \"say \"\"hi\"\"\"")).text, QStringLiteral("say \"hi\""));
}

// A sign is required, "-" meaning descending and "+" ascending. It must be followed by a braced
// Table.FIELD, which key() returns as written. Anything else throws BadSortField.
TEST(SortField, ReadsDirectionAndField)
{
    const SortKey s = parseSortField(QStringLiteral("-{JOBLOG.DESC}"));
    EXPECT_TRUE(s.descending);
    EXPECT_EQ(s.field.key(), QStringLiteral("JOBLOG.DESC"));
    EXPECT_FALSE(parseSortField(QStringLiteral("+{JobActivity.START}")).descending);
    for (const char *bad : {"{JOBLOG.JOB}", "+JOBLOG.JOB", "+{}", "+{JOB}", ""}) {
        try {
            parseSortField(QLatin1String(bad));
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const ReportError &e) {
            EXPECT_EQ(e.number(), err::BadSortField);
        }
    }
}

// A format is written as a kind, optionally followed by ":" and an argument. "percent" shows the
// value as given rather than times 100 (12.4 gives "12%"). "hours" turns 59.5006 minutes into 60
// before the split. Null currency shows empty. Texts are read by their leading number, so "abc"
// formats as 0.0.
TEST(ValueFormat, ShowsValuesAsAReaderExpects)
{
    struct Case {
        QString written;
        QVariant value;
        QString shown;
    };
    const QList<Case> cases = {
        {"currency", 1234.5, "$1,234.50"},
        {"currency", -12, "-$12.00"},
        {"currency", QVariant(), ""},
        {"date", "2007-08-27 00:00:00", "08/27/2007"},
        {"date:MMM d, yyyy", QDate(2007, 8, 27), "Aug 27, 2007"},
        {"time", "1899-12-30 14:05:00", "14:05"},
        {"number:1", 2.26, "2.3"},
        {"integer", 12345, "12,345"},
        {"minutes:3", 61, "001:01"},
        {"minutes:4", 60000, "1000:00"},
        // The whole duration is rounded to minutes before it is split.
        {"hours", 59.5 / 60.0 + 0.00001, "01:00"},
        {"hours", 7.5, "07:30"},
        {"percent", 12.4, "12%"},
        {"text", "  as is ", "  as is "},
        // A stored text is read as the screens read it: by its leading number.
        {"integer", " 12abc", "12"},
        {"currency", "7.5 kg", "$7.50"},
        {"number:1", "abc", "0.0"},
        {"integer", "", "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ValueFormat::parse(c.written).format(c.value), c.shown) << c.written.toStdString();

    // A map format shows the mapped text for a listed value; an unlisted value (7) is shown as its
    // number.
    const ValueFormat map = ValueFormat::parse(QJsonValue(QJsonObject{{"map", QJsonObject{{"0", "Open"}, {"1", "Closed"}}}}));
    EXPECT_EQ(map.format(0), QStringLiteral("Open"));
    EXPECT_EQ(map.format(1), QStringLiteral("Closed"));
    EXPECT_EQ(map.format(7), QStringLiteral("7"));
    // An unknown kind, or an argument that is not a number, throws ReportError.
    EXPECT_THROW(ValueFormat::parse(QStringLiteral("roman")), ReportError);
    EXPECT_THROW(ValueFormat::parse(QStringLiteral("number:x")), ReportError);
}

// The totals of a report take its rows as the screens read them: a stored
// text by its leading number, Null not at all.
TEST(ReportTotals, TakeStoredTextsByTheirLeadingNumber)
{
    // Null is left out entirely, while "abc" counts as 0. So count is 3, sum is 12+3+0 = 15,
    // average is 15/3 = 5, minimum is 0 (from "abc") and maximum is 12.
    ReportTotals totals(1);
    for (const QVariant &v : {QVariant(QStringLiteral(" 12abc")), QVariant(3), QVariant(), QVariant(QStringLiteral("abc"))})
        totals.add({v}, {0});
    EXPECT_EQ(totals.value(Aggregate::Sum, 0).toDouble(), 15.0);
    EXPECT_EQ(totals.value(Aggregate::Count, 0).toInt(), 3);
    EXPECT_EQ(totals.value(Aggregate::Avg, 0).toDouble(), 5.0);
    EXPECT_EQ(totals.value(Aggregate::Min, 0).toDouble(), 0.0);
    EXPECT_EQ(totals.value(Aggregate::Max, 0).toDouble(), 12.0);
}

} // namespace
