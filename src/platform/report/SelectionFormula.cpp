/*
 * Parses a selection formula into a tree and writes it as an SQL condition with bound parameters.
 * Parser tokenizes the whole text first, then descends Or, And, Not or parentheses, and finally a
 * condition, making each chain of one word a single flat list node. While parsing it counts
 * conditions and nesting depth, so that parse can refuse formulas beyond the limits. fields
 * collects the distinct fields in order of first appearance. toSql walks the tree, appending
 * values to params in the order their placeholders appear in the text; it folds Or lists of
 * equalities into IN and splits long lists into nested halves.
 */
#include "SelectionFormula.h"
#include "ReportError.h"
#include "platform/db/RowInserter.h"

#include <QVector>
#include <vector>

namespace dk::report {

// Which members matter depends on kind: a for Not, items for And and Or, field, op and value for
// Compare, and field, from and to for InRange.
struct SelectionFormula::Node {
    enum class Kind { And, Or, Not, Compare, InRange };
    Kind kind = Kind::Compare;
    std::unique_ptr<Node> a;                   // Not
    std::vector<std::unique_ptr<Node>> items;  // And, Or: a flat list
    FieldRef field;
    QString op;        // =, <>, <, <=, >, >=
    QVariant value;    // QString, qint64, double or QDate
    QDate from, to;    // InRange
};

namespace {

// Parentheses and Not nested deeper than this are refused: no shop's
// selection needs it, and the statement's own parser has a depth limit.
constexpr int kMaxDepth = 32;
// Conditions in one formula: each takes at most two bound values, and the
// statement takes at most 32,766.
constexpr int kMaxConditions = 15000;
// And and Or lists longer than this are written as nested halves, so the
// statement's expression tree stays shallow however long the list.
constexpr int kFlatTerms = 64;

// pos is the token's index in the source, used in error messages; for Field and Text tokens, text
// holds the content without braces or quotes.
struct Token {
    enum class Kind { End, Field, Text, Number, Word, Op, LParen, RParen, Comma };
    Kind kind = Kind::End;
    QString text;
    int pos = 0;
};

class Parser {
public:
    // Tokenizing in the constructor means a lexical error throws before any parsing starts.
    explicit Parser(const QString &src) : m_src(src) { tokenize(); }

    std::unique_ptr<SelectionFormula::Node> parseAll()
    {
        auto n = parseOr();
        // Whatever the grammar left unread, such as a stray ")", is refused here, naming that
        // token.
        if (peek().kind != Token::Kind::End)
            fail(QStringLiteral("\"%1\" was not expected").arg(peek().text));
        return n;
    }

    int conditions() const { return m_conditions; }

private:
    using Node = SelectionFormula::Node;

    [[noreturn]] void fail(const QString &why, int pos = -1) const
    {
        // A pos of -1 means the current token; the message counts positions from 1.
        const int at = pos >= 0 ? pos : peek().pos;
        throw ReportError(err::BadFormula, QStringLiteral("The selection formula cannot be read at position %1 (%2): %3")
                                               .arg(at + 1)
                                               .arg(why, m_src));
    }

    void tokenize()
    {
        int i = 0;
        const int n = m_src.size();
        while (i < n) {
            const QChar c = m_src[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == QLatin1Char('{')) {
                // A field runs to the first "}", so fields cannot nest braces, and the text
                // between is kept untrimmed.
                const int end = m_src.indexOf(QLatin1Char('}'), i);
                if (end < 0)
                    fail(QStringLiteral("a \"{\" without its \"}\""), i);
                t.kind = Token::Kind::Field;
                t.text = m_src.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                t.kind = Token::Kind::Text;
                int j = i + 1;
                bool closed = false;
                while (j < n) {
                    if (m_src[j] == c) {
                        // Either quote character opens a text, and only that character must be
                        // doubled inside it: 'O''Brien' reads O'Brien, while "it's" needs no
                        // doubling.
                        if (j + 1 < n && m_src[j + 1] == c) {
                            t.text += c;
                            j += 2;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    t.text += m_src[j++];
                }
                if (!closed)
                    fail(QStringLiteral("a text without its closing quote (a quote inside a text is written twice)"), i);
                i = j + 1;
            } else if (c.isDigit() || (c == QLatin1Char('-') && i + 1 < n && m_src[i + 1].isDigit())) {
                int j = i + 1;
                while (j < n && (m_src[j].isDigit() || m_src[j] == QLatin1Char('.')))
                    ++j;
                t.kind = Token::Kind::Number;
                t.text = m_src.mid(i, j - i);
                i = j;
            } else if (c.isLetter()) {
                int j = i + 1;
                // Keywords (And, Or, Not, in, to, Date) are plain words here; they are recognized
                // later, case-insensitively, by isWord.
                while (j < n && (m_src[j].isLetterOrNumber() || m_src[j] == QLatin1Char('_')))
                    ++j;
                t.kind = Token::Kind::Word;
                t.text = m_src.mid(i, j - i);
                i = j;
            } else if (c == QLatin1Char('(')) {
                t.kind = Token::Kind::LParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char(')')) {
                t.kind = Token::Kind::RParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char(',')) {
                t.kind = Token::Kind::Comma;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
                t.kind = Token::Kind::Op;
                t.text = c;
                // Only a following "=", or ">" after "<", joins the operator, giving <=, >=, <> or
                // ==.
                if (i + 1 < n && (m_src[i + 1] == QLatin1Char('=') || (c == QLatin1Char('<') && m_src[i + 1] == QLatin1Char('>'))))
                    t.text += m_src[i + 1];
                if (t.text == QLatin1String("=<") || t.text == QLatin1String("=>") || t.text == QLatin1String("=="))
                    t.text = c;
                i += t.text.size();
            } else {
                fail(QStringLiteral("\"%1\" was not expected").arg(c), i);
            }
            m_tokens << t;
        }
        Token end;
        // The End token sits at the source length, so an error at the end reports position n + 1.
        end.pos = n;
        end.text = QStringLiteral("end of formula");
        m_tokens << end;
    }

    const Token &peek() const { return m_tokens[m_at]; }
    // Every caller checks peek() first, so the End token is never consumed and m_at stays in
    // range.
    Token take() { return m_tokens[m_at++]; }
    bool isWord(const char *w) const
    {
        return peek().kind == Token::Kind::Word && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void expect(Token::Kind k, const QString &what)
    {
        if (peek().kind != k)
            fail(QStringLiteral("%1 expected").arg(what));
        take();
    }

    // A chain of the same word is one list, however long.
    std::unique_ptr<Node> parseList(Node::Kind kind, const char *word, std::unique_ptr<Node> (Parser::*part)())
    {
        // "a And b And c" becomes one And node of three items; "a Or b And c" becomes Or[a, And[b,
        // c]], so And binds first.
        auto first = (this->*part)();
        if (!isWord(word))
            return first;
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->items.push_back(std::move(first));
        while (isWord(word)) {
            take();
            n->items.push_back((this->*part)());
        }
        return n;
    }

    std::unique_ptr<Node> parseOr() { return parseList(Node::Kind::Or, "or", &Parser::parseAnd); }
    std::unique_ptr<Node> parseAnd() { return parseList(Node::Kind::And, "and", &Parser::parseNot); }

    void deeper()
    {
        // m_depth counts the Not and parentheses currently open; each path lowers it on return,
        // and errors throw without needing it balanced.
        if (++m_depth > kMaxDepth)
            fail(QStringLiteral("parentheses and Not nested more than %1 deep").arg(kMaxDepth));
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isWord("not")) {
            take();
            deeper();
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Not;
            // Not takes the next Not, group or single condition: "Not {a} = 1 And {b} = 2" negates
            // only the first condition.
            n->a = parseNot();
            --m_depth;
            return n;
        }
        if (peek().kind == Token::Kind::LParen) {
            take();
            deeper();
            // A group returns its inner node as it is, so "(a Or b) Or c" gives Or[Or[a, b], c]
            // rather than one flat list.
            auto n = parseOr();
            expect(Token::Kind::RParen, QStringLiteral("\")\""));
            --m_depth;
            return n;
        }
        return parseCondition();
    }

    std::unique_ptr<Node> parseCondition()
    {
        if (peek().kind != Token::Kind::Field)
            fail(QStringLiteral("a field in braces, such as {JobLog.JOB}, expected"));
        const Token ft = take();
        const auto f = parseFieldRef(ft.text);
        if (!f)
            fail(QStringLiteral("{%1} is not a field written {Table.FIELD}").arg(ft.text), ft.pos);
        // Each Compare and each InRange counts once, whatever depth it sits at; parse checks the
        // total after the whole text is read.
        ++m_conditions;
        auto n = std::make_unique<Node>();
        n->field = *f;
        if (isWord("in")) {
            take();
            n->kind = Node::Kind::InRange;
            n->from = parseDate();
            if (!isWord("to"))
                fail(QStringLiteral("\"to\" expected"));
            take();
            n->to = parseDate();
            return n;
        }
        if (peek().kind != Token::Kind::Op)
            fail(QStringLiteral("a comparison (=, <>, <, <=, >, >=) or \"in\" expected"));
        n->kind = Node::Kind::Compare;
        n->op = take().text;
        n->value = parseValue();
        return n;
    }

    QVariant parseValue()
    {
        const Token &t = peek();
        if (t.kind == Token::Kind::Text)
            return take().text;
        if (t.kind == Token::Kind::Number) {
            const QString s = take().text;
            bool ok = false;
            // A number without a dot is read as qint64; one too large for it falls back to double,
            // and "3." is read as a double.
            if (!s.contains(QLatin1Char('.'))) {
                const qint64 v = s.toLongLong(&ok);
                if (ok)
                    return v;
            }
            const double d = s.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("\"%1\" is not a number").arg(s), t.pos);
            return d;
        }
        if (isWord("date"))
            return parseDate();
        fail(QStringLiteral("a text in quotes, a number or Date (y, m, d) expected"));
    }

    int parseInt()
    {
        if (peek().kind != Token::Kind::Number || peek().text.contains(QLatin1Char('.')))
            fail(QStringLiteral("a whole number expected"));
        return take().text.toInt();
    }

    QDate parseDate()
    {
        if (!isWord("date"))
            fail(QStringLiteral("Date (y, m, d) expected"));
        const int pos = take().pos;
        expect(Token::Kind::LParen, QStringLiteral("\"(\" after Date"));
        const int y = parseInt();
        expect(Token::Kind::Comma, QStringLiteral("\",\""));
        const int m = parseInt();
        expect(Token::Kind::Comma, QStringLiteral("\",\""));
        const int d = parseInt();
        expect(Token::Kind::RParen, QStringLiteral("\")\""));
        // A date off the calendar, such as Date (2007, 02, 30), is refused at the position of the
        // word Date.
        const QDate date(y, m, d);
        if (!date.isValid())
            fail(QStringLiteral("Date (%1, %2, %3) is not a day of the calendar").arg(y).arg(m).arg(d), pos);
        return date;
    }

    QString m_src;
    QVector<Token> m_tokens;
    int m_at = 0;
    int m_depth = 0;
    int m_conditions = 0;
};

// The parts joined by the word, in their order: flat when short, otherwise
// as nested halves.
QString joined(const QStringList &parts, qsizetype from, qsizetype to, const QString &word)
{
    // One part is returned without parentheses.
    if (to - from == 1)
        return parts[from];
    // Example: 200 parts exceed 64, so they split into 100 and 100, and each of those again into
    // two flat lists of 50. The order is kept, so the placeholders still match params.
    if (to - from <= kFlatTerms)
        return QLatin1Char('(') + parts.mid(from, to - from).join(word) + QLatin1Char(')');
    const qsizetype mid = from + (to - from) / 2;
    return QLatin1Char('(') + joined(parts, from, mid, word) + word + joined(parts, mid, to, word) + QLatin1Char(')');
}

void fieldsOf(const SelectionFormula::Node *n, QList<FieldRef> &out)
{
    if (!n)
        return;
    if (n->kind == SelectionFormula::Node::Kind::Compare || n->kind == SelectionFormula::Node::Kind::InRange) {
        // Fields come out distinct, in the order they first appear, compared by FieldRef equality.
        if (!out.contains(n->field))
            out << n->field;
        return;
    }
    // For And and Or, a is null and the check at the top returns; for Not, items is empty.
    fieldsOf(n->a.get(), out);
    for (const auto &item : n->items)
        fieldsOf(item.get(), out);
}

// An Or list of "field = value" terms on one field, none of them a date.
bool isValueList(const SelectionFormula::Node *n)
{
    using Kind = SelectionFormula::Node::Kind;
    // Date values are left out because an equality on a date stands for a whole-day range, not a
    // single value.
    if (n->kind != Kind::Or || n->items.size() < 2)
        return false;
    for (const auto &item : n->items)
        if (item->kind != Kind::Compare || item->op != QLatin1String("=") || item->value.typeId() == QMetaType::QDate
            || !(item->field == n->items.front()->field))
            return false;
    return true;
}

QString sqlOf(const SelectionFormula::Node *n, const std::function<QString(const FieldRef &)> &column, QVariantList *params)
{
    using Kind = SelectionFormula::Node::Kind;
    switch (n->kind) {
    case Kind::And:
    case Kind::Or: {
        if (isValueList(n)) {
            // One field against many values (a choice of clients): one IN list.
            for (const auto &item : n->items)
                *params << item->value;
            return QStringLiteral("%1 IN (%2)").arg(column(n->items.front()->field), db::placeholders(int(n->items.size())));
        }
        // In the text's order: the parameters follow it.
        QStringList parts;
        for (const auto &item : n->items)
            parts << sqlOf(item.get(), column, params);
        // "{a} = 1 And {b} = 2" becomes "(A = ? AND B = ?)", with A and B the SQL the column
        // callback gives.
        return joined(parts, 0, parts.size(), n->kind == Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    case Kind::Not:
        return QStringLiteral("(NOT %1)").arg(sqlOf(n->a.get(), column, params));
    case Kind::InRange: {
        // A day range holds the whole of its last day.
        const QString c = column(n->field);
        *params << n->from << n->to.addDays(1);
        // Date (2007, 08, 01) to Date (2007, 08, 31) binds 2007-08-01 and 2007-09-01, so any time
        // on the 31st is still selected.
        return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(c);
    }
    case Kind::Compare:
        break;
    }
    const QString c = column(n->field);
    const QString op = n->op == QLatin1String("<>") ? QStringLiteral("<>") : n->op;
    if (n->value.typeId() != QMetaType::QDate) {
        *params << n->value;
        return QStringLiteral("%1 %2 ?").arg(c, op);
    }
    // A date stands for its whole day.
    const QDate d = n->value.toDate();
    if (op == QLatin1String("=")) {
        *params << d << d.addDays(1);
        return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(c);
    }
    if (op == QLatin1String("<>")) {
        *params << d << d.addDays(1);
        // "<> d" selects everything outside that day.
        return QStringLiteral("(%1 < ? OR %1 >= ?)").arg(c);
    }
    if (op == QLatin1String("<") || op == QLatin1String(">=")) {
        *params << d;
        return QStringLiteral("%1 %2 ?").arg(c, op);
    }
    // <= d is < d+1; > d is >= d+1
    *params << d.addDays(1);
    return QStringLiteral("%1 %2 ?").arg(c, op == QLatin1String("<=") ? QStringLiteral("<") : QStringLiteral(">="));
}

} // namespace

SelectionFormula::SelectionFormula() = default;
SelectionFormula::~SelectionFormula() = default;
SelectionFormula::SelectionFormula(SelectionFormula &&) noexcept = default;
SelectionFormula &SelectionFormula::operator=(SelectionFormula &&) noexcept = default;

SelectionFormula SelectionFormula::parse(const QString &text)
{
    SelectionFormula f;
    // A blank or whitespace-only text gives an empty formula: no fields and an empty condition.
    if (text.trimmed().isEmpty())
        return f;
    Parser p(text);
    f.m_root = p.parseAll();
    // The limit is checked only after the whole text is parsed, so the message can give the full
    // count.
    if (p.conditions() > kMaxConditions)
        throw ReportError(err::BadFormula, QStringLiteral("The selection formula has %1 conditions; a report can select by at most %2.")
                                               .arg(p.conditions())
                                               .arg(kMaxConditions));
    return f;
}

QList<FieldRef> SelectionFormula::fields() const
{
    QList<FieldRef> out;
    fieldsOf(m_root.get(), out);
    return out;
}

QString SelectionFormula::toSql(const std::function<QString(const FieldRef &)> &column, QVariantList *params) const
{
    // An empty formula gives an empty condition and appends nothing to params.
    if (!m_root)
        return {};
    return sqlOf(m_root.get(), column, params);
}

QString formulaQuote(const QString &text)
{
    QString s = text;
    // "O'Brien" becomes 'O''Brien'; double quotes stay as they are, since the text is delimited by
    // single quotes.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace dk::report
