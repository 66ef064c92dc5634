// Taking one write of a save back out of a DOS file: where the write is
// still as it was made, its bytes give way to what they replaced; where
// other writes came after it, only its own part comes out.
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "EmplMinutesFile.h"
#include "HeaderFile.h"
#include "StockFile.h"
#include "UndoJournal.h"

#include "database/ErrorLog.h"
#include "database/ProgramState.h"

#include <QCryptographicHash>
#include <QDate>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <thread>

namespace dk::dos {

namespace {
// What a take-back makes of a DOS file, worked out on what the file holds
// (under the caller's lock) before anything is written, so that the
// journal notes the change before it is made. It answers as the file would.
class PlannedFile {
public:
    PlannedFile(DosFile &file, const QByteArray &all) : m_file(file), m_content(all) {}
    QString name() const { return m_file.name(); }
    uid_t owner() const { return m_file.owner(); }
    qint64 links() const { return m_file.links(); }
    void write(qint64 at, const QByteArray &bytes)
    {
        if (m_content.size() < at + bytes.size())
            m_content.append(QByteArray(at + bytes.size() - m_content.size(), '\0'));
        m_content.replace(at, bytes.size(), bytes);
    }
    void replaceAll(const QByteArray &content) { m_content = content; }
    void removeFile()
    {
        m_removes = true;
        m_content.clear();
    }
    const QByteArray &content() const { return m_content; }
    bool removes() const { return m_removes; }

private:
    DosFile &m_file;
    QByteArray m_content;
    bool m_removes = false;
};

// Makes the file hold content. A file the save made goes when nothing is
// left of it (its bytes were those the save wrote), and only when it is the
// save's own: the file of the user whose run kept the journal (owner), under
// one name. Any other is left empty, as it was before the save. The caller
// holds the file whole: it goes under that lock.
template <class File>
void rewrite(File &f, const QByteArray &content, bool created, uid_t owner)
{
    if (content.isEmpty() && created && f.owner() == owner && f.links() == 1) {
        f.removeFile();
        return;
    }
    f.replaceAll(content);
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

// The file without a write that stopped part way (a full disk) and was not
// put back before its program ended: the write of bytes at offset over was
// (the bytes it replaced; those past the file's end are none) left a start
// of its bytes, shorter than all of them, where it went. That piece gives
// way to was. Where the write ran past the file's old end, what follows
// the piece, or the old end when that is later, was added by others after
// it, which stays: it is whole writes of the write's own length, as the
// lines and records of the file are (so bytes of others that merely begin
// like the write, even over the CR LF a file ended with, are never taken
// for a piece of it).
// nullopt when the file holds no such piece.
std::optional<QByteArray> withoutPiece(const QByteArray &all, qint64 offset, const QByteArray &bytes, const QByteArray &was)
{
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

// A line added at the end of a day file. elsewhereToo: an identical line
// elsewhere may be taken for it (not after a take-back of it cut short,
// which may have taken it out already).
void takeBackLine(PlannedFile &f, QByteArray all, const UndoStep &s, uid_t owner, bool elsewhereToo)
{
    const qint64 n = s.bytes.size();
    qint64 at = all.mid(s.offset, n) == s.bytes ? s.offset : -1;
    // Lines taken out before it since moved it: an identical line is as good.
    if (at < 0 && s.done && s.was.isEmpty() && elsewhereToo)
        at = lastPlaceOf(all, s.bytes, n, 0);
    if (at < 0) {
        if (const auto back = s.done ? std::nullopt : withoutPiece(all, s.offset, s.bytes, s.was))
            rewrite(f, *back, s.created, owner);
        return;
    }
    all.replace(at, n, s.was);
    rewrite(f, all, s.created, owner);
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

// What the record read when a take-back of it was cut short and the next
// could not tell whether that change was made: nothing was cut short
// (None); as before the take-back, or as the take-back writes it, while
// the file has changed since the change was noted and nowhere else than
// there (by the take-back alone, or by the DOS version too: which, the
// program cannot know); or neither, another program having written the
// record since.
enum class Cut { None, ReadsAsBefore, ReadsAsTakenBack, ReadsOtherwise };

// What a take-back that cannot know whether a write landed says: the
// write was never noted as made, and its record changed since (another
// program wrote it), so it may hold the write's change or not. what: the
// record and what it may hold too much, in words. cut: a take-back of the
// write was cut short too, and the record read as cut says.
QString mayHaveStayed(const QString &what, Cut cut = Cut::None)
{
    const QString head =
        QStringLiteral("A save cut short by the end of a program may have left its change in a DOS file: %1. ").arg(what);
    switch (cut) {
    case Cut::ReadsAsTakenBack:
        return head + QStringLiteral("The change was being taken out when a program ended again. The record reads as the take-back "
                                     "writes it, but the file has changed since the take-back was noted, and whether the take-back "
                                     "alone wrote it or the DOS version too cannot be told, so the record is left as it is. Unless "
                                     "the DOS version changed that record meanwhile, it is right.");
    case Cut::ReadsAsBefore:
        return head + QStringLiteral("The change was being taken out when a program ended again. The record reads as it did before "
                                     "the take-back, but the file has changed since the take-back was noted, and whether the DOS "
                                     "version wrote it since cannot be told, so the record is left as it is. Unless the DOS version "
                                     "changed that record meanwhile, it still holds the change: check it with the DOS version and "
                                     "correct it there if need be.");
    case Cut::ReadsOtherwise:
        return head + QStringLiteral("The change was being taken out when a program ended again, and another program has written "
                                     "that record since, so whether the change is still there cannot be told, and the record is "
                                     "left as it is. Check it with the DOS version and correct it there if need be.");
    case Cut::None:
        break;
    }
    return QStringLiteral("A save cut short by the end of a program may have left its change in a DOS file: %1. Another program "
                          "wrote that record before the save's change could be taken out, and whether the change had reached "
                          "it cannot be known, so the record is left as it is. Check it with the DOS version and correct it "
                          "there if need be.")
        .arg(what);
}

// The minutes of an employee's day that a minutes file may hold too many
// (or too few), in words.
QString minutesMayStay(const QString &file, const QByteArray &record, double minutes, Cut cut = Cut::None)
{
    const QString ymd = fieldText(record, emplMinutes::Day).trimmed();
    const QDate day(fullYear(ymd.left(2).toInt()), ymd.mid(2, 2).toInt(), ymd.mid(4, 2).toInt());
    const QString empl = file.left(file.size() - 4).mid(2);
    return mayHaveStayed(QStringLiteral("the minutes file %1 may hold %2 minutes too %3 for employee %4 on %5")
                             .arg(file, numberText(std::fabs(minutes)), minutes > 0 ? QStringLiteral("many") : QStringLiteral("few"),
                                  empl, day.isValid() ? day.toString(QStringLiteral("MM/dd/yyyy")) : ymd),
                         cut);
}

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

// The record of a figures step in words, and what its save changed.
QString itemOf(const QString &file, const UndoStep &s, const MovedFigures &moved)
{
    return QStringLiteral("the record of item %1 in %2").arg(fieldText(s.bytes, moved.key).trimmed(), file);
}

QString figuresMayStay(const QString &file, const UndoStep &s, const MovedFigures &moved, Cut cut = Cut::None)
{
    return mayHaveStayed(QStringLiteral("%1 may hold the save's change (%2)")
                             .arg(itemOf(file, s, moved), figuresMovedWords(s.was, s.bytes, moved.figures)),
                         cut);
}

// The employee's day in the minutes file: a record raised or lowered in
// place (was: the record before), or a day's record appended at the end
// (was: "", or the piece of a killed write it went over). No record moves:
// a record still as written gets back what it replaced, and an appended one
// goes only while it is the last; otherwise just this booking's minutes
// come off the day's record where it stands, so that what others wrote
// since (another booking, the DOS version's new total) stays. A write not
// noted as made whose record changed since may have landed or not: the
// record stays as it is, and the notice says so. An appended record that
// other records now follow did land.
QString takeBackMinutes(PlannedFile &f, QByteArray all, const UndoStep &s, uid_t owner)
{
    const QByteArray mine = s.bytes.left(kMinutesLength);
    const bool putIn = putInBefore(s);
    const bool appended = appendedDay(s);
    const QByteArray now = all.mid(s.offset, s.bytes.size());
    if (now == s.bytes && (!appended || all.size() == s.offset + s.bytes.size())) {
        all.replace(s.offset, s.bytes.size(), s.was);
        rewrite(f, all, s.created, owner);
        return {};
    }
    const double booked = bookedBy(s);
    if (!s.done && !(appended && now == s.bytes)) {
        if (const auto back = withoutPiece(all, s.offset, s.bytes, s.was)) {
            rewrite(f, *back, s.created, owner);
            return {};
        }
        // The record where the write went: as it was (the write never
        // landed), another day's (the write never landed, and another day
        // was appended there), or changed since.
        const QByteArray there = all.mid(s.offset, kMinutesLength);
        if (putIn || there.size() < kMinutesLength || there == s.was.left(kMinutesLength) || dayOfMinutes(there) != dayOfMinutes(mine))
            return {};
        return minutesMayStay(f.name(), mine, booked);
    }
    const qint64 at = dayRecordAt(all, s.offset, mine);
    if (at < 0) {
        writeErrorLog(state().errorLog, 0,
                      QStringLiteral("The DOS file %1 no longer holds the day %2 that a save which did not finish had booked "
                                     "minutes on; the file is left as it is.")
                          .arg(f.name(), fieldText(mine, emplMinutes::Day).trimmed()),
                      QStringLiteral("DOS files"));
        return {};
    }
    const QByteArray record = all.mid(at, kMinutesLength);
    if (putIn && record == mine) {
        // Put in, and not raised since: it goes, and the days after it move back.
        all.remove(at, kMinutesLength);
        rewrite(f, all, s.created, owner);
        return {};
    }
    f.write(at, minutesRecord(fieldText(record, emplMinutes::Day), minutesIn(record) - booked, f.name()));
    return {};
}

// A record's figures moved in place by the save's difference (a stock
// item's): a record still as written gets back the bytes it replaced; one
// others changed since loses this save's difference alone, where it stands
// now. A write not noted as made whose record changed since may have
// landed or not: the record stays as it is, and the notice says so.
QString takeBackFigures(PlannedFile &f, const QByteArray &all, const UndoStep &s)
{
    const auto moved = movedFiguresNamed(s.codec);
    const qint64 n = s.bytes.size();
    const QByteArray now = all.mid(s.offset, n);
    if (!moved || now.size() < n)
        return {};
    if (now == s.bytes) {
        f.write(s.offset, s.was);
        return {};
    }
    const QByteArray key = fieldBytes(s.bytes, moved->key);
    const QString item = itemOf(f.name(), s, *moved);
    if (fieldBytes(now, moved->key) != key) {
        writeErrorLog(state().errorLog, 0,
                      QStringLiteral("The DOS file %1 no longer holds %2 where a save which did not finish had changed its "
                                     "figures; the file is left as it is.")
                          .arg(f.name(), item),
                      QStringLiteral("DOS files"));
        return {};
    }
    if (!s.done) {
        if (now == s.was)
            return {}; // never begun
        if (withoutPiece(all, s.offset, s.bytes, s.was)) {
            f.write(s.offset, s.was); // it stopped part way
            return {};
        }
        return figuresMayStay(f.name(), s, *moved);
    }
    f.write(s.offset, withFiguresMoved(now, s.bytes, s.was, moved->figures));
    return {};
}

// Records added after those the header counts, and the header raised.
// elsewhereToo: as a line's.
void takeBackCounted(PlannedFile &f, QByteArray all, const UndoStep &s, uid_t owner, bool elsewhereToo)
{
    const qint64 length = s.recordLength;
    const qint64 n = s.bytes.size();
    const qint64 records = n / length;
    const bool there = all.mid(s.offset, n) == s.bytes;
    // A file the save made, with nothing after its records: as it was.
    if (there && s.created && all.size() == s.offset + n) {
        rewrite(f, s.header, true, owner);
        return;
    }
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
                return;
            back = *without;
        }
        rewrite(f, back, s.created, owner);
        return;
    }
    if (!there && !s.done) {
        // The records stopped part way, and the header was never raised. A
        // file that held no record got its header and records in one write
        // over what it held (the header).
        const auto back = s.created ? withoutPiece(all, 0, codec.make(1 + records, {}) + s.bytes, s.header)
                                    : withoutPiece(all, s.offset, s.bytes, s.was);
        if (back)
            rewrite(f, *back, s.created, owner);
        return;
    }
    const qint64 last = checkedLastRecord(all, int(length), codec, f.name());
    const qint64 before = s.offset / length; // the record the save's records followed
    const auto lowerHeader = [&] { all.replace(0, length, codec.make(last - records, all.left(length))); };
    if (there && last == before + records) {
        // Counted, and nothing after them: the bytes and the header as they were.
        all.replace(s.offset, n, s.was);
        all.replace(0, std::min<qint64>(length, all.size()), s.header);
    } else if (there && last == before) {
        // Not counted yet: the header was never raised.
        all.replace(s.offset, n, s.was);
    } else if (there && last > before + records) {
        all.remove(s.offset, n);
        lowerHeader();
    } else if (!there && s.done && last > records && elsewhereToo) {
        // Records taken out before them since moved them: an identical run is as good.
        const qint64 at = lastPlaceOf(all.left(last * length), s.bytes, length, length);
        if (at < 0)
            return;
        all.remove(at, n);
        lowerHeader();
    } else {
        return;
    }
    rewrite(f, all, s.created, owner);
}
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

// What a file rewritten from was to now holds once the rewrite is taken
// out of it and what others changed since stays; nullopt when their
// change meets the rewrite's. The rewrite's change is the run of pieces
// between the first and the last that it changed: it is taken back when
// that run is still in its place. A rewrite that changed pieces in place
// only is taken back piece by piece, each one others have not changed.
std::optional<QByteArray> withoutRewrite(const QByteArray &was, const QByteArray &wrote, const QByteArray &now, const UndoStep &s)
{
    const std::optional<HeaderCodec> codec = headerCodecNamed(s.codec, s.recordLength);
    const Pieces o = piecesOf(was, s, codec), n = piecesOf(wrote, s, codec), c = piecesOf(now, s, codec);
    QList<QByteArray> units;
    if (o.units.size() == n.units.size() && c.units.size() == n.units.size()) {
        units = c.units;
        for (qsizetype i = 0; i < units.size(); ++i)
            if (o.units[i] != n.units[i] && c.units[i] == n.units[i])
                units[i] = o.units[i];
    } else {
        qsizetype p = 0, q = 0;
        while (p < o.units.size() && p < n.units.size() && o.units[p] == n.units[p])
            ++p;
        while (q < o.units.size() - p && q < n.units.size() - p && o.units[o.units.size() - 1 - q] == n.units[n.units.size() - 1 - q])
            ++q;
        const QList<QByteArray> mine = n.units.mid(p, n.units.size() - p - q);
        if (c.units.size() < p + mine.size() || c.units.mid(p, mine.size()) != mine)
            return std::nullopt;
        units = c.units.mid(0, p) + o.units.mid(p, o.units.size() - p - q) + c.units.mid(p + mine.size());
    }
    QByteArray out;
    if (codec && (!units.isEmpty() || !o.header.isEmpty()))
        out = codec->make(units.size() + 1, c.header.isEmpty() ? o.header : c.header);
    for (const QByteArray &u : units)
        out += u;
    return out + (c.tail == n.tail ? o.tail : c.tail);
}

// A file the save rewrote, made or removed.
void takeBackRewrite(const QString &dosFolder, const UndoStep &s, uid_t owner)
{
    const bool removed = s.kind == UndoStep::Kind::Removed;
    if (!dosFileExists(dosFolder, s.file)) {
        // Removed by the save (or made and removed since): it comes back.
        if (removed) {
            DosFile f(dosPath(dosFolder, s.file));
            DosFile::Lock lock = f.lockWhole();
            if (f.size() == 0)
                f.write(0, s.was);
        }
        return;
    }
    DosFile f(dosPath(dosFolder, s.file));
    DosFile::Lock lock = f.lockWhole();
    const QByteArray now = f.readAll();
    const QByteArray wrote = removed ? QByteArray() : s.bytes;
    // A rewrite killed before the file was cut to its length.
    const QByteArray cutShort = wrote + s.was.mid(wrote.size());
    if (now == s.was && !(s.created && now.isEmpty()))
        return;
    std::optional<QByteArray> back;
    // A take-back of it killed after it put the bytes back and before it
    // cut the file to their length.
    const QByteArray putBackNotCut = s.was + wrote.mid(s.was.size());
    if (now == wrote || (!s.done && !removed && now == cutShort) || (!removed && s.was.size() < wrote.size() && now == putBackNotCut))
        back = s.was;
    else if (!s.done && !removed && withoutPiece(now, 0, wrote, s.was) == s.was)
        back = s.was; // the rewrite stopped part way
    else
        back = withoutRewrite(s.was, wrote, now, s);
    if (!back) {
        writeErrorLog(state().errorLog, 0,
                      QStringLiteral("The DOS file %1 was changed by another program after a save that did not finish had "
                                     "changed it; that save's change could not be taken out of it, and the file is left as it is.")
                          .arg(f.name()),
                      QStringLiteral("DOS files"));
        return;
    }
    if (*back == now && !(back->isEmpty() && s.created))
        return;
    rewrite(f, *back, s.created, owner);
}
// What a take-back changes of a file that held all: the bytes between
// those both hold alike at the start and at the end.
TakeBackChange changeBetween(const QByteArray &all, const QByteArray &content, bool removes)
{
    const qint64 most = std::min(all.size(), content.size());
    qint64 p = 0;
    while (p < most && all[p] == content[p])
        ++p;
    qint64 q = 0;
    while (q < most - p && all[all.size() - 1 - q] == content[content.size() - 1 - q])
        ++q;
    return {p, all.size(), all.mid(p, all.size() - p - q), content.mid(p, content.size() - p - q), removes};
}

// The change of a take-back that keeps the file's length, widened to the
// whole records it falls in (records of the step's length), or to the
// bytes of the write it takes back: what the next start compares is never
// a piece of a record whose digits others may write again.
TakeBackChange wholeRecords(TakeBackChange c, const QByteArray &all, const QByteArray &content, const UndoStep &s)
{
    if (c.removes)
        return c;
    if (all.size() != content.size()) {
        // A change of the file's length runs to its end: a file whose bytes
        // were put in and whose length was not yet cut is known by them.
        c.before = all.mid(c.at);
        c.after = content.mid(c.at);
        return c;
    }
    qint64 from = c.at, to = c.at + c.before.size();
    if (s.recordLength > 0) {
        from = from / s.recordLength * s.recordLength;
        to = (to + s.recordLength - 1) / s.recordLength * s.recordLength;
    } else {
        from = std::min(from, s.offset);
        to = std::max(to, s.offset + qint64(s.bytes.size()));
    }
    to = std::min<qint64>(to, all.size());
    c.at = from;
    c.before = all.mid(from, to - from);
    c.after = content.mid(from, to - from);
    return c;
}

// Whether the change a take-back noted before it was cut short was made, in
// the file as it holds now (stamp: the file's now): its bytes where it put
// them (the file of the length it left, when it changed the length) and,
// where it marked its write, the file's time of last write still its mark;
// or, where nothing wrote the file since the note (its stamp as noted), the
// bytes it replaced. Otherwise nobody can know: the file may have got the
// change and then, from another program, what it held before again; or
// another program wrote where it was to go, even just what the take-back
// writes there. A figure's record (figureMade) is judged by its bytes too
// where the file shows that it was written elsewhere since.
// A change that cuts the file shorter and runs to its end may also have
// been made in part: its bytes put in, the file not yet cut to its length
// (NotCut): the rest of the change is made.
enum class Made { Yes, No, Unknown, NotCut };

bool movesAFigure(const UndoStep &s)
{
    return s.kind == UndoStep::Kind::Minutes || s.kind == UndoStep::Kind::Figures;
}

// Whether two records of a figure's file are of one day (an employee's
// minutes) or of one item (a stock item's figures).
bool sameRecord(const QByteArray &a, const QByteArray &b, const UndoStep &s)
{
    if (s.kind == UndoStep::Kind::Minutes)
        return dayOfMinutes(a) == dayOfMinutes(b);
    const auto moved = movedFiguresNamed(s.codec);
    return !moved || fieldBytes(a, moved->key) == fieldBytes(b, moved->key);
}

// What the records of a figure's change read now, judged by them alone: as
// they did before the take-back, as the take-back writes them (a record it
// took out, a day the save appended, no longer stands after what it kept),
// or neither, another program having written them since.
Cut howItReads(const QByteArray &now, const TakeBackChange &c, const UndoStep &s)
{
    if (now.mid(c.at, c.before.size()) == c.before)
        return Cut::ReadsAsBefore;
    if (c.before.size() < c.after.size() || now.mid(c.at, c.after.size()) != c.after)
        return Cut::ReadsOtherwise;
    if (c.before.size() == c.after.size())
        return Cut::ReadsAsTakenBack;
    const QByteArray gone = c.before.mid(c.after.size(), s.recordLength);
    const QByteArray there = now.mid(c.at + c.after.size(), s.recordLength);
    return there.size() == gone.size() && sameRecord(there, gone, s) ? Cut::ReadsOtherwise : Cut::ReadsAsTakenBack;
}

// The digest by which a take-back knows a figure's file again: of the
// file's bytes outside the records it changes.
QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray outsideTheChange(const QByteArray &file, const TakeBackChange &c, qint64 changed)
{
    return file.left(c.at) + file.mid(c.at + changed, c.sizeBefore - c.at - c.before.size());
}

// Whether the file, its figure's records reading as they do (reads), was
// written since the take-back's note elsewhere than there: its other bytes
// are not those noted, or it holds more (a record appended).
bool writtenElsewhere(const QByteArray &now, const TakeBackChange &c, Cut reads)
{
    const qint64 changed = reads == Cut::ReadsAsBefore ? c.before.size() : c.after.size();
    return now.size() != c.at + changed + (c.sizeBefore - c.at - c.before.size()) ||
           digestOf(outsideTheChange(now, c, changed)) != *c.rest;
}

// The same for the change of a figure's records (reads: as they read now).
// As the take-back writes them, and nothing wrote the file after it (its
// mark, or the length it left): made; as they read before it, and nothing
// wrote the file since the note: not made. Where the file was written
// since, elsewhere than there (another day's record appended, another
// item's figures moved), the records tell, as they do on a file nothing
// wrote. Otherwise (the records' bytes alone written since, or another
// program's figure there) nobody can know.
Made figureMade(const QByteArray &now, const FileStamp &stamp, const TakeBackChange &c, Cut reads)
{
    const bool inPlace = !c.removes && c.before.size() == c.after.size();
    if (reads == Cut::ReadsAsTakenBack) {
        const bool nothingAfter = inPlace ? (c.mark ? stamp.modified == *c.mark : !c.unmarked)
                                          : !c.removes && now.size() == c.sizeBefore - c.before.size() + c.after.size();
        if (nothingAfter || (c.rest && writtenElsewhere(now, c, reads)))
            return Made::Yes;
    }
    if (reads == Cut::ReadsAsBefore) {
        const bool nothingSince = c.stamp && *c.stamp == stamp && now.size() == c.sizeBefore;
        if (nothingSince || (c.rest && writtenElsewhere(now, c, reads)))
            return Made::No;
    }
    return Made::Unknown;
}

Made whetherMade(const QByteArray &now, const FileStamp &stamp, const TakeBackChange &c, const UndoStep &s)
{
    const bool inPlace = !c.removes && c.before.size() == c.after.size();
    const qint64 sizeAfter = c.sizeBefore - c.before.size() + c.after.size();
    const bool toTheEnd = c.at + c.before.size() == c.sizeBefore;
    if (!c.removes && toTheEnd && sizeAfter < c.sizeBefore && now.size() == c.sizeBefore &&
        now.mid(c.at) == c.after + c.before.mid(c.after.size()))
        return Made::NotCut;
    if (movesAFigure(s))
        return figureMade(now, stamp, c, howItReads(now, c, s));
    if (!c.removes && now.mid(c.at, c.after.size()) == c.after && (inPlace || now.size() == sizeAfter))
        return Made::Yes;
    if (c.stamp && *c.stamp == stamp && now.size() == c.sizeBefore && now.mid(c.at, c.before.size()) == c.before)
        return Made::No;
    return Made::Unknown;
}

// The step of the times the file's system keeps, read off the times the
// file holds: a microsecond at the least (what the shares keep), more where
// both its times end in more zeros; a file system of whole seconds is taken
// to keep two (FAT), of which a time of whole seconds is a multiple too.
qint64 timeGrain(const FileStamp &stamp)
{
    constexpr qint64 second = 1000000000;
    qint64 grain = 1000;
    while (grain < second && stamp.modified % (grain * 10) == 0 && stamp.changed % (grain * 10) == 0)
        grain *= 10;
    return grain == second ? 2 * second : grain;
}

// The system's coarse clock, which stamps the files' times: nanoseconds.
qint64 coarseNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Waits, before a take-back writes, until its write gives the file a time
// other than the one its stamp holds. A file's times move by the step of the
// clock the system stamps them by (its coarse clock, a few milliseconds; two
// seconds on some file systems): a write within the step of the one before
// would leave the stamp as noted, and the next start would take the
// take-back for one never made. The step is the grain read off the times
// noted (timeGrain).
void waitUntilAWriteShows(const FileStamp &stamp)
{
    const qint64 step = timeGrain(stamp);
    for (;;) {
        const qint64 t = coarseNow();
        // Before the time noted (the clock set back, or a file system that
        // stamps finer than the coarse clock): a write now stamps another.
        if (t < stamp.changed || t >= stamp.changed + step)
            return;
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<qint64>(stamp.changed + step - t, 1000000)));
    }
}

// The time of last write a take-back's write of a figure gives its file, so
// that the next start knows whether anything wrote the file after it: a
// time the file's system keeps as it is (of its grain), after the time the
// file holds, and before any time a write from now on can stamp (each
// stamps its own, at least the system's coarse clock now). It waits, at
// most two steps of the grain, until there is such a time.
qint64 markFor(const FileStamp &stamp)
{
    const qint64 grain = timeGrain(stamp);
    for (;;) {
        const qint64 t = coarseNow();
        const qint64 mark = (t / grain - 1) * grain;
        if (mark > stamp.modified || t < stamp.modified) // the clock set back: any time after the file's will do
            return std::max(mark, (stamp.modified / grain + 1) * grain);
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<qint64>(stamp.modified + 2 * grain - t + 1, 100000000)));
    }
}

// Makes the file hold what the take-back planned, for the step s, the
// change handed to noteFirst with the file's stamp before it is made: a
// change that keeps the file's length is written in place, where it goes.
// A figure moved back in place (the difference of a save, which others may
// also move) is marked, so that a write of another program after it is
// never taken for it.
void carryOut(DosFile &f, const QByteArray &all, const PlannedFile &planned, const UndoStep &s, const NoteTakeBack &noteFirst)
{
    const QByteArray &content = planned.content();
    if (!planned.removes() && content == all)
        return;
    TakeBackChange change = wholeRecords(changeBetween(all, content, planned.removes()), all, content, s);
    // The file's times as the disk holds them: a file not written since the
    // note shows them after a cut too.
    f.syncWhole();
    change.stamp = f.stamp();
    if (movesAFigure(s)) {
        // Only a station that may set the file's times marks its write, a
        // write in place; the file's other bytes are known by their digest.
        if (!planned.removes() && content.size() == all.size() && f.timesSettable())
            change.mark = markFor(*change.stamp);
        else
            change.unmarked = true;
        change.rest = digestOf(outsideTheChange(all, change, change.before.size()));
    }
    if (noteFirst) {
        noteFirst(change);
        waitUntilAWriteShows(*change.stamp);
    }
    if (change.mark)
        f.markNextWrite(*change.mark);
    if (planned.removes())
        f.removeFile();
    else if (content.size() == all.size())
        f.write(change.at, change.after);
    else
        f.replaceAll(content);
}
} // namespace

QString takeBackStep(const QString &dosFolder, const UndoStep &s, uid_t owner, const NoteTakeBack &noteFirst)
{
    if (s.kind == UndoStep::Kind::Whole || s.kind == UndoStep::Kind::Removed) {
        takeBackRewrite(dosFolder, s, owner);
        return {};
    }
    if (s.bytes.isEmpty() || !dosFileExists(dosFolder, s.file))
        return {};
    DosFile f(dosPath(dosFolder, s.file));
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    // A take-back of this write was cut short: made, it is not made again.
    bool elsewhereToo = true;
    if (s.takingBack) {
        switch (whetherMade(all, f.stamp(), *s.takingBack, s)) {
        case Made::Yes:
            return {};
        case Made::NotCut:
            // Its bytes are in: the file cut to its length finishes it.
            f.replaceAll(all.left(s.takingBack->sizeBefore - s.takingBack->before.size() + s.takingBack->after.size()));
            return {};
        case Made::No:
            break;
        case Made::Unknown:
            // The file changed since: a figure may have lost the save's
            // change or not; a line or record goes only from its place.
            if (s.kind == UndoStep::Kind::Minutes)
                return minutesMayStay(f.name(), s.bytes.left(kMinutesLength), bookedBy(s), howItReads(all, *s.takingBack, s));
            if (s.kind == UndoStep::Kind::Figures) {
                const auto moved = movedFiguresNamed(s.codec);
                return moved ? figuresMayStay(f.name(), s, *moved, howItReads(all, *s.takingBack, s)) : QString();
            }
            elsewhereToo = false;
            break;
        }
    }
    PlannedFile planned(f, all);
    QString notice;
    switch (s.kind) {
    case UndoStep::Kind::Line:
        takeBackLine(planned, all, s, owner, elsewhereToo);
        break;
    case UndoStep::Kind::Minutes:
        notice = takeBackMinutes(planned, all, s, owner);
        break;
    case UndoStep::Kind::Figures:
        notice = takeBackFigures(planned, all, s);
        break;
    case UndoStep::Kind::Counted:
        takeBackCounted(planned, all, s, owner, elsewhereToo);
        break;
    case UndoStep::Kind::Record:
        // A record rewritten in place goes back only while nothing has
        // written over it: a later write is another save's, which stays.
        if (all.mid(s.offset, s.bytes.size()) == s.bytes)
            planned.write(s.offset, s.was);
        else if (!s.done && withoutPiece(all, s.offset, s.bytes, s.was))
            planned.write(s.offset, s.was); // it stopped part way
        break;
    case UndoStep::Kind::Whole:
    case UndoStep::Kind::Removed:
        break;
    }
    carryOut(f, all, planned, s, noteFirst);
    return notice;
}

} // namespace dk::dos
