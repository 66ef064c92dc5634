#pragma once

#include "ReportTemplate.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVector>
#include <vector>

namespace dk::report {

// Widths and line breaks of a report's texts, in points, for its styles.
// Report fonts are drawn without kerning, ligatures or hinting (see
// layoutFont), so a text is as wide as the sum of its characters' advances:
// each character's advance is measured once per style and kept.
class TextMeasure {
public:
    TextMeasure(const QString &family, const QVector<StyleDef> &styles);

    double width(int style, QStringView s) const;
    double lineHeight(int style) const { return m_styles[style].lineHeight; }
    // The type size of a style, in points.
    double size(int style) const { return m_styles[style].size; }

    // The text in lines no wider than `w`, broken at spaces and at the
    // text's own line breaks; a word wider than `w` is broken where it must
    // be. A text that fits is returned as it is. With `maxLines` (> 0), a
    // text that needs more lines gives that many, the last one ending in
    // an ellipsis. The time taken grows with the length of the text read,
    // however long its words: a long text ends its reading at the line the
    // cut falls on.
    QStringList wrap(int style, const QString &text, double w, int maxLines = 0) const;
    // The width of the widest word of a text.
    double widestWord(int style, QStringView text) const;

private:
    struct Style {
        QFontMetricsF metrics;
        double lineHeight = 0;
        double size = 0;
        mutable std::vector<float> advance;   // by character below kCached; < 0 until measured
        mutable QHash<char16_t, float> otherAdvance;   // characters from kCached on, alone
    };
    static constexpr int kCached = 0x250;     // Latin-1 and Latin Extended

    double advance(const Style &s, QChar c) const;
    // Whether a text is wider than `w`, reading no further than it takes to tell.
    bool widerThan(int style, QStringView text, double w) const;
    // How many characters from the start of a word wider than `w` make
    // the longest piece no wider than `w` (at least one, and never the whole word).
    qsizetype piece(int style, QStringView word, double w) const;

    QImage m_device;
    QVector<Style> m_styles;
};

} // namespace dk::report
