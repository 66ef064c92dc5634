#pragma once

#include "dos/files/DosContext.h"
#include "platform/Outcome.h"

#include <QList>
#include <QString>

namespace dk::db { class Database; }

namespace dk::masterdata {

// A break code as the grids accept it: five characters that read as a number.
bool isBreakCodeText(const QString &code);

// The break codes' storage (CONCUR): the standard codes (RECNUM 1 to 5), the
// further ones (RECNUM above 5), their checks, changes and numbering, and
// the DOS break-code file that follows them in compatible mode. Every change
// is final when it returns done.
class BreakCodeStore {
public:
    // dos: the DOS folder and the mode the break-code file is kept in step
    // by, worked on db.
    BreakCodeStore(db::Database &db, const dos::Context &dos) : m_db(db), m_dos(dos.on(db)) {}

    // The grids' statements (rowid as RID): the standard codes by number,
    // the further ones by number.
    static QString standardSql();
    static QString otherSql();

    // Refused with the message when the code is not five characters that
    // read as a number.
    static Outcome checkFormat(const QString &code);
    static QString inUseText(const QString &code);
    // checkFormat, then refused when another row (not rid) holds the code.
    Outcome checkCode(const QString &code, qint64 rid) const;
    // Gives the further codes (every row whose RECNUM is not 1 to 5, Null and
    // 0 included) the numbers 6, 7, 8 ... without gaps, keeping their order
    // (numbered rows by number, then the rest in the order they were added),
    // in one transaction.
    Outcome renumber();
    // The last step of a change of the break codes, inside the change's
    // transaction: the further codes numbered (renumber), then, in
    // compatible mode, the DOS break-code file written again from CONCUR. A
    // failure to write the file is said as "While saving <folder>concur.brk:
    // ..." and rolls the change back.
    Outcome writeFile();
    // renumber and writeFile in one transaction, the file's writes taken
    // back when the numbers do not commit. On a refusal or failure the rows
    // keep their numbers and the file is as it was.
    Outcome renumberWithFile();

private:
    db::Database &m_db;
    dos::Context m_dos;
};

} // namespace dk::masterdata
