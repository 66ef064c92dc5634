/*
 * Walks every visible widget under a root and, for each kind, measures the room its text is given
 * against the width or height its font needs, collecting one line for each cut text. Labels, line
 * edits, combo boxes and buttons are also checked against their parent's rectangle. Item views
 * have only their visible horizontal headings checked. Every check appends to the same list, which
 * is empty when everything fits.
 */
#include "TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionToolBox>
#include <QToolBox>
#include <QToolButton>

namespace dk::test {

namespace {

QString nameOf(const QWidget *w, const QString &text)
{
    // E.g. a QLabel named title showing Name gives: QLabel title "Name".
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

bool insideScrolledContents(const QWidget *w)
{
    // A widget is inside scrolled contents when some ancestor is the viewport its parent scroll
    // area names, and such contents may reach past their parent's edge by design.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p)
            return true;
    return false;
}

void checkLabel(QLabel *l, QStringList &out)
{
    // Empty labels and labels showing a picture have no text to cut.
    if (l->text().isEmpty() || !l->pixmap().isNull())
        return;
    if (l->wordWrap()) {
        // Wrapped text is cut from below: heightForWidth gives the height its lines need at the
        // label's present width.
        const int need = l->heightForWidth(l->width());
        if (need > l->height())
            out << nameOf(l, l->text()) + QStringLiteral(": %1 high, needs %2").arg(l->height()).arg(need);
    } else if (l->minimumSizeHint().width() > l->width()) {
        out << nameOf(l, l->text()) + QStringLiteral(": %1 wide, needs %2").arg(l->width()).arg(l->minimumSizeHint().width());
    }
}

void checkLineEdit(QLineEdit *e, QStringList &out)
{
    const QString text = e->displayText();
    if (text.isEmpty())
        return;
    const QMargins m = e->textMargins();
    // The frame is counted on both sides.
    const int frame = e->hasFrame() ? 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    // E.g. width 100, frame 2 × 1 and no margins leave 100 − 2 − 0 − 0 − 4 = 94 pixels.
    const int room = e->width() - frame - m.left() - m.right() - 4;
    const int need = e->fontMetrics().horizontalAdvance(text);
    if (need > room)
        out << nameOf(e, text) + QStringLiteral(": %1 wide, needs %2").arg(room).arg(need);
}

void checkCombo(QComboBox *c, QStringList &out)
{
    // An editable combo shows its text in a line edit, a child of its own that the walk checks as
    // a line edit.
    if (c->isEditable() || c->currentText().isEmpty())
        return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.currentText = c->currentText();
    // The style decides where the text is drawn, without the arrow and the frame.
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const int need = c->fontMetrics().horizontalAdvance(c->currentText()) + 4;
    if (need > field.width())
        out << nameOf(c, c->currentText()) + QStringLiteral(": %1 wide, needs %2").arg(field.width()).arg(need);
}

// A button's caption as drawn: its access key's "&" is not shown.
QString withoutAccessKey(QString text)
{
    // The lookahead keeps an ampersand that another follows: "Save &As" becomes "Save As", and
    // "&&" becomes "&".
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

void checkButton(QAbstractButton *b, QStringList &out)
{
    if (b->text().isEmpty())
        return;
    // The size hint stands as the need for buttons of none of the kinds below, such as check
    // boxes, radio buttons or tool buttons showing an icon.
    int need = b->sizeHint().width();
    if (qobject_cast<QToolBox *>(b->parentWidget()) && b->inherits("QToolBoxButton")) {
        // A group's tab draws its caption beside its shape, 4 pixels in from
        // the left and 8 from the right, and cuts it short of that.
        QStyleOptionToolBox opt;
        opt.initFrom(b);
        // The width the style leaves outside the tab's contents; e.g. width 200 and contents 180
        // give 20, so the need is the text plus 32.
        const int shape = b->width() - b->style()->subElementRect(QStyle::SE_ToolBoxTabContents, &opt, b).width();
        need = b->fontMetrics().horizontalAdvance(b->text()) + shape + 12;
    } else if (auto *t = qobject_cast<QToolButton *>(b); t && (t->icon().isNull() || t->toolButtonStyle() == Qt::ToolButtonTextOnly)) {
        // A tool button showing its text alone draws it centred inside its frame.
        need = b->fontMetrics().horizontalAdvance(withoutAccessKey(b->text())) + 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    } else if (qobject_cast<QPushButton *>(b)) {
        // A push button's size hint has a least width of the style's own; the text is what must fit.
        const QString plain = withoutAccessKey(b->text());
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        need = b->fontMetrics().horizontalAdvance(plain) + 2 * margin + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
    }
    if (need > b->width())
        out << nameOf(b, b->text()) + QStringLiteral(": %1 wide, needs %2").arg(b->width()).arg(need);
}

void checkHeadings(QAbstractItemView *view, QStringList &out)
{
    QHeaderView *h = nullptr;
    // Only direct children count, and of the visible horizontal headers the last one found is
    // used.
    for (QHeaderView *hv : view->findChildren<QHeaderView *>(QString(), Qt::FindDirectChildrenOnly))
        if (hv->orientation() == Qt::Horizontal && hv->isVisible())
            h = hv;
    if (!h || !h->model())
        return;
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i))
            continue;
        // A heading can hold several lines, and the widest of them decides.
        int widest = 0;
        for (const QString &line : h->model()->headerData(i, Qt::Horizontal).toString().split(QLatin1Char('\n')))
            widest = qMax(widest, h->fontMetrics().horizontalAdvance(line));
        // E.g. widest 60 and a header margin of 4 need 68.
        const int need = widest + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        if (h->sectionSize(i) < need)
            out << nameOf(view, h->model()->headerData(i, Qt::Horizontal).toString())
                       + QStringLiteral(": heading %1 wide, needs %2").arg(h->sectionSize(i)).arg(need);
    }
}

// A widget that reaches past its parent's edge is cut there.
void checkInsideParent(QWidget *w, QStringList &out)
{
    QWidget *p = w->parentWidget();
    // A window has no parent to fit in, and scrolled contents may lie past the edge.
    if (!p || w->isWindow() || insideScrolledContents(w))
        return;
    // The whole geometry must lie inside, so a widget one pixel past its parent's right edge is
    // reported.
    if (!p->rect().contains(w->geometry()))
        out << nameOf(w, w->property("text").toString())
                   + QStringLiteral(": at %1,%2 %3x%4 past the edge of %5 (%6x%7)")
                         .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                         .arg(p->objectName()).arg(p->width()).arg(p->height());
}

} // namespace

QStringList cutTexts(QWidget *root)
{
    QStringList out;
    // findChildren is recursive, so nested widgets are reached. Each widget is checked as the
    // first kind it matches, and item views get no edge check.
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            checkLabel(l, out);
            checkInsideParent(w, out);
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            checkLineEdit(e, out);
            checkInsideParent(w, out);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            checkCombo(c, out);
            checkInsideParent(w, out);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            checkButton(b, out);
            checkInsideParent(w, out);
        } else if (auto *v = qobject_cast<QAbstractItemView *>(w)) {
            checkHeadings(v, out);
        }
    }
    return out;
}

} // namespace dk::test
