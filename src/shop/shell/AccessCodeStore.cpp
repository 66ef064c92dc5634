#include "AccessCodeStore.h"

#include "AccessCodeHash.h"

#include "database/NeededNames.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/files/PlainFile.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include <cerrno>
#include <fcntl.h>

namespace dk::shell {

using namespace db;

namespace {

const QString kTable = accessCodesTableName();
const QString kDosFile = QStringLiteral("dsadmin.ter");
// A hash needs about 90 characters; the column is made wide enough for it.
constexpr int kCodeWidth = 128;

void ensureTable(Database &db)
{
    if (!db.hasTable(kTable)) {
        db.createTable(pwdLayout());
        return;
    }
    const TableDef def = db.tableDef(kTable);
    const FieldDef *f = def.field(QStringLiteral("PASSWORD"));
    if (f && f->type == FieldType::Text && f->size < kCodeWidth) {
        FieldDef wider = *f;
        wider.size = kCodeWidth;
        db.alterField(kTable, f->name, wider);
    }
}

// The DOS access-code file in the DOS data folder, found without regard to
// case; empty when there is none or no DOS folder is known (never a file in
// whatever folder the program was started from).
QString dosCodeFile(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(kDosFile)).isFile())
        return dir.filePath(kDosFile);
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.compare(kDosFile, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

QStringList readDosCodes(const QString &path)
{
    // A file of the DOS folder: only a regular file under its name, never
    // one through a link, never waiting on a FIFO.
    files::FileOpen opened = files::openPlain(path, O_RDONLY);
    QFile f;
    if (!opened.ok() || !files::adopt(f, opened, int(QIODevice::ReadOnly))) {
        if (opened.error == ELOOP || opened.error == EINVAL)
            throw Error(75, QStringLiteral("Path/File access error: %1").arg(opened.why));
        throw Error(75, QStringLiteral("Path/File access error"));
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Error(57, QStringLiteral("Device I/O error"));
    QStringList items = readDelimitedItems(data);
    for (QString &item : items)
        item = text::trimmedToNul(item);
    if (items.size() > 32767)
        throw Error(6, QStringLiteral("Overflow"));
    return items;
}

// Adds the row of code id; returns the stored hash.
QString addRow(Database &db, int id, const QString &code)
{
    const QString hash = hashAccessCode(code);
    db.insert(kTable, {"ID", "PASSWORD"}, {id, hash});
    return hash;
}

// Seeds an empty PWD from the code file in dosFolder; returns the hash of code id.
QString seed(Database &db, const QString &dosFolder, const QString &defaultCode, int id)
{
    const QString file = dosCodeFile(dosFolder);
    if (!file.isEmpty() && QFileInfo(file).size() > 0) {
        const QStringList items = readDosCodes(file);
        QString result;
        for (int k = 1; k <= items.size(); ++k) {
            // An empty item is no usable code: that code starts as the default one.
            const QString code = items[k - 1].isEmpty() ? defaultCode : items[k - 1];
            const QString hash = addRow(db, k, code);
            if (k == id)
                result = hash;
        }
        return result;
    }
    const QString first = addRow(db, 1, defaultCode);
    const QString second = addRow(db, 2, defaultCode);
    return id == 1 ? first : id == 2 ? second : QString();
}

QString readCode(Database &db, const QString &defaultCode, int id)
{
    const auto row = db.first(QStringLiteral("SELECT PASSWORD FROM PWD WHERE ID = ?"), {id});
    if (!row)
        return addRow(db, id, defaultCode);
    if (row->isNull(QStringLiteral("PASSWORD")))
        throw Error(94, QStringLiteral("Invalid use of Null"));
    const QString stored = row->text(QStringLiteral("PASSWORD"));
    if (!isAccessCodeHash(stored))
        throw Error(13, QStringLiteral("Type mismatch: the stored access code cannot be read"));
    return stored;
}

// One step on the access-code table, in one transaction with the table made
// or widened first. The helpers above raise Error for a code file or a stored
// code that cannot be read; it ends the step here, with the database's own.
Outcome inCodeTable(Database &db, const std::function<void(Database &)> &step)
{
    try {
        Transaction t(db);
        ensureTable(db);
        step(db);
        t.commit();
        return Outcome::done();
    } catch (const Error &e) {
        return Outcome::failed(e);
    }
}

} // namespace

TableDef pwdLayout()
{
    TableDef t;
    t.name = kTable;
    t.fields << FieldDef::of(QStringLiteral("ID"), FieldType::Integer)
             << FieldDef::text(QStringLiteral("PASSWORD"), kCodeWidth);
    t.indexes << IndexDef{QStringLiteral("ID"), {QStringLiteral("ID")}, true};
    return t;
}

Outcome readAccessCode(const QString &dbPath, const QString &dosFolder, const QString &defaultCode, int id, QString *hash)
{
    std::unique_ptr<Database> own;
    try {
        own = Database::open(dbPath);
    } catch (const Error &e) {
        return Outcome::failed(e);
    }
    return inCodeTable(*own, [&](Database &db) {
        const bool empty = db.scalar(QStringLiteral("SELECT COUNT(*) FROM PWD")).toInt() == 0;
        *hash = empty ? seed(db, dosFolder, defaultCode, id) : readCode(db, defaultCode, id);
    });
}

Outcome saveAccessCodes(Database &db, const QList<QPair<int, QString>> &codes, QStringList *storedHashes,
                        const QStringList &checkedHashes)
{
    QStringList hashes;
    bool changedElsewhere = false;
    const Outcome saved = inCodeTable(db, [&](Database &db) {
        for (qsizetype i = 0; i < checkedHashes.size() && i < codes.size(); ++i) {
            const QVariant stored = db.scalar(QStringLiteral("SELECT PASSWORD FROM PWD WHERE ID = ?"), {codes[i].first});
            if (stored.toString() != checkedHashes[i]) {
                changedElsewhere = true;
                return;
            }
        }
        for (const auto &[id, code] : codes) {
            if (code.trimmed().isEmpty())
                throw Error(err::ZeroLength, QStringLiteral("An access code cannot be blank."));
            const QString hash = hashAccessCode(code);
            if (db.exec(QStringLiteral("UPDATE PWD SET PASSWORD = ? WHERE ID = ?"), {hash, id}) == 0)
                db.insert(kTable, {"ID", "PASSWORD"}, {id, hash});
            hashes << hash;
        }
    });
    if (changedElsewhere)
        return Outcome::refused(QStringLiteral("The access code was changed at another station while you typed: nothing was saved. "
                                               "Type the code as it is now in Original Code."));
    if (saved && storedHashes)
        *storedHashes = hashes;
    return saved;
}

QStringList readDelimitedItems(const QByteArray &data)
{
    const QString s = text::fromCp1252(data);
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto atLineEnd = [&](qsizetype at) { return at < n && (s[at] == '\r' || s[at] == '\n'); };
    while (i < n) {
        while (i < n && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        QString item;
        if (i < n && s[i] == '"') {
            const qsizetype close = s.indexOf('"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            item = s.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            while (i < n && s[i] != ',' && !atLineEnd(i))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && s[i] != ',' && !atLineEnd(i))
                ++i;
            item = s.mid(start, i - start);
        }
        items << item;
        if (i < n && s[i] == ',') {
            ++i;
        } else if (i < n && s[i] == '\r') {
            ++i;
            if (i < n && s[i] == '\n')
                ++i;
        } else if (i < n && s[i] == '\n') {
            ++i;
        }
    }
    return items;
}

} // namespace dk::shell
