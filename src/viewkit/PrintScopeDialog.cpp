/*
 * A modal dialog that asks whether a report covers the selected item or all items. The static
 * start builds one on the stack, runs it and reads back the scope. The two radio buttons keep
 * m_scope equal to the index of the checked option. OK accepts with that value; Cancel and
 * unmodified Esc set it to Cancelled before rejecting. The dialog is centred each time it is
 * shown, and its title is fitted to the title bar.
 */
#include "PrintScopeDialog.h"

#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/TitleWidth.h"
#include "viewkit/WidgetUtils.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dk::viewkit {

int PrintScopeDialog::start(const QString &vsCaption, const QString &vsVariable, const QString &vsVariables,
                     const QString &vsSelected, const QString &vsInstructions, QWidget *parent)
{
    PrintScopeDialog dlg(vsCaption, vsVariable, vsVariables, vsSelected, vsInstructions, parent);
    dlg.exec();
    // Read after exec returns. The value depends on how the dialog closed, not on the exec result.
    return dlg.scope();
}

PrintScopeDialog::PrintScopeDialog(const QString &vsCaption, const QString &vsVariable, const QString &vsVariables,
                     const QString &vsSelected, const QString &vsInstructions, QWidget *parent)
    : HelpedDialog(help::printScope(), parent)
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(vsCaption.isEmpty() ? QStringLiteral("Select") : vsCaption);

    lblInstructions = new QLabel(vsInstructions.isEmpty() ? QStringLiteral("Print for:") : vsInstructions, this);
    // Example: variable "Job" and selected "1234" give "Selected Job (1234)". An empty selected
    // value leaves out the brackets.
    QString selected = vsVariable.isEmpty() ? QStringLiteral("Selected Item") : QStringLiteral("Selected ") + vsVariable;
    if (!vsSelected.isEmpty())
        selected += QStringLiteral(" (") + vsSelected + ')';
    optSel[0] = new QRadioButton(selected, this);
    optSel[1] = new QRadioButton(vsVariables.isEmpty() ? QStringLiteral("All Items") : QStringLiteral("All ") + vsVariables, this);
    for (int i = 0; i < 2; ++i)
        connect(optSel[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_scope = i;
        });
    // Checked after the connect, so the first option is checked from the start. m_scope already
    // holds SelectedItem by default.
    optSel[0]->setChecked(true);

    btnAction[0] = new QPushButton(QStringLiteral("OK"), this);
    btnAction[1] = new QPushButton(QStringLiteral("Cancel"), this);
    btnAction[0]->setDefault(true);
    // With auto-default off, Enter still means OK even while Cancel has focus.
    btnAction[1]->setAutoDefault(false);
    connect(btnAction[0], &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAction[1], &QPushButton::clicked, this, &PrintScopeDialog::cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAction[0]);
    buttons->addWidget(btnAction[1]);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInstructions);
    layout->addWidget(optSel[0]);
    layout->addWidget(optSel[1]);
    layout->addLayout(buttons);
    // Its title shows whole in the title bar, however long the caption.
    fitTitle(*this);
}

void PrintScopeDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centred after the base class has shown the window, when its final size is known.
    centerWindow(this);
}

void PrintScopeDialog::keyPressEvent(QKeyEvent *e)
{
    // Esc is the Cancel button; the close box (reject) keeps the option chosen.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    // Any other key, and Esc with a modifier, goes to QDialog's own handling.
    QDialog::keyPressEvent(e);
}

void PrintScopeDialog::cancel()
{
    // The scope must be set before reject, because exec returns from inside it and start then
    // reads scope().
    m_scope = Cancelled;
    reject();
}

} // namespace dk::viewkit
