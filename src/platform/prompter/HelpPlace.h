#pragma once

#include <QString>

class QObject;

namespace dk {

// The properties by which a window, a box or a control names its place in
// the help, read by the help key (F1) from the control that has the focus
// and its parents: a place of its own (an anchor of a page of the book), the
// list-bar key of its view (the view's own page), its topic number.
inline constexpr char kHelpAnchorProperty[] = "dkHelpAnchor";
inline constexpr char kHelpViewProperty[] = "dkHelpView";
inline constexpr char kHelpContextProperty[] = "dkHelpContext";

// The part of the help that explains a box or a dialog. Every message box
// and dialog is given one where it is made (the prompter takes it as a
// required argument, every dialog class as an argument of its
// constructor), so that F1 on it opens what explains it, never the help's
// contents for want of a place.
class HelpPlace {
public:
    // A place of the book by its anchor. The places boxes and dialogs name
    // of their own are listed in HelpPlaces.h.
    static HelpPlace at(const QString &anchor);
    // The help topic N, as the views and dialogs carry it.
    static HelpPlace topic(int topic);
    // The help of a window, as its properties name it (viewkit's helpOf
    // reads them): a place of its own, else the page of its view, else its
    // topic.
    static HelpPlace ofWindow(const QString &anchor, const QString &viewKey, int topic);

    const QString &anchor() const { return m_anchor; }
    const QString &viewKey() const { return m_view; }
    int topicNumber() const { return m_topic; }
    // Names no place at all (F1 would open the contents).
    bool isEmpty() const { return m_anchor.isEmpty() && m_view.isEmpty() && m_topic <= 0; }
    // The anchor the place stands for first: its own, else "view-key", else
    // "topic-N"; "" when empty.
    QString name() const;
    bool operator==(const HelpPlace &other) const = default;

    // Puts the place on a window (a box, a dialog), so that F1 anywhere in
    // it opens it.
    void markOn(QObject *window) const;

private:
    QString m_anchor;
    QString m_view;
    int m_topic = 0;
};

} // namespace dk
