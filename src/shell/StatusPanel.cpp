/*
 * Builds the main window's status bar from four sunken label panels: the stretching status text,
 * then a fixed-width progress host, the date and the time. A one-second timer redraws the date and
 * time from the clock service. The block progress bar is made on first use, and the progress
 * setters keep their own copies of minimum, maximum and value; the getters return these copies
 * even where the bar did not take the value.
 */
#include "StatusPanel.h"

#include "WindowSettings.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"

#include <QLabel>
#include <QTimer>

namespace dk::shell {

StatusPanel::StatusPanel(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    // 315 twips is 21 pixels at 96 dots per inch (15 twips to the pixel).
    setFixedHeight(twipsToPixels(315));
    auto panel = [this](const QString &name) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setContentsMargins(2, 0, 2, 0);
        return l;
    };
    m_statusLabel = panel(QStringLiteral("pnlStatus"));
    m_progressLabel = panel(QStringLiteral("pnlProgress"));
    // The progress panel drops the frame and margins the shared maker gave it; its 3000 twips are
    // 200 pixels at 96 dots per inch.
    m_progressLabel->setFrameStyle(QFrame::NoFrame);
    m_progressLabel->setContentsMargins(0, 0, 0, 0);
    m_progressLabel->setFixedWidth(twipsToPixels(3000));
    m_progressLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_dateLabel = panel(QStringLiteral("pnlDate"));
    m_timeLabel = panel(QStringLiteral("pnlTime"));
    m_dateLabel->setAlignment(Qt::AlignCenter);
    m_timeLabel->setAlignment(Qt::AlignCenter);
    m_dateLabel->setMinimumWidth(twipsToPixels(800));
    m_timeLabel->setMinimumWidth(twipsToPixels(800));
    addWidget(m_statusLabel, 1);
    addPermanentWidget(m_progressLabel);
    addPermanentWidget(m_dateLabel);
    addPermanentWidget(m_timeLabel);
    // Hidden until a progress value other than 0 arrives.
    m_progressLabel->hide();

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &StatusPanel::showClock);
    m_clockTimer->start();
    // Drawn at once so that the date and time are not blank for the first second.
    showClock();
}

StatusPanel::~StatusPanel() = default;

void StatusPanel::showClock()
{
    const QDateTime now = clock().now();
    m_dateLabel->setText(now.date().toString(QStringLiteral("M/d/yyyy")));
    // Month and day without leading zeros and a four-digit year; the time is on a 12-hour clock
    // with AM or PM.
    m_timeLabel->setText(now.time().toString(QStringLiteral("h:mm AP")));
}

void StatusPanel::setStatus(const QString &text)
{
    m_status = text;
    m_statusLabel->setText(text);
}

void StatusPanel::ensureBar()
{
    // The bar is made only once, on the first progress call; bar() gives nullptr until then.
    if (m_bar)
        return;
    m_bar = std::make_unique<ProgressBarEx>();
    m_bar->setHost(this, m_progressLabel);
}

void StatusPanel::setProgressMax(int value)
{
    ensureBar();
    // A maximum of 0 is kept as 1: setProgressMax(0) makes progressMax() return 1, so the range is
    // not empty at the default minimum of 0.
    m_progressMax = value == 0 ? 1 : value;
    m_bar->setMax(m_progressMax); // a maximum not above the bar's minimum is not applied
}

void StatusPanel::setProgressMin(int value)
{
    ensureBar();
    m_progressMin = value;
    // A minimum not below the bar's current maximum is stored in m_progressMin but not passed on,
    // so progressMin() can differ from the bar's own minimum.
    if (value < m_bar->max())
        m_bar->setMin(value);
}

void StatusPanel::setProgress(int value)
{
    ensureBar();
    // 0 is always taken and hides the panel; any other value above the bar's maximum or below 0 is
    // dropped with nothing stored.
    if (value != 0) {
        if (value > m_bar->max() || value < 0)
            return;
        if (m_progressLabel->isHidden())
            m_progressLabel->show();
    } else {
        m_progressLabel->hide();
    }
    m_progress = value;
    m_bar->setValue(value);
}

} // namespace dk::shell
