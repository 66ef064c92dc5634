/*
 * Keeps, in one instance for the process, the views and list-bar actions the application registers
 * by key, and the hide and unload hooks of its other windows. Keys match without regard to case,
 * and registering a key again replaces the earlier entry in place. The shell reads a group's
 * list-bar items and looks views and actions up by key.
 */
#include "ViewRegistry.h"

#include <algorithm>

namespace dk::viewkit {

ViewRegistry &ViewRegistry::instance()
{
    static ViewRegistry r;
    return r;
}

void ViewRegistry::addView(const ViewEntry &entry)
{
    // Replacing in place keeps the first registration's slot, so views() and the list-bar order
    // still follow first registration.
    for (auto &v : m_views) {
        if (v.key.compare(entry.key, Qt::CaseInsensitive) == 0) {
            v = entry;
            return;
        }
    }
    m_views << entry;
}

void ViewRegistry::addAction(const QString &key, std::function<void()> action, const ListBarPlace &place)
{
    for (auto &a : m_actions) {
        if (a.key.compare(key, Qt::CaseInsensitive) == 0) {
            a.run = std::move(action);
            a.place = place;
            return;
        }
    }
    m_actions << ActionEntry{key, std::move(action), place};
}

const ViewEntry *ViewRegistry::view(const QString &key) const
{
    for (const auto &v : m_views)
        if (v.key.compare(key, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

std::function<void()> ViewRegistry::action(const QString &key) const
{
    for (const auto &a : m_actions)
        if (a.key.compare(key, Qt::CaseInsensitive) == 0)
            return a.run;
    return {};
}

QList<ListBarItem> ViewRegistry::listBarItems(const QString &group) const
{
    QList<ListBarItem> items;
    // Views are gathered before actions; stable_sort keeps that order, then registration order,
    // among equal positions, so a view and an action both at position 2 list the view first.
    auto take = [&](const QString &key, const ListBarPlace &place) {
        if (place.listed() && place.group == group)
            items << ListBarItem{key, place};
    };
    for (const auto &v : m_views)
        take(v.key, v.place);
    for (const auto &a : m_actions)
        take(a.key, a.place);
    std::stable_sort(items.begin(), items.end(),
                     [](const ListBarItem &a, const ListBarItem &b) { return a.place.position < b.place.position; });
    return items;
}

void ViewRegistry::addWindowHooks(std::function<void()> hide, std::function<void()> unload)
{
    // Empty functions are left out, so the hide and unload loops call only functions that were
    // given.
    if (hide)
        m_hideHooks << std::move(hide);
    if (unload)
        m_unloadHooks << std::move(unload);
}

void ViewRegistry::hideOtherWindows() const
{
    for (const auto &h : m_hideHooks)
        h();
}

void ViewRegistry::unloadOtherWindows() const
{
    for (const auto &u : m_unloadHooks)
        u();
}

void ViewRegistry::clear()
{
    m_views.clear();
    m_actions.clear();
    m_hideHooks.clear();
    m_unloadHooks.clear();
}

} // namespace dk::viewkit
