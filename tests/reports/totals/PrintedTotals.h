#pragma once

#include "PdfText.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace dk::test {

// A figure as a report prints it, in its smallest unit: money in cents
// ("$1,234.56", "-$12.00", "612.63"), hours in minutes ("02:45", "001:30"),
// and whole numbers as they are ("1,800"). None for anything else.
struct PrintedFigure {
    enum class Kind { Money, Minutes, Whole };
    Kind kind;
    qint64 value;
};
std::optional<PrintedFigure> printedFigure(const QString &word);

// Which lines of a printed report are rows, and which total them. A group
// total adds the rows since the group total before it; a grand total adds
// every row. A figure of a total is checked against the figures of the rows
// printed in its column (their right edges within a point of its own).
// `labelled` totals stand elsewhere than their column: the figure after the
// label adds up the rows' figure at a place counted from the row's end (-1:
// its last word).
struct TotalsRule {
    QRegularExpression row;
    QRegularExpression groupTotal; // none when it is empty
    QRegularExpression grandTotal; // none when it is empty
    struct Labelled {
        QString label;
        int rowWordFromEnd = -1;
    };
    QList<Labelled> labelled;
};

// What the check found: the figures of totals it compared with their rows,
// the rows it read, and every total that is not the sum of its rows.
struct TotalsFound {
    int figuresChecked = 0;
    int rows = 0;
    QStringList problems;
};
TotalsFound checkPrintedTotals(const QList<QList<PdfWord>> &lines, const TotalsRule &rule);

} // namespace dk::test
