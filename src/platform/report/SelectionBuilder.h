#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace dk::report {

// A selection formula built from typed terms, so that no view glues formula
// text: the builder quotes texts (a quote doubled), writes numbers plainly
// and dates as Date (y, m, d), and joins terms with And and Or as flat lists
// (a selection of 500 clients is one list of 500 terms, not 500 levels).
// Fields are named "Table.FIELD".
class Selection {
public:
    Selection() = default;   // empty: every row

    // field op value; op is one of =, <>, <, <=, >, >=. value: a text, a
    // whole or decimal number, or a date.
    static Selection compare(const QString &field, const QString &op, const QVariant &value);
    static Selection equals(const QString &field, const QVariant &value) { return compare(field, QStringLiteral("="), value); }
    // field in Date (from) to Date (to), both days whole.
    static Selection inDates(const QString &field, const QDate &from, const QDate &to);
    // field = v1 Or field = v2 Or ...; no values: empty.
    static Selection anyOf(const QString &field, const QVariantList &values);
    // Every term (empty ones left out), joined by And / by Or.
    static Selection allOf(const QList<Selection> &terms);
    static Selection eitherOf(const QList<Selection> &terms);
    Selection negated() const;

    bool isEmpty() const { return m_text.isEmpty(); }
    QString text() const { return m_text; }

private:
    static Selection joined(const QList<Selection> &terms, const QString &word);
    QString m_text;
    bool m_compound = false;   // an And or Or list, put in parentheses inside another list
    QString m_joinWord;
};

// A value written as the formula reads it.
QString formulaValue(const QVariant &value);

} // namespace dk::report
