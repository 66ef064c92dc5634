#include "TextMeasure.h"
#include "ReportLayout.h"

#include <cmath>

namespace dk::report {

namespace {

// Texts are measured on a device of this resolution, so that the advances
// are those of the font's outlines and hold at every printer's resolution.
constexpr double kMeasureDpi = 1200.0;
constexpr double kToPoints = 72.0 / kMeasureDpi;

} // namespace

TextMeasure::TextMeasure(const QString &family, const QVector<StyleDef> &styles) : m_device(1, 1, QImage::Format_RGB32)
{
    const int dpm = int(std::lround(kMeasureDpi / 0.0254));
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
    for (const StyleDef &s : styles) {
        QFontMetricsF fm(reportFont(family, s), &m_device);
        const double lh = fm.lineSpacing() * kToPoints;
        m_styles.append(Style{fm, lh, s.size, std::vector<float>(kCached, -1.0f)});
    }
}

double TextMeasure::advance(const Style &s, QChar c) const
{
    float &a = s.advance[c.unicode()];
    if (a < 0)
        a = float(s.metrics.horizontalAdvance(c) * kToPoints);
    return a;
}

double TextMeasure::width(int style, QStringView text) const
{
    const Style &s = m_styles[style];
    double w = 0;
    for (QChar c : text) {
        if (c.unicode() >= kCached)
            return s.metrics.horizontalAdvance(text.toString()) * kToPoints;
        w += advance(s, c);
    }
    return w;
}

QStringList TextMeasure::wrap(int style, const QString &text, double w) const
{
    if (!text.contains(QLatin1Char('\n')) && width(style, text) <= w)
        return {text};
    const double space = width(style, u" ");
    QStringList out;
    for (const QString &para : text.split(QLatin1Char('\n'))) {
        QString line;
        double lineWidth = 0;
        for (QString word : para.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            double ww = width(style, word);
            if (!line.isEmpty() && lineWidth + space + ww <= w) {
                line += QLatin1Char(' ') + word;
                lineWidth += space + ww;
                continue;
            }
            if (!line.isEmpty())
                out << line;
            // A word wider than the line is broken where it must be.
            while (ww > w && word.size() > 1) {
                int n = 1;
                double used = width(style, word.left(1));
                while (n < word.size() - 1 && used + width(style, QStringView(word).mid(n, 1)) <= w)
                    used += width(style, QStringView(word).mid(n++, 1));
                out << word.left(n);
                word = word.mid(n);
                ww = width(style, word);
            }
            line = word;
            lineWidth = ww;
        }
        out << line;
    }
    while (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    return out;
}

double TextMeasure::widestWord(int style, const QString &text) const
{
    double widest = 0;
    for (const QString &word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, width(style, word));
    return widest;
}

} // namespace dk::report
