#include "Splash.h"

#include "viewkit/Pictures.h"
#include "ShellState.h"
#include "Version.h"
#include "database/ErrorLog.h"
#include "database/ProgramState.h"
#include "database/ResourceBundle.h"
#include "viewkit/WidgetUtils.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace dk::shell {

namespace {
// QPointer clears itself when the splash is deleted, so a later delete through data() deletes
// null, which does nothing.
QPointer<Splash> g_splash;
// Seconds that start() waits after showing the splash; setSplashPause changes it for later shows.
double g_pause = 0.5;
} // namespace

Splash::Splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing the window does not delete it; it is deleted only through the guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose, false);
    try {
        setTopMost(this, true);
        const QPixmap pic = viewkit::pictures::splash();
        m_picture = new QLabel(this);
        m_picture->setObjectName(QStringLiteral("picSplash"));
        m_picture->setPixmap(pic);
        m_picture->setAutoFillBackground(true);
        m_picture->setGeometry(1, 1, pic.width(), pic.height());
        // The window is 8 pixels wider and taller than the picture, which sits 1 pixel in; for
        // example, a 400x300 picture gives a 408x308 window.
        setFixedSize(pic.width() + 8, pic.height() + 8);
        setStyleSheet(QStringLiteral("dk--shell--Splash { background: #c0c0c0; }"));

        m_version = new QLabel(m_picture);
        m_version->setObjectName(QStringLiteral("lblVersion"));
        m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_version->setStyleSheet(QStringLiteral("color: #ffb0a0; background: transparent;"));
        // A 210-pixel label, right-aligned, ending 10 pixels from the picture's right edge.
        m_version->setGeometry(pic.width() - 220, 8, 210, 18);

        m_copyright = new QLabel(m_picture);
        m_copyright->setObjectName(QStringLiteral("lblCopyright"));
        m_copyright->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_copyright->setAlignment(Qt::AlignCenter);
        m_copyright->setAutoFillBackground(true);
        m_copyright->setGeometry(10, pic.height() - 74, pic.width() - 20, 20);

        m_disclaimer = new QLabel(legalNotice(), m_picture);
        m_disclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
        QFont small(QStringLiteral("Arial"));
        small.setPointSizeF(6.75);
        m_disclaimer->setFont(small);
        m_disclaimer->setWordWrap(true);
        m_disclaimer->setStyleSheet(QStringLiteral("color: #dde6ee; background: transparent;"));
        m_disclaimer->setGeometry(10, pic.height() - 50, pic.width() - 20, 44);

        m_status = new QLabel(QStringLiteral("Loading..."), m_picture);
        m_status->setObjectName(QStringLiteral("lblStatus"));
        m_status->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        // The status line and the progress bar share the band between the
        // tagline and the copyright line.
        m_status->setGeometry(24, pic.height() - 108, pic.width() - 48, 16);
        m_status->hide();

        m_progress = new QProgressBar(m_picture);
        m_progress->setObjectName(QStringLiteral("ProgressBar"));
        m_progress->setTextVisible(false);
        m_progress->setGeometry(24, pic.height() - 89, pic.width() - 48, 12);
        m_progress->hide();

        centerWindow(this);
        m_version->setText(programVersionText());
        m_copyright->setText(makerNotice());
        // Set last, so an exception anywhere above leaves the splash marked as not loaded.
        m_loaded = true;
    } catch (const std::exception &e) {
        writeErrorLog(state().errorLog, 0, QString::fromLocal8Bit(e.what()), QStringLiteral("frmSplash.Main.Load"));
    }
}

Splash::~Splash() = default;

bool Splash::start()
{
    show();
    raise();
    waitSeconds(g_pause);
    return m_loaded;
}

bool showSplash(bool playSound)
{
    // Any earlier splash is deleted before the new one is made.
    delete g_splash.data();
    g_splash = new Splash;
    if (!g_splash->start()) {
        delete g_splash.data();
        return false;
    }
    // Handles pending events, such as the new window's paint, before the greeting plays.
    QCoreApplication::processEvents();
    // The greeting plays only when the resource bundle is loaded, since its sound is read from
    // that bundle.
    if (playSound && shellState().resourceLibrary)
        playGreeting();
    return true;
}

void removeSplash()
{
    // Gone at once: a window whose flags change is shown again, which takes
    // the activation (and the keys) from where the user is typing.
    delete g_splash.data();
}

Splash *currentSplash()
{
    return g_splash.data();
}

void setSplashPause(double seconds)
{
    g_pause = seconds;
}

void playGreeting()
{
    playWave(resourceData(1001, QStringLiteral("CUSTOM")));
}

} // namespace dk::shell
