#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace dk::test {

// The text a reader sees in a PDF, read back with pdftotext -layout; one
// entry per page.
QStringList pdfPages(const QString &pdfPath);

// The document title a PDF gives its reader.
QString pdfTitle(const QString &pdfPath);

// The line of `text` that holds `needle`, without its run of blanks.
QString lineWith(const QString &text, const QString &needle);

// A word of a PDF page where a reader sees it: its box in points from the
// page's top left, as pdftotext -bbox reports it (the box's height is the
// font's ascent and descent, its ends are where the glyphs' advances end).
struct PdfWord {
    int page = 0;   // from 0
    QRectF box;
    QString text;
};

// Every word of the PDF, page by page, in pdftotext's reading order.
QList<PdfWord> pdfWords(const QString &pdfPath);

// The words in lines: words whose boxes share a top and a bottom, each line
// from left to right, the lines of a page from top to bottom.
QList<QList<PdfWord>> pdfLines(const QList<PdfWord> &words);

} // namespace dk::test
