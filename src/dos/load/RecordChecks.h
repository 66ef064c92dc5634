#pragma once

// The loaders' checks that a record of a DOS file is what its layout says,
// before anything of the file is loaded. A record that is not is refused as
// a damaged file (DosError) naming the file and the record; the caller's
// transaction then rolls back, so nothing of the file is loaded and nothing
// is deleted because of it. What the DOS files really hold passes: blank
// fields, blanks and NUL bytes as padding, "  /  /  " for no date.

#include "dos/files/FieldTable.h"
#include "dos/files/HeaderFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <utility>

namespace dk::dosimport {

// Where a record (or a line of a line file) stands in its file.
struct RecordAt {
    QString file;
    qint64 number = 0; // record 1 is the first of the file
    bool line = false;
    QString name() const; // "record 7", "line 7"
};

// Refuses the record: "The DOS file <file> is damaged: record <n>: <what>".
[[noreturn]] void refuseRecord(const RecordAt &at, const QString &what);

// Whether bytes hold nothing but blanks and NUL bytes.
bool isBlank(QByteArrayView bytes);

// The fields of one record checked against its layout; each check refuses
// the record (refuseRecord) naming the field. A field past the end of the
// record is blank.
class RecordCheck {
public:
    RecordCheck(const QByteArray &record, RecordAt at) : m_record(record), m_at(std::move(at)) {}

    // Every field of the layout by its kind (field).
    RecordCheck &fields(const dos::RecordLayout &layout);
    // One field by its kind: a Text, Label or Filler as text, a Number as
    // number, Digits as digits, a Date as date, a Time as time, a Duration as
    // duration, a Separator as blank. A Key, a Fixed field and binary ones
    // are not checked.
    RecordCheck &field(const dos::Field &f);
    // The whole record (a line of a line file) as the field's kind, named by it.
    RecordCheck &whole(const dos::Field &f);

    // The checks of the kinds, for a field given by offset and width.

    // Text: no control character (NUL, which pads some files, apart).
    RecordCheck &text(int offset, int width, const QString &what);
    // Blank, or a number (an optionally signed decimal number).
    RecordCheck &number(int offset, int width, const QString &what);
    // Blank, or digits only (blanks around them set aside).
    RecordCheck &digits(int offset, int width, const QString &what);
    // Blank (also slashes and zeros alone: no date), or a date "mm/dd/yy".
    RecordCheck &date(int offset, int width, const QString &what);
    // Blanks, or a time of day "hh:nn" (text::readTypedTime); NUL bytes are no time.
    RecordCheck &time(int offset, int width, const QString &what);
    // Blank, or hours and minutes "hh:mm".
    RecordCheck &duration(int offset, int width, const QString &what);
    // Blanks only (a separator between fields).
    RecordCheck &blank(int offset, int width, const QString &what);

private:
    QByteArrayView bytes(int offset, int width) const;
    QString shown(int offset, int width) const;

    const QByteArray &m_record;
    RecordAt m_at;
};

// A file of fixed-length records without a header: a tail shorter than a
// record, other than the line break a rewrite leaves or the DOS end-of-file
// mark, is the last record cut short (a damaged file).
void checkWholeRecords(const QByteArray &bytes, int recordLength, const QString &file);
// The last record that the first record of a file's bytes names, checked
// as the writers check it (dos::checkedLastRecord): 0 for a file without a
// whole record, which must then hold no more than a line break.
qint64 checkedHeader(const QByteArray &bytes, int recordLength, const dos::HeaderCodec &codec, const QString &file);

} // namespace dk::dosimport
