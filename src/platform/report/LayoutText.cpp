/*
 * Builds the text of a template text for one row and its totals. resolve walks the parts in order
 * and appends each one's text: literals as they stand, field values and aggregates through
 * formatOf, formula texts, page marks, the print date and time, the title and the record count.
 * Text taken from the data goes through clean, so only the marks that resolve itself inserts are
 * numbered when the page is painted. totalText formats a column's total for a totals line.
 */
#include "LayoutText.h"

#include "platform/db/Values.h"

namespace dk::report {

const ValueFormat *TextResolver::formatOf(const TextPart &p) const
{
    // A format given on the part wins over its column's; a field with no column and no format gets
    // null, and callers fall back to db::readText.
    if (p.format)
        return &*p.format;
    const ColumnDef *col = t.column(p.field);
    return col ? &col->format : nullptr;
}

QString TextResolver::clean(QString s)
{
    s.remove(pagesMark());
    s.remove(pageMark());
    return s;
}

QString TextResolver::resolve(const TextDef &def, const TextScope &s) const
{
    QString out;
    for (const TextPart &p : def.parts) {
        switch (p.kind) {
        case TextPart::Kind::Literal:
            out += p.literal;
            break;
        case TextPart::Kind::Field: {
            const int i = d.indexOf(p.field);
            // Nothing is appended when there is no row or the field is not among the data's
            // columns (indexOf gives -1).
            if (s.row && i >= 0) {
                const ValueFormat *f = formatOf(p);
                out += clean(f ? f->format((*s.row)[i]) : db::readText((*s.row)[i]));
            }
            break;
        }
        case TextPart::Kind::Formula:
            // Looked up by upper-case name, the form prepare stores overrides under; with no
            // override, the template's own text is used.
            out += clean(c.formulas.value(p.literal.toUpper(), t.formulaDefault(p.literal)));
            break;
        case TextPart::Kind::Page:
            out += pageMark();
            break;
        case TextPart::Kind::Pages:
            out += pagesMark();
            break;
        case TextPart::Kind::PrintDate:
            out += p.format ? p.format->format(c.printedAt) : c.printedAt.date().toString(QStringLiteral("MM/dd/yyyy"));
            break;
        case TextPart::Kind::PrintTime:
            out += p.format ? p.format->format(c.printedAt) : c.printedAt.time().toString(QStringLiteral("h:mm AP"));
            break;
        case TextPart::Kind::Title:
            out += c.title;
            break;
        case TextPart::Kind::Count: {
            // With no totals in scope the count is 0, not empty.
            const qint64 n = s.totals ? s.totals->records() : 0;
            out += p.format ? p.format->format(n) : QString::number(n);
            break;
        }
        case TextPart::Kind::Aggregate: {
            // A default ReportTotals stands in for missing totals, so the aggregate still goes
            // through value() and the formatting below.
            const ReportTotals empty;
            const QVariant v = (s.totals ? s.totals : &empty)->value(p.aggregate, d.indexOf(p.field));
            // A Count aggregate never takes the field's column format, which could show it as,
            // say, money.
            const ValueFormat *f = p.aggregate == Aggregate::Count ? nullptr : formatOf(p);
            out += f ? f->format(v) : db::readText(v);
            break;
        }
        }
    }
    return out;
}

QString TextResolver::totalText(int column, int field, const TextScope &s) const
{
    const ColumnDef &col = t.columns[column];
    const QVariant v = s.totals ? s.totals->value(col.total, field) : QVariant();
    // Parsed once, on the first call, and shared by every later call.
    static const ValueFormat whole = ValueFormat::parse(QStringLiteral("integer"));
    return col.total == Aggregate::Count ? whole.format(v) : col.format.format(v);
}

} // namespace dk::report
