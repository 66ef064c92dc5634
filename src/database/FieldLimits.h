#pragma once

#include "platform/db/TableDef.h"

#include <QList>
#include <QString>

namespace dk {

// A text as the user typed it, the column that stores it and the caption of
// its box.
struct TypedText {
    QString caption;
    QString column;
    QString text;
};

// The refusal of a typed text longer than its column can hold, naming the
// box and the size: "Job No is too long: it can have at most 8 characters.";
// "" when the text fits.
QString tooLongText(const QString &caption, const QString &text, int size);

// The refusal of the first text longer than its column of layout; "" when
// every text fits (a column the layout lacks, or one of no fixed size, takes
// any length).
QString tooLongForLayout(const db::TableDef &layout, const QList<TypedText> &texts);

} // namespace dk
