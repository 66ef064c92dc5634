#pragma once

#include "platform/Outcome.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace dk::productivity {

// The arrangement of the pivot: which fields stand on the rows, on the
// columns and as page (filter) fields, which measures are shown, the
// members filtered out, and which fields show subtotals.
struct PivotLayout {
    QStringList rows;
    QStringList columns;
    QStringList pages;
    QStringList measures;
    QHash<QString, QSet<QString>> hidden; // field -> members not shown
    QHash<QString, QString> pageMembers;  // page field -> the one member shown
    QSet<QString> noSubtotals;            // fields whose subtotals are off

    // Rows Department and Employee, columns Year, page field Client, all
    // four measures; the subtotal rule applied.
    static PivotLayout standard();

    // The subtotal rule, run after every change of the arrangement: on an
    // axis of more than one field, every field but the last shows no
    // subtotals; an axis of one field is left alone.
    void applySubtotalRule();
    bool showsSubtotal(const QString &field) const { return !noSubtotals.contains(field); }

    // Every field in use (rows, columns, pages), without repeats.
    QStringList fieldsInUse() const;
    // The fields the pivot's sums are taken by: rows, columns, and fields
    // with members filtered out (page fields filter before summing).
    QStringList fieldsToSum() const;

    // Our own layout file (JSON, "dravick-pivot/1"). Reading refuses a file
    // that is not one of ours, is damaged or names fields the pivot does not
    // have; the layout it would replace is then untouched.
    QByteArray toJson() const;
    // A refused read leaves *into as it was.
    static Outcome fromJson(const QByteArray &json, PivotLayout *into);
    // Saved under a name the user chose: one the program will not write
    // (files::userFileName) is refused in the words a report's is.
    Outcome save(const QString &path) const;
    // What save writes, in those words: "a pivot file".
    static QString fileWords() { return QStringLiteral("a pivot file"); }
    static Outcome load(const QString &path, PivotLayout *into);

    bool operator==(const PivotLayout &o) const;
};

} // namespace dk::productivity
