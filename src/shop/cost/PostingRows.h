#pragma once

#include "platform/Outcome.h"
#include "shop/DateRange.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace dk::db { class Database; }

namespace dk::cost {

// What a posting asks for: the job, the day its rows are posted on and the
// bookings they cover. A posting left pending keeps it, so that the
// completion prices the job again as it is when it is closed.
struct PostingIntent {
    QString job;
    QDate invoiceDay;      // INV_DATE of every row
    shop::DateRange range; // the bookings priced
};

// The columns of a posted row, in the order pricePosting gives them.
const QStringList &postedColumns();

// The rows a posting publishes, priced now on the main database's connection
// (inside the posting's transaction on it, so that they are the rows of the
// job as it is closed): the job's labour per department and material per
// stock item over the range, by the cost rule, each carrying the job's
// client, order and product values; values in postedColumns() order.
// Refused, with every row named that could not be stored whole, and nothing
// in *values then. Throws db::DbError.
Outcome pricePosting(db::Database &main, const PostingIntent &intent, QList<QVariantList> *values);

} // namespace dk::cost
