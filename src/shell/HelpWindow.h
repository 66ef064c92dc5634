#pragma once

#include "HelpBook.h"

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace dk::shell {

// The program's own window onto the help book: the page on the right, the
// list of topics on the left, and Back, Forward, Contents and a search box
// above. Searching lists the topics that hold every word typed and marks
// the first place in the page; Enter again goes on to the next place, then
// to the next topic found.
//
// There is one help window; while a modal dialog is up, the help opened from
// it comes in a window of its own that belongs to the dialog, so that it can
// be read while the dialog waits.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the book of contentsFile at the place of a topic (and of the view
    // in front, whose own page is preferred), or at its contents for topic 0.
    // A window that opens opens wholly on the screen of the window that asked
    // for it (asker; the modal dialog or the active window when none is
    // given), beside that window, made smaller where the screen has little
    // room beside it, so that the two can be read together: it covers that
    // window only where no side of it leaves room to read the help at all.
    // anchor: a place a box names, before the view's page and the topic.
    static HelpWindow *showTopic(const QString &contentsFile, int topic, const QString &viewKey = QString(),
                                 QWidget *asker = nullptr, const QString &anchor = QString());
    // The help window shown last; nullptr when none is open.
    static HelpWindow *current();

    const HelpBook &book() const { return m_book; }
    QTextBrowser *browser() const { return m_page; }
    QListWidget *topicList() const { return m_topics; }
    QLineEdit *searchBox() const { return m_search; }
    QLabel *foundLabel() const { return m_found; }
    QAction *backAction() const { return m_back; }
    QAction *forwardAction() const { return m_forward; }
    QAction *contentsAction() const { return m_contentsTool; }
    // The page shown, with the anchor it was opened at.
    QUrl place() const;

    void open(const QUrl &place);
    void showContents();
    // Lists the topics holding the words (all topics for none) and opens the
    // first; the same words again go on to their next place.
    void search(const QString &words);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HelpWindow(const QString &contentsFile, QWidget *owner);
    void listTopics(const QList<HelpBook::Page> &pages);
    void pageShown(const QUrl &url);
    bool findNext();
    void fitLines();
    void placeBeside(const QWidget *asker);

    QString m_file;
    HelpBook m_book;
    QTextBrowser *m_page = nullptr;
    QListWidget *m_topics = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_found = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_contentsTool = nullptr;
    QString m_searched;  // the words of the last search
    bool m_listing = false;
};

} // namespace dk::shell
