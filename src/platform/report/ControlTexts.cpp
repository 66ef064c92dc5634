/*
 * Converts the report control's formula assignments and sort fields between text and values,
 * reporting text it cannot read as a ReportError with its own error code. formulaText writes what
 * parseFormulaAssignment reads back. parseSortField splits off the leading sign and the braces,
 * and leaves reading Table.FIELD to parseFieldRef.
 */
#include "ControlTexts.h"
#include "ReportError.h"
#include "SelectionFormula.h"

#include <QRegularExpression>

namespace dk::report {

QString formulaText(const FormulaAssignment &assignment)
{
    return assignment.name + QStringLiteral("= ") + formulaQuote(assignment.text);
}

FormulaAssignment parseFormulaAssignment(const QString &formula)
{
    // The lazy name may hold inner spaces but drops those before '='; \2 makes the closing quote
    // the same kind as the opening one; the greedy text runs to the last such quote;
    // DotMatchesEverything lets the text span lines.
    static const QRegularExpression rx(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_ ]*?)\\s*=\\s*(['\"])(.*)\\2\\s*$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const auto m = rx.match(formula);
    if (!m.hasMatch())
        throw ReportError(err::BadFormula,
                          QStringLiteral("The formula cannot be read (it must be written Name= 'text'): %1").arg(formula));
    const QString quote = m.captured(2);
    QString text = m.captured(3);
    text.replace(quote + quote, quote);
    return {m.captured(1), text};
}

SortKey parseSortField(const QString &sortField)
{
    const QString s = sortField.trimmed();
    // The lambda is declared to return SortKey so that each check can end in return fail(); it
    // always throws.
    auto fail = [&]() -> SortKey {
        throw ReportError(err::BadSortField,
                          QStringLiteral("The sort field cannot be read (it must be written +{Table.FIELD} or -{Table.FIELD}): %1")
                              .arg(sortField));
    };
    // Text shorter than a sign, two braces and one character is rejected before the braces are
    // looked at.
    if (s.size() < 4 || (s[0] != QLatin1Char('+') && s[0] != QLatin1Char('-')))
        return fail();
    QString inner = s.mid(1).trimmed();
    if (!inner.startsWith(QLatin1Char('{')) || !inner.endsWith(QLatin1Char('}')))
        return fail();
    const auto f = parseFieldRef(inner.mid(1, inner.size() - 2));
    if (!f)
        return fail();
    return SortKey{*f, s[0] == QLatin1Char('-')};
}

} // namespace dk::report
