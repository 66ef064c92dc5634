#pragma once

#include "ReportQuery.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QVector>
#include <memory>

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
    QString text;          // may hold pageMark() and pagesMark(), numbered when painted
    double textWidth = 0;  // of the text as measured, in points
    int style = 0;
    Qt::Alignment align = Qt::AlignLeft;
    QColor color;          // Fill
};

class LayoutComposer;
struct LayoutPage;

// A report laid out on pages. The pages are cut when it is made; what a
// page draws is made when it is asked for, so that only one page's cells
// are held at a time. The content it was made from must outlive it.
//
// The layout's rules: a heading or value is never cut short. A column is at
// least as wide as the widest word of its heading (a longer heading wraps
// onto more lines) and, unless it wraps its values, as wide as its widest
// value and total; columns are set apart by at least one em of their type.
// A text of a header or footer line that does not fit wraps, onto a third
// of the page at most; a text longer than that ends there in an ellipsis
// (no page could show it whole). When a page
// break falls inside a group, the next page opens with the headers of the
// groups it continues, marked "(continued)". When the columns are wider
// than the page the whole report is scaled down to fit its width.
class ReportLayout {
public:
    ReportLayout(const ReportContent &content, const QSizeF &printable);
    ReportLayout(ReportLayout &&) noexcept;
    ReportLayout &operator=(ReportLayout &&) noexcept;
    ~ReportLayout();

    int pageCount() const;
    // What page `page` (from 0) draws, fills first.
    QVector<LayoutItem> pageItems(int page) const;
    const QVector<StyleDef> &styles() const;   // by LayoutItem::style
    QString fontFamily() const;
    double scale() const;   // the layout is drawn at this scale to fit the page width

private:
    std::unique_ptr<LayoutComposer> m_composer;
    std::unique_ptr<QVector<LayoutPage>> m_pages;
};

// The characters that stand for the page number and the page count until
// the pages are painted.
QChar pageMark();
QChar pagesMark();

// Lays the report out on pages whose printable area is `printable` points.
ReportLayout layoutReport(const ReportContent &content, const QSizeF &printable);

// The font of a style at its size in points: without hinting, kerning or
// ligatures, so that a text is as wide as the sum of its characters' advances.
QFont reportFont(const QString &family, const StyleDef &style);

// Report texts are measured, and pages drawn, in pixels of this resolution;
// a page is drawn scaled to its device as a whole (see paintPage).
constexpr double kLayoutDpi = 1200.0;
// The font a style is measured and drawn with: reportFont at a whole number
// of pixels of kLayoutDpi, the same on every device, so that a text is as
// wide on a 96 dpi preview as on a 1200 dpi printer.
QFont layoutFont(const QString &family, const StyleDef &style);

} // namespace dk::report
