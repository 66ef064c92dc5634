/*
 * Checks typed texts against the column sizes of a table layout and words the refusal of the first
 * text that is too long.
 */
#include "FieldLimits.h"

namespace dk {

QString tooLongText(const QString &caption, const QString &text, int size)
{
    // A size of zero or less means the column has no fixed size, so any length passes.
    if (size <= 0 || text.size() <= size)
        return {};
    return QStringLiteral("%1 is too long: it can have at most %2 characters.").arg(caption).arg(size);
}

QString tooLongForLayout(const db::TableDef &layout, const QList<TypedText> &texts)
{
    for (const TypedText &t : texts) {
        const db::FieldDef *f = layout.field(t.column);
        if (!f || f->type != db::FieldType::Text)
            continue;
        if (const QString why = tooLongText(t.caption, t.text, f->size); !why.isEmpty())
            return why;
    }
    return {};
}

} // namespace dk
