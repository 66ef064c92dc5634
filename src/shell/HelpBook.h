#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace dk::shell {

// The help book: a folder of HTML pages beside the program, opened at its
// contents page. A topic is found by its anchor: "topic-N" for the help
// topic N that a view or dialog carries, "view-KEY" for the page of one view
// (the report views share one topic number and each has its own page).
// Nothing here needs widgets: the book is read as text.
class HelpBook {
public:
    struct Page {
        QUrl url;           // the page's file
        QString title;      // its <title>
        QStringList anchors;
        QString text;       // its words, without the markup
    };

    // contentsFile: the contents page; the pages are the .html files of its folder.
    explicit HelpBook(const QString &contentsFile);

    bool exists() const { return !m_pages.isEmpty(); }
    QUrl contentsUrl() const { return m_contents; }
    // The pages in the order the contents page names them, then any others.
    const QList<Page> &pages() const { return m_pages; }

    // The place of a topic number; an empty URL when no page holds it.
    QUrl topicUrl(int topic) const;
    // The page of a view by its list-bar key; an empty URL when it has none.
    QUrl viewUrl(const QString &viewKey) const;
    // Where F1 goes: the place a box names (anchor) when a page has it,
    // else the view's own page when it has one, else the topic, else the
    // contents.
    QUrl placeFor(int topic, const QString &viewKey, const QString &anchor = QString()) const;
    // The pages that hold every word of the text (without regard to case),
    // in the order of pages().
    QList<Page> search(const QString &words) const;

    static QString topicAnchor(int topic);
    static QString viewAnchor(const QString &viewKey);
    // The place of an anchor of any page; an empty URL when no page holds it.
    QUrl anchorUrl(const QString &anchor) const;

private:

    QUrl m_contents;
    QList<Page> m_pages;
};

} // namespace dk::shell
