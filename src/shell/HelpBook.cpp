/*
 * Reads a folder of HTML help pages as plain text and finds places in it. The constructor orders
 * the pages: contents first, then the pages it links to, then the rest by name. For each page it
 * keeps the title, the id/name anchors and the plain text. anchorUrl scans pages in that order, so
 * the first page holding an anchor wins. placeFor tries anchor, view and topic before falling back
 * to the contents.
 */
#include "HelpBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

namespace dk::shell {

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    // An unreadable file gives empty text, so its page keeps its URL but has no title, anchors or
    // words.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

HelpBook::Page readPage(const QString &path)
{
    HelpBook::Page p;
    p.url = QUrl::fromLocalFile(path);
    const QString html = readText(path);
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression anchor(QStringLiteral("\\s(?:id|name)\\s*=\\s*\"([^\"]+)\""), QRegularExpression::CaseInsensitiveOption);
    QTextDocument doc;
    if (const auto m = title.match(html); m.hasMatch()) {
        // Passing the title through QTextDocument turns entities into characters before whitespace
        // is simplified.
        doc.setHtml(m.captured(1));
        p.title = doc.toPlainText().simplified();
    }
    for (auto it = anchor.globalMatch(html); it.hasNext();)
        p.anchors << it.next().captured(1);
    doc.setHtml(html);
    p.text = doc.toPlainText();
    return p;
}

// The pages the contents page links to, in its order.
QStringList linkedFiles(const QString &contentsHtml)
{
    // Only relative links ending in .html are taken, and any fragment is dropped. For example,
    // "a.html#x" gives "a.html", while a link with a colon, such as a scheme, is skipped.
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"#:]+\\.html)(?:#[^\"]*)?\""),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    for (auto it = href.globalMatch(contentsHtml); it.hasNext();) {
        const QString f = it.next().captured(1);
        if (!files.contains(f))
            files << f;
    }
    return files;
}

} // namespace

HelpBook::HelpBook(const QString &contentsFile)
{
    const QFileInfo contents(contentsFile);
    // A missing contents file leaves the book empty, so exists() is false and placeFor returns an
    // empty URL.
    if (!contents.isFile())
        return;
    m_contents = QUrl::fromLocalFile(contents.absoluteFilePath());
    const QDir folder = contents.absoluteDir();
    QStringList order{contents.fileName()};
    for (const QString &f : linkedFiles(readText(contents.absoluteFilePath())))
        if (!order.contains(f) && folder.exists(f))
            order << f;
    for (const QString &f : folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
        if (!order.contains(f))
            order << f;
    for (const QString &f : order)
        m_pages << readPage(folder.filePath(f));
}

QString HelpBook::topicAnchor(int topic)
{
    return QStringLiteral("topic-%1").arg(topic);
}

QString HelpBook::viewAnchor(const QString &viewKey)
{
    return QStringLiteral("view-") + viewKey.toLower();
}

QUrl HelpBook::anchorUrl(const QString &anchor) const
{
    for (const Page &p : m_pages) {
        if (p.anchors.contains(anchor)) {
            QUrl u = p.url;
            u.setFragment(anchor);
            return u;
        }
    }
    return {};
}

QUrl HelpBook::topicUrl(int topic) const
{
    // Topic 0 or below never looks up an anchor, so placeFor falls through to the contents.
    return topic > 0 ? anchorUrl(topicAnchor(topic)) : QUrl();
}

QUrl HelpBook::viewUrl(const QString &viewKey) const
{
    return viewKey.isEmpty() ? QUrl() : anchorUrl(viewAnchor(viewKey));
}

QUrl HelpBook::placeFor(int topic, const QString &viewKey, const QString &anchor) const
{
    if (const QUrl a = anchor.isEmpty() ? QUrl() : anchorUrl(anchor); !a.isEmpty())
        return a;
    if (const QUrl v = viewUrl(viewKey); !v.isEmpty())
        return v;
    if (const QUrl t = topicUrl(topic); !t.isEmpty())
        return t;
    return m_contents;
}

QList<HelpBook::Page> HelpBook::search(const QString &words) const
{
    // For example, "  disk   size " gives ["disk", "size"]. A page matches only when each word
    // appears, ignoring case, in its text or title.
    const QStringList wanted = words.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Page> found;
    if (wanted.isEmpty())
        return found;
    for (const Page &p : m_pages) {
        bool all = true;
        for (const QString &w : wanted)
            all = all && (p.text.contains(w, Qt::CaseInsensitive) || p.title.contains(w, Qt::CaseInsensitive));
        if (all)
            found << p;
    }
    return found;
}

} // namespace dk::shell
