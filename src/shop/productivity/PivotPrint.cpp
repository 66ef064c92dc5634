#include "PivotPrint.h"
#include "PivotStore.h"

#include "database/ResultTable.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace dk::productivity {

namespace {

ResultTable printTable(int columns)
{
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
        QVariantList values{++seq, r.kind};
        for (int c = 0; c < pivot.headings.size(); ++c)
            values << r.texts.value(c);
        return values;
    });
}

Outcome writePivotPrintTemplate(const QString &basePath, const QString &outPath, const PivotPrintout &pivot)
{
    QFile base(basePath);
    if (!base.open(QIODevice::ReadOnly))
        return Outcome::failed(75, QStringLiteral("The report template \"%1\" cannot be read: %2").arg(basePath, base.errorString()));
    QJsonObject tpl = QJsonDocument::fromJson(base.readAll()).object();
    QJsonArray tables;
    tables << QJsonObject{{QStringLiteral("alias"), QStringLiteral("Pivot")}, {QStringLiteral("table"), QStringLiteral("PIVOTPRINT")}};
    tpl.insert(QStringLiteral("tables"), tables);
    tpl.insert(QStringLiteral("sort"), QJsonArray{QStringLiteral("+{Pivot.SEQ}")});
    const QJsonObject page = tpl.value(QStringLiteral("page")).toObject();
    const bool landscape = page.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
    const double printable = (landscape ? 792.0 : 612.0) - 108; // 0.75 in each side
    const int columns = pivot.headings.size();
    const int labels = pivot.labelColumns;
    const double labelWidth = qMin(100.0, printable * 0.4 / qMax(labels, 1));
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
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return Outcome::failed(75, out.errorString());
    out.write(QJsonDocument(tpl).toJson());
    if (!out.commit())
        return Outcome::failed(75, out.errorString());
    return Outcome::done();
}

} // namespace dk::productivity
