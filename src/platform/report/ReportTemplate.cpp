/*
 * Loads a report template from a JSON file and checks all of it before anything prints. load
 * refuses anything that is not a regular file or is over maxBytes, then fromJson parses the text
 * and runs a Parser over the root in a fixed order: page, styles, tables, formulas, columns,
 * groups and sort, cell padding, then the header and footer line lists. Later steps look up what
 * earlier ones filled in: field references need the tables, style names need the styles, @
 * placeholders need the formulas, column widths need the printable width from the page. Parse
 * faults become one TemplateUnreadable error naming the file.
 */
#include "ReportTemplate.h"
#include "ReportError.h"

#include "platform/files/PlainFile.h"


#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSizeF>

namespace dk::report {

namespace {

// The root's "format" value must equal this text exactly, or the file is refused.
const QString kFormat = QStringLiteral("dravick-report/1");

// One inch in points: page() requires the area inside the margins to be at least this wide and
// tall.
constexpr double kMinPrintedPoints = 72;

// Every parsing fault is thrown as TemplateUnreadable; fromJson then adds the file name to the
// message.
[[noreturn]] void bad(const QString &why)
{
    throw ReportError(err::TemplateUnreadable, why);
}

// str, num, flag and arr share one rule: a missing key or a JSON null gives the default, while a
// value of another JSON type is an error, never converted.
QString str(const QJsonObject &o, const char *key, const QString &dflt = {})
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return dflt;
    if (!v.isString())
        bad(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return v.toString();
}

double num(const QJsonObject &o, const char *key, double dflt)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return dflt;
    if (!v.isDouble())
        bad(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
    return v.toDouble();
}

bool flag(const QJsonObject &o, const char *key, bool dflt)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return dflt;
    if (!v.isBool())
        bad(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    return v.toBool();
}

QJsonArray arr(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        bad(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    return v.toArray();
}

QJsonObject obj(const QJsonValue &v, const QString &what)
{
    if (!v.isObject())
        bad(QStringLiteral("%1 must be an object").arg(what));
    return v.toObject();
}

// Matches without regard to case and accepts "average" as well as "avg"; an unknown name sets *ok
// to false and returns None, and every caller then throws.
Aggregate aggregateOf(const QString &name, bool *ok)
{
    *ok = true;
    const QString n = name.toLower();
    if (n == QLatin1String("sum")) return Aggregate::Sum;
    if (n == QLatin1String("count")) return Aggregate::Count;
    if (n == QLatin1String("avg") || n == QLatin1String("average")) return Aggregate::Avg;
    if (n == QLatin1String("min")) return Aggregate::Min;
    if (n == QLatin1String("max")) return Aggregate::Max;
    *ok = false;
    return Aggregate::None;
}

// Fills one ReportTemplate section by section and throws at the first fault, so no half-filled
// template leaves fromJson. m_printableWidth is set by page() and read by columns(), so page()
// must run first.
class Parser {
public:
    explicit Parser(ReportTemplate &t) : t(t) {}

    // Braces are optional: "{Orders.ID}" and " Orders.ID " both give table Orders, field ID. The
    // table part must be an alias already in t.tables, looked up without regard to case.
    FieldRef field(const QString &text, const QString &where)
    {
        QString s = text.trimmed();
        if (s.startsWith(QLatin1Char('{')) && s.endsWith(QLatin1Char('}')))
            s = s.mid(1, s.size() - 2);
        const auto f = parseFieldRef(s);
        if (!f)
            bad(QStringLiteral("%1: \"%2\" is not a field written Table.FIELD").arg(where, text));
        if (t.tableIndex(f->table) < 0)
            bad(QStringLiteral("%1: the report has no table \"%2\"").arg(where, f->table));
        return *f;
    }

    // Splits a text into literal runs and placeholder parts. Doubled braces stand for single
    // literal ones; a lone "{" opens a placeholder. Example: "Page {Page} of {{n}}" gives the
    // literal "Page ", a Page part, then the literal " of {n}".
    TextDef text(const QString &s, const QString &where)
    {
        TextDef def;
        QString literal;
        // Consecutive literal characters gather here and become one Literal part only when a
        // placeholder or the end of the text breaks the run; an empty run adds nothing.
        auto flush = [&] {
            if (!literal.isEmpty()) {
                TextPart p;
                p.literal = literal;
                def.parts << p;
                literal.clear();
            }
        };
        for (int i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            // "}}" gives one "}"; a single "}" falls through to the next test and is also kept as
            // text.
            if (c == QLatin1Char('}') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('}')) {
                literal += c;
                ++i;
                continue;
            }
            if (c != QLatin1Char('{')) {
                literal += c;
                continue;
            }
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('{')) {
                literal += c;
                ++i;
                continue;
            }
            // The placeholder ends at the first "}" after it, so its inner text can hold no "}".
            const int end = s.indexOf(QLatin1Char('}'), i);
            if (end < 0)
                bad(QStringLiteral("%1: a \"{\" without its \"}\" in \"%2\"").arg(where, s));
            flush();
            def.parts << placeholder(s.mid(i + 1, end - i - 1).trimmed(), where);
            i = end;
        }
        flush();
        return def;
    }

    // Text after the first "|" goes to ValueFormat::parse. The name is then tried, without regard
    // to case, as "@formula" (which must exist), as one of the fixed words, as Total(field), and
    // last as a plain field.
    TextPart placeholder(const QString &inner, const QString &where)
    {
        TextPart p;
        QString name = inner;
        const int bar = inner.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            name = inner.left(bar).trimmed();
            p.format = ValueFormat::parse(inner.mid(bar + 1).trimmed());
        }
        // "sum( Orders.TOTAL )" captures "sum" and "Orders.TOTAL". An argument holding parentheses
        // does not match, falls to the plain-field case and is refused there.
        static const QRegularExpression aggregateRx(QStringLiteral("^(\\w+)\\s*\\(\\s*([^()]+?)\\s*\\)$"));
        const QString lower = name.toLower();
        if (name.startsWith(QLatin1Char('@'))) {
            p.kind = TextPart::Kind::Formula;
            p.literal = name.mid(1).trimmed();
            if (!t.hasFormula(p.literal))
                bad(QStringLiteral("%1: {@%2} names no formula field of the report").arg(where, p.literal));
        } else if (lower == QLatin1String("page")) {
            p.kind = TextPart::Kind::Page;
        } else if (lower == QLatin1String("pages")) {
            p.kind = TextPart::Kind::Pages;
        } else if (lower == QLatin1String("printdate")) {
            p.kind = TextPart::Kind::PrintDate;
        } else if (lower == QLatin1String("printtime")) {
            p.kind = TextPart::Kind::PrintTime;
        } else if (lower == QLatin1String("title")) {
            p.kind = TextPart::Kind::Title;
        } else if (lower == QLatin1String("count")) {
            p.kind = TextPart::Kind::Count;
        } else if (const auto m = aggregateRx.match(name); m.hasMatch()) {
            bool ok = false;
            p.aggregate = aggregateOf(m.captured(1), &ok);
            if (!ok)
                bad(QStringLiteral("%1: unknown total \"%2\"").arg(where, m.captured(1)));
            p.kind = TextPart::Kind::Aggregate;
            p.field = field(m.captured(2), where);
        } else {
            p.kind = TextPart::Kind::Field;
            p.field = field(name, where);
        }
        return p;
    }

    // A line is either a plain string, taken as its left text in the normal style, or an object
    // with its own texts, style and flags. The style must already be in t.styles, so styles() must
    // have run first.
    QList<LineDef> lines(const QJsonObject &o, const char *key)
    {
        QList<LineDef> out;
        const QString where = QLatin1String(key);
        const QJsonArray list = arr(o, key);
        if (list.size() > ReportTemplate::maxLines)
            bad(QStringLiteral("\"%1\" has %2 lines; a page holds at most %3").arg(where).arg(list.size()).arg(ReportTemplate::maxLines));
        for (const QJsonValue &v : list) {
            LineDef l;
            if (v.isString()) {
                l.left = text(v.toString(), where);
            } else {
                const QJsonObject lo = obj(v, QStringLiteral("a line of \"%1\"").arg(where));
                l.left = text(str(lo, "left"), where);
                l.center = text(str(lo, "center"), where);
                l.right = text(str(lo, "right"), where);
                l.style = str(lo, "style", QStringLiteral("normal"));
                if (!t.styles.contains(l.style))
                    bad(QStringLiteral("%1: unknown style \"%2\"").arg(where, l.style));
                // An empty rule means no rule; "both" sets both flags; any other text than the
                // three names is refused.
                const QString rule = str(lo, "rule");
                l.ruleAbove = rule == QLatin1String("above") || rule == QLatin1String("both");
                l.ruleBelow = rule == QLatin1String("below") || rule == QLatin1String("both");
                if (!rule.isEmpty() && !l.ruleAbove && !l.ruleBelow)
                    bad(QStringLiteral("%1: \"rule\" is \"above\", \"below\" or \"both\"").arg(where));
                l.totals = flag(lo, "totals", false);
                l.headings = flag(lo, "headings", false);
                if (l.totals && l.headings)
                    bad(QStringLiteral("%1: a line carries the totals or the headings, not both").arg(where));
            }
            out << l;
        }
        return out;
    }

    // Reads paper size (Letter by default), orientation and margins, then checks the printed area.
    // Example: Letter is 612 x 792 points; landscape turns it to 792 x 612; with the default
    // 36-point margins 720 points remain across.
    void page(const QJsonObject &root)
    {
        const QJsonObject p = root.value(QLatin1String("page")).toObject();
        const QString size = str(p, "size", QStringLiteral("Letter")).toLower();
        if (size == QLatin1String("letter"))
            t.pageSize = QPageSize(QPageSize::Letter);
        else if (size == QLatin1String("legal"))
            t.pageSize = QPageSize(QPageSize::Legal);
        else if (size == QLatin1String("a4"))
            t.pageSize = QPageSize(QPageSize::A4);
        else
            bad(QStringLiteral("page size \"%1\" (Letter, Legal or A4)").arg(size));
        const QString orient = str(p, "orientation", QStringLiteral("portrait")).toLower();
        if (orient != QLatin1String("portrait") && orient != QLatin1String("landscape"))
            bad(QStringLiteral("orientation \"%1\" (portrait or landscape)").arg(orient));
        t.orientation = orient == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
        // Order is left, top, right, bottom; an empty or missing list keeps the template's default
        // margins.
        const QJsonArray m = arr(p, "margins");
        if (!m.isEmpty()) {
            bool numbers = m.size() == 4;
            for (const QJsonValue &v : m)
                numbers = numbers && v.isDouble();
            if (!numbers)
                bad(QStringLiteral("\"margins\" holds four numbers: left, top, right, bottom"));
            t.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
        }
        // The printed area must stay at least an inch each way.
        const QSizeF paper = t.pageSize.size(QPageSize::Point);
        // Landscape swaps the paper's width and height before the checks, so the margins apply to
        // the sheet as printed.
        const QSizeF sheet = t.orientation == QPageLayout::Landscape ? paper.transposed() : paper;
        const QMarginsF &mg = t.margins;
        if (mg.left() < 0 || mg.top() < 0 || mg.right() < 0 || mg.bottom() < 0)
            bad(QStringLiteral("\"margins\" may not be negative"));
        if (sheet.width() - mg.left() - mg.right() < kMinPrintedPoints ||
            sheet.height() - mg.top() - mg.bottom() < kMinPrintedPoints)
            bad(QStringLiteral("the margins leave no room on the page (%1 x %2 points)").arg(sheet.width()).arg(sheet.height()));
        // Portrait Letter with 36-point margins gives 612 - 72 = 540 points.
        m_printableWidth = sheet.width() - mg.left() - mg.right();
    }

    void styles(const QJsonObject &root)
    {
        const QJsonObject font = root.value(QLatin1String("font")).toObject();
        t.fontFamily = str(font, "family", t.fontFamily);
        // The built-in styles are the base size and up to 6 points more (or 1
        // less, but never below the smallest printable size).
        const double base = num(font, "size", 8);
        // The title style is base + 6, so the base may be at most 72 - 6 = 66 points and at least
        // 4.
        const double maxBase = ReportTemplate::maxFontSize - 6;
        if (!(base >= ReportTemplate::minFontSize && base <= maxBase))
            bad(QStringLiteral("the font size is %1; it must be from %2 to %3 points").arg(base).arg(ReportTemplate::minFontSize).arg(maxBase));
        t.styles.insert(QStringLiteral("normal"), {base, false, false});
        t.styles.insert(QStringLiteral("bold"), {base, true, false});
        t.styles.insert(QStringLiteral("italic"), {base, false, true});
        // Base 8 gives small 7; base 4 keeps small at 4.
        t.styles.insert(QStringLiteral("small"), {qMax(base - 1, ReportTemplate::minFontSize), false, false});
        t.styles.insert(QStringLiteral("heading"), {base, true, false});
        t.styles.insert(QStringLiteral("subtitle"), {base + 2, true, false});
        t.styles.insert(QStringLiteral("title"), {base + 6, true, false});
        // A style here may override a built-in name or add a new one. Unset properties of an
        // override keep the built-in values; a new name starts at the base size, neither bold nor
        // italic. Sizes here may use the whole 4 to 72 range.
        const QJsonObject own = root.value(QLatin1String("styles")).toObject();
        for (auto it = own.begin(); it != own.end(); ++it) {
            const QJsonObject so = obj(it.value(), QStringLiteral("style \"%1\"").arg(it.key()));
            const StyleDef dflt = t.styles.value(it.key(), StyleDef{base, false, false});
            const double size = num(so, "size", dflt.size);
            if (!(size >= ReportTemplate::minFontSize && size <= ReportTemplate::maxFontSize))
                bad(QStringLiteral("the font size of style \"%1\" is %2; it must be from %3 to %4 points")
                        .arg(it.key())
                        .arg(size)
                        .arg(ReportTemplate::minFontSize)
                        .arg(ReportTemplate::maxFontSize));
            t.styles.insert(it.key(), {size, flag(so, "bold", dflt.bold), flag(so, "italic", dflt.italic)});
        }
    }

    // Two passes: the first collects and checks every table's names and file, the second reads the
    // joins, which may name any alias collected in the first.
    void tables(const QJsonObject &root)
    {
        const QJsonArray list = arr(root, "tables");
        if (list.isEmpty())
            bad(QStringLiteral("the report names no table"));
        if (list.size() > ReportTemplate::maxTables)
            bad(QStringLiteral("the report reads %1 tables; at most %2 can be joined").arg(list.size()).arg(ReportTemplate::maxTables));
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject o = obj(list[i], QStringLiteral("a table"));
            ReportTable ts;
            ts.table = str(o, "table");
            // The alias defaults to the table name and the file to "hvdata.mdb".
            ts.alias = str(o, "alias", ts.table);
            ts.file = str(o, "file", QStringLiteral("hvdata.mdb"));
            // "Order_2" is a plain name; "Order Lines" or "2Orders" are not.
            static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            if (!ident.match(ts.table).hasMatch() || !ident.match(ts.alias).hasMatch())
                bad(QStringLiteral("table %1: \"table\" and \"alias\" are plain names").arg(i));
            // tableIndex ignores case, so "Orders" and "ORDERS" count as the same alias.
            if (t.tableIndex(ts.alias) >= 0)
                bad(QStringLiteral("table alias \"%1\" is given twice").arg(ts.alias));
            // The data files are read from the template's own folder, the data
            // folder: a name with a folder in it could reach any file.
            if (ts.file.isEmpty() || ts.file.contains(QLatin1Char('/')) || ts.file.contains(QLatin1Char('\\'))
                || ts.file == QLatin1String(".") || ts.file == QLatin1String(".."))
                bad(QStringLiteral("table \"%1\": \"file\" is the name of a file in the report's own folder (\"%2\" is not)")
                        .arg(ts.alias, ts.file));
            t.tables << ts;
        }
        // Joins name earlier tables only, so they are read once every alias is known.
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject o = list[i].toObject();
            ReportTable &ts = t.tables[i];
            // The first table's join defaults to "from" and must be "from"; the others default to
            // "inner".
            const QString join = str(o, "join", i == 0 ? QStringLiteral("from") : QStringLiteral("inner")).toLower();
            if (i == 0) {
                if (join != QLatin1String("from"))
                    bad(QStringLiteral("the first table is not joined"));
                continue;
            }
            if (join == QLatin1String("inner"))
                ts.join = ReportTable::Join::Inner;
            else if (join == QLatin1String("left"))
                ts.join = ReportTable::Join::Left;
            else if (join == QLatin1String("cross"))
                ts.join = ReportTable::Join::Cross;
            else
                bad(QStringLiteral("table \"%1\": join \"%2\" (inner, left or cross)").arg(ts.alias, join));
            for (const QJsonValue &pair : arr(o, "on")) {
                const QJsonArray pa = pair.toArray();
                if (pa.size() != 2 || !pa[0].isString() || !pa[1].isString())
                    bad(QStringLiteral("table \"%1\": each \"on\" entry is a pair of fields").arg(ts.alias));
                const FieldRef a = field(pa[0].toString(), QStringLiteral("join of %1").arg(ts.alias));
                const FieldRef b = field(pa[1].toString(), QStringLiteral("join of %1").arg(ts.alias));
                // A field of this same table has index i and passes; only a table listed after it
                // is refused.
                for (const FieldRef &f : {a, b})
                    if (t.tableIndex(f.table) > i)
                        bad(QStringLiteral("table \"%1\" joins on a later table").arg(ts.alias));
                ts.on << qMakePair(a, b);
            }
            // Inner and left joins need at least one pair of fields; a cross join may have none.
            if (ts.join != ReportTable::Join::Cross && ts.on.isEmpty())
                bad(QStringLiteral("table \"%1\" needs \"on\" fields").arg(ts.alias));
        }
    }

    // Each key of "formulas" becomes a formula name with its default text; hasFormula later finds
    // it without regard to case.
    void formulas(const QJsonObject &root)
    {
        const QJsonObject f = root.value(QLatin1String("formulas")).toObject();
        for (auto it = f.begin(); it != f.end(); ++it) {
            if (!it.value().isString())
                bad(QStringLiteral("formula \"%1\" needs a text").arg(it.key()));
            t.formulas << qMakePair(it.key(), it.value().toString());
        }
    }

    void columns(const QJsonObject &root)
    {
        const QJsonArray list = arr(root, "columns");
        // With 540 printable points, 540 / 6 = 90 columns at most; int() drops any fraction.
        const int most = int(m_printableWidth / ReportTemplate::minColumnWidth);
        if (list.size() > most)
            bad(QStringLiteral("the report has %1 columns; a page of its size holds at most %2").arg(list.size()).arg(most));
        for (const QJsonValue &v : list) {
            const QJsonObject o = obj(v, QStringLiteral("a column"));
            ColumnDef c;
            c.field = field(str(o, "field"), QStringLiteral("column"));
            c.heading = str(o, "heading");
            // Defaults to 60 points and must lie between minColumnWidth and the whole printable
            // width.
            c.width = num(o, "width", 60);
            if (!(c.width >= ReportTemplate::minColumnWidth && c.width <= m_printableWidth))
                bad(QStringLiteral("column %1: width %2 is not a printable width (from %3 to %4 points)")
                        .arg(c.field.text())
                        .arg(c.width)
                        .arg(ReportTemplate::minColumnWidth)
                        .arg(m_printableWidth));
            c.format = ValueFormat::parse(o.value(QLatin1String("format")));
            // A numeric format aligns right unless "align" says otherwise; any text other than
            // "right" or "center" gives left, with no error.
            const QString align = str(o, "align", c.format.isNumeric() ? QStringLiteral("right") : QStringLiteral("left")).toLower();
            c.align = align == QLatin1String("right") ? Qt::AlignRight
                    : align == QLatin1String("center") ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
            // Column totals use the same names as the total placeholders, such as "sum" or "avg".
            const QString total = str(o, "total");
            if (!total.isEmpty()) {
                bool ok = false;
                c.total = aggregateOf(total, &ok);
                if (!ok)
                    bad(QStringLiteral("column %1: unknown total \"%2\"").arg(c.field.text(), total));
            }
            c.wrap = flag(o, "wrap", false);
            t.columns << c;
        }
    }

    // Must run after columns(): each column must be wider than the padding on both sides. Padding
    // 2 needs widths over 4 points; padding 12 needs over 24.
    void cellPadding(const QJsonObject &root)
    {
        t.cellPadding = num(root, "cellPadding", 2);
        if (!(t.cellPadding >= 0 && t.cellPadding <= ReportTemplate::maxCellPadding))
            bad(QStringLiteral("\"cellPadding\" is %1; it must be from 0 to %2 points").arg(t.cellPadding).arg(ReportTemplate::maxCellPadding));
        for (const ColumnDef &c : t.columns)
            if (c.width <= 2 * t.cellPadding)
                bad(QStringLiteral("column %1: width %2 leaves no room inside a cell padding of %3")
                        .arg(c.field.text())
                        .arg(c.width)
                        .arg(t.cellPadding));
    }

    void groupsAndSort(const QJsonObject &root)
    {
        const QJsonArray groups = arr(root, "groups");
        if (groups.size() > ReportTemplate::maxGroups)
            bad(QStringLiteral("the report has %1 groups; at most %2 can be nested").arg(groups.size()).arg(ReportTemplate::maxGroups));
        const QJsonArray sort = arr(root, "sort");
        if (sort.size() > ReportTemplate::maxSortEntries)
            bad(QStringLiteral("the report has %1 sort entries; it can be sorted by at most %2 fields")
                    .arg(sort.size())
                    .arg(ReportTemplate::maxSortEntries));
        // Group fields go to t.groups in the file's order; their header and footer lines are
        // parsed with the same rules as the report's own lines.
        for (const QJsonValue &v : groups) {
            const QJsonObject o = obj(v, QStringLiteral("a group"));
            GroupDef g;
            g.field = field(str(o, "field"), QStringLiteral("group"));
            // Any order text other than "descending", in any case, counts as ascending.
            g.descending = str(o, "order", QStringLiteral("ascending")).toLower() == QLatin1String("descending");
            g.header = lines(o, "header");
            g.footer = lines(o, "footer");
            g.newPage = flag(o, "newPage", false);
            t.groups << g;
        }
        for (const QJsonValue &v : sort) {
            const QString s = v.toString().trimmed();
            // "-{Orders.DATE}" gives a descending key on Orders.DATE and "+{Orders.DATE}" an
            // ascending one; field() strips the braces left after the sign.
            if (s.size() < 2 || (s[0] != QLatin1Char('+') && s[0] != QLatin1Char('-')))
                bad(QStringLiteral("sort entry \"%1\" is written +{Table.FIELD} or -{Table.FIELD}").arg(s));
            t.sort << SortKey{field(s.mid(1), QStringLiteral("sort")), s[0] == QLatin1Char('-')};
        }
    }

private:
    ReportTemplate &t;
    double m_printableWidth = 0;   // points across the page inside its margins
};

QString tooLargeText()
{
    // maxBytes of 4 * 1024 * 1024 prints as "4".
    return QStringLiteral("it is larger than %1 MB, the most a template may be").arg(ReportTemplate::maxBytes / (1024 * 1024));
}

QString unreadableText(const QString &name, const QString &why)
{
    return QStringLiteral("The report template \"%1\" cannot be read: %2.").arg(name, why);
}

// The collect overloads add each field once, in the order first met. Only Field and Aggregate
// parts contribute; formulas, page numbers and dates read no table field.
void collect(QList<FieldRef> &out, const FieldRef &f)
{
    if (!out.contains(f))
        out << f;
}

void collect(QList<FieldRef> &out, const TextDef &s)
{
    for (const TextPart &p : s.parts)
        if (p.kind == TextPart::Kind::Field || p.kind == TextPart::Kind::Aggregate)
            collect(out, p.field);
}

void collect(QList<FieldRef> &out, const QList<LineDef> &lines)
{
    for (const LineDef &l : lines) {
        collect(out, l.left);
        collect(out, l.center);
        collect(out, l.right);
    }
}

} // namespace

// The table part is a plain name; the field part may hold spaces, and the lazy match leaves
// trailing ones out. " Orders.Ship Date " gives Orders and "Ship Date"; a field starting with a
// digit or space fails.
std::optional<FieldRef> parseFieldRef(const QString &text)
{
    static const QRegularExpression rx(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_ ]*?)\\s*$"));
    const auto m = rx.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return FieldRef{m.captured(1), m.captured(2)};
}

ReportTemplate ReportTemplate::load(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile f;
    // A path that is missing or is not a regular file gives TemplateNotFound, naming the folder
    // searched.
    if (!QFileInfo(path).isFile())
        throw ReportError(err::TemplateNotFound, QStringLiteral("The report template \"%1\" was not found in %2.")
                                                     .arg(name, QFileInfo(path).absolutePath()));
    // Opened only as a regular file: never waiting on a FIFO put under its name since.
    files::FileOpen opened = files::openToRead(path);
    if (!opened.ok() || !files::adopt(f, opened, int(QIODevice::ReadOnly)))
        throw ReportError(err::TemplateUnreadable, QStringLiteral("The report template \"%1\" cannot be opened: %2.")
                                                       .arg(name, opened.why.isEmpty() ? f.errorString() : opened.why));
    // Never more than a template can hold: a larger file is refused unread.
    if (f.size() > maxBytes)
        throw ReportError(err::TemplateUnreadable, unreadableText(name, tooLargeText()));
    // Reading one byte past the limit lets fromJson still refuse a file that grew after the size
    // check.
    return fromJson(f.read(maxBytes + 1), path);
}

ReportTemplate ReportTemplate::fromJson(const QByteArray &json, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Only TemplateUnreadable errors are rewrapped with the file name; any other ReportError
    // passes through unchanged.
    try {
        if (json.size() > maxBytes)
            bad(tooLargeText());
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
        if (pe.error != QJsonParseError::NoError) {
            const int line = json.left(pe.offset).count('\n') + 1;
            bad(QStringLiteral("%1 on line %2").arg(pe.errorString()).arg(line));
        }
        if (!doc.isObject())
            bad(QStringLiteral("it is not a report"));
        const QJsonObject root = doc.object();
        // A missing or non-text "format" reads as empty text, which never equals kFormat.
        if (root.value(QLatin1String("format")).toString() != kFormat)
            bad(QStringLiteral("\"format\" is not \"%1\"").arg(kFormat));

        ReportTemplate t;
        t.path = path;
        Parser p(t);
        t.title = str(root, "title");
        p.page(root);
        p.styles(root);
        p.tables(root);
        p.formulas(root);
        p.columns(root);
        p.groupsAndSort(root);
        t.details = flag(root, "details", true);
        t.columnHeadings = flag(root, "columnHeadings", true);
        p.cellPadding(root);
        const QString stripe = str(root, "stripe");
        if (!stripe.isEmpty()) {
            // An unknown colour text gives an invalid QColor, which is refused here rather than
            // read as no stripes.
            t.stripe = QColor(stripe);
            if (!t.stripe.isValid())
                bad(QStringLiteral("\"stripe\" is not a colour"));
        }
        // The line lists parse last, after the styles and formulas their lines and placeholders
        // refer to.
        t.reportHeader = p.lines(root, "reportHeader");
        t.pageHeader = p.lines(root, "pageHeader");
        t.pageFooter = p.lines(root, "pageFooter");
        t.reportFooter = p.lines(root, "reportFooter");
        t.noRows = p.lines(root, "noRows");
        return t;
    } catch (const ReportError &e) {
        if (e.number() != err::TemplateUnreadable)
            throw;
        throw ReportError(err::TemplateUnreadable, unreadableText(name, e.description()));
    }
}

// The first alias matching without regard to case wins.
int ReportTemplate::tableIndex(const QString &alias) const
{
    for (int i = 0; i < tables.size(); ++i)
        if (tables[i].alias.compare(alias, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Matches by FieldRef equality, which ignores case; the pointer stays valid only while columns is
// not changed.
const ColumnDef *ReportTemplate::column(const FieldRef &f) const
{
    for (const ColumnDef &c : columns)
        if (c.field == f)
            return &c;
    return nullptr;
}

bool ReportTemplate::hasFormula(const QString &name) const
{
    for (const auto &f : formulas)
        if (f.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives an empty text both for an unknown name and for a formula whose default is empty;
// hasFormula tells them apart.
QString ReportTemplate::formulaDefault(const QString &name) const
{
    for (const auto &f : formulas)
        if (f.first.compare(name, Qt::CaseInsensitive) == 0)
            return f.second;
    return {};
}

StyleDef ReportTemplate::style(const QString &name) const
{
    // An unknown style name falls back to "normal"; if "normal" is absent too, the StyleDef
    // defaults of 8 points, plain, apply.
    return styles.value(name, styles.value(QStringLiteral("normal")));
}

QList<FieldRef> ReportTemplate::fieldsUsed() const
{
    // The order is group fields, column fields, the texts of group headers and footers, then the
    // report and page lines and noRows.
    QList<FieldRef> out;
    for (const GroupDef &g : groups)
        collect(out, g.field);
    for (const ColumnDef &c : columns)
        collect(out, c.field);
    for (const GroupDef &g : groups) {
        collect(out, g.header);
        collect(out, g.footer);
    }
    collect(out, reportHeader);
    collect(out, pageHeader);
    collect(out, pageFooter);
    collect(out, reportFooter);
    collect(out, noRows);
    return out;
}

} // namespace dk::report
