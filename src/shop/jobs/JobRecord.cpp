/*
 * Builds a JobRecord from a JOBLOG row, reading each column only if the row has it, and cuts the
 * two short description lines from the full text.
 */
#include "JobRecord.h"

namespace dk::jobs {

JobRecord JobRecord::fromRow(const db::Row &row)
{
    // A column the row lacks gives a null text or date instead of a read of a missing column.
    auto text = [&](const char *name) { return row.has(QString::fromLatin1(name)) ? row.text(QString::fromLatin1(name)) : QString(); };
    auto date = [&](const char *name) { return row.has(QString::fromLatin1(name)) ? row.date(QString::fromLatin1(name)) : QDate(); };
    JobRecord r;
    r.job = text("JOB");
    r.startDate = date("STARTDATE");
    r.proofDate = date("PROOFDATE");
    r.pressDate = date("PRESSDATE");
    r.bindDate = date("BINDDATE");
    r.dueDate = date("DUEDATE");
    // A missing or Null DUETIME leaves dueTime null, meaning no time.
    if (row.has(QStringLiteral("DUETIME")) && !row.isNull(QStringLiteral("DUETIME")))
        r.dueTime = row.time(QStringLiteral("DUETIME"));
    r.acctNo = text("ACCTNO");
    r.acctName = text("ACCTNAME");
    r.phone = text("PHONE");
    r.prodCode = text("PRODCODE");
    r.quoteNo = text("QUOTENO");
    r.estHrs = text("ESTHRS");
    r.csrCode = text("CSRCODE");
    r.stockNo = text("STOCKNO");
    r.description = text("DESCRIPTION");
    // A missing QTY gives 0 here, not the struct's default of 1.
    r.qty = row.has(QStringLiteral("QTY")) ? row.integer(QStringLiteral("QTY")) : 0;
    r.estCost = row.has(QStringLiteral("ESTCOST")) ? row.number(QStringLiteral("ESTCOST")) : 0;
    // Any STATUS other than 0 counts as closed.
    r.closed = row.has(QStringLiteral("STATUS")) && row.integer(QStringLiteral("STATUS")) != 0;
    return r;
}

QString shortDesc(const QString &description)
{
    // Leading blanks are trimmed before the cut, so they do not count toward the 47.
    return description.trimmed().left(47);
}

QString shortDesc2(const QString &description)
{
    // Counted on the untrimmed text: an 80-character description gives characters 48 onward,
    // trimmed, then at most 29 of them; 47 characters or fewer give empty.
    return description.mid(47).trimmed().left(29);
}

} // namespace dk::jobs
