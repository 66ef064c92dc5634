#pragma once

#include "LayoutText.h"
#include "TextMeasure.h"

#include <functional>

namespace dk::report {

// Items drawn together, placed from the block's top.
struct LayoutBlock {
    double height = 0;
    QVector<LayoutItem> items;
};

// The pieces a report's pages are made of, at the sizes the layout's rules
// give them (see ReportLayout): the columns, the lines of headers and
// footers, the column headings and the detail rows. Sizing the columns
// reads every row once: a column that does not wrap is as wide as its
// widest value and total.
class LayoutComposer {
public:
    LayoutComposer(const ReportContent &content, const QSizeF &printable);

    const ReportContent &content() const { return c; }
    const QVector<StyleDef> &styles() const { return m_styles; }
    double scale() const { return m_scale; }
    double width() const { return m_width; }     // of the page, in layout points
    double height() const { return m_height; }
    // The outermost group row `row` starts: 0 for the first row, the number
    // of groups for a row that starts none.
    int groupStart(int row) const { return m_groupStart[row]; }
    // Walks the rows in order with the totals of their groups: for each row,
    // `ended` for every group the row closes, innermost first, with the
    // group's last row and totals, then `row`; after the last row, `ended`
    // for the groups still open. Returns the totals of the whole report.
    ReportTotals walkGroups(const std::function<void(int group, int lastRow, const ReportTotals &totals)> &ended,
                            const std::function<void(int row)> &row) const;

    // Lines of a header or footer. `continued` marks the first line as the
    // header of a group continued from the page before.
    LayoutBlock lines(const QList<LineDef> &lines, const TextScope &s, bool continued = false, double gapAbove = 0) const;
    // The column headings under the page header, with their rule.
    LayoutBlock columnHeadings() const;
    double rowHeight(int row) const;
    // The cells of a detail row whose top is at `top`.
    void addRow(int row, double top, QVector<LayoutItem> &items) const;

private:
    int styleOf(const QString &name);
    QList<const QList<LineDef> *> allLines() const;
    // The width of a column's heading in the styles it is drawn in: whole,
    // or its widest word.
    double headingWidth(int column, bool whole) const;
    void fitValuesAndTotals(QVector<double> &need) const;
    void sizeColumns(const QSizeF &printable);
    QString cellText(int row, int column) const;
    double measured(int style, const QString &s) const;
    double line(const LineDef &l, const TextScope &s, const QString &suffix, double y, QVector<LayoutItem> &items) const;
    void text(QVector<LayoutItem> &items, int style, const QRectF &r, const QString &s, Qt::Alignment align) const;
    void rule(QVector<LayoutItem> &items, double y) const;
    QRectF cellRect(int column, double y, double h) const;

    const ReportContent &c;
    const ReportTemplate &t;
    const ReportData &d;
    TextResolver m_text;
    QVector<StyleDef> m_styles;
    QHash<QString, int> m_styleIndex;
    std::unique_ptr<TextMeasure> m_measure;
    QVector<int> m_field;                // the data field of each column
    QVector<double> m_colX, m_colW;      // where each column's text goes, and its width
    QVector<QStringList> m_headingLines; // each column's heading in lines
    QVector<int> m_totalled;             // the fields some total reads
    QVector<int> m_places;               // by field: the decimals its rows are shown to, or -1
    QVector<int> m_groupStart;
    double m_gap = 0;                    // between two columns
    double m_scale = 1, m_width = 0, m_height = 0;
};

} // namespace dk::report
