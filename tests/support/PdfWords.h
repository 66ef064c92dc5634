#pragma once

#include <QList>
#include <QString>

namespace dk::test {

// A word of a PDF page where a reader sees it: its text and its left and
// right edges in points.
struct PdfWord {
    QString text;
    double xMin = 0;
    double xMax = 0;
};

// One line of a page: the words that share a top edge, left to right.
struct PdfLine {
    int page = 0; // from 1
    double top = 0;
    QList<PdfWord> words;
    // The words joined by one blank.
    QString text() const;
};

// Every line of a PDF in reading order (page, then top to bottom), read
// back with pdftotext -bbox.
QList<PdfLine> pdfLines(const QString &pdfPath);

} // namespace dk::test
