#pragma once

#include "ReportLayout.h"
#include "ReportTotals.h"

namespace dk::report {

// The row and totals a text of the template is filled from.
struct TextScope {
    const QVariantList *row = nullptr;
    const ReportTotals *totals = nullptr;
};

// Fills the placeholders of the template's texts: fields of a row, formula
// texts, totals, the title and the time of printing. {Page} and {Pages}
// become pageMark() and pagesMark(), numbered when the page is painted.
class TextResolver {
public:
    explicit TextResolver(const ReportContent &content) : c(content), t(content.tmpl), d(content.data) {}

    QString resolve(const TextDef &def, const TextScope &s) const;
    // A value of a field as its column (or the format given) shows it.
    const ValueFormat *formatOf(const TextPart &p) const;
    // A column's total as a line marked "totals" shows it.
    QString totalText(int column, int field, const TextScope &s) const;
    // A text of the data with the page marks taken out.
    static QString clean(QString s);

private:
    const ReportContent &c;
    const ReportTemplate &t;
    const ReportData &d;
};

} // namespace dk::report
