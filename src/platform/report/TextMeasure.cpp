#include "TextMeasure.h"
#include "ReportLayout.h"

#include <cmath>

namespace dk::report {

namespace {

constexpr double kToPoints = 72.0 / kLayoutDpi;

} // namespace

TextMeasure::TextMeasure(const QString &family, const QVector<StyleDef> &styles) : m_device(1, 1, QImage::Format_RGB32)
{
    const int dpm = int(std::lround(kLayoutDpi / 0.0254));
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
    for (const StyleDef &s : styles) {
        QFontMetricsF fm(layoutFont(family, s), &m_device);
        const double lh = fm.lineSpacing() * kToPoints;
        m_styles.append(Style{fm, lh, s.size, std::vector<float>(kCached, -1.0f), {}});
    }
}

double TextMeasure::advance(const Style &s, QChar c) const
{
    if (c.unicode() >= kCached) {
        auto it = s.otherAdvance.constFind(c.unicode());
        if (it == s.otherAdvance.constEnd())
            it = s.otherAdvance.insert(c.unicode(), float(s.metrics.horizontalAdvance(c) * kToPoints));
        return *it;
    }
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

bool TextMeasure::widerThan(int style, QStringView text, double w) const
{
    // The sum of the characters' advances is the text's width when they
    // are all of the cached range; other characters are measured with the
    // text as a whole, which the sum tells apart only when it is far past `w`.
    const Style &s = m_styles[style];
    double sum = 0;
    bool whole = false;
    for (QChar c : text) {
        whole = whole || c.unicode() >= kCached;
        // Advances are never negative: a sum past `w` stays past it.
        sum += advance(s, c);
        if (sum > (whole ? 2 * w + s.size : w))
            return true;
    }
    return whole && width(style, text) > w;
}

qsizetype TextMeasure::piece(int style, QStringView word, double w) const
{
    qsizetype n = 1;
    double used = width(style, word.first(1));
    while (n < word.size() - 1) {
        const double next = width(style, word.sliced(n, 1));
        if (used + next > w)
            break;
        used += next;
        ++n;
    }
    return n;
}

namespace {

// The lines of a wrapped text as they are made, up to a number of them.
class Lines {
public:
    explicit Lines(int maxLines) : m_max(maxLines) {}
    // False when the line is one too many: the text is cut before it.
    bool add(const QString &line)
    {
        if (m_max > 0 && out.size() == m_max) {
            cut = true;
            return false;
        }
        out << line;
        return true;
    }
    QStringList out;
    bool cut = false;

private:
    int m_max;
};

bool isBreak(QChar c)
{
    return c.isSpace();
}

} // namespace

QStringList TextMeasure::wrap(int style, const QString &text, double w, int maxLines) const
{
    if (!text.contains(QLatin1Char('\n')) && !widerThan(style, text, w))
        return {text};
    const double space = width(style, u" ");
    const QStringView all(text);
    Lines lines(maxLines);
    auto run = [&] {
        qsizetype at = 0;
        for (;;) {
            qsizetype end = all.indexOf(QLatin1Char('\n'), at);
            if (end < 0)
                end = all.size();
            // One paragraph: its words, set apart by runs of white space.
            QString line;
            double lineWidth = 0;
            qsizetype i = at;
            for (;;) {
                while (i < end && isBreak(all[i]))
                    ++i;
                if (i == end)
                    break;
                qsizetype j = i;
                while (j < end && !isBreak(all[j]))
                    ++j;
                QStringView word = all.sliced(i, j - i);
                i = j;
                // A word wider than the whole line is not measured to its end.
                if (!line.isEmpty() && !widerThan(style, word, w)) {
                    const double ww = width(style, word);
                    if (lineWidth + space + ww <= w) {
                        line += QLatin1Char(' ');
                        line += word;
                        lineWidth += space + ww;
                        continue;
                    }
                }
                if (!line.isEmpty() && !lines.add(line))
                    return;
                // A word wider than the line is broken where it must be.
                while (word.size() > 1 && widerThan(style, word, w)) {
                    const qsizetype n = piece(style, word, w);
                    if (!lines.add(word.first(n).toString()))
                        return;
                    word = word.sliced(n);
                }
                line = word.toString();
                lineWidth = width(style, word);
            }
            if (!lines.add(line))
                return;
            if (end == all.size())
                return;
            at = end + 1;
        }
    };
    run();
    QStringList &out = lines.out;
    if (lines.cut && !out.isEmpty()) {
        // The last line kept says that the text goes on.
        const QString ellipsis(QChar(0x2026));
        QString &last = out.last();
        while (!last.isEmpty() && (last.back().isSpace() || widerThan(style, last, w - width(style, ellipsis))))
            last.chop(1);
        last += ellipsis;
        return out;
    }
    while (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    return out;
}

double TextMeasure::widestWord(int style, QStringView text) const
{
    double widest = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBreak(text[i]))
            ++i;
        qsizetype j = i;
        while (j < text.size() && !isBreak(text[j]))
            ++j;
        if (j > i)
            widest = qMax(widest, width(style, text.sliced(i, j - i)));
        i = j;
    }
    return widest;
}

} // namespace dk::report
