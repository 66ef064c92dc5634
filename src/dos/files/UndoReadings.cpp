// The table of kinds of write: how each reads in its file now and what the
// file holds without it. Where the records are, how others change them and
// what of the save's comes out differ by kind; what is done with them is
// judged for all in one place (TakeBackTable.h).
#include "UndoReadings.h"

#include "DosFormat.h"
#include "EmplMinutesFile.h"
#include "HeaderFile.h"
#include "StockFile.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace dk::dos {

using takeback::Class;
using takeback::Reads;

std::optional<QByteArray> withoutPiece(const QByteArray &all, qint64 offset, const QByteArray &bytes, const QByteArray &was)
{
    // The write of bytes at offset over was (the bytes it replaced; those
    // past the file's end are none) left a start of its bytes, shorter than
    // all of them, where it went. That piece gives way to was. Where the
    // write ran past the file's old end, what follows the piece, or the old
    // end when that is later, was added by others after it, which stays: it
    // is whole writes of the write's own length, as the lines and records
    // of the file are (so bytes of others that merely begin like the write,
    // even over the CR LF a file ended with, are never taken for a piece).
    const qint64 n = bytes.size();
    const qint64 held = std::min<qint64>(n - 1, all.size() - offset);
    for (qint64 k = held; k > 0; --k) {
        if (all.mid(offset, k) != bytes.left(k))
            continue;
        const qint64 over = std::max<qint64>(k, was.size());
        if (all.mid(offset + k, over - k) != was.mid(k))
            continue; // what it did not reach must be as it was
        if (was.size() < n && (all.size() - offset - over) % n != 0)
            continue;
        QByteArray back = all;
        back.replace(offset, over, was);
        if (back == all)
            return std::nullopt; // the bytes it wrote are those it replaced
        return back;
    }
    return std::nullopt;
}

namespace {
// The file with bytes written at `at` (past its end: it grows).
QByteArray written(QByteArray all, qint64 at, const QByteArray &bytes)
{
    if (all.size() < at + bytes.size())
        all.append(QByteArray(at + bytes.size() - all.size(), '\0'));
    all.replace(at, bytes.size(), bytes);
    return all;
}

// The last place at a multiple of stride, from the end back to `from`,
// where the file holds bytes; -1 when it holds them nowhere.
qint64 lastPlaceOf(const QByteArray &all, const QByteArray &bytes, qint64 stride, qint64 from)
{
    for (qint64 at = (all.size() - bytes.size()) / stride * stride; at >= from; at -= stride)
        if (all.mid(at, bytes.size()) == bytes)
            return at;
    return -1;
}

QString mayHoldAsWritten(const QString &file, const QString &record)
{
    return QStringLiteral("%1 may hold %2 as the save wrote it").arg(file, record);
}

// ---- A line added at the end of a file ------------------------------------

Look readLine(const std::optional<QByteArray> &now, const UndoStep &s, bool landed)
{
    if (!now)
        return {Reads::Gone};
    const QByteArray &all = *now;
    const qint64 n = s.bytes.size();
    qint64 at = all.mid(s.offset, n) == s.bytes ? s.offset : -1;
    // Lines taken out before it since moved it: an identical line is as good.
    if (at < 0 && landed && s.was.isEmpty())
        at = lastPlaceOf(all, s.bytes, n, 0);
    if (at >= 0) {
        QByteArray out = all;
        out.replace(at, n, s.was);
        return {Reads::With, out};
    }
    if (!s.done)
        if (const auto back = withoutPiece(all, s.offset, s.bytes, s.was))
            return {Reads::Alone, *back};
    return {all.mid(s.offset, n) == s.was ? Reads::Without : Reads::Replaced};
}

QString lineInWords(const QString &file, const UndoStep &s)
{
    return mayHoldAsWritten(file, QStringLiteral("the line \"%1\" at byte %2").arg(QString::fromLatin1(s.bytes).simplified()).arg(s.offset));
}

// ---- Bytes rewritten in place ---------------------------------------------

Look readRecord(const std::optional<QByteArray> &now, const UndoStep &s, bool)
{
    if (!now)
        return {Reads::Gone};
    const QByteArray there = now->mid(s.offset, s.bytes.size());
    // A record rewritten in place goes back only while nothing has written
    // over it: a later write is another's, which stays.
    if (there == s.bytes)
        return {Reads::With, written(*now, s.offset, s.was)};
    if (!s.done && withoutPiece(*now, s.offset, s.bytes, s.was))
        return {Reads::Alone, written(*now, s.offset, s.was)}; // it stopped part way
    return {there == s.was ? Reads::Without : Reads::Replaced};
}

QString recordInWords(const QString &file, const UndoStep &s)
{
    return mayHoldAsWritten(file, QStringLiteral("the bytes %1 to %2").arg(s.offset + 1).arg(s.offset + s.bytes.size()));
}

// ---- Records added after those a header counts, and the header raised ------

Look readCounted(const std::optional<QByteArray> &now, const UndoStep &s, bool landed)
{
    if (!now)
        return {Reads::Gone};
    const QByteArray &all = *now;
    const qint64 length = s.recordLength;
    const qint64 n = s.bytes.size();
    const qint64 records = n / length;
    const bool there = all.mid(s.offset, n) == s.bytes;
    // A file the save made, with nothing after its records: as it was.
    if (there && s.created && all.size() == s.offset + n)
        return {Reads::With, s.header};
    const HeaderCodec codec = headerCodecNamed(s.codec, int(length)).value_or(lastRecordCodec(int(length)));
    // A header raised over records that never reached the disk (a cut, when
    // a save's records and header reached it together, as an earlier
    // version of the program wrote them): the place of the records holds
    // what it held before, or what of them came. The header goes back, and
    // what of the records came. A header that counts another writer's
    // record there (the DOS version's line appended into the place, or the
    // save's line it changed) is that writer's, and stays.
    if (!there && !s.done && !s.created && s.header.size() == length &&
        all.left(length) == codec.make(s.offset / length + records, s.header)) {
        QByteArray back = all;
        back.replace(0, length, s.header);
        if (back.mid(s.offset, n) != s.was) {
            const auto without = withoutPiece(back, s.offset, s.bytes, s.was);
            if (!without)
                return {Reads::Replaced};
            back = *without;
        }
        return {Reads::Alone, back};
    }
    if (!there && !s.done) {
        // The records stopped part way, and the header was never raised. A
        // file that held no record got its header and records in one write
        // over what it held (the header).
        const auto back = s.created ? withoutPiece(all, 0, codec.make(1 + records, {}) + s.bytes, s.header)
                                    : withoutPiece(all, s.offset, s.bytes, s.was);
        if (back)
            return {Reads::Alone, *back};
        return {all.mid(s.offset, n) == s.was ? Reads::Without : Reads::Replaced};
    }
    const qint64 last = checkedLastRecord(all, int(length), codec, s.file);
    const qint64 before = s.offset / length; // the record the save's records followed
    QByteArray out = all;
    const auto lowerHeader = [&] { out.replace(0, length, codec.make(last - records, out.left(length))); };
    if (there && last == before + records) {
        // Counted, and nothing after them: the bytes and the header as they were.
        out.replace(s.offset, n, s.was);
        out.replace(0, std::min<qint64>(length, out.size()), s.header);
        return {Reads::With, out};
    }
    if (there && last == before) {
        // Not counted yet: the header was never raised.
        out.replace(s.offset, n, s.was);
        return {Reads::Alone, out};
    }
    if (there && last > before + records) {
        // Counted, with records after them: they go, and the header counts the others.
        out.remove(s.offset, n);
        lowerHeader();
        return {Reads::With, out};
    }
    if (!there && landed && last > records) {
        // Records taken out before them since moved them: an identical run is as good.
        const qint64 at = lastPlaceOf(all.left(last * length), s.bytes, length, length);
        if (at >= 0) {
            out.remove(at, n);
            lowerHeader();
            return {Reads::With, out};
        }
    }
    return {Reads::Replaced};
}

QString countedInWords(const QString &file, const UndoStep &s)
{
    const qint64 first = s.offset / s.recordLength + 1, last = (s.offset + s.bytes.size()) / s.recordLength;
    return mayHoldAsWritten(file, first == last ? QStringLiteral("record %1").arg(first)
                                                : QStringLiteral("records %1 to %2").arg(first).arg(last));
}

// ---- An employee's day in the minutes file --------------------------------

// Whether a minutes step is a day put in before later days, as a journal of
// an earlier version of the program may hold (bytes: the record, then the
// records it moved), or a day appended at the end.
bool putInBefore(const UndoStep &s)
{
    return s.bytes.size() > kMinutesLength;
}

bool appendedDay(const UndoStep &s)
{
    return !putInBefore(s) && s.was.size() < kMinutesLength;
}

// The minutes a minutes step booked on its day.
double bookedBy(const UndoStep &s)
{
    return minutesIn(s.bytes.left(kMinutesLength)) - (putInBefore(s) || appendedDay(s) ? 0.0 : minutesIn(s.was));
}

// The record of the day (that of mine) where it stands in the minutes file
// now: the one at offset when it is of that day, else the day's last
// record; -1 when the file holds none.
qint64 dayRecordAt(const QByteArray &all, qint64 offset, const QByteArray &mine)
{
    const double day = dayOfMinutes(mine);
    const QByteArray there = all.mid(offset, kMinutesLength);
    if (there.size() == kMinutesLength && dayOfMinutes(there) == day)
        return offset;
    for (qint64 n = all.size() / kMinutesLength; n >= 1; --n)
        if (dayOfMinutes(all.mid((n - 1) * kMinutesLength, kMinutesLength)) == day)
            return (n - 1) * kMinutesLength;
    return -1;
}

// The employee's day in the minutes file: a record raised or lowered in
// place (was: the record before), or a day's record appended at the end
// (was: "", or the piece of a killed write it went over). No record moves:
// a record still as written gets back what it replaced, and an appended one
// goes only while it is the last; otherwise just this booking's minutes
// come off the day's record where it stands, so that what others wrote
// since (another booking, the DOS version's new total) stays.
Look readMinutes(const std::optional<QByteArray> &now, const UndoStep &s, bool)
{
    if (!now)
        return {Reads::Gone};
    const QByteArray &all = *now;
    const QByteArray mine = s.bytes.left(kMinutesLength);
    const bool putIn = putInBefore(s);
    const bool appended = appendedDay(s);
    const double booked = bookedBy(s);
    const auto less = [&](qint64 at) {
        const QByteArray record = all.mid(at, kMinutesLength);
        return written(all, at, minutesRecord(fieldText(record, emplMinutes::Day), minutesIn(record) - booked, s.file));
    };
    const QByteArray there = all.mid(s.offset, s.bytes.size());
    if (there == s.bytes && (!appended || all.size() == s.offset + s.bytes.size())) {
        QByteArray out = all;
        out.replace(s.offset, s.bytes.size(), s.was);
        return {Reads::With, out};
    }
    if (!s.done) {
        // An appended record that other records now follow stays, less the booking.
        if (appended && there == s.bytes)
            return {Reads::With, less(s.offset)};
        if (const auto back = withoutPiece(all, s.offset, s.bytes, s.was))
            return {Reads::Alone, *back};
        // The record where the write went: as it was (the write never
        // landed), another day's (the write never landed, and another day
        // was appended there), or the day's, changed since.
        const QByteArray record = all.mid(s.offset, kMinutesLength);
        if (putIn || record.size() < kMinutesLength || record == s.was.left(kMinutesLength) || dayOfMinutes(record) != dayOfMinutes(mine))
            return {Reads::Without};
        return {Reads::Moved, less(s.offset)};
    }
    const qint64 at = dayRecordAt(all, s.offset, mine);
    if (at < 0)
        return {Reads::Gone, {},
                QStringLiteral("The DOS file %1 no longer holds the day %2 that a save which did not finish had booked "
                               "minutes on; the file is left as it is.")
                    .arg(s.file, fieldText(mine, emplMinutes::Day).trimmed())};
    const QByteArray record = all.mid(at, kMinutesLength);
    if (putIn && record == mine) {
        // Put in, and not raised since: it goes, and the days after it move back.
        QByteArray out = all;
        out.remove(at, kMinutesLength);
        return {Reads::With, out};
    }
    return {record == mine ? Reads::With : record == s.was.left(kMinutesLength) ? Reads::Without : Reads::Moved, less(at)};
}

QString minutesInWords(const QString &file, const UndoStep &s)
{
    const QByteArray record = s.bytes.left(kMinutesLength);
    const double minutes = bookedBy(s);
    const QString ymd = fieldText(record, emplMinutes::Day).trimmed();
    const QDate day(fullYear(ymd.left(2).toInt()), ymd.mid(2, 2).toInt(), ymd.mid(4, 2).toInt());
    const QString empl = file.left(file.size() - 4).mid(2);
    return QStringLiteral("the minutes file %1 may hold %2 minutes too %3 for employee %4 on %5")
        .arg(file, numberText(std::fabs(minutes)), minutes > 0 ? QStringLiteral("many") : QStringLiteral("few"), empl,
             day.isValid() ? day.toString(QStringLiteral("MM/dd/yyyy")) : ymd);
}

// ---- A record's figures moved in place by the save's difference ------------

// A stock item's: a record still as written gets back the bytes it
// replaced; one others changed since loses this save's difference alone,
// where it stands now.
Look readFigures(const std::optional<QByteArray> &now, const UndoStep &s, bool)
{
    const auto moved = movedFiguresNamed(s.codec);
    const qint64 n = s.bytes.size();
    if (!now || !moved || now->mid(s.offset, n).size() < n)
        return {Reads::Gone};
    const QByteArray &all = *now;
    const QByteArray there = all.mid(s.offset, n);
    if (there == s.bytes)
        return {Reads::With, written(all, s.offset, s.was)};
    if (fieldBytes(there, moved->key) != fieldBytes(s.bytes, moved->key))
        return {Reads::Gone, {},
                QStringLiteral("The DOS file %1 no longer holds the record of item %2 where a save which did not finish had "
                               "changed its figures; the file is left as it is.")
                    .arg(s.file, fieldText(s.bytes, moved->key).trimmed())};
    if (!s.done) {
        if (there == s.was)
            return {Reads::Without}; // never begun
        if (withoutPiece(all, s.offset, s.bytes, s.was))
            return {Reads::Alone, written(all, s.offset, s.was)}; // it stopped part way
        return {Reads::Moved};
    }
    return {there == s.was ? Reads::Without : Reads::Moved, written(all, s.offset, withFiguresMoved(there, s.bytes, s.was, moved->figures))};
}

QString figuresInWords(const QString &file, const UndoStep &s)
{
    const auto moved = movedFiguresNamed(s.codec);
    if (!moved)
        return mayHoldAsWritten(file, recordInWords(file, s));
    return QStringLiteral("the record of item %1 in %2 may hold the save's change (%3)")
        .arg(fieldText(s.bytes, moved->key).trimmed(), file, figuresMovedWords(s.was, s.bytes, moved->figures));
}

// ---- A file rewritten whole, made or removed ------------------------------

// A file cut into the pieces a rewrite is taken back by: its header (a
// file with a header), its records (those the header counts) or its lines,
// and what follows them.
struct Pieces {
    QByteArray header;
    QList<QByteArray> units;
    QByteArray tail;
};

Pieces piecesOf(const QByteArray &bytes, const UndoStep &s, const std::optional<HeaderCodec> &codec)
{
    Pieces p;
    const qint64 length = s.recordLength;
    if (length <= 0) {
        qint64 at = 0;
        for (qint64 end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', at)) {
            p.units << bytes.mid(at, end + 1 - at);
            at = end + 1;
        }
        p.tail = bytes.mid(at);
        return p;
    }
    qint64 first = 0, end = bytes.size() / length;
    if (codec) {
        end = checkedLastRecord(bytes, int(length), *codec, s.file);
        if (end > 0) {
            p.header = bytes.left(length);
            first = 1;
        }
    }
    for (qint64 r = first; r < end; ++r)
        p.units << bytes.mid(r * length, length);
    p.tail = bytes.mid(end * length);
    return p;
}

// How the change of a file rewritten from was to wrote reads in the file
// now, whose other writers changed it since, and the file with the change
// out of it. The rewrite changed the run of pieces between the first and the
// last it changed (or, rewriting them in place, each such piece alone): the
// change is in the file where that run stands at its place as the rewrite
// left it, and out of it where the run stands as it was; a run that stands
// both ways (the pieces it took out held at their place still) is out: a
// record the file still holds is never put in again. What others added or
// changed elsewhere stays. Neither way: whether the change is there cannot
// be told.
Look readRewriteRun(const QByteArray &was, const QByteArray &wrote, const QByteArray &now, const UndoStep &s)
{
    const std::optional<HeaderCodec> codec = headerCodecNamed(s.codec, s.recordLength);
    const Pieces o = piecesOf(was, s, codec), n = piecesOf(wrote, s, codec), c = piecesOf(now, s, codec);
    QList<QByteArray> units;
    Reads reads = Reads::Without;
    if (o.units.size() == n.units.size() && c.units.size() == n.units.size()) {
        units = c.units;
        bool other = false;
        for (qsizetype i = 0; i < units.size(); ++i) {
            if (o.units[i] == n.units[i] || c.units[i] == o.units[i])
                continue;
            if (c.units[i] == n.units[i]) {
                units[i] = o.units[i];
                reads = Reads::With;
            } else {
                other = true;
            }
        }
        if (reads != Reads::With)
            return {other ? Reads::Replaced : Reads::Without};
    } else {
        qsizetype p = 0, q = 0;
        while (p < o.units.size() && p < n.units.size() && o.units[p] == n.units[p])
            ++p;
        while (q < o.units.size() - p && q < n.units.size() - p && o.units[o.units.size() - 1 - q] == n.units[n.units.size() - 1 - q])
            ++q;
        const QList<QByteArray> before = o.units.mid(p, o.units.size() - p - q), mine = n.units.mid(p, n.units.size() - p - q);
        // The piece that follows the run, as the file held it before and as
        // the rewrite left it (none: the run ran to the end, after which
        // others may have added).
        const auto followedBy = [&](qsizetype at, const QList<QByteArray> &as) {
            return q == 0 || c.units.value(at) == as.value(as.size() - q);
        };
        const bool standsAsItWas = c.units.mid(p, before.size()) == before && followedBy(p + before.size(), o.units);
        const bool standsAsWritten = c.units.size() >= p + mine.size() && c.units.mid(p, mine.size()) == mine &&
                                     followedBy(p + mine.size(), n.units);
        if (standsAsItWas)
            return {Reads::Without};
        if (!standsAsWritten)
            return {Reads::Unsure};
        reads = Reads::With;
        units = c.units.mid(0, p) + before + c.units.mid(p + mine.size());
    }
    QByteArray out;
    if (codec && (!units.isEmpty() || !o.header.isEmpty()))
        out = codec->make(units.size() + 1, c.header.isEmpty() ? o.header : c.header);
    for (const QByteArray &u : units)
        out += u;
    return {reads, out + (c.tail == n.tail ? o.tail : c.tail)};
}

Look readRewrite(const std::optional<QByteArray> &now, const UndoStep &s, bool)
{
    const bool removed = s.kind == UndoStep::Kind::Removed;
    if (removed) {
        // A file the save removed, gone still, comes back; one made again in
        // part is made whole.
        if (!now)
            return {Reads::Alone, s.was};
        if (*now == s.was)
            return {Reads::Without};
        if (s.was.startsWith(*now))
            return {Reads::Alone, s.was};
        // Made again since: what the file held comes back beside what others put in it.
        return readRewriteRun(s.was, {}, *now, s);
    }
    if (!now)
        return {s.created ? Reads::Without : Reads::Gone};
    const QByteArray &wrote = s.bytes;
    // A file the save made under a name no file had: while it holds what the
    // save made it with, it is the save's alone, and goes (when it is the
    // save's own).
    if (s.created && s.was.isEmpty())
        return {now->isEmpty() || *now == wrote ? Reads::Alone : Reads::Replaced};
    if (*now == wrote)
        return {Reads::With, s.was};
    if (*now == s.was)
        return {Reads::Without};
    // A rewrite killed before the file was cut to its length, or one that
    // stopped part way; a take-back of it (noted by an earlier version of
    // the program without its change) killed after it put the bytes back
    // and before it cut the file to their length.
    if ((!s.done && (*now == wrote + s.was.mid(wrote.size()) || withoutPiece(*now, 0, wrote, s.was) == s.was)) ||
        (s.was.size() < wrote.size() && *now == s.was + wrote.mid(s.was.size())))
        return {Reads::Alone, s.was};
    return readRewriteRun(s.was, wrote, *now, s);
}

QString rewriteInWords(const QString &file, const UndoStep &)
{
    return QStringLiteral("%1 may hold a change of its records that a save cut short made").arg(file);
}

// The table of kinds: a new kind of write is one row, and answers through
// the one judgement.
const KindOfWrite kKinds[] = {
    {UndoStep::Kind::Line, Class::Bytes, readLine, lineInWords},
    {UndoStep::Kind::Counted, Class::Bytes, readCounted, countedInWords},
    {UndoStep::Kind::Minutes, Class::Figure, readMinutes, minutesInWords},
    {UndoStep::Kind::Figures, Class::Figure, readFigures, figuresInWords},
    {UndoStep::Kind::Record, Class::Bytes, readRecord, recordInWords},
    {UndoStep::Kind::Whole, Class::Bytes, readRewrite, rewriteInWords},
    {UndoStep::Kind::Removed, Class::Bytes, readRewrite, rewriteInWords},
};
} // namespace

const KindOfWrite &kindOfWrite(UndoStep::Kind kind)
{
    for (const KindOfWrite &k : kKinds)
        if (k.kind == kind)
            return k;
    return kKinds[0];
}

} // namespace dk::dos
