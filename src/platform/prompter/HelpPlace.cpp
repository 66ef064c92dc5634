/*
 * Builds help places from an anchor, a topic or a window's three names, and writes them onto a
 * window's properties, where F1 reads them.
 */
#include "HelpPlace.h"

#include <QObject>
#include <QVariant>

namespace dk {

HelpPlace HelpPlace::at(const QString &anchor)
{
    HelpPlace p;
    p.m_anchor = anchor;
    return p;
}

HelpPlace HelpPlace::topic(int topic)
{
    HelpPlace p;
    p.m_topic = topic;
    return p;
}

HelpPlace HelpPlace::ofWindow(const QString &anchor, const QString &viewKey, int topic)
{
    HelpPlace p;
    p.m_anchor = anchor;
    p.m_view = viewKey;
    p.m_topic = topic;
    return p;
}

QString HelpPlace::name() const
{
    if (!m_anchor.isEmpty())
        return m_anchor;
    // A view key of "Orders" gives "view-orders".
    if (!m_view.isEmpty())
        return QStringLiteral("view-") + m_view.toLower();
    return m_topic > 0 ? QStringLiteral("topic-%1").arg(m_topic) : QString();
}

void HelpPlace::markOn(QObject *window) const
{
    if (!window)
        return;
    // An empty part is written as no value, which clears a property that an earlier place set on
    // the same window.
    window->setProperty(kHelpAnchorProperty, m_anchor.isEmpty() ? QVariant() : QVariant(m_anchor));
    window->setProperty(kHelpViewProperty, m_view.isEmpty() ? QVariant() : QVariant(m_view));
    window->setProperty(kHelpContextProperty, m_topic > 0 ? QVariant(m_topic) : QVariant());
}

} // namespace dk
