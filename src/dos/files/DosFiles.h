#pragma once

// The write-back of compatible mode: every save and delete of the views is
// also written into the data files of the DOS version, in their formats.
// Each writer is given its Context (the DOS folder, the mode and the
// caller's database); outside compatible mode nothing is opened or written
// and every writer is done at once.
//
// Every writer returns an outcome: done (or nothing to do); refused with a
// plain message when a value does not fit the DOS files whole (then nothing
// was written) or when the DOS files lack what the operation needs, in the
// operation's own words; failed with the error's number and description.
// None of them shows anything: the caller forms the text where it shows it.

#include "dos/files/WriteBack.h"

#include "platform/db/Row.h"

#include <QDate>
#include <QString>
#include <optional>

namespace dk::dos {

// ---- Job detail, transaction day, inventory day and minutes files ----------

// The time card's time entry: its minutes added to the employee's day, as
// its line is added to the day file. The caller shows a failure and skips
// the rest of its step.
dk::Outcome writeDOSEmplMinutes(const Context &context, const QString &emplId, const QDate &date, const QString &elapsed);
// moda row: DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, JOB, OPCODE.
dk::Outcome writeDOSModaTime(const Context &context, const dk::db::Row &moda);
// job row: EMPLID, DATE, LOGINTIME, LOGOUTTIME, ELAPSED, CODE.
dk::Outcome writeDOSJobTime(const Context &context, const QString &job, const dk::db::Row &jobRow);

// The time card's material entry.
// moda row: DATE (names the day file), EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, JOB, MATLCODE, QTY.
dk::Outcome writeDOSModa(const Context &context, const dk::db::Row &moda);
// inv row: DATE (names the day file), TERMID, EMPLID, TIME, JOB, MATLCODE, DESC, SIZE, QTY.
dk::Outcome writeDOSInv(const Context &context, const dk::db::Row &inv);
// The two JOB rows of a material use, ORDERBY 1 (CODE = material code)
// then ORDERBY 2 (CODE = quantity).
dk::Outcome writeDOSJobMatl(const Context &context, const dk::db::Row &codeRow, const dk::db::Row &qtyRow);
// The figures of a stock item a booking moves, and by how much: AVAIL and
// USED, and the use of one month (1 to 12).
struct StockMove {
    QString stockId;
    int month = 1;
    float avail = 0, used = 0, inMonth = 0;
};
// What the item's record holds of them after the move.
struct StockFigures {
    float avail = 0, used = 0, inMonth = 0;
};
// Moves the figures of the item's first record in stock.dat by the move,
// read and written in place under the lock of the whole file (which waits
// for the DOS version's record locks, and keeps them off meanwhile), so
// that what the DOS version booked stays; noted in the save's journal as a
// move of figures, whose take-back takes off only this move. A missing
// stock file is made, and stays, empty; a file without the item is left as
// it is. held: what the record holds after the move (nullopt when none was
// moved), for the database to take.
dk::Outcome moveDOSStock(const Context &context, const StockMove &move, std::optional<StockFigures> &held);

// The checks of the DOS writers of a time entry and of a material entry on
// their own, so that the time card can refuse the entry before it writes
// any file: done when every value fits, else refused with the message.
// Nothing is opened; empty rows are not checked.
dk::Outcome checkDOSTimeEntry(const Context &context, const QString &emplId, const dk::db::Row &moda, const QString &job,
                              const dk::db::Row &jobRow);
dk::Outcome checkDOSMatlEntry(const Context &context, const dk::db::Row &moda, const dk::db::Row &inv,
                              const dk::db::Row &codeRow, const dk::db::Row &qtyRow);

// One labour or material line of the job labour-line editor.
struct JobLineValues {
    QString emplId;
    QDate date;
    QString start;   // "hh:nn"
    QString end;     // "hh:nn"
    QString elapsed; // "hh:mm"
    QString code;    // operation code, material code or quantity
};
struct JobLine {
    QString job;
    JobLineValues now;    // the values being saved
    JobLineValues before; // the values as stored before the edit (blank for a new line)
};
// kind: the line's ORDERBY, 0 labour, 1 material code, 2 material quantity.
// adding is cleared when the day file already holds the line. A caller
// writes a line that the DOS files do not hold (booked while compatible
// mode was off) as an added one, with blank old values, and deletes it
// not at all: its old values would find a record of another line.
//
// A line stands once. One saved with another date (its old values given,
// not adding) leaves the day file of its old date as its delete does, and
// is appended to the file of its new date, which is not searched for its
// old values (a line there with them is another booking); its detail
// record is rewritten in place. A delete takes out of each file the first
// record and line with the old values only: another with the same values
// is an identical booking, which stays.
//
// A material booking is one booking in two rows (kinds 1 and 2) that share
// one day line. partner, when given, is the booking's other row saved with
// the line (its employee, date and times those of the line, its code its
// own): its detail record, found by its old values, is rewritten in place
// (appended when the file does not hold it); the day line is the line's.
//
// Each file moves by what it now holds: the employee's minutes file moves
// by the minutes of the labour lines (kind 0) that the day files gain and
// lose, for each employee and day. A line rewritten in the day file takes
// its old minutes off and adds its new ones (the difference, when the
// employee stays); a line appended adds its whole minutes; a line moved to
// another day takes off its old day the minutes of the line that day's
// file dropped; a delete takes off the minutes of the line it takes out
// of the day file, and nothing when the file holds none. Material rows
// book no minutes.
dk::Outcome writeDOSJobLine(const Context &context, const JobLine &line, bool &adding, int kind, const JobLine *partner = nullptr);
dk::Outcome deleteDOSJobLine(const Context &context, const JobLine &line, int kind = 0);

// ---- Job register ----------------------------------------------------------

// The job-entry view's save: the job's JOBLOG row into "Job.log", over the
// job's record or added to the register, so that the DOS version sees the
// job as saved and the refresh reads the same values back.
dk::Outcome writeDOSJobLog(const Context &context, const dk::db::Row &job);
// The job-entry view's delete: the job leaves "job.log" and its detail file goes.
dk::Outcome deleteDOSJob(const Context &context, const QString &job);
// The archive run: the job's JOBLOG row into "Job.his" (an empty row fails
// as the database's no-current-record error) ...
dk::Outcome writeDOSJobHis(const Context &context, const dk::db::Row &job);
// ... the job out of "job.log" ...
dk::Outcome deleteDOSJobLog(const Context &context, const QString &job);
// ... and its detail file moved from ".dat" to ".his" (moveJobDetailToHistory).
dk::Outcome archiveDOSJobDetail(const Context &context, const QString &job);
// The posting of a job: its status in "Job.log" becomes "1". previousStatus,
// when given, receives the status byte the record held before, so that a
// posting whose commit fails can put it back with restoreDosJobLogStatus.
// A "Job.log" that is missing or empty ("<path> is empty") or lacks the job
// ("Job <job> in <path> not found") is a failure in those words, without
// an error number: the DOS files are out of step with the database.
dk::Outcome flagDosJobLog(const Context &context, const QString &job, char *previousStatus = nullptr);
dk::Outcome restoreDosJobLogStatus(const Context &context, const QString &job, char status);

// ---- Departments and operations --------------------------------------------

struct DeptEntry {
    QString deptId;        // as entered
    QString name;
    QString costPerHour;
    QString percentMarkup;
    QString hrsDay;
    QString storedDeptId;  // the id as stored before the edit
    QString storedName;    // the name as stored before the edit
};
// A department's operations file and standards file follow it: an edit
// that gives them other names (other first three letters of its name)
// renames both in the same write, and one refused where a file stands
// under a new name already; an edit that gives it another id, and its
// delete, remove both (refused while its operations file still holds an
// operation Dravick has not read).
dk::Outcome writeDOSDept(const Context &context, const DeptEntry &dept, bool &adding);
dk::Outcome deleteDOSDept(const Context &context, const QString &storedDeptId, const QString &storedName);

struct OpnEntry {
    QString deptId;       // the current department's id
    QString deptName;     // its name as stored
    QString opCode;       // as entered
    QString desc;
    QString percent;
    QString std;          // the standard as entered
    QString storedOpCode; // the operation code as stored before the edit
};
// Reads OPN and DEPTSTD through the context's connection (the caller's,
// inside its save transaction: the operation being saved is seen).
dk::Outcome writeDOSOpn(const Context &context, const OpnEntry &opn);
// Uses deptId, deptName and storedOpCode.
dk::Outcome deleteDOSOpn(const Context &context, const OpnEntry &opn);
// The name of a department's operations file without its extension (".dat";
// its standards file: ".std"): the first three letters of the department's
// name and its id ("PRE01").
QString operationsFileBase(const QString &deptName, const QString &deptId);

// ---- Employees -------------------------------------------------------------

struct EmplEntry {
    QString emplId;
    QString name;
    QString address;
    QString city;
    QString state;
    QString zip;
    QString phone;
    QString ssn;
    QString hrsDay;
    QString storedEmplId;
};
dk::Outcome writeDOSEmpl(const Context &context, const EmplEntry &empl, bool &adding);
dk::Outcome deleteDOSEmpl(const Context &context, const QString &storedEmplId);

// ---- Products and break codes ----------------------------------------------

struct ProdEntry {
    QString productId;
    QString desc;
    QString storedProductId;
};
dk::Outcome writeDOSProd(const Context &context, const ProdEntry &prod, bool &adding);
dk::Outcome deleteDOSProd(const Context &context, const QString &storedProductId, const QString &storedDesc);

// Rewrites "concur.brk" from CONCUR, read through the context's connection.
// The caller shows a failure as "While saving <folder>concur.brk:
// <number>-<description>" (concurFailureText).
dk::Outcome writeDOSConcur(const Context &context);
QString concurFailureText(const QString &folder, const dk::Outcome &outcome);

} // namespace dk::dos
