#pragma once

#include "ReportTemplate.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace dk::report {

// A record selection formula of the few shapes the program hands the report:
//   {Table.FIELD} = 'text'      {Table.FIELD} = 12      (also <>, <, <=, >, >=)
//   {Table.FIELD} in Date (2007, 08, 01) to Date (2007, 08, 31)
// joined by And and Or (And binds first), grouped with parentheses, with Not.
// A quote inside a text is written twice ('O''Brien'). Anything else is
// refused with a clear error; it never selects nothing by accident.
class SelectionFormula {
public:
    struct Node;

    SelectionFormula();
    ~SelectionFormula();
    SelectionFormula(SelectionFormula &&) noexcept;
    SelectionFormula &operator=(SelectionFormula &&) noexcept;

    // Throws ReportError (BadFormula) naming what could not be read.
    static SelectionFormula parse(const QString &text);

    bool isEmpty() const { return !m_root; }
    QList<FieldRef> fields() const;
    // The WHERE condition with every value a bound parameter. `column` gives
    // the SQL of a field (it throws for a field the report does not have).
    QString toSql(const std::function<QString(const FieldRef &)> &column, QVariantList *params) const;

private:
    std::unique_ptr<Node> m_root;
};

// A text written as a formula text: between single quotes, quotes doubled.
// Views build selection formulas with it so that "O'Brien" selects O'Brien.
QString formulaQuote(const QString &text);

} // namespace dk::report
