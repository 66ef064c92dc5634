/*
 * Prepares a pivot for printing. writePivotPrintTable recreates PIVOTPRINT with one text column
 * per heading and one row per pivot row. writePivotPrintTemplate copies a JSON template, points it
 * at PIVOTPRINT sorted by SEQ, and lays out one column per heading. Both use the names C0, C1,
 * ..., so a layout matches only a table made from the same pivot.
 */
#include "PivotPrint.h"
#include "PivotStore.h"

#include "database/ResultTable.h"
#include "platform/db/Database.h"
#include "platform/files/PlainFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dk::productivity {

namespace {

ResultTable printTable(int columns)
{
    // SEQ carries the rows' order for the template's sort, and KIND carries each row's kind.
    QList<db::FieldDef> fields{ResultTable::whole(QStringLiteral("SEQ")), ResultTable::whole(QStringLiteral("KIND"))};
    for (int c = 0; c < columns; ++c)
        fields << ResultTable::text(QStringLiteral("C%1").arg(c));
    return ResultTable(QStringLiteral("PIVOTPRINT"), fields);
}

// The headings as narrow columns show them: the measures by their short names.
QStringList briefHeadings(QStringList headings, int labels)
{
    const QStringList full = pivotMeasureCaptions();
    const QStringList brief{QStringLiteral("Chg"), QStringLiteral("Log"), QStringLiteral("Att"), QStringLiteral("Unatt")};
    // Label columns are skipped, and brief is matched to full by index. For example, "Total
    // Attended" becomes "Total Att", then "Tot Att".
    for (int c = labels; c < headings.size(); ++c)
        for (int m = 0; m < full.size(); ++m)
            if (headings[c].endsWith(full[m])) {
                headings[c] = headings[c].left(headings[c].size() - full[m].size()) + brief[m];
                if (headings[c].startsWith(QLatin1String("Total ")))
                    headings[c].replace(0, 5, QStringLiteral("Tot"));
                break;
            }
    return headings;
}

} // namespace

void writePivotPrintTable(db::Database &result, const PivotPrintout &pivot)
{
    const ResultTable table = printTable(pivot.headings.size());
    table.create(result);
    int seq = 0;
    table.fill(result, pivot.rows, [&](const PivotPrintout::Row &r) {
        // seq counts from 1 in fill order, which the +SEQ sort restores.
        QVariantList values{++seq, r.kind};
        for (int c = 0; c < pivot.headings.size(); ++c)
            values << r.texts.value(c);
        return values;
    });
}

Outcome writePivotPrintTemplate(const QString &basePath, const QString &stem, const PivotPrintout &pivot, QString *made)
{
    // Cleared first so that *made stays empty on every failure.
    made->clear();
    // Read only as a regular file: never waiting on a FIFO under its name.
    files::FileOpen opened = files::openToRead(basePath);
    QFile base;
    if (!opened.ok() || !files::adopt(base, opened, int(QIODevice::ReadOnly)))
        return Outcome::failed(75, QStringLiteral("The report template \"%1\" cannot be read: %2")
                                       .arg(basePath, opened.why.isEmpty() ? base.errorString() : opened.why));
    // A base that is not valid JSON gives an empty object, so the layout is written without its
    // page settings.
    QJsonObject tpl = QJsonDocument::fromJson(base.readAll()).object();
    QJsonArray tables;
    tables << QJsonObject{{QStringLiteral("alias"), QStringLiteral("Pivot")}, {QStringLiteral("table"), QStringLiteral("PIVOTPRINT")}};
    tpl.insert(QStringLiteral("tables"), tables);
    tpl.insert(QStringLiteral("sort"), QJsonArray{QStringLiteral("+{Pivot.SEQ}")});
    const QJsonObject page = tpl.value(QStringLiteral("page")).toObject();
    const bool landscape = page.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
    // 612 and 792 points are the width of a letter page upright and sideways; 108 points is 1.5
    // inches.
    const double printable = (landscape ? 792.0 : 612.0) - 108; // 0.75 in each side
    const int columns = pivot.headings.size();
    const int labels = pivot.labelColumns;
    // Upright with 2 labels: min(100, 504 * 0.4 / 2) = 100 each. With 8 columns the 6 data columns
    // get (504 - 200) / 6 ≈ 50.7, below 60, so the brief headings are used.
    const double labelWidth = qMin(100.0, printable * 0.4 / qMax(labels, 1));
    // Without data columns the width is 60, which keeps the full headings.
    const double dataWidth = columns > labels ? qMax(40.0, (printable - labels * labelWidth) / (columns - labels)) : 60;
    const QStringList headings = dataWidth < 60 ? briefHeadings(pivot.headings, labels) : pivot.headings;
    QJsonArray cols;
    for (int c = 0; c < columns; ++c) {
        QJsonObject col{{QStringLiteral("field"), QStringLiteral("Pivot.C%1").arg(c)},
                        {QStringLiteral("heading"), headings.value(c)},
                        {QStringLiteral("width"), c < labels ? labelWidth : dataWidth}};
        if (c >= labels)
            col.insert(QStringLiteral("align"), QStringLiteral("right"));
        cols << col;
    }
    tpl.insert(QStringLiteral("columns"), cols);
    // Made new in the shared folder: never written through a link or into
    // a file another put under the name.
    QString path;
    // n = 0 tries stem.rpt, then stem-1.rpt, stem-2.rpt; mode 0600 leaves the file to its owner
    // alone.
    files::FileOpen created = files::createNextFree(
        [&](int n) { return n == 0 ? stem + QStringLiteral(".rpt") : QStringLiteral("%1-%2.rpt").arg(stem).arg(n); }, 0600, &path);
    QFile out;
    if (!created.ok() || !files::adopt(out, created, int(QIODevice::WriteOnly)))
        return Outcome::failed(75, QStringLiteral("The print layout of the pivot cannot be made: %1")
                                       .arg(created.why.isEmpty() ? out.errorString() : created.why));
    const QByteArray json = QJsonDocument(tpl).toJson();
    // A short write or a failed flush removes the partial file, so no half-written layout remains
    // under the name.
    if (out.write(json) != json.size() || !out.flush()) {
        const QString why = out.errorString();
        out.close();
        QFile::remove(path);
        return Outcome::failed(75, QStringLiteral("The print layout of the pivot cannot be written: %1").arg(why));
    }
    out.close();
    *made = path;
    return Outcome::done();
}

} // namespace dk::productivity
