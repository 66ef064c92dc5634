#pragma once

#include "ReportQuery.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QVector>

namespace dk::report {

// Everything a report prints, before it is laid out on pages of some size.
struct ReportContent {
    ReportTemplate tmpl;
    ReportData data;
    QHash<QString, QString> formulas;   // upper-cased formula name -> text
    QString title;                      // the window title, else the template's title
    QDateTime printedAt;
};

// One thing drawn on a page. Positions are in points from the top left of
// the printable area, before the page's scale is applied.
struct LayoutItem {
    enum class Kind { Text, Rule, Fill };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text;          // may hold pagesMark(), replaced when painted
    int style = 0;
    Qt::Alignment align = Qt::AlignLeft;
    QColor color;          // Fill
};

struct LayoutPage {
    QVector<LayoutItem> items;
};

struct ReportLayoutResult {
    QVector<LayoutPage> pages;
    QVector<StyleDef> styles;   // by LayoutItem::style
    QString fontFamily;
    double scale = 1;            // the layout is drawn at this scale to fit the page width
};

// The character that stands for the page count until the pages are painted.
QChar pagesMark();

// Lays the report out on pages whose printable area is `printable` points.
// When the columns are wider than the page the whole report is scaled down
// to fit its width.
ReportLayoutResult layoutReport(const ReportContent &content, const QSizeF &printable);

// The font a style is drawn with, at a size in points.
QFont reportFont(const QString &family, const StyleDef &style, double scale = 1);

} // namespace dk::report
