/*
 * Reads fields out of fixed-length records by offset and length. The two-field forms take
 * everything from the first field's start to the last field's end, gaps included.
 */
#include "FieldTable.h"
#include "DosFormat.h"

namespace dk::dos {

QByteArray fieldBytes(const QByteArray &record, const Field &f)
{
    return record.mid(f.offset, f.length);
}

QByteArray fieldBytes(const QByteArray &record, const Field &first, const Field &last)
{
    return record.mid(first.offset, last.end() - first.offset);
}

QString fieldText(const QByteArray &record, const Field &f)
{
    return fieldText(record, f.offset, f.length);
}

QString fieldText(const QByteArray &record, const Field &first, const Field &last)
{
    return fieldText(record, first.offset, last.end() - first.offset);
}

bool filledWith(const QByteArray &record, const Field &f, char c)
{
    // A field cut short by the end of the record never matches, because the lengths differ.
    return fieldBytes(record, f) == QByteArray(f.length, c);
}

} // namespace dk::dos
