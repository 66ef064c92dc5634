/*
 * Items are built from trimmed field text, and a null first field gives an empty item. A null
 * second field stops the fill with error 94, and the items already added stay. A database error
 * becomes a failed outcome.
 */
#include "FillCombo.h"

#include "platform/db/DbError.h"

#include <QComboBox>

namespace dk::viewkit {

Outcome fillCombo(QComboBox *combo, const db::Rows &rows, const QString &field1, const QString &field2, bool clearFirst)
{
    try {
        // With no rows, the selection and the edit text are left as they were.
        if (rows.isEmpty()) {
            if (clearFirst)
                combo->clear();
            return Outcome::done();
        }
        if (clearFirst)
            combo->clear();
        // Clearing the selection and the edit text first means that a fill which stops part way
        // shows no stale text.
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(QString());
        for (const db::Row &row : rows) {
            const QVariant first = row.value(field1);
            QString item = db::isNull(first) ? QString() : db::readText(first).trimmed();
            if (!field2.isEmpty()) {
                const QVariant second = row.value(field2);
                if (db::isNull(second))
                    return Outcome::failed(94, QStringLiteral("Invalid use of Null"));
                item += db::readText(second).trimmed();
            }
            combo->addItem(item);
        }
        // Without clearFirst this selects the first item already there, not the first one added.
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
        return Outcome::done();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
}

} // namespace dk::viewkit
