#pragma once

// The field tables of the DOS record layouts (RecordLayouts.h): what a field
// is, and the few reads every writer, decoder and record check shares.

#include <QByteArray>
#include <QString>
#include <span>

namespace dk::dos {

// What a field holds, as its writer writes it and the loaders' record
// checks accept it.
enum class FieldKind : unsigned char {
    Text,      // text kept whole; any character but a control one (NUL pads some files)
    Label,     // descriptive text that the writer cuts at the field's width; checked as Text
    Filler,    // bytes no value uses, written as blanks; checked as Text
    Key,       // the record's key: a record whose key is no number is passed over or
               // ends the file, so the key itself is never refused
    Number,    // blank, or a decimal number; written by RecordBuilder::number
    Digits,    // blank, or digits alone
    Date,      // blank (also slashes and zeros: no date), or "mm/dd/yy"
    Time,      // blank, or a time of day "hh:nn"
    Duration,  // blank, or hours and minutes "hh:mm"
    Separator, // blanks between two fields, named after the field they precede
    Fixed,     // bytes the layout fixes (a quote, a line break): Field::fixed
    Single,    // a Microsoft Binary Format single
    Int16,     // a 2-byte integer, least significant byte first
};

// One field of a record layout: its bytes are [offset, offset + length).
// In a line file (the operations file) offset and length count lines.
struct Field {
    int offset = 0;
    int length = 0;
    FieldKind kind = FieldKind::Text;
    const char *name = ""; // the field in messages: "the due date"
    const char *fixed = nullptr; // the bytes of a Fixed field

    constexpr int end() const { return offset + length; }
    QString label() const { return QString::fromLatin1(name); }
};

// A record layout: the record's length and its fields, in order.
struct RecordLayout {
    int length = 0;
    std::span<const Field> fields;
};

// Whether the fields stand in order inside the record, none overlapping.
constexpr bool wellFormed(const RecordLayout &layout)
{
    int at = 0;
    for (const Field &f : layout.fields) {
        if (f.offset < at || f.length < 1 || f.end() > layout.length)
            return false;
        if ((f.kind == FieldKind::Fixed) != (f.fixed != nullptr))
            return false;
        at = f.end();
    }
    return true;
}

// The field's bytes of a record; fewer (or none) where the record ends first.
QByteArray fieldBytes(const QByteArray &record, const Field &f);
// The bytes from the start of first to the end of last.
QByteArray fieldBytes(const QByteArray &record, const Field &first, const Field &last);
// The field's bytes read as text (Windows-1252), untrimmed.
QString fieldText(const QByteArray &record, const Field &f);
QString fieldText(const QByteArray &record, const Field &first, const Field &last);
// Whether the field still holds the character c in every byte (the
// asterisks of a template no value was written over).
bool filledWith(const QByteArray &record, const Field &f, char c);

} // namespace dk::dos
