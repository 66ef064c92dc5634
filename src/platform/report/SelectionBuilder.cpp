/*
 * Builds selection formula text from typed pieces, in the grammar the SelectionFormula parser
 * reads. fieldText checks and braces a field name, formulaValue writes a value by its type, and
 * compare and inDates make single terms. allOf and eitherOf go through joined, which records on
 * each result whether it is a list of several terms and under which word, so that a nested list of
 * the other word gets parentheses.
 */
#include "SelectionBuilder.h"

#include "ReportError.h"
#include "SelectionFormula.h"

namespace dk::report {

namespace {

QString fieldText(const QString &field)
{
    // A brace inside would end the field early, since the parser's field token runs to the first
    // "}"; only the presence of a dot is checked here.
    if (field.contains(QLatin1Char('{')) || field.contains(QLatin1Char('}')) || !field.contains(QLatin1Char('.')))
        throw ReportError(err::BadFormula, QStringLiteral("\"%1\" is not a field written Table.FIELD").arg(field));
    return QLatin1Char('{') + field + QLatin1Char('}');
}

QString dateText(const QDate &d)
{
    // Pads month and day: 1 August 2007 becomes "Date (2007, 08, 01)".
    return QStringLiteral("Date (%1, %2, %3)").arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

QString formulaValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate: return dateText(value.toDate());
    case QMetaType::QDateTime: return dateText(value.toDateTime().date());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    // Whole numbers and Bool go through toLongLong, so true is written 1.
    case QMetaType::Bool: return QString::number(value.toLongLong());
    case QMetaType::Double:
    // 15 significant digits, so 0.1 is written "0.1" rather than its long binary expansion.
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    // Every other type, texts included, becomes a quoted text through toString.
    default: return formulaQuote(value.toString());
    }
}

Selection Selection::compare(const QString &field, const QString &op, const QVariant &value)
{
    static const QStringList ops{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                 QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
    if (!ops.contains(op))
        throw ReportError(err::BadFormula, QStringLiteral("\"%1\" is not a comparison").arg(op));
    Selection s;
    s.m_text = fieldText(field) + QLatin1Char(' ') + op + QLatin1Char(' ') + formulaValue(value);
    return s;
}

Selection Selection::inDates(const QString &field, const QDate &from, const QDate &to)
{
    Selection s;
    s.m_text = fieldText(field) + QStringLiteral(" in ") + dateText(from) + QStringLiteral(" to ") + dateText(to);
    return s;
}

Selection Selection::anyOf(const QString &field, const QVariantList &values)
{
    QList<Selection> terms;
    for (const QVariant &v : values)
        terms << equals(field, v);
    return eitherOf(terms);
}

Selection Selection::joined(const QList<Selection> &terms, const QString &word)
{
    QStringList parts;
    for (const Selection &t : terms) {
        if (t.isEmpty())
            continue;
        // A list of the same word continues this one; another is grouped.
        parts << (t.m_compound && t.m_joinWord != word ? QLatin1Char('(') + t.m_text + QLatin1Char(')') : t.m_text);
    }
    Selection s;
    s.m_text = parts.join(QLatin1Char(' ') + word + QLatin1Char(' '));
    s.m_compound = parts.size() > 1;
    s.m_joinWord = s.m_compound ? word : QString();
    // A single surviving term is returned itself, keeping its own compound flag and word, so it is
    // still grouped correctly when nested later.
    if (parts.size() == 1) {
        for (const Selection &t : terms)
            if (!t.isEmpty())
                return t;
    }
    return s;
}

Selection Selection::allOf(const QList<Selection> &terms)
{
    return joined(terms, QStringLiteral("And"));
}

Selection Selection::eitherOf(const QList<Selection> &terms)
{
    return joined(terms, QStringLiteral("Or"));
}

Selection Selection::negated() const
{
    if (isEmpty())
        return *this;
    Selection s;
    // The result is not compound: its own parentheses already group it inside any list.
    s.m_text = QStringLiteral("Not (") + m_text + QLatin1Char(')');
    return s;
}

} // namespace dk::report
