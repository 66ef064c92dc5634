#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;

namespace dk::db { class Database; }

namespace dk::shift {

// The employee picker the shift screens share: an editable list of the
// employee ids with type-ahead, and the picked employee's name beside it. A
// change of the pick is announced once, whether it came from the list, from
// type-ahead or from Enter.
class EmployeeHeader : public QObject {
    Q_OBJECT
public:
    // Adds the caption "&Empl ID:", the picker and the name to row `row` of
    // the layout, starting at column 0.
    EmployeeHeader(QWidget *parent, QGridLayout *layout, int row);

    QComboBox *picker() const { return m_picker; }
    QLabel *nameLabel() const { return m_name; }
    QString emplId() const;

    // Lists every employee id in id order and picks the first. An error is
    // returned as its text ("" when all went well).
    QString fill(db::Database &db);
    // Shows the name of the picked employee ("" when there is none).
    void showName(db::Database &db);

signals:
    void picked();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QComboBox *m_picker;
    QLabel *m_name;
    bool m_filling = false;
};

} // namespace dk::shift
