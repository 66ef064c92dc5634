/*
 * Prices a posting into the rows the posted table receives, without writing anything. pricePosting
 * reads the job's cost rows through JobCostStore and gathers the job's order, client and product
 * values with lookUp. It then lets shortfall refuse the whole posting when any row would break a
 * width, an id or a required field. Only after that check passes does it work out the covered days
 * with coveredDays and build one value list per row, in postedColumns() order, for the caller to
 * publish.
 */
#include "PostingRows.h"
#include "JobCostStore.h"
#include "CostRule.h"

#include "platform/db/Database.h"
#include "shop/EntryText.h"

#include <QHash>

namespace dk::cost {

using namespace db;

namespace {

// What every row of a posting carries besides its figures.
struct JobValues {
    QString po, shipTo, acctNo, acctName, contact, prod;
};

// Each value stays empty when its source row is missing. The first ORDERS row of the job (lowest
// PARTNO) gives the purchase order and ship-to name, JOBLOG gives the account and product, and
// CLIENT gives the contact only once an account number is known.
JobValues lookUp(Database &db, const QString &job)
{
    JobValues v;
    // Without an ORDERS table, po and shipTo stay empty. shortfall accepts that, since it requires
    // only the account number, client name and product code.
    if (db.hasTable(QStringLiteral("ORDERS"))) {
        try {
            if (const auto o = db.first(QStringLiteral("SELECT PURCHASEORDER, SHIPTONAME FROM ORDERS WHERE ORDERNO = ? "
                                                       "AND QUOTEORJOB = 'J' ORDER BY PARTNO"),
                                        {job})) {
                v.po = o->text(QStringLiteral("PURCHASEORDER"));
                v.shipTo = o->text(QStringLiteral("SHIPTONAME"));
            }
        } catch (const DbError &) {
            // An order table of another layout gives no order values.
        }
    }
    // Unlike the ORDERS query, a DbError from the JOBLOG or CLIENT query is not caught here and
    // reaches the caller of pricePosting.
    if (const auto j = db.first(QStringLiteral("SELECT ACCTNO, ACCTNAME, PRODCODE FROM JOBLOG WHERE JOB = ?"), {job})) {
        v.acctNo = j->text(QStringLiteral("ACCTNO"));
        v.acctName = j->text(QStringLiteral("ACCTNAME"));
        // A code of digits in its two-digit form ("7" is "07").
        v.prod = shop::paddedCode(j->text(QStringLiteral("PRODCODE")).trimmed(), 2);
    }
    if (!v.acctNo.isEmpty()) {
        if (const auto c = db.first(QStringLiteral("SELECT CONTACT FROM CLIENT WHERE CLIENTID = ?"), {v.acctNo}))
            v.contact = c->text(QStringLiteral("CONTACT"));
    }
    return v;
}

// Names a row in refusal messages: a labour row keyed "PR" reads "department PR", a material row
// "stock item PR".
QString rowName(const JobCostRow &r)
{
    return (r.labour ? QStringLiteral("department ") : QStringLiteral("stock item ")) + r.key;
}

// Why rows could not be stored whole; "" when every row fits.
QString shortfall(const QString &job, const QList<JobCostRow> &rows, const JobValues &v)
{
    // Every problem is collected, so one refusal lists them all instead of stopping at the first.
    QStringList problems;
    QStringList emptyFields;
    if (v.acctNo.trimmed().isEmpty())
        emptyFields << QStringLiteral("account number");
    if (v.acctName.trimmed().isEmpty())
        emptyFields << QStringLiteral("client name");
    if (v.prod.isEmpty())
        emptyFields << QStringLiteral("product code");
    // Required values are demanded only when there are rows. A job with no rows passes this check
    // and prices to an empty list. With both an account and a product code missing, the text reads
    // "no account number and no product code".
    if (!emptyFields.isEmpty() && !rows.isEmpty())
        problems << QStringLiteral("The job has no %1, which every posted row must carry.").arg(emptyFields.join(QStringLiteral(" and no ")));
    // Column limits of the posted table. The product code has already been padded by lookUp, so
    // "7" passes as "07" while a three-character code is refused.
    const struct { const QString *value; int width; const char *name; } widths[] = {
        {&v.acctNo, 10, "account number"}, {&v.acctName, 25, "client name"}, {&v.prod, 2, "product code"},
        {&v.po, 20, "purchase order"}, {&v.shipTo, 20, "ship-to name"}, {&v.contact, 25, "client contact"},
    };
    for (const auto &w : widths)
        if (w.value->size() > w.width && !rows.isEmpty())
            problems << QStringLiteral("The %1 \"%2\" is longer than %3 characters.").arg(QString::fromLatin1(w.name), *w.value).arg(w.width);
    // Ids are compared upper-cased, so department "ab" and stock item "AB" clash. Each later
    // duplicate is reported against the first row that held the id.
    QHash<QString, QString> keys;
    for (const JobCostRow &r : rows) {
        const QString k = r.key.toUpper();
        if (keys.contains(k))
            problems << QStringLiteral("The %1 and the %2 share the id %3.").arg(keys.value(k), rowName(r), r.key);
        else
            keys.insert(k, rowName(r));
        // An id must have one to four characters; an empty id is refused as well.
        if (r.key.isEmpty() || r.key.size() > 4)
            problems << QStringLiteral("The %1 has an id that does not fit.").arg(rowName(r));
        if (r.descr.trimmed().isEmpty())
            problems << QStringLiteral("The %1 has no description.").arg(rowName(r));
    }
    if (problems.isEmpty())
        return {};
    return QStringLiteral("Job %1 was not posted: these rows could not be stored whole.\n%2").arg(job, problems.join(QLatin1Char('\n')));
}

// The first and last day a posting covers: the range's ends, and for an
// open end the job's own first or last booking.
std::pair<QVariant, QVariant> coveredDays(Database &db, const QString &job, const shop::DateRange &range)
{
    // An invalid end of the range becomes a null QVariant, to be filled from the job's own
    // bookings below.
    QVariant first = range.first.isValid() ? QVariant(range.first) : QVariant();
    QVariant last = range.last.isValid() ? QVariant(range.last) : QVariant();
    if (first.isNull() || last.isNull()) {
        // The job's own transactions: never those of an archived job of its number.
        const QString own = ownTransactionSql(QStringLiteral("MODA"));
        // The four subqueries give the earliest and latest DATE in JOB and in MODA. MIN and MAX
        // over them skip the NULLs of a table with no rows, so F and L are null only when the job
        // has no bookings at all. In that case an open end stays null.
        const auto r = db.first(QStringLiteral("SELECT MIN(D) AS F, MAX(D) AS L FROM ("
                                               "SELECT MIN(DATE) AS D FROM JOB WHERE JOB = ? UNION ALL SELECT MAX(DATE) FROM JOB WHERE JOB = ? "
                                               "UNION ALL SELECT MIN(DATE) FROM MODA WHERE JOB = ? AND %1 "
                                               "UNION ALL SELECT MAX(DATE) FROM MODA WHERE JOB = ? AND %1)")
                                    .arg(own),
                                {job, job, job, job});
        // Only an open end is filled; an end the range gives is kept even when bookings lie
        // outside it.
        if (r && first.isNull() && !r->isNull(QStringLiteral("F")))
            first = r->date(QStringLiteral("F"));
        if (r && last.isNull() && !r->isNull(QStringLiteral("L")))
            last = r->date(QStringLiteral("L"));
    }
    return {first, last};
}

} // namespace

// The order must match, position by position, the value list pricePosting builds for each row.
const QStringList &postedColumns()
{
    static const QStringList columns{"JOB",    "INV_DATE", "DATE_START", "DATE_END", "DEPT_STOCK", "DESCR",   "QTY",
                                     "NCHGHOURS", "SNCHGHOURS", "HOURS", "SHOURS", "COST",      "PCT",     "RETAIL",
                                     "PO_NO",  "ACCTNO",   "ACCTNAME",   "SHIP_TO",  "CONTACT",    "PROD_CODE"};
    return columns;
}

Outcome pricePosting(Database &main, const PostingIntent &intent, QList<QVariantList> *values)
{
    // Cleared first, so that a refusal or a thrown DbError never leaves older values in *values.
    values->clear();
    const QString &job = intent.job;
    const QList<JobCostRow> rows = JobCostStore(main).detail(job, intent.range);
    const JobValues v = lookUp(main, job);
    if (const QString problem = shortfall(job, rows, v); !problem.isEmpty())
        return Outcome::refused(problem);
    const auto [first, last] = coveredDays(main, job, intent.range);
    for (const JobCostRow &r : rows) {
        // Hours are minutes over 60, e.g. 90 non-chargeable minutes give 1.5 in NCHGHOURS and
        // hoursText's form in SNCHGHOURS. A missing quantity posts as 0, while a missing
        // percentage or retail posts as null.
        values->push_back({job, intent.invoiceDay, first, last, r.key, r.descr, r.qty.value_or(0), r.nonChargeableMinutes / 60.0,
                           hoursText(r.nonChargeableMinutes), r.chargeableMinutes / 60.0, hoursText(r.chargeableMinutes), r.cost,
                           r.pct ? QVariant(*r.pct) : QVariant(), r.retail ? QVariant(*r.retail) : QVariant(), v.po, v.acctNo,
                           v.acctName, v.shipTo, v.contact, v.prod});
    }
    return Outcome::done();
}

} // namespace dk::cost
