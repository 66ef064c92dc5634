#pragma once

#include <QColor>
#include <QPixmap>

class QLabel;
class QWidget;

namespace dk::shell {

// A progress bar of separate blocks, drawn like a segment display into a
// picture that a status-bar panel shows. The blocks are as high as the panel
// allows less the margins, two thirds as wide, three pixels apart; the picture
// is cut to a whole number of blocks. The picture is drawn again only when the
// number of filled blocks changes, so a loop may set the value on every row.
class ProgressBarEx {
public:
    ProgressBarEx();

    // The status bar and its panel that shows the picture; sizes the picture
    // to the panel (ResizeEx).
    void setHost(QWidget *statusBar, QLabel *panel);

    int value() const { return m_value; }
    void setValue(int v);           // clamped to min..max
    int min() const { return m_min; }
    bool setMin(int v);             // refused (false, nothing changes) unless below max
    int max() const { return m_max; }
    bool setMax(int v);             // refused unless above min
    QColor foreColor() const { return m_fore; }
    void setForeColor(const QColor &c);
    QColor backColor() const { return m_back; }
    void setBackColor(const QColor &c);

    void refresh(bool clearFirst = false);
    // Recounts the blocks for the picture as it is, then redraws.
    void resize();
    // Fits the picture to the panel, recounts the blocks and cuts the picture
    // to the width they need, then redraws.
    void resizeEx();

    // The geometry in force, for the panel and for tests.
    int blockWidth() const { return m_blockWidth; }
    int blockHeight() const { return m_blockHeight; }
    int gap() const { return m_gap; }
    int margin() const { return m_margin; }
    int blockCount() const { return m_blockCount; }
    int filledDrawn() const { return m_filledDrawn; }
    int drawings() const { return m_drawings; }
    const QPixmap &picture() const { return m_picture; }

private:
    void calcBlocks();
    void drawBar();

    QWidget *m_host = nullptr;
    QLabel *m_panel = nullptr;
    QPixmap m_picture;
    int m_value = 0;
    int m_min = 0;
    int m_max = 100;
    QColor m_fore;
    QColor m_back;
    int m_blockWidth = 0;
    int m_blockHeight = 0;
    int m_gap = 0;
    int m_margin = 0;
    int m_blockCount = 0;
    int m_filledDrawn = 0;
    int m_drawings = 0;
    bool m_inResize = false;
};

} // namespace dk::shell
