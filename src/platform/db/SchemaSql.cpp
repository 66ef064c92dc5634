/*
 * Turns field and index definitions into SQLite DDL and reads stored DDL back into field types,
 * defaults and column names. Each field's rules are built as named CHECK constraints in
 * fieldChecks. Both the column declaration and the standalone row condition use them, so the two
 * agree. Defaults are translated both ways between the field notation (Now(), Date(), True, quoted
 * text) and SQL expressions. Index names carry their table and primary flag.
 */
#include "SchemaSql.h"
#include "SqlNames.h"

#include <QRegularExpression>

namespace dk::db::schema_sql {

QString quoteIdent(const QString &name)
{
    // Inner double quotes are doubled: a"b becomes "a""b". Every name is quoted, plain ones too.
    QString n = name;
    n.replace('"', QLatin1String("\"\""));
    return '"' + n + '"';
}

namespace {
QString constraintName(const QString &kind, const QString &table, const QString &field)
{
    // Kind len, table Items and field Name give "len:Items.Name".
    return quoteIdent(kind + ':' + table + '.' + field);
}

QString declaredType(const FieldDef &f)
{
    switch (f.type) {
    // A Text field with no positive size is declared VARCHAR(255).
    case FieldType::Text: return QStringLiteral("VARCHAR(%1)").arg(f.size > 0 ? f.size : 255);
    case FieldType::Memo: return QStringLiteral("LONGTEXT");
    case FieldType::Byte: return QStringLiteral("TINYINT");
    case FieldType::Integer: return QStringLiteral("SMALLINT");
    case FieldType::Long: return QStringLiteral("INT");
    case FieldType::Single: return QStringLiteral("FLOAT");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Currency: return QStringLiteral("CURRENCY");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::YesNo: return QStringLiteral("YESNO");
    // With PRIMARY KEY (see columnDdl), INTEGER makes this column the table's row id.
    case FieldType::AutoNumber: return QStringLiteral("INTEGER");
    }
    return QStringLiteral("TEXT");
}

bool isNumeric(FieldType t)
{
    switch (t) {
    case FieldType::Byte: case FieldType::Integer: case FieldType::Long:
    case FieldType::Single: case FieldType::Double: case FieldType::Currency:
    case FieldType::YesNo:
        return true;
    default:
        return false;
    }
}
} // namespace

QString defaultToSql(const FieldDef &f)
{
    const QString v = f.defaultValue.trimmed();
    // An empty default gives no DEFAULT clause, except that YesNo defaults to 0.
    if (v.isEmpty())
        return f.type == FieldType::YesNo ? QStringLiteral("0") : QString();
    if (v.compare(QLatin1String("Now()"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("(strftime('%Y-%m-%d %H:%M:%S','now','localtime'))");
    if (v.compare(QLatin1String("Date()"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("(strftime('%Y-%m-%d 00:00:00','now','localtime'))");
    // -1 counts as True only for YesNo; for other types it is kept as a number below.
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || (v == QLatin1String("-1") && f.type == FieldType::YesNo))
        return QStringLiteral("1");
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    // A quoted default becomes an SQL string literal: "it's" becomes 'it''s'.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        QString inner = v.mid(1, v.size() - 2);
        inner.replace('\'', QLatin1String("''"));
        return '\'' + inner + '\'';
    }
    bool ok = false;
    // Anything that parses as a number is written as it stands; other text is quoted as a literal.
    v.toDouble(&ok);
    if (ok)
        return v;
    QString inner = v;
    inner.replace('\'', QLatin1String("''"));
    return '\'' + inner + '\'';
}

QString defaultFromSql(FieldType t, const QString &sqlDefault)
{
    QString v = sqlDefault.trimmed();
    if (v.isEmpty() || v.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    // Any default naming 'now' reads as Date() when it holds 00:00:00, else as Now().
    if (v.contains(QLatin1String("'now'")))
        return v.contains(QLatin1String("00:00:00")) ? QStringLiteral("Date()") : QStringLiteral("Now()");
    if (t == FieldType::YesNo)
        return v == QLatin1String("0") ? QStringLiteral("False") : QStringLiteral("True");
    // Doubled quotes are undone and the text is given back in double quotes: 'it''s' gives "it's".
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') {
        QString inner = v.mid(1, v.size() - 2);
        inner.replace(QLatin1String("''"), QLatin1String("'"));
        return '"' + inner + '"';
    }
    return v;
}

namespace {
// The CHECK rules of a field: constraint name and expression, in order.
QList<QPair<QString, QString>> fieldChecks(const QString &table, const FieldDef &f)
{
    QList<QPair<QString, QString>> c;
    const QString q = quoteIdent(f.name);
    // AutoNumber columns carry no CHECK rules.
    if (f.type == FieldType::AutoNumber)
        return c;
    const bool isText = f.type == FieldType::Text || f.type == FieldType::Memo;
    if (f.type == FieldType::Text)
        c.append({constraintName("len", table, f.name), QStringLiteral("length(%1)<=%2").arg(q).arg(f.size > 0 ? f.size : 255)});
    if (isText && !f.allowZeroLength)
        c.append({constraintName("zl", table, f.name), QStringLiteral("%1<>''").arg(q)});
    if (isNumeric(f.type))
        c.append({constraintName("typ", table, f.name), QStringLiteral("typeof(%1) IN ('integer','real','null')").arg(q)});
    switch (f.type) {
    case FieldType::Byte:
        c.append({constraintName("rng", table, f.name), QStringLiteral("%1 BETWEEN 0 AND 255").arg(q)});
        break;
    case FieldType::Integer:
        c.append({constraintName("rng", table, f.name), QStringLiteral("%1 BETWEEN -32768 AND 32767").arg(q)});
        break;
    case FieldType::Long:
        c.append({constraintName("rng", table, f.name), QStringLiteral("%1 BETWEEN -2147483648 AND 2147483647").arg(q)});
        break;
    case FieldType::YesNo:
        c.append({constraintName("rng", table, f.name), QStringLiteral("%1 IN (0,1)").arg(q)});
        break;
    case FieldType::DateTime:
        // This shares the kind typ with the numeric check, which DateTime never gets.
        c.append({constraintName("typ", table, f.name),
                  QStringLiteral("%1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'").arg(q)});
        break;
    default:
        break;
    }
    return c;
}
} // namespace

QString checkExpression(const QString &table, const FieldDef &f)
{
    QStringList parts;
    for (const auto &c : fieldChecks(table, f))
        parts << '(' + c.second + ')';
    return parts.join(QStringLiteral(" AND "));
}

QString columnDdl(const QString &table, const FieldDef &f)
{
    const QString q = quoteIdent(f.name);
    QString s = q + ' ' + declaredType(f);
    // An AutoNumber column gets no collation, NOT NULL, default or checks.
    if (f.type == FieldType::AutoNumber)
        return s + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    const bool isText = f.type == FieldType::Text || f.type == FieldType::Memo;
    if (isText)
        s += QStringLiteral(" COLLATE NOCASE");
    if (f.required)
        s += QStringLiteral(" NOT NULL");
    const QString d = defaultToSql(f);
    if (!d.isEmpty())
        s += QStringLiteral(" DEFAULT ") + d;
    for (const auto &c : fieldChecks(table, f))
        s += QStringLiteral(" CONSTRAINT %1 CHECK(%2)").arg(c.first, c.second);
    return s;
}

QString createTableDdl(const QString &physicalName, const QString &logicalName, const QList<FieldDef> &fields)
{
    QStringList cols;
    // Constraint names use the logical name; the created table takes the physical one.
    for (const auto &f : fields)
        cols << columnDdl(logicalName, f);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(quoteIdent(physicalName), cols.join(QStringLiteral(",\n  ")));
}

QString physicalIndexName(const QString &table, const IndexDef &ix)
{
    // The table part is the upper-case key: table items, index ByName and primary give
    // ITEMS$ByName$pk.
    return sqlNameKey(table) + '$' + ix.name + (ix.primary ? QStringLiteral("$pk") : QString());
}

bool parsePhysicalIndexName(const QString &table, const QString &physical, QString *name, bool *primary)
{
    const QString prefix = sqlNameKey(table) + '$';
    // The prefix is matched without regard to ASCII case; on false, name and primary are left
    // untouched.
    if (!sqlNameStartsWith(physical, prefix))
        return false;
    QString rest = physical.mid(prefix.size());
    bool pk = false;
    if (rest.endsWith(QLatin1String("$pk"))) {
        pk = true;
        rest.chop(3);
    }
    // A name left empty, or still holding '$', is not taken as one of this table's indexes.
    if (rest.isEmpty() || rest.contains('$'))
        return false;
    *name = rest;
    *primary = pk;
    return true;
}

QString createIndexDdl(const QString &table, const IndexDef &ix)
{
    QStringList cols;
    for (const auto &f : ix.fields)
        cols << quoteIdent(f);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(ix.primary || ix.unique ? QStringLiteral("UNIQUE ") : QString(),
             quoteIdent(physicalIndexName(table, ix)), quoteIdent(table), cols.join(','));
}

FieldType typeFromDeclared(const QString &declared, bool primaryKey, int *size)
{
    // Types are matched on the upper-case key of the trimmed text, so varchar(20) reads as
    // VARCHAR(20).
    const QString d = sqlNameKey(declared.trimmed());
    *size = 0;
    // Anchored only at the start; group 3 holds a CHAR/VARCHAR size, group 4 a TEXT size:
    // VARCHAR(40) gives Text of size 40.
    static const QRegularExpression sized(QStringLiteral("^(VAR)?CHAR(ACTER)?\\s*\\((\\d+)\\)|^TEXT\\s*\\((\\d+)\\)"));
    if (auto m = sized.match(d); m.hasMatch()) {
        *size = (m.captured(3).isEmpty() ? m.captured(4) : m.captured(3)).toInt();
        return FieldType::Text;
    }
    // INTEGER means AutoNumber only on a primary key; otherwise it falls through to Long.
    if (d == QLatin1String("INTEGER") && primaryKey)
        return FieldType::AutoNumber;
    // TEXT without a size is Memo; TEXT(n) was taken as Text above.
    if (d == QLatin1String("LONGTEXT") || d == QLatin1String("MEMO") || d == QLatin1String("TEXT") || d == QLatin1String("CLOB"))
        return FieldType::Memo;
    if (d == QLatin1String("TINYINT") || d == QLatin1String("BYTE"))
        return FieldType::Byte;
    if (d == QLatin1String("SMALLINT") || d == QLatin1String("SHORT"))
        return FieldType::Integer;
    if (d == QLatin1String("INT") || d == QLatin1String("INTEGER") || d == QLatin1String("LONG"))
        return FieldType::Long;
    if (d == QLatin1String("FLOAT") || d == QLatin1String("SINGLE") || d == QLatin1String("REAL4"))
        return FieldType::Single;
    if (d == QLatin1String("DOUBLE") || d == QLatin1String("REAL") || d == QLatin1String("DOUBLE PRECISION"))
        return FieldType::Double;
    if (d == QLatin1String("CURRENCY") || d == QLatin1String("MONEY"))
        return FieldType::Currency;
    if (d == QLatin1String("DATETIME") || d == QLatin1String("DATE"))
        return FieldType::DateTime;
    if (d == QLatin1String("YESNO") || d == QLatin1String("BIT") || d == QLatin1String("BOOLEAN"))
        return FieldType::YesNo;
    *size = 255;
    return FieldType::Text;
}

QStringList columnDefinitions(const QString &createSql)
{
    // Only the text between the first '(' and the last ')' is split.
    const int open = createSql.indexOf('(');
    const int close = createSql.lastIndexOf(')');
    if (open < 0 || close <= open)
        return {};
    const QString body = createSql.mid(open + 1, close - open - 1);
    QStringList parts;
    int depth = 0;
    QChar quote;
    QString cur;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        // Inside a quote every character is kept, and a doubled closing quote does not end it.
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) {
                if (i + 1 < body.size() && body[i + 1] == quote) {
                    cur += body[++i];
                } else {
                    quote = QChar();
                }
            }
            continue;
        }
        if (c == '"' || c == '\'' || c == '`') {
            quote = c;
            cur += c;
        } else if (c == '[') {
            // A bracket quote ends at ']', and ']]' also counts as an escaped one.
            quote = ']';
            cur += c;
        } else if (c == '(') {
            ++depth;
            cur += c;
        } else if (c == ')') {
            --depth;
            cur += c;
        } else if (c == ',' && depth == 0) {
            parts << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.trimmed().isEmpty())
        parts << cur.trimmed();
    QStringList cols;
    // Parts opening with a table-constraint keyword, in any case, are dropped; the word boundary
    // keeps a name like CHECKED.
    static const QRegularExpression tableConstraint(QStringLiteral("^(CONSTRAINT|PRIMARY\\s+KEY|UNIQUE|CHECK|FOREIGN\\s+KEY)\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
    for (const auto &p : parts)
        if (!tableConstraint.match(p).hasMatch())
            cols << p;
    return cols;
}

QString columnNameOf(const QString &def)
{
    const QString d = def.trimmed();
    if (d.isEmpty())
        return {};
    const QChar q = d[0];
    // A quoted name runs to its closing quote, undoing doubled quotes except in brackets; an
    // unclosed quote takes the rest.
    if (q == '"' || q == '`' || q == '[') {
        const QChar endQ = q == '[' ? QChar(']') : q;
        QString name;
        for (int i = 1; i < d.size(); ++i) {
            if (d[i] == endQ) {
                if (endQ != ']' && i + 1 < d.size() && d[i + 1] == endQ) {
                    name += endQ;
                    ++i;
                    continue;
                }
                return name;
            }
            name += d[i];
        }
        return name;
    }
    // An unquoted name ends at the first whitespace: Price REAL gives Price.
    return d.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
}

} // namespace dk::db::schema_sql
