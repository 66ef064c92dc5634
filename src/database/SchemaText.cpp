/*
 * Decides whether a schema entry's stored text is the CREATE statement of that very entry. Words
 * walks the text the way the engine reads it, skipping blanks and both kinds of comment and taking
 * names bare or quoted. statementOf reads the first words in order (the kind, optional UNIQUE,
 * VIRTUAL, IF NOT EXISTS, a main. prefix, the name) and then the word after the name, and answers
 * with a Makes value. Words keeps a position, so its words can only be read one after another. The
 * two public checks share statementOf and differ only in which answer they accept.
 */
#include "SchemaText.h"
#include "platform/db/SqlNames.h"

#include <QStringView>

namespace dk {

namespace {

// Reads the words of a statement one by one, as the engine reads them:
// blanks and comments between them, names bare or quoted in any of the
// engine's ways.
class Words {
public:
    // Holds only a view, so the text must outlive the reader, as o.sql does while statementOf
    // runs.
    explicit Words(QStringView text) : m_text(text) {}

    // The next word (a quoted name without its quotes); "" at the end or
    // where the text cannot be read. quoted says whether it was in quotes.
    QString next(bool *quoted = nullptr)
    {
        skipBlanks();
        if (quoted)
            *quoted = false;
        if (m_at >= m_text.size())
            return {};
        const QChar c = m_text.at(m_at);
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('\'') || c == QLatin1Char('[')) {
            if (quoted)
                *quoted = true;
            // A bracket closes with the opposite bracket; the other three quote marks close with
            // themselves.
            return quotedName(c == QLatin1Char('[') ? QLatin1Char(']') : c);
        }
        if (isWordChar(c)) {
            const qsizetype start = m_at;
            while (m_at < m_text.size() && isWordChar(m_text.at(m_at)))
                ++m_at;
            return m_text.mid(start, m_at - start).toString();
        }
        // Any other character is a word of its own, such as "(" or ".", which is how statementOf
        // sees a column list or a schema prefix.
        ++m_at;
        return QString(c);
    }

private:
    // Characters above 0x7f count as word characters, so a name in another script is read as one
    // bare word.
    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 0x7f; }

    void skipBlanks()
    {
        while (m_at < m_text.size()) {
            if (m_text.at(m_at).isSpace()) {
                ++m_at;
            } else if (m_text.mid(m_at).startsWith(QLatin1String("--"))) {
                while (m_at < m_text.size() && m_text.at(m_at) != QLatin1Char('\n'))
                    ++m_at;
            } else if (m_text.mid(m_at).startsWith(QLatin1String("/*"))) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_at + 2);
                // An unclosed block comment takes the rest of the text, so next() then returns "".
                m_at = end < 0 ? m_text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    QString quotedName(QChar close)
    {
        QString name;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            const QChar c = m_text.at(m_at);
            if (c != close) {
                name += c;
            } else if (close != QLatin1Char(']') && m_at + 1 < m_text.size() && m_text.at(m_at + 1) == close) {
                name += c; // a doubled quote stands for itself
                ++m_at;
            } else {
                ++m_at;
                return name;
            }
        }
        // With no closing mark, the reader moves to the end and returns "". statementOf then finds
        // an empty name and answers Other.
        m_at = m_text.size();
        return {}; // unclosed
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

bool is(const QString &word, const char *keyword)
{
    return db::sameSqlName(word, QString::fromLatin1(keyword));
}

} // namespace

namespace {

enum class Makes { Other, Own, OwnVirtual };

// What a schema entry's text makes: its own entry (a virtual table among
// them), or anything else.
Makes statementOf(const SchemaObject &o)
{
    Words words(o.sql);
    if (!is(words.next(), "CREATE"))
        return Makes::Other;
    bool quoted = false;
    QString word = words.next(&quoted);
    // UNIQUE is allowed only for an index. A quoted "UNIQUE" is read as a name, not as the
    // keyword.
    if (!quoted && is(word, "UNIQUE")) {
        if (o.type != QLatin1String("index"))
            return Makes::Other;
        word = words.next(&quoted);
    }
    const bool isVirtual = !quoted && is(word, "VIRTUAL");
    if (isVirtual)
        word = words.next(&quoted);
    // The word must be the entry's own kind. "CREATE TEMP TABLE x" reads TEMP here and is refused,
    // and VIRTUAL is accepted only for a table.
    if (quoted || !db::sameSqlName(word, o.type) || (isVirtual && o.type != QLatin1String("table")))
        return Makes::Other;
    QString name = words.next(&quoted);
    if (!quoted && is(name, "IF")) {
        if (!is(words.next(), "NOT") || !is(words.next(), "EXISTS"))
            return Makes::Other;
        name = words.next(&quoted);
    }
    QString after = words.next();
    // A prefix is accepted only as main: with "temp.x" the answer is Other.
    if (after == QLatin1String(".")) {
        if (!is(name, "main"))
            return Makes::Other;
        name = words.next(&quoted);
        after = words.next();
    }
    if (name.isEmpty() || !db::sameSqlName(name, o.name))
        return Makes::Other;
    bool own = false;
    // The word after the name decides. "CREATE TABLE x AS SELECT ..." finds AS instead of "(" and
    // is refused. A trigger needs only some word after its name.
    if (isVirtual)
        own = is(after, "USING");
    else if (o.type == QLatin1String("table"))
        own = after == QLatin1String("(");
    else if (o.type == QLatin1String("index"))
        own = is(after, "ON");
    else if (o.type == QLatin1String("view"))
        own = after == QLatin1String("(") || is(after, "AS");
    else
        own = o.type == QLatin1String("trigger") && !after.isEmpty();
    return !own ? Makes::Other : isVirtual ? Makes::OwnVirtual : Makes::Own;
}

} // namespace

bool isOwnCreateStatement(const SchemaObject &o)
{
    return statementOf(o) != Makes::Other;
}

bool isVirtualTableStatement(const SchemaObject &o)
{
    return statementOf(o) == Makes::OwnVirtual;
}

} // namespace dk
