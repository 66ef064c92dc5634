// Taking one write of a save back out of a DOS file: where the write is
// still as it was made, its bytes give way to what they replaced; where
// other writes came after it, only its own part comes out.
#include "DosError.h"
#include "DosFile.h"
#include "DosFormat.h"
#include "EmplMinutesFile.h"
#include "HeaderFile.h"
#include "UndoJournal.h"

namespace dk::dos {

namespace {
// Makes the file hold content; a file the save made goes when nothing is
// left of it.
void rewrite(DosFile &f, DosFile::Lock &lock, const QByteArray &content, bool created)
{
    if (content.isEmpty() && created) {
        const QString path = f.path();
        lock.release();
        f.close();
        removeDosFile(path);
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

// A line added at the end of a day file.
void takeBackLine(DosFile &f, DosFile::Lock &lock, QByteArray all, const UndoStep &s)
{
    const qint64 n = s.bytes.size();
    qint64 at = all.mid(s.offset, n) == s.bytes ? s.offset : -1;
    // Lines taken out before it since moved it: an identical line is as good.
    if (at < 0 && s.done)
        at = lastPlaceOf(all, s.bytes, n, 0);
    if (at < 0)
        return;
    all.replace(at, n, s.was);
    rewrite(f, lock, all, s.created);
}

// The employee's day in the minutes file.
void takeBackMinutes(DosFile &f, DosFile::Lock &lock, QByteArray all, const UndoStep &s)
{
    const QByteArray now = all.mid(s.offset, s.bytes.size());
    if (now == s.bytes) {
        all.replace(s.offset, s.bytes.size(), s.was);
        rewrite(f, lock, all, s.created);
        return;
    }
    // Another booking of the day was added to the record since: only this
    // booking's minutes come off.
    if (!s.done || now.size() != s.bytes.size() || dayOfMinutes(now) != dayOfMinutes(s.bytes))
        return;
    const double mine = minutesIn(s.bytes) - (s.was.size() == s.bytes.size() ? minutesIn(s.was) : 0.0);
    f.write(s.offset, minutesRecord(fieldText(now, 0, 6), minutesIn(now) - mine, f.name()));
}

// Records added after those the header counts, and the header raised.
void takeBackCounted(DosFile &f, DosFile::Lock &lock, QByteArray all, const UndoStep &s)
{
    const qint64 length = s.recordLength;
    const qint64 n = s.bytes.size();
    const qint64 records = n / length;
    const bool there = all.mid(s.offset, n) == s.bytes;
    // A file the save made, with nothing after its records: as it was.
    if (there && s.created && all.size() == s.offset + n) {
        rewrite(f, lock, s.header, true);
        return;
    }
    const HeaderCodec codec = lastRecordCodec(int(length));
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
    } else if (!there && s.done && last > records) {
        // Records taken out before them since moved them: an identical run is as good.
        const qint64 at = lastPlaceOf(all.left(last * length), s.bytes, length, length);
        if (at < 0)
            return;
        all.remove(at, n);
        lowerHeader();
    } else {
        return;
    }
    rewrite(f, lock, all, s.created);
}
} // namespace

void takeBackStep(const QString &dosFolder, const UndoStep &s)
{
    if (s.bytes.isEmpty() || !dosFileExists(dosFolder, s.file))
        return;
    DosFile f(dosPath(dosFolder, s.file));
    DosFile::Lock lock = f.lockWhole();
    const QByteArray all = f.readAll();
    switch (s.kind) {
    case UndoStep::Kind::Line:
        takeBackLine(f, lock, all, s);
        break;
    case UndoStep::Kind::Minutes:
        takeBackMinutes(f, lock, all, s);
        break;
    case UndoStep::Kind::Counted:
        takeBackCounted(f, lock, all, s);
        break;
    case UndoStep::Kind::Record:
        // Figures of the database: they go back only while nothing has written over them.
        if (all.mid(s.offset, s.bytes.size()) == s.bytes)
            f.write(s.offset, s.was);
        break;
    }
}

} // namespace dk::dos
