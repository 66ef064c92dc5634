/*
 * Fills the list bar with six groups in fixed order, each followed by the items the registry lists
 * under that group's key.
 */
#include "MainListBar.h"

#include "ListBar.h"
#include "viewkit/ViewRegistry.h"

namespace dk::shell {

void fillMainListBar(ListBar &bar, const viewkit::ViewRegistry &registry)
{
    namespace lb = viewkit::listbar;
    const std::pair<QString, QString> groups[] = {
        {lb::Main, QStringLiteral("Main")},
        {lb::OrderEntry, QStringLiteral("Order Entry")},
        {lb::Reports, QStringLiteral("Reports")},
        {lb::DataFiles, QStringLiteral("Data Files")},
        {lb::Production, QStringLiteral("Production")},
        {lb::WorkInProgress, QStringLiteral("Work In Prog")},
    };
    for (const auto &[key, caption] : groups) {
        // addGroup returns the index that the group's items are added under.
        const int index = bar.addGroup(caption, key);
        for (const viewkit::ListBarItem &item : registry.listBarItems(key))
            bar.addItem(index, item.place.caption, item.key, item.place.picture);
    }
}

} // namespace dk::shell
