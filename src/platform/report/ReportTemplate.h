#pragma once

#include "ValueFormat.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <optional>

class QJsonObject;
class QJsonValue;

namespace dk::report {

// A field of a report table, written {Table.FIELD} in formulas and texts.
// Table is the alias the template gives the table; both parts compare
// without regard to case.
struct FieldRef {
    QString table;
    QString field;
    QString key() const { return table.toUpper() + QLatin1Char('.') + field.toUpper(); }
    QString text() const { return QLatin1Char('{') + table + QLatin1Char('.') + field + QLatin1Char('}'); }
    bool operator==(const FieldRef &o) const { return key() == o.key(); }
};

// "Table.FIELD" (without braces); nothing when it is not of that shape.
std::optional<FieldRef> parseFieldRef(const QString &text);

enum class Aggregate { None, Sum, Count, Avg, Min, Max };

// One piece of a text with placeholders.
struct TextPart {
    enum class Kind { Literal, Field, Formula, Page, Pages, PrintDate, PrintTime, Title, Count, Aggregate };
    Kind kind = Kind::Literal;
    QString literal;            // Literal; formula name for Formula
    FieldRef field;             // Field, Aggregate
    Aggregate aggregate = Aggregate::None;
    std::optional<ValueFormat> format;
};

// A text of the template, such as "Page {Page} of {Pages}" or
// "For {@Criteria}"; see reports/README.md for the placeholders.
struct TextDef {
    QList<TextPart> parts;
    bool isEmpty() const { return parts.isEmpty(); }
};

struct LineDef {
    TextDef left, center, right;
    QString style = QStringLiteral("normal");
    bool ruleAbove = false;
    bool ruleBelow = false;
    bool totals = false;   // the line carries the column totals of its scope
    bool headings = false; // the line carries the column headings
};

struct ColumnDef {
    FieldRef field;
    QString heading;
    double width = 60;     // points
    Qt::Alignment align = Qt::AlignLeft;
    ValueFormat format;
    Aggregate total = Aggregate::None;
    bool wrap = false;
};

struct GroupDef {
    FieldRef field;
    bool descending = false;
    QList<LineDef> header;
    QList<LineDef> footer;
    bool newPage = false;  // each group starts on a new page
};

struct ReportTable {
    enum class Join { From, Inner, Left, Cross };
    QString alias;         // the name formulas use
    QString table;         // the table or stored query in its data file
    QString file;          // saved location: a file name in the template's folder
    Join join = Join::From;
    QList<QPair<FieldRef, FieldRef>> on;
};

struct SortKey {
    FieldRef field;
    bool descending = false;
};

struct StyleDef {
    double size = 8;
    bool bold = false;
    bool italic = false;
};

// A report template: our own JSON text file under the name the program uses
// ("WIPList.rpt"). reports/README.md describes the format.
struct ReportTemplate {
    QString path;
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::Letter);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(36, 36, 36, 36);   // points
    QString fontFamily = QStringLiteral("DejaVu Sans");
    QHash<QString, StyleDef> styles;
    QList<ReportTable> tables;
    QList<QPair<QString, QString>> formulas;          // name, default text
    QList<SortKey> sort;
    QList<GroupDef> groups;
    QList<ColumnDef> columns;
    bool details = true;
    bool columnHeadings = true;
    double cellPadding = 2;
    QColor stripe;                                    // invalid: no stripes
    QList<LineDef> reportHeader, pageHeader, pageFooter, reportFooter;
    QList<LineDef> noRows; // in place of the report footer when no row is selected

    // Bounds on a template: larger ones are refused as unreadable, because no
    // page can print them and reading them would hold the program up.
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;
    static constexpr int maxGroups = 16;
    static constexpr int maxSortEntries = 16;   // also for the sort fields a view sets
    static constexpr int maxTables = 32;
    static constexpr int maxLines = 100;        // in one header or footer
    static constexpr double minFontSize = 4, maxFontSize = 72;
    static constexpr double minColumnWidth = 6; // a page holds its printable width / 6 columns
    static constexpr double maxCellPadding = 12;

    // Reads at most maxBytes of the file. Throws ReportError:
    // TemplateNotFound, TemplateUnreadable.
    static ReportTemplate load(const QString &path);
    static ReportTemplate fromJson(const QByteArray &json, const QString &path);

    int tableIndex(const QString &alias) const;       // -1 when absent
    const ColumnDef *column(const FieldRef &f) const;
    bool hasFormula(const QString &name) const;
    QString formulaDefault(const QString &name) const;
    StyleDef style(const QString &name) const;
    // Every field the layout reads, in a fixed order, without repeats.
    QList<FieldRef> fieldsUsed() const;
};

} // namespace dk::report
