#pragma once

#include "dos/files/FieldTable.h"

#include <QByteArray>
#include <QString>

namespace dk::dos {

// Builds one record (or line) of a DOS file field by field. A value that
// would lose characters in its field, or that holds a character the DOS
// files cannot store (one beyond their code page, or a control character),
// is refused (DosRefusal) before anything is written.
class RecordBuilder {
public:
    // A record of length blanks.
    RecordBuilder(int length, const QString &fileName);
    // A record of the layout: blanks, with its separators and fixed bytes.
    RecordBuilder(const RecordLayout &layout, const QString &fileName);
    // A record starting as base (fields not set keep their bytes).
    RecordBuilder(const QByteArray &base, const QString &fileName);

    // Text kept whole: refused when longer than width.
    RecordBuilder &text(int offset, int width, const QString &value, const QString &label);
    // A number written as text: characters beyond width may go only when
    // what is left reads as the same number ("40.00" in 3 gives "40.").
    RecordBuilder &number(int offset, int width, const QString &value, const QString &label);
    // A descriptive text that the layout cuts at width.
    RecordBuilder &cut(int offset, int width, const QString &value, const QString &label);
    RecordBuilder &bytes(int offset, const QByteArray &raw);

    // The value in its field, written as the field's kind is: a Number as
    // number(), a Label as cut(), any other as text(); the field's name
    // labels it in a refusal, or label where the use names it otherwise.
    RecordBuilder &put(const Field &f, const QString &value);
    RecordBuilder &put(const Field &f, const QString &value, const QString &label);
    // The bytes of a binary field (a single, an integer).
    RecordBuilder &bytes(const Field &f, const QByteArray &raw);
    // The layout's separators (blanks) and fixed bytes, over what stands there.
    RecordBuilder &layoutBytes(const RecordLayout &layout);

    QByteArray record() const { return m_record; }

    // The checks on their own, for values that are not placed in a record.
    static void checkStorable(const QString &value, const QString &label);
    static void checkFits(const QString &value, int width, const QString &label, const QString &fileName);
    // For values of line files: no line breaks.
    static void checkLine(const QString &value, const QString &label);

private:
    QByteArray m_record;
    QString m_file;
};

} // namespace dk::dos
