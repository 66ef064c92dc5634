#pragma once

#include "TestServices.h"
#include "Waits.h"
#include "WhenModal.h"
#include "viewkit/HostedView.h"
#include "viewkit/Shell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace dk::test {

// The main window's services as the dialogs and actions see them; records
// every call in `log` ("status:...", "progressMin:1", "hideViews", ...).
class FakeShell : public viewkit::Shell {
public:
    void setStatus(const QString &text) override { log << QStringLiteral("status:") + text; }
    void setProgressMin(int v) override { log << QStringLiteral("progressMin:%1").arg(v); }
    void setProgressMax(int v) override { log << QStringLiteral("progressMax:%1").arg(v); }
    void setProgress(int v) override { log << QStringLiteral("progress:%1").arg(v); }
    void host(const QString &key) override { log << QStringLiteral("host:") + key; }
    bool isOpen(const QString &key) const override { return views.contains(key); }
    viewkit::HostedView *openView(const QString &key) const override { return views.value(key); }
    void refreshOpenViews() override { log << QStringLiteral("refreshOpenViews"); }
    void hideViews() override { log << QStringLiteral("hideViews"); }
    void unloadAllForms() override { log << QStringLiteral("unloadAllForms"); }
    QWidget *mainWindow() override { return &window; }
    QRect mainWindowGeometry() const override { return window.geometry(); }
    bool mainWindowMaximized() const override { return false; }

    QStringList entries(const QString &prefix) const;

    QStringList log;
    QHash<QString, viewkit::HostedView *> views;
    QWidget window;
};

// A test with the sample shop in a fresh database, the program state pointing
// at it, no access codes read yet, and the fake shell installed.
class ShellTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dbPath() const { return path(QStringLiteral("hvdata.mdb")); }
    FakeShell m_shell;
};

// Lives until the current test ends; the timers of the helpers below are
// tied to it, so that none of them reaches into the next test.
QObject *testScope();

// Runs `drive` on the modal dialog of type T as soon as it is up. A dialog
// still open a few seconds after `drive` has run is closed and the test
// fails, so that no test can hang on it.
template <class T>
void whenShown(std::function<void(T *)> drive)
{
    whenModal([drive](QWidget *dlg) { drive(static_cast<T *>(dlg)); }, T::staticMetaObject.className(), testScope());
}

// Fails the test, and closes the dialog, when a modal dialog comes up.
void failIfShown();

// A double-click on a cell of a grid, as the mouse gives it (press, release,
// then the double-click).
void doubleClick(QAbstractItemView *view, const QModelIndex &index);


} // namespace dk::test
