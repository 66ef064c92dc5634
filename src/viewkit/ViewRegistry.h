#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace dk::viewkit {

class HostedView;

// The keys of the list bar's six groups, in the order the bar shows them
// (the shell gives them their captions).
namespace listbar {
inline const QString Main = QStringLiteral("MAIN");
inline const QString OrderEntry = QStringLiteral("OE");
inline const QString Reports = QStringLiteral("REPORTS");
inline const QString DataFiles = QStringLiteral("FILES");
inline const QString Production = QStringLiteral("PRODREPORTS");
inline const QString WorkInProgress = QString(); // the one group without a key
} // namespace listbar

// Where a view or an action stands in the shell's list bar: its group, its
// place among the group's items (lowest first), its caption and its picture.
// An entry without a caption has no item in the list bar.
struct ListBarPlace {
    QString group;
    int position = 0;
    QString caption;
    QString picture;

    bool listed() const { return !caption.isEmpty(); }
};

// A list-bar item: the key it is chosen by, and its place.
struct ListBarItem {
    QString key;
    ListBarPlace place;
};

// What the shell knows of a view: the list-bar key that leads to it, the
// title shown above it, where it stands in the refresh of open views, how to
// make it, and its item in the list bar. The views live in their own
// subsystems; the application registers them, so the shell depends on none
// of them.
struct ViewEntry {
    QString key;             // list-bar key, e.g. "DEPTS"
    QString title;           // panel title, e.g. "Departments"
    int refreshOrder = -1;   // order in the refresh of open views; -1: never refreshed
    std::function<HostedView *()> create;
    ListBarPlace place;      // e.g. {listbar::DataFiles, 0, "Departments", "DEPTS"}
};

class ViewRegistry {
public:
    static ViewRegistry &instance();

    void addView(const ViewEntry &entry);
    // A list-bar item that opens a dialog or runs an action.
    void addAction(const QString &key, std::function<void()> action, const ListBarPlace &place = {});
    // Windows of a subsystem that are not hosted views (modeless dialogs):
    // hidden when the views are hidden, closed when every form is unloaded.
    void addWindowHooks(std::function<void()> hide, std::function<void()> unload);
    void hideOtherWindows() const;
    void unloadOtherWindows() const;

    const ViewEntry *view(const QString &key) const;      // nullptr when none is registered
    std::function<void()> action(const QString &key) const;
    QList<ViewEntry> views() const { return m_views; }
    // The items of a list-bar group, views and actions alike, in their order.
    QList<ListBarItem> listBarItems(const QString &group) const;
    void clear();

private:
    struct ActionEntry {
        QString key;
        std::function<void()> run;
        ListBarPlace place;
    };
    QList<ViewEntry> m_views;
    QList<ActionEntry> m_actions;
    QList<std::function<void()>> m_hideHooks;
    QList<std::function<void()>> m_unloadHooks;
};

} // namespace dk::viewkit
