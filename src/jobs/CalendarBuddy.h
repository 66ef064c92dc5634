#pragma once

#include <QDate>
#include <QToolButton>

class QLineEdit;

namespace dk::jobs {

// The drop-down button beside a date box: it opens a calendar on the box's
// date (today when the box is blank) and writes the day chosen into the box
// as mm/dd/yyyy.
class CalendarBuddy : public QToolButton {
    Q_OBJECT
public:
    explicit CalendarBuddy(QLineEdit *box, QWidget *parent = nullptr);

    // The date a box shows; null when it is blank or not a date.
    static QDate dateOf(const QString &text);
    static bool isBlank(const QString &text);

    void choose(const QDate &date);

private:
    void dropDown();
    QLineEdit *m_box;
};

} // namespace dk::jobs
