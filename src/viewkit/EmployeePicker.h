#pragma once

#include "database/Employees.h"
#include "platform/Outcome.h"

#include <QComboBox>
#include <optional>

namespace dk::db { class Database; }

namespace dk::viewkit {

// The employee picker of the views that work on one employee at a time
// (named cboEmplID): an editable list of the employee ids in id order, with
// type-ahead. A typed character that continues an id picks the first such id
// and selects the rest of it; a character that continues none is dropped and
// the text stays. picked() tells of a choice from the list, of every typed
// character and of Enter.
class EmployeePicker : public QComboBox {
    Q_OBJECT
public:
    explicit EmployeePicker(QWidget *parent = nullptr);

    // Lists every employee id and picks the first: done, or the failure.
    Outcome fill(db::Database &db);
    // The id picked or typed, trimmed.
    QString emplId() const;
    // The employee picked; none when the id is not on file.
    std::optional<EmployeeCard> card(db::Database &db) const;

signals:
    void picked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_filling = false;
};

} // namespace dk::viewkit
