#include "UndoJournal.h"
#include "DosError.h"
#include "DosFile.h"
#include "FileMarks.h"
#include "StockFile.h"
#include "WriteBack.h"

#include "database/ErrorLog.h"
#include "database/NeededNames.h"
#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/files/DiskSync.h"
#include "platform/files/OfdLock.h"
#include "platform/files/PlainFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMap>
#include <QUuid>

#include <cerrno>

namespace dk::dos {

namespace {
// A journal is made as "dos-writes-<id>.new", locked, given its first line
// and then renamed to "dos-writes-<id>.journal": a ".journal" that is not
// locked is one its save left behind.
const QLatin1String kPrefix("dos-writes-");
const QLatin1String kOpen(".journal");
const QLatin1String kNew(".new");

// The rows by which journals of saves other than the time card's know
// that their saves committed: one a journal, added by its save's
// transaction, removed once the journal is gone.
const QString kMarks = dosWriteMarksTableName();

db::TableDef marksLayout()
{
    db::TableDef t;
    t.name = kMarks;
    t.fields << db::FieldDef::text(QStringLiteral("JOURNAL"), 64);
    t.indexes << db::IndexDef{QStringLiteral("JOURNAL"), {QStringLiteral("JOURNAL")}, true, true};
    return t;
}

// The journal the writes of this thread are noted in, and whether a
// writer has noted them already.
thread_local UndoJournal::Recording *t_recording = nullptr;
thread_local int t_quiet = 0;

QString folderOf(db::Database &db)
{
    return QFileInfo(db.path()).absolutePath() + QLatin1Char('/');
}

// The MODA row's values by which a journal knows its save committed: a
// row of another save that took the same key after a rollback differs in
// them (the time stamp, or the moment of a paper booking).
QByteArray fingerprint(const db::Row &moda)
{
    QStringList parts;
    for (const char *column : {"ID", "EMPLID", "DATE", "JOB", "LOGINTIME", "MATLCODE", "QTY", "TIMESTAMP"})
        parts << moda.value(QString::fromLatin1(column)).toString();
    return parts.join(QLatin1Char('\x1f')).toUtf8();
}

const char *kindName(UndoStep::Kind k)
{
    switch (k) {
    case UndoStep::Kind::Line: return "line";
    case UndoStep::Kind::Counted: return "counted";
    case UndoStep::Kind::Minutes: return "minutes";
    case UndoStep::Kind::Figures: return "figures";
    case UndoStep::Kind::Record: return "record";
    case UndoStep::Kind::Whole: return "whole";
    case UndoStep::Kind::Removed: return "removed";
    }
    return "line";
}

// A step's line: its fields, then, where it was noted with its file's
// stamp, the stamp and the mark of its write ("-" for none).
QByteArray stepLine(const UndoStep &s)
{
    QByteArray line = QByteArray("step ") + kindName(s.kind) + ' ' + s.file.toUtf8().toBase64() + ' ' + QByteArray::number(s.offset) +
                      ' ' + QByteArray::number(s.recordLength) + ' ' + (s.created ? '1' : '0') + ' ' + s.bytes.toBase64() + ' ' +
                      s.was.toBase64() + ' ' + s.header.toBase64() + ' ' + s.codec.toBase64();
    if (s.stamp)
        line += ' ' + QByteArray::number(s.stamp->inode) + ' ' + QByteArray::number(s.stamp->modified) + ' ' +
                QByteArray::number(s.stamp->changed) + ' ' + (s.mark ? QByteArray::number(*s.mark) : QByteArray("-"));
    return line + '\n';
}

// Adds a line at the end of the journal, which ends with a whole line (a
// take-back first cuts off what a cut left of a line). A line that a later
// write counts on (a note of a write before it is made) goes with Durable:
// on the disk before the write. Lines that note a write as made or taken
// back need no sync of their own: one lost sends the next take-back down
// the road of a write not known to be made, which judges by what the file
// holds.
enum class Line { Durable, Cached };
void appendLine(DosFile &journal, const QByteArray &line, Line kind = Line::Cached)
{
    UndoJournal::Quiet quiet;
    WrittenFiles::Unwatched unwatched;
    journal.write(journal.size(), line);
    if (kind == Line::Durable)
        journal.sync();
}

// A journal as read back: by the MODA row of a time-card booking, or by
// a row of its own (mark).
struct Journal {
    qint64 modaId = 0;
    QByteArray fingerprint;
    QString mark;
    QList<UndoStep> steps;
    // What its take-back could not know, one notice a step at most, in the
    // order of the steps.
    QMap<int, QString> notices;
    // Whether its first line is a journal's: a file whose first line is
    // not the program did not write, whatever its name.
    bool isJournal = false;
    // The DOS files its lines name, every line that names one, read whole
    // or not: while it cannot be taken back, they are not loaded.
    QStringList files;
    // Why it cannot be read whole ("" when it can).
    QString damage;
    // The length of its whole lines: what follows (a line a cut kept in
    // part, or lines after a hole) was never on the disk whole.
    qsizetype whole = 0;
};

std::optional<QByteArray> fromBase64(const QByteArray &text)
{
    const auto r = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return r.decoded;
}

// The line that notes a take-back's change of a step's file before it is
// made, the file's stamp and the take-back's mark last.
QByteArray takingBackLine(qsizetype step, const TakeBackChange &c)
{
    QByteArray line = "undoing " + QByteArray::number(step) + ' ' + QByteArray::number(c.at) + ' ' + QByteArray::number(c.sizeBefore) +
                      ' ' + (c.removes ? '1' : '0') + ' ' + c.before.toBase64() + ' ' + c.after.toBase64();
    if (c.stamp)
        line += ' ' + QByteArray::number(c.stamp->inode) + ' ' + QByteArray::number(c.stamp->modified) + ' ' +
                QByteArray::number(c.stamp->changed);
    if (c.stamp && c.mark)
        line += ' ' + QByteArray::number(*c.mark);
    else if (c.stamp && (c.unmarked || c.rest))
        line += " -";
    if (c.stamp && c.rest)
        line += ' ' + c.rest->toBase64();
    return line + '\n';
}

// A take-back's change as its line notes it (its fields after the step's
// number); an earlier version of the program noted no stamp, nor a mark,
// nor the digest of a figure's file.
std::optional<TakeBackChange> takingBackOf(const QList<QByteArray> &f)
{
    bool atOk = false, sizeOk = false;
    TakeBackChange c;
    c.at = f.value(2).toLongLong(&atOk);
    c.sizeBefore = f.value(3).toLongLong(&sizeOk);
    const auto before = fromBase64(f.value(5)), after = fromBase64(f.value(6));
    if ((f.size() != 7 && f.size() != 10 && f.size() != 11 && f.size() != 12) || !atOk || !sizeOk || !before || !after ||
        (f[4] != "0" && f[4] != "1") || c.at < 0 || c.sizeBefore > kMaxDosFileSize || c.at + before->size() > c.sizeBefore)
        return std::nullopt;
    if (f.size() >= 10) {
        bool inodeOk = false, modifiedOk = false, changedOk = false;
        c.stamp = FileStamp{f[7].toULongLong(&inodeOk), f[8].toLongLong(&modifiedOk), f[9].toLongLong(&changedOk)};
        if (!inodeOk || !modifiedOk || !changedOk)
            return std::nullopt;
    }
    if (f.size() >= 11 && f[10] == "-") {
        c.unmarked = true;
    } else if (f.size() >= 11) {
        bool markOk = false;
        c.mark = f[10].toLongLong(&markOk);
        if (!markOk)
            return std::nullopt;
    }
    if (f.size() == 12) {
        c.rest = fromBase64(f[11]);
        if (!c.rest || c.rest->isEmpty())
            return std::nullopt;
    }
    c.removes = f[4] == "1";
    c.before = *before;
    c.after = *after;
    return c;
}

std::optional<UndoStep> stepOf(const QList<QByteArray> &f)
{
    if (f.size() != 9 && f.size() != 10 && f.size() != 14)
        return std::nullopt;
    UndoStep s;
    if (f[1] == "line")
        s.kind = UndoStep::Kind::Line;
    else if (f[1] == "counted")
        s.kind = UndoStep::Kind::Counted;
    else if (f[1] == "minutes")
        s.kind = UndoStep::Kind::Minutes;
    else if (f[1] == "figures")
        s.kind = UndoStep::Kind::Figures;
    else if (f[1] == "record")
        s.kind = UndoStep::Kind::Record;
    else if (f[1] == "whole")
        s.kind = UndoStep::Kind::Whole;
    else if (f[1] == "removed")
        s.kind = UndoStep::Kind::Removed;
    else
        return std::nullopt;
    bool offsetOk = false, lengthOk = false;
    s.offset = f[3].toLongLong(&offsetOk);
    s.recordLength = f[4].toInt(&lengthOk);
    const auto file = fromBase64(f[2]), bytes = fromBase64(f[6]), was = fromBase64(f[7]), header = fromBase64(f[8]);
    const auto codec = f.size() >= 10 ? fromBase64(f[9]) : std::optional<QByteArray>(QByteArray());
    if (!offsetOk || !lengthOk || !file || !bytes || !was || !header || !codec || s.offset < 0 || s.offset > kMaxDosFileSize ||
        s.recordLength < 0 || s.recordLength > 65536 || (f[5] != "0" && f[5] != "1"))
        return std::nullopt;
    const bool figures = s.kind == UndoStep::Kind::Figures;
    if ((s.kind == UndoStep::Kind::Counted || s.kind == UndoStep::Kind::Minutes || figures) && s.recordLength == 0)
        return std::nullopt;
    if (figures ? !movedFiguresNamed(*codec)
                : !codec->isEmpty() && (s.recordLength == 0 || !headerCodecNamed(*codec, s.recordLength)))
        return std::nullopt;
    if (f.size() == 14) {
        bool inodeOk = false, modifiedOk = false, changedOk = false, markOk = f[13] == "-";
        s.stamp = FileStamp{f[10].toULongLong(&inodeOk), f[11].toLongLong(&modifiedOk), f[12].toLongLong(&changedOk)};
        if (!markOk)
            s.mark = f[13].toLongLong(&markOk);
        if (!inodeOk || !modifiedOk || !changedOk || !markOk)
            return std::nullopt;
    }
    s.file = QString::fromUtf8(*file);
    // A step names a file of the DOS folder by its name alone: a path, ".."
    // or a name no DOS file has refuses the journal whole.
    try {
        checkDosName(s.file, QStringLiteral("file"));
    } catch (const DosRefusal &) {
        throw DosRefusal(QStringLiteral("names \"%1\", which is not a file of the DOS folder").arg(s.file));
    }
    s.created = f[5] == "1";
    s.bytes = *bytes;
    s.was = *was;
    s.header = *header;
    s.codec = *codec;
    return s;
}

// The DOS files that the step lines name, each that names a file of the
// DOS folder, whether the rest of its line can be read or not.
QStringList filesNamed(const QList<QByteArray> &lines)
{
    QStringList names;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split(' ');
        const auto file = f.size() > 2 && f[0] == "step" ? fromBase64(f[2]) : std::nullopt;
        if (!file)
            continue;
        const QString name = QString::fromUtf8(*file);
        try {
            checkDosName(name, QStringLiteral("file"));
        } catch (const DosRefusal &) {
            continue;
        }
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

// Whether a line is the first line of a journal, read into j when it is.
bool readHead(const QByteArray &line, Journal &j)
{
    const QList<QByteArray> f = line.split(' ');
    if (f.size() == 2 && f[0] == "mark") {
        const auto mark = fromBase64(f[1]);
        if (!mark || mark->isEmpty())
            return false;
        j.mark = QString::fromUtf8(*mark);
        return true;
    }
    bool ok = false;
    const auto print = f.size() == 3 && f[0] == "moda" ? fromBase64(f[2]) : std::nullopt;
    j.modaId = f.value(1).toLongLong(&ok);
    if (!ok || !print)
        return false;
    j.fingerprint = *print;
    return true;
}

// The journal's whole lines; a line cut short by a kill is the last, and
// the write it announced was not begun. A file whose first line is not a
// journal's is none; a later line that is not what a journal holds is a
// damaged journal (damage says which).
Journal readJournal(const QByteArray &all)
{
    // Bytes the system never wrote (a hole a cut left where lines not yet
    // synced were to go) end what reached the disk: no line after them was
    // synced, nor was any write they announce made.
    const qsizetype hole = all.indexOf('\0');
    const QByteArray read = hole < 0 ? all : all.left(hole);
    QList<QByteArray> lines = read.split('\n');
    lines.removeLast(); // after the last line break: nothing, or a line cut short
    Journal j;
    j.whole = read.lastIndexOf('\n') + 1;
    if (lines.isEmpty() || !readHead(lines.first(), j)) {
        j.damage = QStringLiteral("its first line does not say which save it belongs to");
        return j;
    }
    j.isJournal = true;
    j.files = filesNamed(lines);
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        bool ok = false;
        if (f.size() == 2 && (f[0] == "done" || f[0] == "undone")) {
            const int n = f[1].toInt(&ok);
            ok = ok && n >= 0 && n < j.steps.size();
            if (ok)
                (f[0] == "done" ? j.steps[n].done : j.steps[n].undone) = true;
        } else if ((f.size() == 7 || f.size() == 10 || f.size() == 11 || f.size() == 12) && f[0] == "undoing") {
            const int n = f[1].toInt(&ok);
            const auto change = takingBackOf(f);
            ok = ok && n >= 0 && n < j.steps.size() && change;
            if (ok)
                j.steps[n].takingBack = *change;
        } else if (f.size() == 3 && f[0] == "notice") {
            const int n = f[1].toInt(&ok);
            const auto text = fromBase64(f[2]);
            ok = ok && n >= 0 && n < j.steps.size() && text && !text->isEmpty();
            if (ok)
                j.notices.insert(n, QString::fromUtf8(*text));
        } else if (f.value(0) == "step") {
            std::optional<UndoStep> s;
            try {
                s = stepOf(f);
            } catch (const DosRefusal &r) {
                j.damage = QStringLiteral("its step on line %1 %2").arg(i + 1).arg(r.message());
                return j;
            }
            ok = s.has_value();
            if (ok)
                j.steps << *s;
        }
        if (!ok) {
            j.damage = QStringLiteral("line %1 is not a line of a journal").arg(i + 1);
            return j;
        }
    }
    return j;
}

bool committed(db::Database &db, const Journal &j)
{
    if (!j.mark.isEmpty())
        return db.hasTable(kMarks) && db.first(QStringLiteral("SELECT 1 FROM DOSWRITES WHERE JOURNAL = ?"), {j.mark});
    const auto row = db.first(QStringLiteral("SELECT * FROM MODA WHERE ID = ?"), {j.modaId});
    return row && fingerprint(*row) == j.fingerprint;
}

// The rows of journals that are gone, whose saves committed: nothing
// looks for them any more. A failure leaves them for a later look.
void tidyMarks(db::Database &db, const QString &folder)
{
    try {
        if (!db.hasTable(kMarks))
            return;
        QStringList gone;
        for (const db::Row &r : db.query(QStringLiteral("SELECT JOURNAL FROM DOSWRITES"))) {
            const QString name = r.text(QStringLiteral("JOURNAL"));
            if (!QFileInfo::exists(folder + name + kOpen) && !QFileInfo::exists(folder + name + kNew))
                gone << name;
        }
        // Their journals' absence on the disk first: a journal that a cut
        // brought back without its row would have its committed save's
        // writes taken back.
        if (gone.isEmpty() || files::syncNamesIn(folder) != 0)
            return;
        for (const QString &name : std::as_const(gone))
            db.exec(QStringLiteral("DELETE FROM DOSWRITES WHERE JOURNAL = ?"), {name});
    } catch (const db::DbError &) {
    }
}

QStringList journalNames(const QString &folder)
{
    return dosFileNames(folder, isJournalName);
}

// Refuses (DosRefusal) a journal a step of which, not yet taken back,
// names anything in the DOS folder other than a regular file: a link, a
// FIFO, a device or a folder. Nothing of such a journal is taken back.
void checkStepFiles(const QList<UndoStep> &steps, const QString &dosFolder)
{
    for (const UndoStep &s : steps) {
        if (s.undone)
            continue;
        if (const QString why = files::whyNotPlain(dosPath(dosFolder, s.file)); !why.isEmpty())
            throw DosRefusal(QStringLiteral("it names a file of the DOS folder that is no DOS file: %1").arg(why));
    }
}

// The program's writes of step i's file after it (LaterWrite): the later
// steps' writes of that file, then their take-backs, the last step's first.
// A later step that made or removed the file, or was noted without its
// stamp, leaves it unknown.
LaterWrites laterWrites(const QList<UndoStep> &steps, qsizetype i)
{
    QList<LaterWrite> later;
    const auto sameFile = [&](qsizetype j) { return steps[j].file.compare(steps[i].file, Qt::CaseInsensitive) == 0; };
    for (qsizetype j = i + 1; j < steps.size(); ++j) {
        if (!sameFile(j))
            continue;
        if (steps[j].created && steps[j].kind == UndoStep::Kind::Whole && steps[j].was.isEmpty())
            later << LaterWrite{{}, std::nullopt, true};
        else if (!steps[j].stamp)
            return std::nullopt;
        else
            later << LaterWrite{*steps[j].stamp, steps[j].mark};
    }
    for (qsizetype j = steps.size() - 1; j > i; --j) {
        if (!sameFile(j) || !steps[j].takingBack)
            continue;
        const TakeBackChange &c = *steps[j].takingBack;
        if (!c.stamp)
            return std::nullopt;
        // A take-back writes only where it judged the file, and one that
        // marks its write marked the file at its note.
        const bool madeAgain = steps[j].kind == UndoStep::Kind::Removed && c.sizeBefore == 0;
        later << LaterWrite{*c.stamp, c.removes ? std::nullopt : c.mark, madeAgain || c.mark.has_value(), !madeAgain && c.mark};
    }
    return later;
}

// Takes back the writes not yet taken back, the last first, each noted
// when done so that a kill in the middle does not take one back twice,
// with the notice of what its take-back could not know (in notices too).
// A file a step made goes only when it is the file of the journal's owner.
void takeBackSteps(QList<UndoStep> &steps, const QString &dosFolder, DosFile &journal, QMap<int, QString> &notices)
{
    const uid_t owner = journal.owner();
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        if (steps[i].undone)
            continue;
        // Each change of a file is noted before it is made, so that a
        // take-back cut short is never made twice.
        const QString notice = takeBackStep(
            dosFolder, steps[i], owner,
            [&](const TakeBackChange &change) {
                appendLine(journal, takingBackLine(i, change), Line::Durable);
                steps[i].takingBack = change;
            },
            laterWrites(steps, i));
        steps[i].undone = true;
        const QByteArray n = QByteArray::number(i);
        // One write: the step is never noted as taken back without its notice.
        appendLine(journal, (notice.isEmpty() ? QByteArray() : "notice " + n + ' ' + notice.toUtf8().toBase64() + '\n') +
                                "undone " + n + '\n');
        if (!notice.isEmpty())
            notices.insert(int(i), notice);
    }
}

// What a journal that stays holds back, and what the user can do about it.
QString heldWords(const QString &path, const QStringList &files, bool refused)
{
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    if (files.isEmpty() && !refused)
        return QStringLiteral("No DOS file is held back because of it; each refresh tries again.");
    if (files.isEmpty())
        return QStringLiteral("It names no DOS file, so nothing is held back. Move it out of the folder %1 to end this message.").arg(folder);
    const QString held = QStringLiteral("no refresh loads the DOS files %1 names (%2); every other DOS file is loaded.")
                             .arg(refused ? QStringLiteral("it") : QStringLiteral("its journal"), files.join(QStringLiteral(", ")));
    if (refused)
        return QStringLiteral("While it stays, ") + held +
               QStringLiteral(" Check those files with the DOS version, then move the journal out of the folder %1 to have them "
                              "loaded again.")
                   .arg(folder);
    return QStringLiteral("Until it is, ") + held +
           QStringLiteral(" Each refresh tries again: once the cause above is mended, those files are loaded again.");
}

// A journal whose writes could not be taken back: it stays, and holds
// back the files it names.
QString cannotTakeBack(const QString &journal, const QString &why, const QStringList &files)
{
    return QStringLiteral("A booking cut short by the end of a program could not be taken out of the DOS files (%1): %2\n%3")
        .arg(journal, why, heldWords(journal, files, false));
}

// A journal that is not one the program trusts: nothing of it is taken
// back, and it stays where it is, named.
QString refusedJournal(const QString &journal, const QString &why, const QStringList &files)
{
    return QStringLiteral("The journal of DOS writes %1 is refused, nothing of it is taken back, and it is kept: %2. %3")
        .arg(journal, why, heldWords(journal, files, true));
}

// A file under a journal's name that the program did not write: it holds
// nothing back.
QString notAJournal(const QString &path, const QString &why)
{
    return QStringLiteral("The file %1 has the name of a journal of DOS writes, but it is not one of this program's: %2. No "
                          "booking was cut short: nothing is taken out of the DOS files because of it, and every DOS file is "
                          "loaded. Move it out of the folder %3 to end this message.")
        .arg(path, why, QFileInfo(path).absolutePath() + QLatin1Char('/'));
}

// A journal being made that its program left: it notes no write. Only a
// regular file is one. Its time is the wall clock's when it was made: one
// more than a minute away from now, either way (the clock set back since),
// was not made a moment ago.
bool leftWhileMade(const QString &path)
{
    return files::kindOf(path) == files::NameKind::Regular &&
           qAbs(QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime())) > 60;
}
} // namespace

UndoJournal::UndoJournal(db::Database &db, const db::Row &moda, const QString &dosFolder) : m_dosFolder(dosFolder)
{
    open(db, "moda " + QByteArray::number(moda.integer(QStringLiteral("ID"))) + ' ' + fingerprint(moda).toBase64() + '\n');
}

UndoJournal::UndoJournal(db::Database &db, const QString &dosFolder) : m_dosFolder(dosFolder)
{
    Quiet quiet;
    // A row of no transaction would say that the save committed at once.
    if (db.transactionDepth() == 0)
        throw DosError(51, QStringLiteral("Internal error (a journal of DOS writes needs its save's transaction)"));
    open(db, {});
    try {
        if (!db.hasTable(kMarks))
            db.createTable(marksLayout());
        db.insert(kMarks, {"JOURNAL"}, {QFileInfo(m_path).completeBaseName()});
    } catch (...) {
        m_file.reset();
        removeDosFile(m_path, Syncs::ByCaller);
        m_lock.release();
        throw;
    }
}

void UndoJournal::open(db::Database &db, const QByteArray &head)
{
    Quiet quiet;
    const QString name = kPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_path = folderOf(db) + name + kNew;
    // Locked from the start: a journal that is not locked is one its save left.
    if (!m_lock.acquire(m_path, files::OfdLock::Kind::Exclusive))
        throw DosError::fromErrno(errno, name + kNew);
    try {
        m_file = std::make_unique<DosFile>(m_path, DosFile::Mode::ReadWrite, Syncs::ByCaller);
        // It reaches the disk, and takes its name, with its first note.
        appendLine(*m_file, head.isEmpty() ? "mark " + name.toUtf8().toBase64() + '\n' : head);
    } catch (...) {
        m_file.reset();
        removeDosFile(m_path, Syncs::ByCaller);
        m_lock.release();
        throw;
    }
}

void UndoJournal::takeItsName()
{
    Quiet quiet;
    WrittenFiles::Unwatched unwatched;
    const QString named = m_path.left(m_path.size() - kNew.size()) + kOpen;
    // Its first line and note are on the disk: a journal is never found
    // without them. Its name is on the disk when the rename returns.
    const bool done = renameDosFile(m_path, named);
    const int failure = errno;
    // The folder may not be written after the rename: the words name the
    // file under the name it has.
    if (files::kindOf(named) == files::NameKind::Regular && files::kindOf(m_path) == files::NameKind::Absent)
        m_path = named;
    if (!done)
        throw DosError::fromErrno(failure, QFileInfo(m_path).fileName(), m_path);
    m_named = true;
}

UndoJournal::~UndoJournal() = default;

int UndoJournal::noteWrite(const UndoStep &step)
{
    appendLine(*m_file, stepLine(step), Line::Durable);
    if (!m_named)
        takeItsName();
    m_steps << step;
    return int(m_steps.size() - 1);
}

int UndoJournal::noteWrite(UndoStep step, DosFile &f)
{
    step.stamp = f.stamp();
    if (f.timesSettable())
        step.mark = markFor(*step.stamp);
    const int n = noteWrite(step);
    if (step.mark)
        f.markNextWrite(*step.mark);
    return n;
}

void UndoJournal::noteWritten(int step)
{
    m_steps[step].done = true;
    // Inside a save the write reaches the disk with the save's others: it
    // is noted as made once they are there (writtenOnDisk).
    if (WrittenFiles::syncsDeferred())
        m_notNoted << step;
    else
        appendLine(*m_file, "done " + QByteArray::number(step) + '\n');
}

void UndoJournal::writtenOnDisk()
{
    QByteArray lines;
    for (const int step : std::as_const(m_notNoted))
        lines += "done " + QByteArray::number(step) + '\n';
    m_notNoted.clear();
    if (!lines.isEmpty())
        appendLine(*m_file, lines);
}

void UndoJournal::notUnderItsName(const QString &file)
{
    QList<int> mine;
    for (int i = 0; i < m_steps.size(); ++i)
        if (!m_steps[i].undone && m_steps[i].kind != UndoStep::Kind::Removed && m_steps[i].file.compare(file, Qt::CaseInsensitive) == 0)
            mine << i;
    if (mine.isEmpty())
        return;
    QByteArray now;
    if (dosFileExists(m_dosFolder, file)) {
        Quiet quiet;
        WrittenFiles::Unwatched unwatched;
        now = DosFile(dosPath(m_dosFolder, file), DosFile::Mode::ReadOnly).readAll();
    }
    for (const int i : mine) {
        const UndoStep &s = m_steps[i];
        const bool held = s.kind == UndoStep::Kind::Whole ? now == s.bytes : !s.bytes.isEmpty() && now.mid(s.offset, s.bytes.size()) == s.bytes;
        if (held)
            return; // taken back from the file under the name as usual
    }
    for (const int i : mine) {
        appendLine(*m_file, "undone " + QByteArray::number(i) + '\n');
        m_steps[i].undone = true;
    }
}

void UndoJournal::finish()
{
    if (!m_file)
        return;
    Quiet quiet;
    // The save's commit is on the disk already (SaveJournal::save). Its
    // removal need not be: a journal a cut brings back names a save whose
    // commit it finds, and nothing is decided on its absence before that
    // is on the disk (tidyMarks).
    removeDosFile(m_path, Syncs::ByCaller);
    m_file.reset();
    m_lock.release();
}

void UndoJournal::takeBack()
{
    if (!m_file)
        return;
    Quiet quiet;
    WrittenFiles::Unwatched unwatched;
    if (!m_named) {
        // No write was made under it.
        m_file.reset();
        removeDosFile(m_path, Syncs::ByCaller);
        m_lock.release();
        return;
    }
    try {
        // Its notices stay in the journal for the next refresh to tell.
        QMap<int, QString> notices;
        takeBackSteps(m_steps, m_dosFolder, *m_file, notices);
    } catch (const std::exception &) {
        // What is left the next refresh takes back.
    }
    // The journal stays, unlocked, until the next refresh removes it: a
    // refresh that read the DOS files while this save was writing them
    // learns from it that what it read may have been taken back.
    m_file.reset();
    m_lock.release();
}

void UndoJournal::writeNoted(DosFile &f, const UndoStep &step)
{
    UndoJournal *journal = noting();
    const int n = journal ? journal->noteWrite(step, f) : -1;
    {
        Quiet quiet;
        f.write(step.offset, step.bytes);
    }
    if (journal)
        journal->noteWritten(n);
}

UndoJournal *UndoJournal::noting()
{
    if (t_quiet || !t_recording)
        return nullptr;
    return t_recording->m_make ? t_recording->m_make() : t_recording->m_journal;
}

bool UndoJournal::recording()
{
    return !t_quiet && t_recording && (t_recording->m_make || t_recording->m_journal);
}

UndoJournal::Recording::Recording(UndoJournal *journal) : m_journal(journal), m_outer(t_recording)
{
    t_recording = this;
}

UndoJournal::Recording::Recording(std::function<UndoJournal *()> make) : m_make(std::move(make)), m_outer(t_recording)
{
    t_recording = this;
}

UndoJournal::Recording::~Recording()
{
    t_recording = m_outer;
}

UndoJournal::Quiet::Quiet()
{
    ++t_quiet;
}

UndoJournal::Quiet::~Quiet()
{
    --t_quiet;
}

bool HeldBack::holds(const QString &file) const
{
    return files.contains(file, Qt::CaseInsensitive);
}

void HeldBack::add(const QString &problem, const QString &journal, const QStringList &named)
{
    problems << problem;
    journals << journal;
    for (const QString &f : named)
        if (!holds(f))
            files << f;
}

HeldBack takeBackAbandonedSaves(db::Database &db, const QString &dosFolder, bool tidy, Notices notices)
{
    UndoJournal::Quiet quiet;
    WrittenFiles::Unwatched unwatched;
    const QString folder = folderOf(db);
    // A journal that stays holds back no other journal, and at most the
    // DOS files it names: the saves of the others are taken back.
    HeldBack held;
    for (const QString &name : journalNames(folder)) {
        const QString path = folder + name;
        // Only a regular file under the name is a journal: what else stands
        // there is never opened, taken back from or removed.
        if (const QString why = files::whyNotPlain(path); !why.isEmpty()) {
            held.add(notAJournal(path, why), name, {});
            continue;
        }
        // Held: its save is still running (or another station is taking it back).
        files::LockFile lock;
        if (!lock.acquire(path, files::OfdLock::Kind::Exclusive))
            continue;
        if (name.endsWith(kNew)) {
            if (leftWhileMade(path))
                removeDosFile(path, Syncs::ByCaller);
            continue;
        }
        Journal j;
        try {
            // Read by its name once locked: a journal another station took
            // back and removed meanwhile is now an empty file.
            DosFile journal(path, DosFile::Mode::ReadWrite, Syncs::ByCaller);
            const QByteArray content = journal.readAll();
            if (!content.isEmpty()) {
                j = readJournal(content);
                if (!j.isJournal) {
                    held.add(notAJournal(path, j.damage), name, {});
                    continue;
                }
                // A save that committed keeps its writes, whatever its
                // journal holds after its first line.
                if (!committed(db, j)) {
                    if (!j.damage.isEmpty()) {
                        held.add(refusedJournal(path, j.damage, j.files), name, j.files);
                        continue;
                    }
                    try {
                        checkStepFiles(j.steps, dosFolder);
                    } catch (const DosRefusal &r) {
                        held.add(refusedJournal(path, r.message(), j.files), name, j.files);
                        continue;
                    }
                    // What a cut left after its whole lines (a note kept in
                    // part: it was never synced, so nothing it announces was
                    // made) goes, on the disk, before the take-back's own
                    // notes follow: a note is never joined to a torn one.
                    if (j.whole < content.size()) {
                        journal.replaceAll(content.left(j.whole));
                        journal.sync();
                    }
                    takeBackSteps(j.steps, dosFolder, journal, j.notices);
                }
            }
            // What the take-back could not know is told before the journal
            // goes, and written to the log; until then the journal stays.
            if (!j.notices.isEmpty()) {
                if (notices == Notices::Keep)
                    continue;
                for (const QString &notice : std::as_const(j.notices)) {
                    writeErrorLog(state().errorLog, 0, notice, QStringLiteral("DOS files"));
                    held.notices << notice;
                }
            }
        } catch (const Error &e) {
            held.add(cannotTakeBack(path, QStringLiteral("Error %1: %2").arg(e.number()).arg(e.description()), j.files), name, j.files);
            continue;
        } catch (const DosRefusal &r) {
            held.add(cannotTakeBack(path, r.message(), j.files), name, j.files);
            continue;
        }
        // Its take-backs are on the disk already: each write of one is.
        removeDosFile(path, Syncs::ByCaller);
    }
    if (tidy)
        tidyMarks(db, folder);
    return held;
}

dk::Outcome undoAbandonedSaves(db::Database &db, const QString &dosFolder, bool tidy)
{
    const HeldBack held = takeBackAbandonedSaves(db, dosFolder, tidy);
    return held.ok() ? dk::Outcome::done() : dk::Outcome::failed(held.problems.join(QLatin1Char('\n')));
}

QStringList undoAbandonedSaves(const QString &dbPath, const QString &dosFolder)
{
    // With no DOS folder there is nothing to take back from: the journals wait.
    if (dosFolder.isEmpty() || !QFileInfo(dosFolder).isDir() || journalNames(QFileInfo(dbPath).absolutePath() + QLatin1Char('/')).isEmpty())
        return {};
    try {
        auto db = db::Database::open(dbPath, db::Database::Mode::Shared);
        return takeBackAbandonedSaves(*db, dosFolder).problems;
    } catch (const Error &e) {
        return {QStringLiteral("The saves cut short by the end of a program could not be taken out of the DOS files: the database %1 "
                               "could not be opened (Error %2: %3). Each refresh tries again.")
                    .arg(dbPath)
                    .arg(e.number())
                    .arg(e.description())};
    }
}

bool savesPending(db::Database &db, const HeldBack &held)
{
    for (const QString &name : journalNames(folderOf(db)))
        if (name.endsWith(kOpen) && !held.journals.contains(name))
            return true;
    return false;
}

bool isJournalName(const QString &fileName)
{
    return fileName.startsWith(kPrefix) && (fileName.endsWith(kOpen) || fileName.endsWith(kNew));
}

} // namespace dk::dos
