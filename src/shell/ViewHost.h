#pragma once

#include "viewkit/ClosingWidgets.h"
#include "viewkit/ViewRegistry.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class QStackedWidget;

namespace dk::viewkit {
class HostedView;
}

namespace dk::shell {


// Hosts the registered views in the main window's view panel, one in front
// at a time. A view is made the first time its key is hosted and kept, with
// its state, while others are in front; it is open until it is destroyed
// (closed by itself, or unloaded by the shell).
class ViewHost : public QObject {
    Q_OBJECT
public:
    // panel: the view panel; its first page is the home page.
    ViewHost(QStackedWidget *panel, viewkit::ViewRegistry &registry, QObject *parent = nullptr);
    ~ViewHost() override;

    // Brings the view of the key to the front, making it when it is not
    // open; the view already in front takes the focus again. False when no
    // view is registered for the key, the view declined (it has said why
    // itself), or the view in front kept its edit. What the view in front
    // said on the status line as it was left (a save it made on the user's
    // behalf) is still there once the view has come up.
    bool host(const QString &key);

    bool isOpen(const QString &key) const;
    viewkit::HostedView *openView(const QString &key) const;
    QStringList openKeys() const;
    // The key of the view in front, "" in the home state.
    QString frontKey() const { return m_front; }
    // The view most recently hosted (focus goes back to it after a refresh).
    viewkit::HostedView *currentView() const { return m_current.data(); }

    // Asks every open view that holds an edit whether it may be left (the
    // view in front first); false as soon as one keeps its edit.
    bool leaveViews();
    // Hides every open view; they stay open with their state.
    void hideViews();
    // Destroys every open view, as closeViews does.
    void unloadAll();
    // Re-reads every open view that takes part in the refresh, in the
    // registry's refresh order. A view in the middle of an entry is left as
    // it is, nothing saved, dropped or asked, and re-reads its data when the
    // entry ends (unless its refresh keeps the entry as typed).
    void refreshOpenViews();

signals:
    // A view is about to come to the front under this title.
    void hosting(const QString &title);
    // The view is in front.
    void hosted(viewkit::HostedView *view);
    // The view in front was closed: nothing is in front any more.
    void frontClosed();

private:
    void attach(const QString &key, viewkit::HostedView *view);
    // Asks the view in front whether it may be left; what it says on the
    // status line as it goes (a save made on the user's behalf) is kept for
    // the view that comes up.
    bool leaveFront(viewkit::HostedView *front);
    void viewGone(const QString &key);
    // Closes the views of the keys for good (viewkit::ClosingWidgets):
    // nothing in them settles on the way out and no signal of theirs
    // reaches them half destroyed; the home page comes forward when the view
    // in front was among them.
    void closeViews(const QStringList &keys, viewkit::ClosingWidgets::Deletion deletion = viewkit::ClosingWidgets::Deletion::Now);
    static QString norm(const QString &key) { return key.toUpper(); }

    QStackedWidget *m_panel;
    viewkit::ViewRegistry &m_registry;
    QMap<QString, QPointer<viewkit::HostedView>> m_open;
    QString m_front;
    QPointer<viewkit::HostedView> m_current;
    QString m_toldOnLeaving; // said by the view left, for the view coming up
};

} // namespace dk::shell
