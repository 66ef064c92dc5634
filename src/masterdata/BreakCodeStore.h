#pragma once

#include "platform/Outcome.h"

#include <QList>
#include <QString>

namespace dk::db { class Database; }

namespace dk::masterdata {

// One CONCUR row as the break-code grids show it.
struct BreakCodeRow {
    qint64 rid = -1;
    QString code;
    int recnum = 0;
};

// The break codes' storage (CONCUR): the standard codes (RECNUM 1 to 5), the
// further ones (RECNUM above 5), their checks, changes and numbering. Every
// change is final when it returns done.
class BreakCodeStore {
public:
    explicit BreakCodeStore(db::Database &db) : m_db(db) {}

    QList<BreakCodeRow> standardCodes() const;
    QList<BreakCodeRow> otherCodes() const;

    // Refused with the message when the code is not five characters that
    // read as a number, or another row (not rid) holds it already.
    Outcome checkCode(const QString &code, qint64 rid) const;
    // The code of row rid, after checkCode; rid -1 adds a further code.
    Outcome setCode(qint64 rid, const QString &code);
    // Removes rows, all or none.
    Outcome remove(const QList<qint64> &rids);
    // Gives the further codes (every row whose RECNUM is not 1 to 5, Null and
    // 0 included) the numbers 6, 7, 8 ... without gaps, keeping their order
    // (numbered rows by number, then the rest in the order they were added),
    // in one transaction.
    Outcome renumber();

private:
    db::Database &m_db;
};

} // namespace dk::masterdata
