/*
 * Reads a PDF's words with pdftotext -bbox and parses its XHTML output into PdfLine entries page
 * by page. A word joins the page's line whose top is within 1.5 points of its own, or else starts
 * a new line; at each page boundary the lines are sorted top to bottom and their words left to
 * right.
 */
#include "PdfWords.h"

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace dk::test {

QString PdfLine::text() const
{
    QStringList out;
    for (const PdfWord &w : words)
        out << w.text;
    return out.join(QLatin1Char(' '));
}

QList<PdfLine> pdfLines(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdfPath.toStdString();
        return {};
    }
    QList<PdfLine> lines;
    QXmlStreamReader xml(p.readAllStandardOutput());
    // Rises at each page tag, so the first page's lines are numbered 1; the endPage at the first
    // tag flushes nothing.
    int page = 0;
    QList<PdfLine> onPage;
    auto endPage = [&] {
        // Stable, so lines with equal tops keep the order they were found in.
        std::stable_sort(onPage.begin(), onPage.end(), [](const PdfLine &a, const PdfLine &b) { return a.top < b.top; });
        for (PdfLine &l : onPage)
            std::sort(l.words.begin(), l.words.end(), [](const PdfWord &a, const PdfWord &b) { return a.xMin < b.xMin; });
        lines += onPage;
        onPage.clear();
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            endPage();
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            const double top = a.value(QLatin1String("yMin")).toDouble();
            PdfWord w{QString(), a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("xMax")).toDouble()};
            w.text = xml.readElementText();
            // Words of one line share their top edge (a line keeps one style).
            auto it = std::find_if(onPage.begin(), onPage.end(), [&](const PdfLine &l) { return std::abs(l.top - top) < 1.5; });
            if (it == onPage.end())
                onPage << PdfLine{page, top, {w}};
            else
                it->words << w;
        }
    }
    // Flushes the last page, which no later page tag ends.
    endPage();
    if (xml.hasError())
        ADD_FAILURE() << "the words of " << pdfPath.toStdString() << " cannot be read: " << xml.errorString().toStdString();
    return lines;
}

} // namespace dk::test
