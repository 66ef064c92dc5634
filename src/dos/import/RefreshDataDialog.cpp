/*
 * Builds a modal dialog with a sorted, checkable list of three data items and four buttons, each
 * of which calls action with its own index. Indexes 0 and 1 tick or untick every item, 2 accepts
 * only when something is ticked, and anything else rejects. start clears the stored result,
 * centres the dialog, runs it modally and returns whatever action stored. checkedItems then reads
 * the ticks.
 */
#include "RefreshDataDialog.h"

#include "database/Messages.h"
#include "platform/Services.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/WidgetUtils.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk::dosimport {

RefreshDataDialog::RefreshDataDialog(QWidget *owner) : HelpedDialog(help::refreshItems(), owner)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Refresh Data"));
    // Only a title bar and a close box, with the fixed-size hint, so the window offers no minimise
    // or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *label = new QLabel(QStringLiteral("Select the data elements below to refresh from the DOS version of Halvorsten application"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);

    lstData = new QListWidget(this);
    lstData->setObjectName(QStringLiteral("lstData"));
    lstData->setSortingEnabled(true);
    for (const char *entry : {"Stock", "Customers", "Employees"}) {
        auto *item = new QListWidgetItem(QString::fromLatin1(entry), lstData);
        // The items are enabled, selectable and user-checkable but not editable, so their texts
        // stay the names that checkedItems returns.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    // Ascending text order gives Customers, Employees, Stock, whatever order the loop added them
    // in.
    lstData->sortItems();

    const char *captions[4] = {"Select &All", "&Deselect All", "&Refresh", "&Cancel"};
    auto *buttons = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        bntAction[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        bntAction[i]->setObjectName(QStringLiteral("bntAction%1").arg(i));
        // No button takes the default role just by getting focus, so Enter does not press one on
        // its own.
        bntAction[i]->setAutoDefault(false);
        // i is captured by value, so each button passes its own array index, which is the index
        // that action switches on.
        connect(bntAction[i], &QPushButton::clicked, this, [this, i] { action(i); });
        // The sunken line and its spacing go in just before Refresh, which splits Select All and
        // Deselect All from Refresh and Cancel.
        if (i == 2) {
            auto *line = new QFrame(this);
            line->setObjectName(QStringLiteral("Line1"));
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            buttons->addSpacing(8);
            buttons->addWidget(line);
            buttons->addSpacing(8);
        }
        buttons->addWidget(bntAction[i]);
    }
    // The stretch after the last button keeps the column of buttons packed at the top.
    buttons->addStretch(1);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(lstData, 1, 0);
    grid->addLayout(buttons, 1, 1);
    // Only the list's column stretches, so extra width goes to the list and the buttons keep their
    // size.
    grid->setColumnStretch(0, 1);
    resize(300, 210); // 3615 x 2775 twips, with room for the larger fonts here
    // The starting size is also the smallest, so the dialog can grow but never shrink below it.
    setMinimumSize(size());
}

void RefreshDataDialog::action(int index)
{
    switch (index) {
    case 0:
    case 1:
        for (int i = 0; i < lstData->count(); ++i)
            lstData->item(i)->setCheckState(index == 0 ? Qt::Checked : Qt::Unchecked);
        break;
    case 2:
        // Nothing ticked: say so and stay, so that the items can be ticked.
        if (checkedItems().isEmpty()) {
            prompter().message(QStringLiteral("No data item is ticked: tick the items to refresh, or choose Cancel."), programTitle(),
                               helpPlace(), Prompter::Icon::Information, Prompter::Buttons::Ok, this);
            break;
        }
        // The result is set before accept, so start returns 1 once exec ends.
        m_result = 1;
        accept();
        break;
    // Index 3 (Cancel) lands here, and so does any index outside 0 to 2.
    default:
        m_result = 0;
        reject();
        break;
    }
}

int RefreshDataDialog::start()
{
    // Zeroed on every call, so Esc or the close box, which reject without calling action, return 0
    // even after an earlier Refresh.
    m_result = 0;
    centerWindow(this);
    exec();
    return m_result;
}

// Walks the list in its sorted order. For example, ticking Stock and then Customers gives
// ["Customers", "Stock"].
QStringList RefreshDataDialog::checkedItems() const
{
    QStringList items;
    for (int i = 0; i < lstData->count(); ++i)
        if (lstData->item(i)->checkState() == Qt::Checked)
            items << lstData->item(i)->text();
    return items;
}

} // namespace dk::dosimport
