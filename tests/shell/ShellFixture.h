#pragma once

#include "TestServices.h"
#include "viewkit/HostedView.h"
#include "viewkit/ViewRegistry.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <QStringList>
#include <deque>
#include <memory>

class QLineEdit;

namespace dk::test {

// A shell test: the services of ServicesTest, a clean program and shell
// state, an empty view registry, a recorded program end, scripted answers to
// the access-code asker, no pause for the splash and no system information
// program unless a test names one.
class ShellTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A data folder holding a new database with the sample shop.
    QString makeDataFolder(const QString &name = QStringLiteral("data"));
    // Points the settings at a data folder and runs stand-alone, as after a first run.
    void useDataFolder(const QString &folder);
    // Runs start-up with the program folder, lock and screen of this test.
    shell::StartupResult startup();
    // Starts up and keeps the main window (start-up must succeed).
    shell::MainWindow *startMainWindow();
    QString errorLog() const;
    // The titles of the folder prompts asked so far, in order.
    QStringList folderPrompts() const;
    // Clicks a list-bar item of the window, opening its group first.
    static void clickListItem(shell::MainWindow *w, const QString &key);
    // A place in the list bar for a view or action a test registers: an
    // item of the Data Files group captioned with its key.
    static viewkit::ListBarPlace testPlace(const QString &key);

    QString appDir() const { return path(QStringLiteral("app")) + '/'; }
    QString lockPath() const { return path(QStringLiteral("dravick.lock")); }

    int m_dpi = 96;
    int m_ends = 0;                  // times the program was ended
    std::deque<bool> m_accessAnswers; // answers of the access-code asker, in order (none: refused)
    QStringList m_accessAsked;        // levels asked, "Master" / "Secondary"
    QString m_sysInfo;                // the system information program ("" = none)
    std::unique_ptr<shell::MainWindow> m_window;
};

// A view for tests: counts what the shell asks of it and keeps a typed text,
// so that a test sees whether it was made afresh or kept.
class FakeView : public viewkit::HostedView {
    Q_OBJECT
public:
    explicit FakeView(const QString &name, QStringList *log = nullptr);
    ~FakeView() override;

    int helpContext() const override { return help; }
    bool mayHost() override;
    void reentered() override { ++reentries; }
    void afterHosted() override { ++hostings; }
    void refreshOpenView() override;
    bool isEditing() const override { return editing; }
    // An edit that cannot be saved, whose user stays in it.
    bool mayLeave() override { return !(editing && staysInEdit); }
    void fillMainToolBar(QToolBar *bar) override;

    QString name;
    QStringList *log;
    QLineEdit *edit;
    int help = 0;
    bool allow = true;
    bool editing = false;
    bool staysInEdit = false;
    bool tools = false;
    int reentries = 0;
    int hostings = 0;
    int refreshes = 0;
    int mayHostAsked = 0;
};

} // namespace dk::test
