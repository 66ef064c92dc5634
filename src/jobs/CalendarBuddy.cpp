/*
 * Gives a date box a small down-arrow button that opens a calendar popup under the box. Each click
 * of the button builds a new popup, starts it on the date the box shows (or on today when the box
 * has no readable date), and a click or activation of a day writes that day into the box through
 * choose and closes the popup. The static isBlank and dateOf read typed text without a button, so
 * other code can test its own date boxes with them.
 */
#include "CalendarBuddy.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "shop/DateRange.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk::jobs {

CalendarBuddy::CalendarBuddy(QLineEdit *box, QWidget *parent) : QToolButton(parent), m_box(box)
{
    setArrowType(Qt::DownArrow);
    // The button never takes the focus, so Tab goes from box to box past it.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(18, 22);
    setToolTip(QStringLiteral("Choose the date from a calendar"));
    connect(this, &QToolButton::clicked, this, &CalendarBuddy::dropDown);
}

// A text counts as blank when it holds no digit at all, so a masked box showing only its
// separators, such as "  /  /    ", is blank.
bool CalendarBuddy::isBlank(const QString &text)
{
    for (const QChar c : text)
        if (c.isDigit())
            return false;
    return true;
}

QDate CalendarBuddy::dateOf(const QString &text)
{
    if (isBlank(text))
        return {};
    // Blank text gives a null date at once; otherwise the trimmed text must match MM/dd/yyyy, and
    // text that does not match also gives a null date.
    return QDate::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy"));
}

void CalendarBuddy::choose(const QDate &date)
{
    m_box->setText(shop::dateText(date));
    m_box->setFocus();
}

void CalendarBuddy::dropDown()
{
    // A fresh popup each time: WA_DeleteOnClose frees it when it closes, whether a day was chosen
    // or the user clicked elsewhere.
    auto *popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(popup);
    v->setContentsMargins(1, 1, 1, 1);
    auto *cal = new QCalendarWidget(popup);
    cal->setObjectName(QStringLiteral("calendar"));
    const QDate shown = dateOf(m_box->text());
    cal->setSelectedDate(shown.isValid() ? shown : clock().today());
    v->addWidget(cal);
    connect(cal, &QCalendarWidget::activated, popup, [this, popup](const QDate &d) {
        choose(d);
        popup->close();
    });
    connect(cal, &QCalendarWidget::clicked, popup, [this, popup](const QDate &d) {
        choose(d);
        popup->close();
    });
    popup->adjustSize();
    // Placed under the box's bottom-left corner, in screen coordinates.
    popup->move(m_box->mapToGlobal(QPoint(0, m_box->height())));
    popup->show();
}

} // namespace dk::jobs
