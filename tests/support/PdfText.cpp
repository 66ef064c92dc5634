/*
 * Reads PDFs back through the pdftotext and pdfinfo tools, each run as a child process given a
 * minute; a tool that does not finish or exits non-zero records a test failure and yields nothing.
 * pdfWords scans pdftotext's -bbox output with one expression, and pdfLines groups those words
 * into lines.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace dk::test {

QStringList pdfPages(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdfPath.toStdString();
        return {};
    }
    // A form feed after the last page leaves a blank last piece, which is dropped; a blank page
    // elsewhere is kept.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString pdfTitle(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdfinfo could not read " << pdfPath.toStdString();
        return {};
    }
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    return {};
}

QString lineWith(const QString &text, const QString &needle)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(needle))
            return line.simplified();
    return {};
}

QList<PdfWord> pdfWords(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdfPath.toStdString();
        return {};
    }
    // Alternation: a match beginning "<page " only advances the page count; any other match is a
    // word with its four coordinates and its text.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re"));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<PdfWord> out;
    // Starts at -1 so the first page tag makes it 0; a word before any page tag would keep -1.
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        PdfWord w;
        w.page = page;
        w.box = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        // Undoes the HTML escapes, with &amp; last so that "&amp;lt;" becomes "&lt;" and not "<".
        w.text = m.captured(5)
                     .replace(QLatin1String("&lt;"), QLatin1String("<"))
                     .replace(QLatin1String("&gt;"), QLatin1String(">"))
                     .replace(QLatin1String("&quot;"), QLatin1String("\""))
                     .replace(QLatin1String("&apos;"), QLatin1String("'"))
                     .replace(QLatin1String("&#39;"), QLatin1String("'"))
                     .replace(QLatin1String("&amp;"), QLatin1String("&"));
        out << w;
    }
    return out;
}

QList<QList<PdfWord>> pdfLines(const QList<PdfWord> &words)
{
    // Boxes on the same page whose tops and bottoms both differ by less than this make one line.
    constexpr double kSame = 0.3;   // points
    QList<QList<PdfWord>> lines;
    for (const PdfWord &w : words) {
        // Compared with each line's first word, so the tolerance is anchored there and does not
        // drift with later words.
        auto line = std::find_if(lines.begin(), lines.end(), [&](const QList<PdfWord> &l) {
            const PdfWord &f = l.first();
            return f.page == w.page && std::abs(f.box.top() - w.box.top()) < kSame && std::abs(f.box.bottom() - w.box.bottom()) < kSame;
        });
        if (line == lines.end())
            lines.append(QList<PdfWord>{w});
        else
            line->append(w);
    }
    for (QList<PdfWord> &l : lines)
        std::sort(l.begin(), l.end(), [](const PdfWord &a, const PdfWord &b) { return a.box.left() < b.box.left(); });
    // Orders lines by page, then by their first word's top; after the sort within each line, that
    // first word is the leftmost.
    std::sort(lines.begin(), lines.end(), [](const QList<PdfWord> &a, const QList<PdfWord> &b) {
        return a.first().page != b.first().page ? a.first().page < b.first().page : a.first().box.top() < b.first().box.top();
    });
    return lines;
}

} // namespace dk::test
