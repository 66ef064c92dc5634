#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace dk::shell {

// The splash window: the program's picture with its version and notices, and
// the status line and progress bar of the start-up refresh (hidden until it
// runs). Topmost while it is up.
class Splash : public QWidget {
    Q_OBJECT
public:
    Splash();
    ~Splash() override;

    // Shows the splash and waits a moment while it paints; true when it was
    // built completely.
    bool start();
    bool loaded() const { return m_loaded; }

    QLabel *statusLabel() const { return m_status; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *versionLabel() const { return m_version; }

private:
    QLabel *m_picture = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_copyright = nullptr;
    QLabel *m_disclaimer = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_loaded = false;
};

// Shows the splash (a fresh one each time) and, when asked and the resource
// bundle is loaded, plays the greeting sound. True when the splash is up.
bool showSplash(bool playSound);
// Takes the splash down when it is up.
void removeSplash();
// The splash that is up, or nullptr.
Splash *currentSplash();
// How long showing the splash waits for it to paint, seconds (0.5).
void setSplashPause(double seconds);

// Plays the greeting sound from the resource bundle; silent without one.
void playGreeting();

} // namespace dk::shell
