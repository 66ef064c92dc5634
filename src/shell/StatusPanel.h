#pragma once

#include "ProgressBarEx.h"

#include <QStatusBar>
#include <memory>

class QLabel;
class QTimer;

namespace dk::shell {

// The main window's status bar: the status text, the block progress bar, the
// date and the time. Long operations set the range, a status text and the
// progress once per step, then progress 0 (which hides the bar) and an empty
// status text.
class StatusPanel : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);
    ~StatusPanel() override;

    QString status() const { return m_status; }
    void setStatus(const QString &text);
    int progressMin() const { return m_progressMin; }
    void setProgressMin(int value);
    int progressMax() const { return m_progressMax; }
    void setProgressMax(int value);
    int progress() const { return m_progress; }
    void setProgress(int value);

    // The bar, once the first progress value has made it; nullptr before.
    ProgressBarEx *bar() const { return m_bar.get(); }
    QLabel *statusPanel() const { return m_statusLabel; }
    QLabel *progressPanel() const { return m_progressLabel; }
    QLabel *datePanel() const { return m_dateLabel; }
    QLabel *timePanel() const { return m_timeLabel; }

private:
    void ensureBar();
    void showClock();

    QLabel *m_statusLabel;
    QLabel *m_progressLabel;
    QLabel *m_dateLabel;
    QLabel *m_timeLabel;
    QTimer *m_clockTimer;
    std::unique_ptr<ProgressBarEx> m_bar;
    QString m_status;
    int m_progressMin = 0;
    int m_progressMax = 0;
    int m_progress = 0;
};

} // namespace dk::shell
