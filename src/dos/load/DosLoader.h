#pragma once

#include "LoadMemo.h"
#include "LoadWrites.h"

#include "dos/files/UndoJournal.h"
#include "platform/Outcome.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace dk::dosimport {

// The data-load component: reads the DOS version's files into the database.
// Set up with the four values below, then run its loaders; each writes
// through the database object it is handed, so that the caller's transaction
// on that object covers every row, and each returns an outcome (done, or
// refused / failed with the text for the user). The loaders that take a
// file path find the file without regard to case; a missing file loads
// nothing. The two flags of the file loaders say whether rows already in
// the database are brought up to date from the file, and whether rows the
// database lacks are added.
class DosLoader {
public:
    // Set-up.
    QString DosDir;             // ends in "/"
    bool ShowProgress = false;  // when false no event is raised
    // When set, the break codes, the job log, the day file and the detail
    // files are checked against what the memo says they held when last
    // loaded (with both flags on): a file that holds the same bytes is not
    // loaded again, and of a changed job log only the records that changed
    // are decoded. What is read is noted in the memo; the caller commits or
    // discards the notes with its transaction.
    LoadMemo *Memo = nullptr;
    // When set (for the database the loaders are handed), the break codes,
    // the job log, the day file and the detail files write through it, so
    // that the caller can keep their writes and run them later (see
    // LoadWrites); otherwise each loader writes at once.
    LoadWrites *Writes = nullptr;
    // DOS files no loader reads, by name without regard to case: those that
    // journals of DOS writes which could not be taken back name. Each is
    // loaded as a missing file is: nothing comes in from it, and nothing is
    // removed because of it.
    QStringList Held;

    // Events: a load step starts (range and message), advances, ends.
    std::function<void(int min, int max, const QString &message)> onStepStart;
    std::function<void(int value)> onStepProgress;
    std::function<void()> onStepEnd;

    // "concur.brk": the break codes, one a line, into CONCUR (RECNUM = line).
    Outcome importBreakCodes(const QString &path, db::Database &db, bool update, bool add);
    // "Employee.dat" into EMPLOYEES, by employee id.
    Outcome importEmployees(const QString &path, db::Database &db, bool update, bool add);
    // "job.log" into JOBLOG, by job number.
    Outcome importJobLog(const QString &path, db::Database &db, bool update, bool add);
    // The customer file's layout is not known: refused, saying so.
    Outcome importCustomers(const QString &path, db::Database &db, bool update, bool add);
    // "stock.dat" into STOCK, by stock id.
    Outcome importStock(const QString &path, db::Database &db, bool update, bool add);
    // Nothing further is loaded by the refreshes: done at once.
    Outcome importOther(db::Database &db, bool update, bool add);
    // The day's transaction file ("moda" + mmdd.yy) into MODA: every line the
    // database lacks is added (a line that stands twice in the file stands
    // twice in MODA); nothing is removed.
    Outcome importDay(db::Database &db, bool update, const QDate &day);
    // The detail files of the listed jobs (each number in double quotes,
    // joined by commas) into JOB: afterwards each job holds every line its
    // file gives, and no line that the file held and has dropped; lines the
    // file never held (booked while the DOS files were not kept in step)
    // stay. A job without a detail file is left as it is.
    Outcome importJobDetail(db::Database &db, bool update, const QString &jobs, bool archived);
    // Everything: erases the tables the DOS files fill and loads every file of
    // DosDir into them (departments, operations and standards, employees,
    // products, salesmen, break codes, stock, the job register, every job's
    // detail file and every day file), in one transaction: committed when
    // done, rolled back when not. The caller holds db exclusively.
    Outcome importAll(db::Database &db);
    // The chosen items reloaded, in one transaction: the DOS writes of saves
    // cut short taken back first, then the break codes and each item named
    // ("CUSTOMERS", "EMPLOYEES", "STOCK", in the order given, without regard
    // to case), each brought up to date and added to from DosDir, but for
    // the files a journal that could not be taken back holds back. Committed
    // when every step is done; otherwise rolled back, and the steps' texts
    // joined (JoinedTexts) are the errors. Throws Error when the transaction
    // cannot be begun or ended.
    struct ItemsRefreshed {
        QString errors;
        dos::HeldBack held; // what journals that stay held back, each problem in the error log
    };
    ItemsRefreshed refreshItems(db::Database &db, const QStringList &items);

    // The file at folder + name as findDosFile finds it; "" when there is
    // none or it is held back. The same for a full path.
    QString find(const QString &folder, const QString &name) const;
    QString find(const QString &path) const;

    // The job list importJobDetail takes, from job numbers.
    static QString jobList(const QStringList &jobs);
    static QStringList parseJobList(const QString &jobs);

private:
    QString path(const QString &name) const { return DosDir + name; }
    void init(int min, int max, const QString &message);
    void progress(int value);
    void reset();
    // Whether the memo (used with both flags on) says file holds what it held when last loaded.
    bool memoHolds(const QString &file, const FileContent &now, bool update, bool add) const;
    void noteRead(const QString &file, const FileContent &now, bool update, bool add);
    // Runs body with the writes to use on db: Writes, or writes of its own.
    void withWrites(db::Database &db, const std::function<void(LoadWrites &)> &body);

    Outcome loadAll(db::Database &db);
    Outcome loadDepartments(db::Database &db);
    Outcome loadProducts(db::Database &db);
    Outcome loadSalesmen(db::Database &db);
    Outcome loadAllDetails(db::Database &db);
    Outcome loadAllDays(db::Database &db);
};

} // namespace dk::dosimport
