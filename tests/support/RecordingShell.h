#pragma once

#include "viewkit/Shell.h"

#include <QStringList>
#include <QWidget>

namespace dk::test {

// The main window's services as the views use them, recorded: the log holds
// "status:<text>", "min:<n>", "max:<n>" and "progress:<n>"; refreshes counts
// the refreshes of the open views. The views find no main window.
class RecordingShell : public viewkit::Shell {
public:
    QStringList log;
    int refreshes = 0;

    void setStatus(const QString &text) override { log << QStringLiteral("status:") + text; }
    void setProgressMin(int v) override { log << QStringLiteral("min:%1").arg(v); }
    void setProgressMax(int v) override { log << QStringLiteral("max:%1").arg(v); }
    void setProgress(int v) override { log << QStringLiteral("progress:%1").arg(v); }
    void host(const QString &) override {}
    bool isOpen(const QString &) const override { return false; }
    viewkit::HostedView *openView(const QString &) const override { return nullptr; }
    void refreshOpenViews() override { ++refreshes; }
    void hideViews() override {}
    void unloadAllForms() override {}
    QWidget *mainWindow() override { return nullptr; }
    QRect mainWindowGeometry() const override { return {}; }
    bool mainWindowMaximized() const override { return false; }
};

// A recording shell whose main window (never shown) the views place
// themselves by.
class RecordingWindowShell : public RecordingShell {
public:
    QWidget window;

    QWidget *mainWindow() override { return &window; }
    QRect mainWindowGeometry() const override { return window.frameGeometry(); }
    bool mainWindowMaximized() const override { return window.isMaximized(); }
};

} // namespace dk::test
