/*
 * Builds the Filter Members dialog for one pivot field: a checkable list whose items keep each
 * member's raw value under Qt::UserRole, ticked unless the member is in the hidden set given. Show
 * All and Clear All tick or untick every item through tickAll, and hidden() reads the unticked
 * items back, so the caller decides what to keep on OK or Cancel.
 */
#include "PivotMemberFilter.h"
#include "viewkit/HelpOf.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk::productivity {

PivotMemberFilter::PivotMemberFilter(const QString &field, const QStringList &members, const QSet<QString> &hidden, QWidget *parent)
    : HelpedDialog(viewkit::helpOf(parent), parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmPivotFilter"));
    setWindowTitle(QStringLiteral("Filter Members"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Show these members of %1:").arg(field), this));
    m_list->setObjectName(QStringLiteral("lstMembers"));
    // Members that are hidden but no longer in the data stay listed, so that
    // they can be shown again.
    QStringList all = members;
    // Such members are added after the data's members, in the set's own iteration order.
    for (const QString &m : hidden)
        if (!all.contains(m))
            all << m;
    for (const QString &m : all) {
        // An empty member is shown as "(blank)", but its stored value stays the empty string, so
        // hidden() can give back the empty member itself.
        auto *item = new QListWidgetItem(m.isEmpty() ? QStringLiteral("(blank)") : m, m_list);
        item->setData(Qt::UserRole, m);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(hidden.contains(m) ? Qt::Unchecked : Qt::Checked);
    }
    v->addWidget(m_list, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    QPushButton *all_ = buttons->addButton(QStringLiteral("Show &All"), QDialogButtonBox::ResetRole);
    all_->setObjectName(QStringLiteral("cmdAll"));
    QPushButton *none = buttons->addButton(QStringLiteral("&Clear All"), QDialogButtonBox::ResetRole);
    none->setObjectName(QStringLiteral("cmdNone"));
    connect(all_, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    resize(320, 360);
}

void PivotMemberFilter::tickAll(bool on)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Any item not fully Checked counts as hidden. The value comes from UserRole, not from the shown
// text, so "(blank)" turns back into an empty member.
QSet<QString> PivotMemberFilter::hidden() const
{
    QSet<QString> out;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() != Qt::Checked)
            out.insert(m_list->item(i)->data(Qt::UserRole).toString());
    return out;
}

} // namespace dk::productivity
