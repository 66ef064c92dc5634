#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace dk::viewkit {

class HostedView;

// What the shell knows of a view: the list-bar key that leads to it, the
// title shown above it, where it stands in the refresh of open views, and how
// to make it. The views live in their own subsystems; the application
// registers them, so the shell depends on none of them.
struct ViewEntry {
    QString key;             // list-bar key, e.g. "DEPTS"
    QString title;           // panel title, e.g. "Departments"
    int refreshOrder = -1;   // order in the refresh of open views; -1: never refreshed
    std::function<HostedView *()> create;
};

class ViewRegistry {
public:
    static ViewRegistry &instance();

    void addView(const ViewEntry &entry);
    // A list-bar item that opens a dialog or runs an action.
    void addAction(const QString &key, std::function<void()> action);
    // Windows of a subsystem that are not hosted views (modeless dialogs):
    // hidden when the views are hidden, closed when every form is unloaded.
    void addWindowHooks(std::function<void()> hide, std::function<void()> unload);
    void hideOtherWindows() const;
    void unloadOtherWindows() const;

    const ViewEntry *view(const QString &key) const;      // nullptr when none is registered
    std::function<void()> action(const QString &key) const;
    QList<ViewEntry> views() const { return m_views; }
    void clear();

private:
    QList<ViewEntry> m_views;
    QList<QPair<QString, std::function<void()>>> m_actions;
    QList<std::function<void()>> m_hideHooks;
    QList<std::function<void()>> m_unloadHooks;
};

} // namespace dk::viewkit
