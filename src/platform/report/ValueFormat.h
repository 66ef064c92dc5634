#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace dk::report {

// How a value shows on the page. Written in a template as a text
// ("date", "date:MMM d, yyyy", "time", "number:2", "currency", "minutes:3",
// "hours", "integer", "percent", "text", "plural:job", "plural:entry/entries")
// or as an object {"map": {...}} that turns stored values into words
// ({"0": "Open", "1": "Closed"}). A plural is a count with its noun: "1 job",
// "9 jobs" (the noun with "s", or the form after the "/").
class ValueFormat {
public:
    enum class Kind { Text, Date, Time, DateTime, Integer, Number, Currency, Percent, Minutes, Hours, Map, Plural };

    ValueFormat() = default;
    // Throws ReportError (template unreadable) with the reason.
    static ValueFormat parse(const QJsonValue &v);
    static ValueFormat parse(const QString &text);

    Kind kind() const { return m_kind; }
    bool isNumeric() const;
    // The decimals a number is shown to, rounded once, halves away from zero
    // (money::rounded): "integer" 0, "number:2" and "currency" 2; -1 for a
    // format that shows no fixed decimals.
    int shownPlaces() const;
    QString format(const QVariant &v) const;

private:
    Kind m_kind = Kind::Text;
    QString m_pattern;   // date/time pattern; the noun of one, for a plural
    QString m_plural;    // the noun of more than one
    int m_digits = -1;   // decimals, or hour digits for minutes/hours
    QHash<QString, QString> m_map;
    QString m_mapDefault;
    bool m_hasMapDefault = false;
};

} // namespace dk::report
