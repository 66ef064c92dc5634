// Taking one write of a save back out of a DOS file. Each kind of write
// says how its records read now and what the file holds once the save's
// change is out of it (UndoReadings.cpp); what the start knows of the write
// and of the file since decides, through one table (TakeBackTable.h),
// whether the change comes out, stays, or is told.
#include "DosError.h"
#include "DosFile.h"
#include "EmplMinutesFile.h"
#include "FileMarks.h"
#include "StockFile.h"
#include "TakeBackTable.h"
#include "UndoJournal.h"
#include "UndoReadings.h"

#include "database/ErrorLog.h"
#include "database/ProgramState.h"

#include <QCryptographicHash>

#include <algorithm>

namespace dk::dos {

using takeback::Act;
using takeback::Class;
using takeback::Pending;
using takeback::Reads;
using takeback::Since;
using takeback::Why;

namespace {
// ---- What the start tells -------------------------------------------------

// The words of a record told, after what it may hold (what).
QString toldWords(const QString &what, Why why)
{
    const QString head =
        QStringLiteral("A save cut short by the end of a program may have left its change in a DOS file: %1. ").arg(what);
    switch (why) {
    case Why::SameBytes:
        return head + QStringLiteral("It reads as the save wrote it, but the save's write was never noted as made and the file has "
                                     "been written since, so whether those bytes are the save's or the same bytes written by the "
                                     "DOS version cannot be told, and the record is left as it is. Check it with the DOS version "
                                     "and correct it there if need be.");
    case Why::MovedSince:
        return head + QStringLiteral("Another program wrote that record before the save's change could be taken out, and whether "
                                     "the change had reached it cannot be known, so the record is left as it is. Check it with "
                                     "the DOS version and correct it there if need be.");
    case Why::NotFound:
        return head + QStringLiteral("Another program changed the file where the save had changed it, so whether the save's change "
                                     "is still there cannot be told, and the file is left as it is. Check it with the DOS version "
                                     "and correct it there if need be.");
    case Why::TakeBackReadsAsFound:
        return head + QStringLiteral("The change was being taken out when a program ended again. The record reads as it did before "
                                     "the take-back, but the file has changed since the take-back was noted, and whether the DOS "
                                     "version wrote it since cannot be told, so the record is left as it is. Unless the DOS version "
                                     "changed that record meanwhile, it still holds the change: check it with the DOS version and "
                                     "correct it there if need be.");
    case Why::TakeBackReadsAsMade:
        return head + QStringLiteral("The change was being taken out when a program ended again. The record reads as the take-back "
                                     "writes it, but the file has changed since the take-back was noted, and whether the take-back "
                                     "alone wrote it or the DOS version too cannot be told, so the record is left as it is. Unless "
                                     "the DOS version changed that record meanwhile, it is right.");
    case Why::TakeBackOtherwise:
        return head + QStringLiteral("The change was being taken out when a program ended again, and another program has written "
                                     "that record since, so whether the change is still there cannot be told, and the record is "
                                     "left as it is. Check it with the DOS version and correct it there if need be.");
    case Why::Nothing:
        break;
    }
    return head;
}

// ---- Whether the file was written since -----------------------------------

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

// Whether the file, the take-back's records reading as before it (found)
// or as it writes them, was written since its note elsewhere than there:
// its other bytes are not those noted, or it holds more. Unknown where no
// digest was noted.
Since whereWritten(const QByteArray &now, const TakeBackChange &c, bool found)
{
    if (!c.rest)
        return Since::Unknown;
    const qint64 changed = found ? c.before.size() : c.after.size();
    const bool elsewhere = now.size() != c.at + changed + (c.sizeBefore - c.at - c.before.size()) ||
                           digestOf(outsideTheChange(now, c, changed)) != *c.rest;
    return elsewhere ? Since::Elsewhere : Since::Place;
}

// Whether anything but the program's own writes wrote the file since a
// save's write was noted: its records reading as written (the write landed:
// the file's time its mark) or as before (it did not: the file's times as
// noted), then each later write of the program's, landed or not, leading
// to the times the file holds now. A time of last write the program set
// (a mark) no other write gives a file; any other time is known by the
// whole stamp.
Since sinceTheSave(const UndoStep &s, Reads reads, const FileStamp &now, const LaterWrites &later)
{
    if (!s.stamp || !later || (reads != Reads::With && reads != Reads::Without))
        return Since::Unknown;
    struct Time {
        FileStamp stamp;
        bool mark = false; // only the time of last write counts
        bool any = false;  // a file made anew: whatever its times
    };
    QList<Time> may;
    if (reads == Reads::With) {
        if (!s.mark)
            return Since::Unknown;
        may << Time{{0, *s.mark, 0}, true};
    } else {
        may << Time{*s.stamp, false};
    }
    const auto match = [&](const FileStamp &t) -> std::optional<Time> {
        for (const Time &m : std::as_const(may))
            if (m.any ? true : m.mark ? t.modified == m.stamp.modified : t == m.stamp)
                return Time{t, m.mark && !m.any, false};
        return std::nullopt;
    };
    for (const LaterWrite &w : *later) {
        if (w.made) {
            const bool noStamp = w.before == FileStamp{};
            may = {noStamp ? Time{{}, false, true} : Time{w.before, w.markedBefore, false}};
        } else {
            const std::optional<Time> before = match(w.before);
            if (!before)
                return Since::Unknown;
            may = {*before};
        }
        if (w.mark)
            may << Time{{0, *w.mark, 0}, true};
    }
    return match(now) ? Since::None : Since::Unknown;
}

// The same for a take-back begun (c): its records reading as it found them
// (it never wrote: the file's stamp as noted) or as it writes them (it
// did: the file's time its mark, or, noted by an earlier version of the
// program without a mark, the length it left).
Since sinceTheTakeBack(const TakeBackChange &c, Reads reads, const QByteArray &now, const FileStamp &stamp)
{
    if (reads == Reads::With) {
        // A take-back that marks its write marked the file at its note too:
        // the time of last write alone tells then.
        if (c.stamp && (c.mark ? c.stamp->modified == stamp.modified : *c.stamp == stamp) && now.size() == c.sizeBefore)
            return Since::None;
        return whereWritten(now, c, true);
    }
    if (reads != Reads::Without)
        return Since::Unknown;
    const bool inPlace = !c.removes && c.before.size() == c.after.size();
    const qint64 sizeAfter = c.sizeBefore - c.before.size() + c.after.size();
    if (c.mark ? stamp.modified == *c.mark : (inPlace ? !c.unmarked : !c.removes && now.size() == sizeAfter))
        return Since::None;
    return whereWritten(now, c, false);
}

// ---- A take-back begun, as its note says ----------------------------------

// Whether two records of a figure's file are of one day (an employee's
// minutes) or of one item (a stock item's figures).
bool sameRecord(const QByteArray &a, const QByteArray &b, const UndoStep &s)
{
    if (s.kind == UndoStep::Kind::Minutes)
        return dayOfMinutes(a) == dayOfMinutes(b);
    const auto moved = movedFiguresNamed(s.codec);
    return !moved || fieldBytes(a, moved->key) == fieldBytes(b, moved->key);
}

// A change that puts bytes in and cuts the file shorter, running to its
// end, made in part: its bytes put in, the file not yet cut to its length.
// (A change that only cuts the file, made in part, is not made.)
bool putInNotCut(const QByteArray &now, const TakeBackChange &c)
{
    const qint64 sizeAfter = c.sizeBefore - c.before.size() + c.after.size();
    return !c.removes && !c.after.isEmpty() && c.at + c.before.size() == c.sizeBefore && sizeAfter < c.sizeBefore &&
           now.size() == c.sizeBefore &&
           now.mid(c.at) == c.after + c.before.mid(c.after.size());
}

// How a figure's records read against the change its take-back noted: as
// before it, as it writes them (a record it took out, a day the save
// appended, no longer stands after what it kept), or moved since.
Reads figureAgainstTakeBack(const QByteArray &now, const TakeBackChange &c, const UndoStep &s)
{
    if (now.mid(c.at, c.before.size()) == c.before)
        return Reads::With;
    if (c.before.size() < c.after.size() || now.mid(c.at, c.after.size()) != c.after)
        return Reads::Moved;
    if (c.before.size() == c.after.size())
        return Reads::Without;
    const QByteArray gone = c.before.mid(c.after.size(), s.recordLength);
    const QByteArray there = now.mid(c.at + c.after.size(), s.recordLength);
    return there.size() == gone.size() && sameRecord(there, gone, s) ? Reads::Moved : Reads::Without;
}

// The file once the change the take-back noted is made.
QByteArray withTheChange(const QByteArray &now, const TakeBackChange &c)
{
    if (putInNotCut(now, c))
        return now.left(c.sizeBefore - c.before.size() + c.after.size());
    QByteArray out = now;
    out.replace(c.at, c.before.size(), c.after);
    return out;
}

// ---- Carrying it out ------------------------------------------------------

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

// Makes the file hold content (or go: removes), for the step s, the change
// handed to noteFirst with the file's stamp before it is made: a change
// that keeps the file's length is written in place, where it goes. Its
// write is marked where the station may set the file's times, so that a
// write of another program after it is never taken for it; a figure's file
// is known again by the digest of its other bytes too.
void carryOut(DosFile &f, const QByteArray &all, const QByteArray &content, bool removes, const UndoStep &s, Class kind,
              const NoteTakeBack &noteFirst)
{
    if (!removes && content == all)
        return;
    TakeBackChange change = wholeRecords(changeBetween(all, removes ? QByteArray() : content, removes), all, content, s);
    // The file's times as the disk holds them: a file not written since the
    // note shows them after a cut too. Where the station may set them, the
    // note's time is a mark of its own, which no other write gives a file,
    // and its write's the next.
    const bool marks = !removes && f.timesSettable();
    if (marks)
        f.markNow(markFor(f.stamp()));
    f.syncWhole();
    change.stamp = f.stamp();
    if (marks)
        change.mark = markFor(*change.stamp);
    else
        change.unmarked = true;
    if (kind == Class::Figure)
        change.rest = digestOf(outsideTheChange(all, change, change.before.size()));
    if (noteFirst) {
        noteFirst(change);
        waitUntilAWriteShows(*change.stamp);
    }
    if (change.mark)
        f.markNextWrite(*change.mark);
    if (removes)
        f.removeFile();
    else if (content.size() == all.size())
        f.write(change.at, change.after);
    else
        f.replaceAll(content);
}

// A file the save removed, missing still: made again with what it held,
// its making noted first (a change from nothing), its write marked.
void makeAgain(const QString &dosFolder, const UndoStep &s, const NoteTakeBack &noteFirst)
{
    DosFile f(dosPath(dosFolder, s.file));
    DosFile::Lock lock = f.lockWhole();
    if (f.size() != 0)
        return;
    // A file made that its write cannot fill (a full disk) goes again.
    if (s.was.isEmpty())
        f.keep();
    TakeBackChange change{0, 0, {}, s.was};
    change.stamp = f.stamp();
    if (f.timesSettable())
        change.mark = markFor(*change.stamp);
    else
        change.unmarked = true;
    if (noteFirst) {
        noteFirst(change);
        waitUntilAWriteShows(*change.stamp);
    }
    if (change.mark)
        f.markNextWrite(*change.mark);
    f.write(0, s.was);
}
} // namespace

QString takeBackStep(const QString &dosFolder, const UndoStep &s, uid_t owner, const NoteTakeBack &noteFirst, const LaterWrites &later)
{
    const KindOfWrite &kind = kindOfWrite(s.kind);
    const Pending pending = s.takingBack ? Pending::TakeBack : s.done ? Pending::None : Pending::Save;
    const bool rewrite = s.kind == UndoStep::Kind::Whole || s.kind == UndoStep::Kind::Removed;
    if (!dosFileExists(dosFolder, s.file)) {
        // A file gone holds nothing of anyone's: a file the save removed
        // comes back; anything else written into a file that went is gone
        // with it.
        const Look look = kind.read(std::nullopt, s, pending == Pending::None);
        if (look.reads == Reads::Alone && s.kind == UndoStep::Kind::Removed)
            makeAgain(dosFolder, s, noteFirst);
        return {};
    }
    if (!rewrite && s.bytes.isEmpty())
        return {};
    DosFile f(dosPath(dosFolder, s.file));
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    const FileStamp stamp = f.stamp();

    Look look;
    Since since = Since::Unknown;
    if (pending == Pending::TakeBack) {
        const TakeBackChange &c = *s.takingBack;
        if (putInNotCut(all, c))
            look.reads = Reads::Alone;
        else if (kind.cls == Class::Figure)
            look.reads = figureAgainstTakeBack(all, c, s);
        else
            look = kind.read(all, s, false);
        since = sinceTheTakeBack(c, look.reads, all, stamp);
    } else {
        look = kind.read(all, s, pending == Pending::None);
        if (pending == Pending::Save)
            since = sinceTheSave(s, look.reads, stamp, later);
    }

    const takeback::Judgement j = takeback::judge(pending, look.reads, since, kind.cls);
    QByteArray content;
    switch (j.act) {
    case Act::Leave:
        if (look.reads == Reads::Gone && !look.log.isEmpty())
            writeErrorLog(state().errorLog, 0, look.log, QStringLiteral("DOS files"));
        return {};
    case Act::Tell:
        return toldWords(kind.what(f.name(), s), j.why);
    case Act::Finish:
        if (s.takingBack->removes) {
            carryOut(f, all, {}, true, s, kind.cls, noteFirst);
            return {};
        }
        content = withTheChange(all, *s.takingBack);
        break;
    case Act::TakeOut:
        content = look.out;
        break;
    }
    // A file the save made goes when nothing is left of it (its bytes were
    // those the save wrote), and only when it is the save's own: the file of
    // the user whose run kept the journal (owner), under one name. Any other
    // is left empty, as it was before the save.
    const bool removes = content.isEmpty() && s.created && f.owner() == owner && f.links() == 1;
    carryOut(f, all, content, removes, s, kind.cls, noteFirst);
    return {};
}

} // namespace dk::dos
