#pragma once

#include <QTimer>
#include <QWidget>

namespace dk::shell {

// A banner panel. In mode 1 its text runs from right to left across the
// panel, one step every delay milliseconds, and cycleEnded() is emitted each
// time the text has left the panel; in mode 3 the text stands still,
// centred, and no cycle ends.
class MarqueeLabel : public QWidget {
    Q_OBJECT
public:
    explicit MarqueeLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setDelay(int ms);
    int delay() const { return m_timer.interval(); }
    void setMode(int mode);
    int mode() const { return m_mode; }

    QSize sizeHint() const override;

signals:
    void cycleEnded();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void step();

    QString m_text;
    int m_mode = 1;
    int m_offset = 0;
    QTimer m_timer;
};

} // namespace dk::shell
