#pragma once

#include "database/JobNumbers.h"
#include "dos/files/DosContext.h"
#include "platform/Outcome.h"

#include <QDateTime>
#include <QString>

namespace dk::db { class Database; }
namespace dk::dos { class SaveJournal; }

namespace dk::labour {

// One use of paper stock booked on the time card, as typed; the job as the
// job-number rule made it.
struct MaterialEntry {
    QString emplId;
    JobNumber job;
    QString matlCode;  // filled to four digits when it is a number
    QString quantity;  // sheets, up to eight digits
    // As TimeEntry's: the job was on file when the time card showed it.
    bool jobShownOnFile = false;
};

// The time card's material entry, in one transaction: the stock item's
// carton figures (AVAIL and USED fall by the cartons used, the month's use
// rises; a code not in STOCK becomes a non-stock row), one transaction in
// MODA, one inventory row in INV and the pair of JOB rows (material code,
// then quantity) linked to the MODA row. In compatible mode stock.dat, the
// day's transaction and inventory files and the job's detail file are
// written inside it, from the values just written, before the commit,
// each noted first in the save's journal (dos::SaveJournal): a failure takes them
// back, and so does the next refresh after a save cut short. stock.dat's
// figures move by the booking's cartons where the item's record stands
// (what the DOS version booked meanwhile stays), and the item's row takes
// what the record then holds.
class MaterialEntryStore {
public:
    // dos: the DOS folder and mode; the writers work on this store's connection.
    MaterialEntryStore(db::Database &db, const dos::Context &dos) : m_db(db), m_dos(dos.on(db)) {}

    // The part of an entry that a refusal of it is about.
    enum class Field { None, Employee, Material, Quantity };
    struct Problem {
        Field field = Field::None;
        QString text; // "" when the entry can be booked
    };
    // Why an entry cannot be booked, and which of its values is at fault.
    static Problem problem(const MaterialEntry &entry);
    // The message for an entry that cannot be booked, or "".
    static QString check(const MaterialEntry &entry) { return problem(entry).text; }
    // now: the moment of saving; every date and time written comes from it.
    Outcome save(const MaterialEntry &entry, const QDateTime &now);
    // JOB.ID of the material-code row of the last booking.
    qint64 lastLineId() const { return m_lastLine; }

    // The STOCK column of a month (1 to 12): "JAN" ... "DEC".
    static QString monthColumn(int month);

private:
    // The booking's rows and DOS writes, inside its transaction; codeLine:
    // JOB.ID of the material-code row.
    Outcome write(const MaterialEntry &entry, const QDateTime &now, dos::SaveJournal &journal, qint64 &codeLine);

    db::Database &m_db;
    dos::Context m_dos;
    qint64 m_lastLine = 0;
};

} // namespace dk::labour
