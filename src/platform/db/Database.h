#pragma once

#include "DbError.h"
#include "FileHeader.h"
#include "Row.h"
#include "Scan.h"
#include "TableDef.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace dk::files { class LockFile; }

namespace dk::db {

class Statement;

// One connection to one database file. The only code that knows the engine
// is SQLite. Every value is a bound parameter; errors are thrown as DbError.
class Database {
public:
    // Shared and Exclusive take the presence lock that tells an exclusive
    // open whether others are in. Private takes none: for a file no one else
    // opens (a work copy), or for a caller that already holds the exclusive
    // presence lock itself (repair).
    enum class Mode { Shared, Exclusive, Private };
    // The journal: WAL on a local file system and the rollback journal
    // elsewhere, or the rollback journal always (a file whose transactions
    // must commit together with another file's through ATTACH), or the one
    // the file has (an open that must not change the file: the repair's
    // reads of the damaged file).
    enum class Journal { ByFileSystem, Rollback, AsItIs };

    // Opens an existing file; a missing file is an error and nothing is created.
    static std::unique_ptr<Database> open(const QString &path, Mode mode = Mode::Shared,
                                          Journal journal = Journal::ByFileSystem);
    // Makes a new, empty database file; refuses a path where a file exists,
    // unless acceptEmptyFile and the file there is empty (a name reserved by
    // creating the file exclusively). Its header holds what header gives
    // (a copy of a file is made with the file's own); its text encoding is
    // written with its first table, which this connection is to make.
    static std::unique_ptr<Database> create(const QString &path, bool acceptEmptyFile = false,
                                            Journal journal = Journal::ByFileSystem, const FileHeader &header = {});
    // A new, empty database in memory, of this connection alone: a scratch
    // that needs no room on any disk and is gone when closed.
    static std::unique_ptr<Database> inMemory();

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    Mode mode() const { return m_mode; }
    // For Qt models that need the connection (grids over a query).
    QSqlDatabase connection() const;
    QString connectionName() const { return m_connectionName; }

    // Statements. exec returns the number of rows changed.
    int exec(const QString &sql, const QVariantList &params = {});
    Rows query(const QString &sql, const QVariantList &params = {});
    std::optional<Row> first(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    Statement prepare(const QString &sql);
    // Visits rows one at a time without keeping them; the visitor returns false to stop.
    void forEach(const QString &sql, const QVariantList &params, const std::function<bool(const Row &)> &visit);
    // The same for a large read: each row's values are looked at where the
    // engine holds them, by column number, with no copy made.
    void scan(const QString &sql, const QVariantList &params, const std::function<bool(const ScanRow &)> &visit);
    qint64 lastInsertId();
    // Adds one row: INSERT INTO table (columns) VALUES (one bound value per
    // column). Table and column names come from code, never from input.
    // Many rows go through a RowInserter (RowInserter.h).
    int insert(const QString &table, const QStringList &columns, const QVariantList &values);

    // Transactions: the outermost one starts with BEGIN IMMEDIATE, inner ones are savepoints.
    void begin();
    // The outermost commit, once made, stands: where the disk then reports
    // an error writing the folder that keeps it (CommitOnTheDisk.h), that is
    // told and commitUnconfirmed() is true until the next commit.
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }
    bool commitUnconfirmed() const { return m_commitUnconfirmed; }

    // Schema. Table and field names are compared without regard to case.
    // The changes (createTable to dropField) are in TableRebuild.cpp.
    QStringList tableNames();                 // in the order the tables were made
    QString findTable(const QString &name);   // the stored spelling, or empty
    bool hasTable(const QString &name) { return !findTable(name).isEmpty(); }
    TableDef tableDef(const QString &name);   // throws when the table is missing
    bool hasField(const QString &table, const QString &field);
    FieldType fieldType(const QString &table, const QString &field); // throws when missing

    void createTable(const TableDef &def);
    void dropTable(const QString &name);
    void createIndex(const QString &table, const IndexDef &ix);
    // Appends a field at the end of the table.
    void addField(const QString &table, const FieldDef &f);
    // Rebuilds the table as newDef, copying every row in one transaction.
    // Fields are matched by name; a field of newDef missing from the old table
    // starts Null (or at its default). Indexes come from newDef.
    void rebuildTable(const QString &table, const TableDef &newDef);
    // Changes one field's definition in place (type, size, rules, default),
    // keeping its position, the other fields, the indexes and the data.
    void alterField(const QString &table, const QString &field, const FieldDef &newDef);
    void dropField(const QString &table, const QString &field);

    // Makes the tables of another file readable on this connection under
    // its alias; read only, it is never written through this connection,
    // and the transactions of this connection take no write lock on it.
    enum class Access { ReadWrite, ReadOnly };
    void attach(const QString &path, const QString &alias, Access access = Access::ReadWrite);
    void detach(const QString &alias);

    // Links and stored queries, kept in the file and restored on every open
    // (StoredObjects.cpp): a link makes a table of another database readable
    // here under a name of its own; a stored query is a named SELECT,
    // readable like a table. What the file holds is trusted only so far: a
    // link names a database of this file's own folder by its file name (a
    // regular file there, or a link a station of this process opened as its
    // database), attached read only, and reads no virtual table there; a
    // stored query is one SELECT that the engine would take as a view of the
    // file (FileViewCheck.h: nothing the engine lets no view of a file call);
    // neither takes the name of a table or view the file holds, nor a name
    // the engine keeps for its own (SqlNames.h). Anything else is not made,
    // and storedRefusals() names it. link() and defineQuery() refuse what
    // would not be restored (and link() a name already a table, link or
    // query here).
    void link(const QString &linkName, const QString &sourceDbPath, const QString &sourceTable);
    QStringList linkNames();                  // the links made on this connection
    QStringList storedLinkNames();            // the links the file keeps, made or not
    void defineQuery(const QString &name, const QString &selectSql); // creates or replaces
    void deleteQuery(const QString &name);
    QStringList queryNames();
    QString querySql(const QString &name);    // empty when there is none
    // The stored links and queries of the file that were refused when it was
    // opened, each in words that name it and why.
    QStringList storedRefusals() const { return m_storedRefusals; }

    // Engine integrity check of this file (not of files attached to it):
    // empty when sound, else the problems found. The
    // quick check reads every page and record but does not compare indexes
    // with their tables. Without checkRules the rows' CHECK rules are not
    // tested (the structure alone: for a copy of rows already checked).
    QStringList integrityProblems(bool quick = false, bool checkRules = true);

    // How the file keeps its texts.
    TextEncoding textEncoding();

    // Whether the triggers of this connection's files fire (they do unless
    // turned off): a connection that copies rows as they are turns them off.
    void setTriggersFire(bool fire);

    static bool isOnLocalFileSystem(const QString &path);
    // Why the engine must not open a database file: a name it keeps beside
    // the file (its rollback journal "-journal", its log "-wal" and the log's
    // index "-shm") taken by something other than a regular file, which the
    // engine would wait on (a FIFO) or write through (a link); "" when each
    // is a regular file or absent. Every open and attach asks it first.
    static QString whyNamesBesideTaken(const QString &dbPath);
    // Why a station, a repair or a compaction must not take a database file:
    // it has another name (a hard link). The engine keeps a file's log beside
    // the name it was opened by, and the stations' lock lies beside the file's
    // name: two names would be two logs and two locks. Words that name the
    // cause and the remedy; "" when the file has one name.
    static QString whyNotOneName(const QString &dbPath);
    // What the engine keeps beside a database file under a name of the
    // file's whole name and an ending ("hvdata.mdb-wal"): "rollback
    // journal", "write-ahead log" or "log's index in shared memory"; ""
    // when the name is none of them. Names are compared without regard to
    // case, as a shared folder of a case-blind file system compares them.
    static QString keptBesideAs(const QString &fileName, const QString &dbFileName);
    // The presence lock of a database file: beside the file itself (at the
    // end of its symbolic links), named after it, whichever path opens it.
    static QString lockFilePath(const QString &dbPath);
    // Whether the write-ahead log beside a database file holds changes: a
    // frame past its header that bears the header's marks (a log of its
    // header alone, or of frames left from before it was last begun again,
    // holds none). Read without the engine.
    static bool logHoldsChanges(const QString &dbPath);

private:
    Database() = default;
    struct FileId {
        quint64 device = 0;
        quint64 inode = 0;
    };
    // Opens the engine's connection; when the file was just made by create()
    // (made), it must still be that file under its name.
    void openConnection(const FileId *made = nullptr);
    void configure();
    void setUpNewFile(const FileHeader &header);
    void restoreLinksAndQueries();
    void restoreLink(const QString &name, const QString &stored, const QString &source);
    void restoreQuery(const QString &name, const QString &sql);
    QString aliasFor(const QString &file);
    void letGoOf(const QString &file);
    QString linkAlias(const QString &linkName, QString *sourceTable);
    QString linkedFile(const QString &storedName, QString *why);
    QString whyNameTaken(const QString &name);
    QString whyNotOneSelect(const QString &sql);
    QString whyQueryRefused(const QString &name, const QString &sql);
    QString whyLinkSourceRefused(const QString &alias, const QString &source);
    // The files this process opened as a station's (shared or exclusive), by
    // the path they were opened by: a stored link may name one of them
    // through a link the user made in the data folder.
    static void noteStationFile(const QString &path);
    static bool isStationFile(const QString &path);
    [[noreturn]] void fail(const class QSqlQuery &q) const;
    // Runs a statement; commits: it commits a change, so that what the disk
    // says after it is told as a commit's (CommitOnTheDisk.h).
    int run(const QString &sql, const QVariantList &params, bool commits);

    QString m_path;
    QString m_connectionName;
    Mode m_mode = Mode::Shared;
    Journal m_journal = Journal::ByFileSystem;
    std::optional<FileHeader> m_newFile; // a new file's header
    std::optional<TextEncoding> m_encoding; // read once
    int m_depth = 0;
    bool m_commitUnconfirmed = false;
    std::unique_ptr<files::LockFile> m_presence;
    QHash<QString, QString> m_aliases; // attached file -> alias
    QStringList m_links;               // the links made on this connection
    QStringList m_storedRefusals;
};

// A statement prepared once and run many times.
class Statement {
public:
    Statement(Database *db, const QString &sql);
    ~Statement();
    Statement(Statement &&) noexcept;
    int exec(const QVariantList &params);
    Rows query(const QVariantList &params);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Begins a transaction; rolls it back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Database &db) : m_db(db) { m_db.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try { m_db.rollback(); } catch (...) {}
        }
    }
    void commit() { m_db.commit(); m_done = true; }
    void rollback() { m_db.rollback(); m_done = true; }

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace dk::db
