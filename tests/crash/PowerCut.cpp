/*
 * Replays a traced run of a scenario on a model of the shop's data and dos folders to list the
 * disk states a power cut could leave, then rebuilds each state as a shop folder and starts it.
 * Disk follows each traced call's effect on file bytes, folder names and set times, keeping both
 * what is now and what was last synced for every file and folder. statesACutCanLeave walks the
 * calls from the armed one on and hands each distinct mix of synced and unsynced changes to a
 * callback. powerCutRounds drives it twice: first for the state at the arm and the state at the
 * end, which it starts as the whole runs, then for the cut states, which four workers start and
 * judge with the caller's rule while problems are collected.
 */
#include "PowerCut.h"
#include "TraceLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace dk::test::crash {

namespace {

// The calls a run is traced for: every one that changes a file's bytes, a
// folder's names, or brings either to the disk (and lseek, for the place a
// plain write goes).
const QString kTraced = QStringLiteral("open,openat,creat,write,pwrite64,writev,pwritev,pwritev2,ftruncate,truncate,fallocate,"
                                       "fsync,fdatasync,sync,syncfs,rename,renameat,renameat2,unlink,unlinkat,link,linkat,"
                                       "mkdir,mkdirat,rmdir,lseek,copy_file_range,sendfile,utimensat");

// A change of a file's bytes since it was last synced.
struct Change {
    // When set, the change gives the file the length at, padding with zero bytes or dropping the
    // tail, and bytes is unused; otherwise bytes go in at offset at.
    bool cuts = false; // a new length (at)
    qint64 at = 0;
    QByteArray bytes;
};

// Returns a copy of content with one change made. A write past the end first grows the file with
// zero bytes: writing "xy" at 5 into "abc" gives abc, two zero bytes, then xy, size 7.
QByteArray applied(QByteArray content, const Change &c)
{
    if (c.cuts) {
        content.resize(c.at, '\0');
        return content;
    }
    if (content.size() < c.at + c.bytes.size())
        content.resize(c.at + c.bytes.size(), '\0');
    content.replace(c.at, c.bytes.size(), c.bytes);
    return content;
}

// One file as the replay knows it, apart from its names: the bytes the run has given it, the bytes
// last brought to disk, and the changes between them, so one change can be kept alone.
struct Inode {
    QByteArray now, synced;
    QList<Change> since;  // the changes between synced and now
    // Bumped by each change and each set time, so a state's key tells apart two contents of the
    // same file.
    int version = 0;      // of now
    int syncedVersion = 0;
    // The time of last write the run set, now and as synced: none once a
    // write gave the file a time of its own.
    std::optional<qint64> timeNow, timeSynced;
    void change(const Change &c)
    {
        now = applied(now, c);
        since << c;
        ++version;
        // After a write the file's time of last write is one the replay cannot know, so none is
        // kept until a utimensat sets one again.
        timeNow.reset();
    }
    void setTime(qint64 t)
    {
        timeNow = t;
        ++version;
    }
    // whole: the file's times too (fsync, not fdatasync).
    void sync(bool whole = true)
    {
        synced = now;
        since.clear();
        // With whole false (fdatasync) the bytes and version are brought down but timeSynced keeps
        // its older value.
        syncedVersion = version;
        if (whole)
            timeSynced = timeNow;
    }
};

// The time a utimensat call gives a file's last write, when it gives one.
std::optional<qint64> timeOfLastWriteSet(const TracedCall &c)
{
    // The third argument as strace shows it; the time of last write is the second of its two
    // timespecs, so the text after the first comma is checked and lastIndexOf finds that second
    // timespec's fields.
    const QByteArray times = c.args.value(2).text;
    const qsizetype sec = times.lastIndexOf("tv_sec="), nsec = times.lastIndexOf("tv_nsec=");
    // No time comes back for a NULL argument, for fields not found, or when the second timespec
    // asks to leave the time alone or to take the current one.
    if (times == "NULL" || sec < 0 || nsec < 0 || times.mid(times.indexOf(',') + 1).contains("UTIME_OMIT") ||
        times.mid(times.indexOf(',') + 1).contains("UTIME_NOW"))
        return std::nullopt;
    // Reads the digits, and a minus sign, that start at the given index, just after a field's '='.
    const auto number = [&](qsizetype at) {
        qsizetype end = at;
        while (end < times.size() && (std::isdigit(static_cast<unsigned char>(times[end])) || times[end] == '-'))
            ++end;
        return times.mid(at, end - at).toLongLong();
    };
    // Nanoseconds: tv_sec=10 with tv_nsec=5 gives 10000000005.
    return number(sec + 7) * 1000000000 + number(nsec + 8);
}

// A folder's entries, mapping each name to an index into the Disk's inodes, as the run left them
// and as last synced.
struct Folder {
    QMap<QString, int> now, synced; // name: inode
    void sync() { synced = now; }
};

// The disk of a shop folder's data and DOS folders as the run changes it.
class Disk {
public:
    // Starts with the data and dos folders and one inode for each file the shop held, all counted
    // as synced. The keys of before are relative to the shop path, so shop + key is a full path,
    // and folderFor makes its folder's entry on first use.
    Disk(const DiskFiles &before, const QString &shop) : m_shop(shop)
    {
        for (const char *name : {"data", "dos"})
            m_folders.insert(shop + QString::fromLatin1(name), Folder());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            Folder &f = folderFor(shop + it.key());
            const int id = int(m_inodes.size());
            Inode inode;
            inode.now = inode.synced = it.value();
            m_inodes << inode;
            f.now.insert(nameOf(shop + it.key()), id);
            f.synced = f.now;
        }
    }

    // What a call did to the model: nothing followed, a file's bytes or time, a folder entry added
    // or removed, or a sync of one file or of folders.
    enum class Effect { None, Bytes, Names, FileSynced, FolderSynced };

    Effect apply(const TracedCall &c)
    {
        // A failed call changed nothing, so it is never replayed.
        if (c.failed())
            return Effect::None;
        const QString &n = c.name;
        if (n == QLatin1String("openat") || n == QLatin1String("open") || n == QLatin1String("creat"))
            return open(c);
        if (n == QLatin1String("write") || n == QLatin1String("writev"))
            return write(c, std::nullopt);
        if (n == QLatin1String("pwrite64") || n == QLatin1String("pwritev") || n == QLatin1String("pwritev2"))
            return write(c, c.args.value(3).number());
        // Only descriptors opened on a tracked file have an offset; lseek's result is the new
        // offset.
        if (n == QLatin1String("lseek")) {
            if (const auto it = m_offsets.find(fdOf(c)); it != m_offsets.end())
                it->at = c.result;
            return Effect::None;
        }
        if (n == QLatin1String("ftruncate") || n == QLatin1String("truncate")) {
            // truncate names a path; ftruncate names a descriptor, whose path strace gives with
            // it.
            const int id = n == QLatin1String("truncate") ? inodeAt(c.pathOf(0)) : inodeOf(c.args.value(0).path);
            if (id < 0)
                return Effect::None;
            m_inodes[id].change({true, c.args.value(1).number(), {}});
            return Effect::Bytes;
        }
        if (n == QLatin1String("fallocate")) {
            const int id = inodeOf(c.args.value(0).path);
            // Only mode 0 is followed. Growing is modelled as a cut to the new length, filled with
            // zero bytes; an allocation inside the file changes nothing yet still reports Bytes.
            if (id < 0 || c.args.value(1).text != "0")
                return Effect::None;
            const qint64 end = c.args.value(2).number() + c.args.value(3).number();
            if (end > m_inodes[id].now.size())
                m_inodes[id].change({true, end, {}});
            return Effect::Bytes;
        }
        if (n == QLatin1String("fsync") || n == QLatin1String("fdatasync")) {
            const QString path = c.args.value(0).path;
            // An fsync on a folder brings its names to disk, not any file's bytes.
            if (m_folders.contains(path)) {
                m_folders[path].sync();
                return Effect::FolderSynced;
            }
            const int id = inodeOf(path);
            if (id < 0)
                return Effect::None;
            // fdatasync syncs the bytes but not the time, as Inode::sync takes it.
            m_inodes[id].sync(n == QLatin1String("fsync"));
            return Effect::FileSynced;
        }
        if (n == QLatin1String("utimensat")) {
            // futimens: a descriptor, no name.
            const int id = c.args.value(1).text == "NULL" ? inodeOf(c.args.value(0).path) : -1;
            if (id < 0)
                return Effect::None;
            // A time the replay can read is kept; any other set leaves the file with no known
            // time.
            if (const std::optional<qint64> t = timeOfLastWriteSet(c))
                m_inodes[id].setTime(*t);
            else
                m_inodes[id].timeNow.reset();
            return Effect::Bytes;
        }
        if (n == QLatin1String("sync") || n == QLatin1String("syncfs")) {
            // sync and syncfs are both taken as bringing every file and folder to disk.
            syncAll();
            return Effect::FolderSynced;
        }
        if (n == QLatin1String("rename"))
            return rename(c.pathOf(0), c.pathOf(1), false);
        if (n == QLatin1String("renameat") || n == QLatin1String("renameat2"))
            return rename(c.pathOf(1), c.pathOf(3), c.args.value(4).text.contains("RENAME_EXCHANGE"));
        if (n == QLatin1String("unlink"))
            return unlink(c.pathOf(0));
        if (n == QLatin1String("unlinkat")) {
            // With AT_REMOVEDIR the call removes a folder, else a file.
            if (c.args.value(2).text.contains("AT_REMOVEDIR"))
                return removeFolder(c.pathOf(1));
            return unlink(c.pathOf(1));
        }
        if (n == QLatin1String("rmdir"))
            return removeFolder(c.pathOf(0));
        if (n == QLatin1String("link") || n == QLatin1String("linkat")) {
            const bool at = n == QLatin1String("linkat");
            const QString from = c.pathOf(at ? 1 : 0), to = c.pathOf(at ? 3 : 1);
            // A link into a tracked folder from a file the replay does not know throws; a link
            // whose new name lies outside the tracked folders is ignored.
            const int id = inodeAt(from);
            if (id < 0 || !tracked(to))
                return tracked(to) ? unfollowed(c) : Effect::None;
            folderFor(to).now.insert(nameOf(to), id);
            return Effect::Names;
        }
        if (n == QLatin1String("mkdir") || n == QLatin1String("mkdirat")) {
            const QString path = c.pathOf(n == QLatin1String("mkdirat") ? 1 : 0);
            // A new folder is followed only inside one already tracked; the call reports None and
            // adds no entry to its parent.
            if (tracked(path))
                m_folders.insert(path, Folder());
            return Effect::None;
        }
        if (n == QLatin1String("copy_file_range") || n == QLatin1String("sendfile")) {
            // Bytes copied inside the kernel into a tracked file are not in the trace, so the
            // replay throws. The target descriptor is sendfile's first argument and
            // copy_file_range's third.
            if (inodeOf(c.args.value(n == QLatin1String("sendfile") ? 0 : 2).path) >= 0)
                return unfollowed(c);
            return Effect::None;
        }
        return Effect::None;
    }

    // The files as the disk holds them when the names come from `names`
    // (now or synced) and each file's bytes from `bytes`; the engine's map
    // of its log, which a cut never leaves for it to trust, left out.
    DiskFiles files(bool namesNow, const std::function<QByteArray(int id)> &bytes) const
    {
        DiskFiles out;
        for (auto f = m_folders.cbegin(); f != m_folders.cend(); ++f) {
            const QMap<QString, int> &names = namesNow ? f->now : f->synced;
            for (auto it = names.cbegin(); it != names.cend(); ++it) {
                if (it.key().endsWith(QLatin1String("-shm")))
                    continue;
                // Keys are relative to the shop, as shopFiles gives them, so they match the before
                // map.
                out.insert(f.key().mid(m_shop.size()) + QLatin1Char('/') + it.key(), bytes(it.value()));
            }
        }
        return out;
    }

    // The times of last write the run set that the disk holds, of the files
    // named as files() names them, each file's time from `time`.
    DiskTimes times(bool namesNow, const std::function<std::optional<qint64>(int id)> &time) const
    {
        DiskTimes out;
        for (auto f = m_folders.cbegin(); f != m_folders.cend(); ++f) {
            const QMap<QString, int> &names = namesNow ? f->now : f->synced;
            for (auto it = names.cbegin(); it != names.cend(); ++it)
                if (const std::optional<qint64> t = time(it.value()))
                    out.insert(f.key().mid(m_shop.size()) + QLatin1Char('/') + it.key(), *t);
        }
        return out;
    }

    // What makes two states alike: the names and the versions of the bytes.
    QString key(bool namesNow, const std::function<QString(int id)> &version) const
    {
        // Built from full paths and version strings; statesACutCanLeave hashes it to drop states
        // already offered.
        QString k;
        for (auto f = m_folders.cbegin(); f != m_folders.cend(); ++f) {
            const QMap<QString, int> &names = namesNow ? f->now : f->synced;
            for (auto it = names.cbegin(); it != names.cend(); ++it)
                k += f.key() + QLatin1Char('/') + it.key() + QLatin1Char('=') + version(it.value()) + QLatin1Char(';');
        }
        return k;
    }

    const QList<Inode> &inodes() const { return m_inodes; }

    // Everything on the disk, as a sync of the whole system puts it.
    void syncAll()
    {
        // Every inode's and folder's synced copy becomes its now, times included.
        for (Inode &i : m_inodes)
            i.sync();
        for (Folder &f : m_folders)
            f.sync();
    }

private:
    // Where a descriptor's next plain write goes; with append each write goes to the file's
    // current end instead.
    struct Offset {
        qint64 at = 0;
        bool append = false;
    };

    static QString folderOf(const QString &path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); }
    static QString nameOf(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }
    static qint64 fdOf(const TracedCall &c) { return c.args.value(0).number(); }

    // Only paths directly inside a tracked folder are followed.
    bool tracked(const QString &path) const { return m_folders.contains(folderOf(path)); }
    Folder &folderFor(const QString &path) { return m_folders[folderOf(path)]; }

    // Typed as returning Effect so it can stand in a return expression; it always throws.
    [[noreturn]] Effect unfollowed(const TracedCall &c) const
    {
        throw std::runtime_error("the replay cannot follow " + c.describe().toStdString());
    }

    int inodeAt(const QString &path) const
    {
        const auto f = m_folders.constFind(folderOf(path));
        // -1 when the folder is not tracked or holds no such name.
        return f == m_folders.cend() ? -1 : f->now.value(nameOf(path), -1);
    }

    // The file a descriptor's path names: under its name, or the one last
    // removed from that name.
    int inodeOf(const QString &path) const
    {
        // A descriptor still open on a removed file shows as its old name with this suffix; m_gone
        // holds the inode last unlinked at that name.
        static const QLatin1String deleted(" (deleted)");
        if (path.endsWith(deleted))
            return m_gone.value(path.left(path.size() - deleted.size()), -1);
        return inodeAt(path);
    }

    Effect open(const TracedCall &c)
    {
        // The path strace gives for the new descriptor.
        const QString path = c.resultPath;
        const QByteArray flags = c.args.value(c.name == QLatin1String("openat") ? 2 : 1).text;
        // Folders, unnamed temporary files and opens outside the tracked folders give nothing to
        // follow.
        if (path.isEmpty() || m_folders.contains(path) || flags.contains("O_DIRECTORY") || flags.contains("O_TMPFILE") || !tracked(path))
            return Effect::None;
        // The descriptor number is the result; an open reusing a number replaces its old offset.
        m_offsets.insert(c.result, {0, flags.contains("O_APPEND")});
        Effect effect = Effect::None;
        int id = inodeAt(path);
        // An open that creates the file adds its name with a new, empty inode.
        if (id < 0) {
            id = int(m_inodes.size());
            m_inodes << Inode();
            folderFor(path).now.insert(nameOf(path), id);
            effect = Effect::Names;
        }
        if (flags.contains("O_TRUNC") || c.name == QLatin1String("creat")) {
            m_inodes[id].change({true, 0, {}});
            // Names outranks Bytes, so a create with O_TRUNC reports Names.
            effect = effect == Effect::None ? Effect::Bytes : effect;
        }
        return effect;
    }

    Effect write(const TracedCall &c, std::optional<qint64> at)
    {
        const int id = inodeOf(c.args.value(0).path);
        if (id < 0)
            return Effect::None;
        // A write whose shown bytes strace cut short cannot be replayed.
        if (c.args.value(1).cut)
            throw std::runtime_error("strace cut a write's bytes short: " + c.describe().toStdString());
        // operator[] gives a descriptor with no entry an offset of 0.
        Offset &o = m_offsets[fdOf(c)];
        // pwrite gives its own offset, append writes at the end, a plain write at the descriptor's
        // offset. Example: after 100 bytes written at 0, a plain write of 50 goes to 100 and
        // leaves the offset at 150.
        const qint64 where = at ? *at : (o.append ? m_inodes[id].now.size() : o.at);
        // Only the result's count of bytes reached the file, so a short write keeps just those.
        m_inodes[id].change({false, where, c.args.value(1).string.left(c.result)});
        if (!at)
            o.at = where + c.result;
        return Effect::Bytes;
    }

    Effect rename(const QString &from, const QString &to, bool exchange)
    {
        // A rename wholly outside the tracked folders is ignored.
        if (!tracked(from) && !tracked(to))
            return Effect::None;
        const int id = inodeAt(from);
        // A file moved in from outside has no inode to follow, so the replay throws.
        if (tracked(to) && id < 0)
            throw std::runtime_error("the replay cannot follow a rename into the shop of " + from.toStdString());
        const int other = inodeAt(to);
        if (tracked(from))
            folderFor(from).now.remove(nameOf(from));
        // With RENAME_EXCHANGE the file that was at to takes from's name.
        if (exchange && other >= 0)
            folderFor(from).now.insert(nameOf(from), other);
        if (tracked(to))
            folderFor(to).now.insert(nameOf(to), id);
        return Effect::Names;
    }

    Effect unlink(const QString &path)
    {
        const int id = inodeAt(path);
        if (id < 0)
            return Effect::None;
        // Kept so writes through a descriptor still open on the file, shown with " (deleted)",
        // still reach its inode.
        m_gone.insert(path, id);
        folderFor(path).now.remove(nameOf(path));
        return Effect::Names;
    }

    Effect removeFolder(const QString &path)
    {
        // Any names the folder held go with it.
        return m_folders.remove(path) > 0 ? Effect::Names : Effect::None;
    }

    QString m_shop;
    QMap<QString, Folder> m_folders;
    QList<Inode> m_inodes;
    // The inode last unlinked at each full path.
    QHash<QString, int> m_gone;
    // Offsets by descriptor number, for plain writes; entries are replaced by later opens, never
    // removed.
    QHash<qint64, Offset> m_offsets;
};

// Calls that change a file's bytes through a descriptor; truncate by path is not among them. A run
// of these ends at the first call that is none of them.
bool writesBytes(const TracedCall &c)
{
    static const QSet<QString> names{QStringLiteral("write"), QStringLiteral("pwrite64"), QStringLiteral("writev"),
                                     QStringLiteral("pwritev"), QStringLiteral("pwritev2"), QStringLiteral("ftruncate")};
    return names.contains(c.name);
}

} // namespace

// Replays calls on a Disk built from before and offers take each distinct state a cut could leave,
// from the armed call on. Calls before the arm only build the model; at the arm everything counts
// as synced and that state goes to found. left gets the final names and bytes.
void statesACutCanLeave(const DiskFiles &before, const QString &shop, const QList<TracedCall> &calls,
                        const std::function<void(const CutState &)> &take, DiskFiles *found, DiskFiles *left)
{
    // A trace with no armed call throws before any replay.
    const qsizetype armed = armedCall(calls);
    if (armed < 0)
        throw std::runtime_error("the traced run never armed");
    Disk disk(before, shop);
    QSet<QByteArray> seen;
    const auto &inodes = disk.inodes();
    // The time of the files as synced, or as now, goes with their bytes.
    const auto add = [&](const QString &how, bool namesNow, const std::function<QByteArray(int)> &bytes,
                         const std::function<QString(int)> &version, bool timesNow) {
        // With no take, the pass only fills found and left.
        if (!take)
            return;
        const auto time = [&](int id) { return timesNow ? inodes[id].timeNow : inodes[id].timeSynced; };
        const auto versionAndTime = [&](int id) {
            const std::optional<qint64> t = time(id);
            return version(id) + (t ? QLatin1Char('@') + QString::number(*t) : QString());
        };
        // States are told apart by names, byte versions and times; a state already offered is
        // skipped, whichever way it was reached.
        const QByteArray key = QCryptographicHash::hash(disk.key(namesNow, versionAndTime).toUtf8(), QCryptographicHash::Sha1);
        if (seen.contains(key))
            return;
        seen.insert(key);
        take(CutState{how, disk.files(namesNow, bytes), disk.times(namesNow, time)});
    };
    const auto synced = [&](int id) { return inodes[id].synced; };
    const auto syncedVersion = [&](int id) { return QString::number(inodes[id].syncedVersion); };
    const auto now = [&](int id) { return inodes[id].now; };
    const auto nowVersion = [&](int id) { return QString::number(inodes[id].version); };
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Disk::Effect effect = disk.apply(calls[i]);
        // Synced in full at the arm, so only changes after it can be lost.
        if (i == armed) {
            disk.syncAll();
            if (found)
                *found = disk.files(true, now);
        }
        // Before the arm, or for a call that changed nothing, there is no new state.
        if (i < armed || effect == Disk::Effect::None)
            continue;
        // A label for the state; i + 1 makes the first call call 1, as in "cut after call 12 of
        // 300 (...)".
        const QString at = QStringLiteral("cut after call %1 of %2 (%3), ").arg(i + 1).arg(calls.size()).arg(calls[i].describe());
        // The moment before the next call that is no write of bytes: a run
        // of writes is weighed once, whole or in its parts below.
        const bool runEnds = i + 1 >= calls.size() || !writesBytes(calls[i + 1]);
        // After a sync: synced names with synced bytes and times.
        if (effect == Disk::Effect::FileSynced || effect == Disk::Effect::FolderSynced)
            add(at + QStringLiteral("only what was synced"), false, synced, syncedVersion, false);
        // Every write's bytes and the run's times under only the synced names; not offered right
        // after a file's sync.
        if (runEnds && effect != Disk::Effect::FileSynced)
            add(at + QStringLiteral("every write kept but no name change"), false, now, nowVersion, true);
        // Current names over only synced bytes, offered after a name change or a file's sync.
        if (effect == Disk::Effect::Names || effect == Disk::Effect::FileSynced)
            add(at + QStringLiteral("every name change kept, only what was synced of the bytes"), true, synced, syncedVersion, false);
        // Inside a run of writes only the states above are offered; the per-file states wait for
        // its end.
        if (!runEnds)
            continue;
        // One file's last write since it was synced kept alone.
        for (int id = 0; id < inodes.size(); ++id) {
            // A file with a single change since its sync is skipped: that change alone would be
            // all of its now.
            if (inodes[id].since.size() < 2)
                continue;
            // The synced bytes with only the last change made, as a disk that kept that write but
            // not the ones before it.
            const QByteArray alone = applied(inodes[id].synced, inodes[id].since.last());
            // The "last" prefix keeps these version strings from matching a plain synced version
            // in the key.
            add(at + QStringLiteral("only one file's last write since its sync kept"), false,
                [&](int k) { return k == id ? alone : inodes[k].synced; },
                [&](int k) { return k == id ? QStringLiteral("last%1").arg(inodes[k].version) : QString::number(inodes[k].syncedVersion); },
                false);
        }
    }
    if (left)
        *left = disk.files(true, now);
}

// Reads every file under the shop's data and dos folders, hidden, system and subfolder files
// included, keyed by path relative to shop; an unreadable file throws.
DiskFiles shopFiles(const QString &shop)
{
    DiskFiles files;
    for (const char *name : {"data", "dos"}) {
        const QString folder = shop + QString::fromLatin1(name);
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read " + path.toStdString());
            files.insert(path.mid(shop.size()), f.readAll());
        }
    }
    return files;
}

// Makes a fresh folder parent/name/ holding files, replacing any folder of that name, and returns
// its path with a trailing slash.
QString shopHolding(const DiskFiles &files, const QString &parent, const QString &name, Mode mode, const DiskTimes &times)
{
    const QString folder = QDir(parent).filePath(name) + QLatin1Char('/');
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("data"));
    QDir().mkpath(folder + QStringLiteral("dos"));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
            throw std::runtime_error("cannot write " + path.toStdString());
        f.close();
        if (const auto t = times.constFind(it.key()); t != times.cend()) {
            // Only the time of last write is set, the access time left alone; 10000000005 ns
            // splits into 10 s and 5 ns.
            const timespec set[2] = {{0, UTIME_OMIT}, {time_t(*t / 1000000000), long(*t % 1000000000)}};
            if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), set, 0) != 0)
                throw std::runtime_error("cannot set the times of " + path.toStdString());
        }
    }
    // The settings point at the new folder in the given mode before it is started.
    pointSettingsAt(folder, mode);
    return folder;
}

// Traces one run and offers take each state a cut could leave, with left set to the end state; the
// state at the arm is not reported.
void statesOfARun(const QString &shop, const QString &scenario, const QStringList &args,
                  const std::function<void(const CutState &)> &take, DiskFiles *left)
{
    const DiskFiles before = shopFiles(shop);
    statesACutCanLeave(before, shop, traceScenario(scenario, shop, args, kTraced, 1 << 24), take, nullptr, left);
}

// Traces the scenario once, then starts each state a cut could leave with the steps in after and
// judges it with rule against the whole runs. Returns each problem prefixed with its state's
// label; tried gets the number of states made.
QStringList powerCutRounds(const QString &shop, const QString &scenario, const QStringList &args, Mode mode,
                           const QStringList &after, const CutRule &rule, int *tried)
{
    const DiskFiles before = shopFiles(shop);
    const QList<TracedCall> calls = traceScenario(scenario, shop, args, kTraced, 1 << 24);
    QTemporaryDir parent;
    QStringList problems;
    // The states are made shop folders as they are found and started a few
    // at once (each start is a process of its own), a few waiting at most.
    struct Made {
        QString how;
        QString folder;
    };
    QList<Made> waiting;
    // Set once every state is queued, so workers end when the queue empties.
    bool done = false;
    WholeRuns whole;
    std::mutex guard;
    std::condition_variable changed;
    // A folder started as the states are: each step of after run to its end.
    const auto started = [&](const QString &folder, QString *told = nullptr) {
        // Every step runs even after one fails; each that does not finish adds a line, and told
        // gathers what each step told.
        QStringList wrong;
        for (const QString &step : after) {
            const ChildEnd e = runChild(step, folder);
            if (told)
                *told += e.told();
            if (!e.finished())
                wrong << QStringLiteral("\"%1\" after it failed: %2").arg(step, e.told());
        }
        return wrong;
    };
    const auto work = [&] {
        for (;;) {
            Made m;
            {
                std::unique_lock<std::mutex> lock(guard);
                // The states are weighed once the whole runs are there.
                changed.wait(lock, [&] { return !waiting.isEmpty() || done; });
                // Empty only once done is set: the worker ends.
                if (waiting.isEmpty())
                    return;
                m = waiting.takeFirst();
                // Wakes the producer waiting for room in the queue.
                changed.notify_all();
            }
            QString told;
            // Starts run outside the lock, up to four at once.
            QStringList wrong = started(m.folder, &told);
            // One rule at a time: a rule may make what it compares with once.
            std::unique_lock<std::mutex> lock(guard);
            try {
                // The rule runs only when every step finished; an exception from it becomes a
                // problem.
                if (wrong.isEmpty())
                    wrong = rule(m.folder, told, whole);
            } catch (const std::exception &e) {
                wrong << QString::fromLocal8Bit(e.what());
            }
            // A state that passed is removed; a failing one stays to be looked at.
            if (wrong.isEmpty())
                QDir(m.folder).removeRecursively();
            for (const QString &p : wrong)
                problems << m.how + QStringLiteral(": ") + p;
        }
    };
    int count = 0;
    try {
        // The whole runs first, which the states are weighed against.
        DiskFiles found, left;
        // First pass with no take: found is the state at the arm, left the end of the run.
        statesACutCanLeave(before, shop, calls, {}, &found, &left);
        // notrun holds the shop as at the arm, run as after the whole run; both must start before
        // any cut state is tried.
        whole = {shopHolding(found, parent.path(), QStringLiteral("notrun"), mode), shopHolding(left, parent.path(), QStringLiteral("run"), mode)};
        for (const QString &folder : {whole.notRun, whole.run})
            if (const QStringList wrong = started(folder); !wrong.isEmpty())
                throw std::runtime_error(("the whole run could not be started: " + wrong.join(QLatin1Char(' '))).toStdString());
        std::vector<std::thread> workers;
        // Four workers start states while this thread replays and makes them.
        for (int w = 0; w < 4; ++w)
            workers.emplace_back(work);
        statesACutCanLeave(before, shop, calls, [&](const CutState &s) {
            // count numbers the folders cut1, cut2 and so on, and ends as the number of states
            // made.
            const QString folder = shopHolding(s.files, parent.path(), QStringLiteral("cut%1").arg(++count), mode, s.times);
            std::unique_lock<std::mutex> lock(guard);
            // At most eight made folders wait, so only a few are on disk at once.
            changed.wait(lock, [&] { return waiting.size() < 8; });
            waiting << Made{s.how, folder};
            changed.notify_all();
        });
        {
            const std::lock_guard<std::mutex> lock(guard);
            // Set under the lock so no worker misses it between its check and its wait.
            done = true;
        }
        changed.notify_all();
        for (std::thread &t : workers)
            t.join();
    } catch (const std::exception &e) {
        const std::lock_guard<std::mutex> lock(guard);
        // Locked because workers may be adding problems too.
        problems << QString::fromLocal8Bit(e.what());
    }
    if (tried)
        *tried = count;
    // With problems the temporary folder is kept so the failing states can be looked at.
    if (!problems.isEmpty())
        parent.setAutoRemove(false);
    return problems;
}

} // namespace dk::test::crash
