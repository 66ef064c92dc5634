/*
 * Shows the system settings in a fixed-size dialog, loaded from shellState() and state() as it is
 * built, and keeps them only through closeAndStore(), reached by Close or by Escape. That writes
 * all six settings at once and, only when the write succeeds, copies them into the in-memory state
 * and accepts. The compatible-mode box enables the refresh slider, the slider's label counts its
 * minutes, and an event filter limits the markup field to digits and one point, putting a number
 * back when focus leaves.
 */
#include "SettingsDialog.h"

#include "GradientTitle.h"
#include "SettingsValues.h"
#include "ShellState.h"
#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/FocusReturn.h"
#include "viewkit/WidgetUtils.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace dk::shell {

SettingsDialog::SettingsDialog(QWidget *parent)
    : HelpedDialog(HelpPlace::topic(11), parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("System Settings"));

    auto *layout = new QVBoxLayout(this);
    // No margin above or at the sides, so the gradient title lies flush with the dialog's top
    // edge.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(new GradientTitle(QStringLiteral("System Settings"), this));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(10, 6, 10, 0);
    layout->addLayout(grid);

    auto *screen = new QGroupBox(QStringLiteral("Screen"), this);
    auto *sl = new QVBoxLayout(screen);
    chkMaximize = new QCheckBox(QStringLiteral("Always &Maximize"), screen);
    chkCenter = new QCheckBox(QStringLiteral("&Center Screen"), screen);
    chkSave = new QCheckBox(QStringLiteral("&Save Settings on Exit"), screen);
    chkMaximize->setObjectName(QStringLiteral("chkMaximize"));
    chkCenter->setObjectName(QStringLiteral("chkCenter"));
    chkSave->setObjectName(QStringLiteral("chkSave"));
    sl->addWidget(chkMaximize);
    sl->addWidget(chkCenter);
    sl->addWidget(chkSave);

    auto *system = new QGroupBox(QStringLiteral("System"), this);
    auto *yl = new QVBoxLayout(system);
    chkMode = new QCheckBox(QStringLiteral("&Run in Compatible Mode"), system);
    chkMode->setObjectName(QStringLiteral("chkMode"));
    yl->addWidget(chkMode);
    auto *refreshRow = new QHBoxLayout;
    lblRefresh2 = new QLabel(QStringLiteral("Refresh every"), system);
    lblRefresh2->setObjectName(QStringLiteral("lblRefresh2"));
    lblRefresh2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblRefresh = new QLabel(QStringLiteral("minute"), system);
    lblRefresh->setObjectName(QStringLiteral("lblRefresh"));
    // Wide enough for the longest label, "60 minutes", so the row keeps its width as the slider
    // moves.
    lblRefresh->setMinimumWidth(lblRefresh->fontMetrics().horizontalAdvance(QStringLiteral("60 minutes")) + 4);
    refreshRow->addWidget(lblRefresh2, 1);
    refreshRow->addWidget(lblRefresh, 1);
    yl->addLayout(refreshRow);
    sldRefresh = new QSlider(Qt::Horizontal, system);
    sldRefresh->setObjectName(QStringLiteral("sldRefresh"));
    // One to sixty minutes; a page step and a tick are five.
    sldRefresh->setRange(1, 60);
    sldRefresh->setPageStep(5);
    sldRefresh->setTickPosition(QSlider::TicksBelow);
    sldRefresh->setTickInterval(5);
    yl->addWidget(sldRefresh);

    auto *other = new QGroupBox(QStringLiteral("Other"), this);
    auto *ol = new QHBoxLayout(other);
    auto *label1 = new QLabel(QStringLiteral("&Default Stock Markup:"), other);
    label1->setObjectName(QStringLiteral("Label1"));
    txtMarkup = new QLineEdit(other);
    txtMarkup->setObjectName(QStringLiteral("txtMarkup"));
    txtMarkup->setMaximumWidth(70);
    label1->setBuddy(txtMarkup);
    ol->addWidget(label1);
    ol->addWidget(txtMarkup);
    ol->addStretch();

    grid->addWidget(screen, 0, 0);
    grid->addWidget(system, 0, 1, 2, 1);
    grid->addWidget(other, 1, 0);

    btnAction = new QPushButton(QStringLiteral("C&lose"), this);
    btnAction->setObjectName(QStringLiteral("btnAction"));
    // The default button, so Return or Enter in the dialog presses Close.
    btnAction->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 4, 10, 0);
    buttons->addStretch();
    buttons->addWidget(btnAction);
    layout->addLayout(buttons);

    // Connected before the load, so checking the box and moving the slider there update the labels
    // too.
    connect(chkMode, &QCheckBox::toggled, this, &SettingsDialog::modeClicked);
    connect(sldRefresh, &QSlider::valueChanged, this, &SettingsDialog::refreshMoved);
    connect(btnAction, &QPushButton::clicked, this, &SettingsDialog::closeAndStore);
    txtMarkup->installEventFilter(this);

    // Load.
    const auto &st = shellState();
    chkMaximize->setChecked(st.alwaysMaximize);
    chkCenter->setChecked(st.centered);
    chkSave->setChecked(st.saveSettings);
    // A stored interval out of range is shown at its nearest end: 0 shows 1, 90 shows 60.
    sldRefresh->setValue(std::clamp(st.refreshInterval, 1, 60));
    // Called directly because setValue emits nothing when the value equals the slider's starting
    // minimum of 1.
    refreshMoved(sldRefresh->value());
    // Checked only for mode 1; any other stored mode shows unchecked, and Close then writes 0.
    chkMode->setChecked(state().mode == 1);
    // Called directly for the same reason: toggled is not emitted when the box stays unchecked.
    modeClicked();
    txtMarkup->setText(numberText(state().materialMarkup));
    adjustSize();
    // Fixed at the laid-out size, so the dialog cannot be resized.
    setFixedSize(sizeHint());
    centerWindow(this);
}

void SettingsDialog::showModal()
{
    // A dialog of its own with no parent, run modally and destroyed when exec() returns.
    SettingsDialog dlg;
    dlg.exec();
}

void SettingsDialog::modeClicked()
{
    const bool on = chkMode->isChecked();
    // Active button text when compatible mode is on, disabled window text when off, so the refresh
    // labels grey out along with the slider.
    const QColor c = palette().color(on ? QPalette::Active : QPalette::Disabled, on ? QPalette::ButtonText : QPalette::WindowText);
    for (QLabel *l : {lblRefresh2, lblRefresh}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    }
    sldRefresh->setEnabled(on);
}

void SettingsDialog::refreshMoved(int minutes)
{
    // Singular for one: 1 shows "minute", 5 shows "5 minutes".
    lblRefresh->setText(minutes == 1 ? QStringLiteral("minute") : QStringLiteral("%1 minutes").arg(minutes));
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtMarkup) {
        if (event->type() == QEvent::FocusIn) {
            viewkit::selectOnEntry(txtMarkup, event);
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field puts a number read from its text back in it.
            markupLostFocus();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(event);
            const QString t = k->text();
            // Backspace and keys that give no text, such as the arrows, pass to the field.
            if (k->key() == Qt::Key_Backspace || t.isEmpty())
                return false;
            const QChar ch = t.at(0);
            // A point is let through only while the field has none: returning true swallows a
            // second one.
            if (ch == '.' && t.size() == 1)
                return txtMarkup->text().contains('.');
            if (t.size() == 1 && ch >= '0' && ch <= '9')
                return false;
            // Let through so that the field and the dialog treat them as usual, closing or
            // pressing the default button.
            if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
                return false;
            return true; // refused silently
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::markupLostFocus()
{
    try {
        // The text is read as a number and written back through numberText; when toSingle throws,
        // as for text it cannot read, the stored markup is shown instead.
        txtMarkup->setText(numberText(toSingle(txtMarkup->text())));
    } catch (const Error &) {
        txtMarkup->setText(numberText(state().materialMarkup));
    }
}

void SettingsDialog::keyPressEvent(QKeyEvent *e)
{
    // Escape alone stores the settings, as Close does, rather than rejecting the dialog; Escape
    // with a modifier goes to the base class.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        closeAndStore();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Compatible mode turned on in a run that started stand-alone: the DOS
// folder is taken only as the program starts, so the user is told when
// compatible work begins and what until then.
void SettingsDialog::tellOfDosFolder()
{
    // An empty stored folder means none was given before, and the user is told it will be asked
    // for.
    const QString stored = readSetting(keys::OldMainDir);
    const QString next = stored.isEmpty()
                             ? QStringLiteral("Dravick asks for the DOS data folder at its next start.")
                             : QStringLiteral("At its next start Dravick takes the DOS data folder %1, given before.").arg(stored);
    prompter().message(QStringLiteral("Compatible mode is on, but this run of Dravick started stand-alone and does not know the "
                                      "DOS data folder. ") +
                           next +
                           QStringLiteral("\n\nUntil then, a change that must also be written to the DOS files is refused "
                                          "and nothing is lost: close Dravick and start it again to work in compatible mode."),
                       programTitle(), help::compatibleMode(), Prompter::Icon::Information, Prompter::Buttons::Ok, this);
}

void SettingsDialog::closeAndStore()
{
    auto &st = shellState();
    // True only when compatible mode was off in this run and the box is checked now.
    const bool turnedOn = state().mode != 1 && chkMode->isChecked();
    const int mode = chkMode->isChecked() ? 1 : 0;
    float markup = state().materialMarkup;
    try {
        markup = toSingle(txtMarkup->text());
    } catch (const Error &) {
        // the stored markup stays and is written back unchanged
    }
    // Every setting shown, kept as one write: all of them, or none.
    const Outcome stored = writeSettings({{keys::AlwaysMaximize, flagText(chkMaximize->isChecked())},
                                          {keys::Centered, flagText(chkCenter->isChecked())},
                                          {keys::SaveSettings, flagText(chkSave->isChecked())},
                                          {keys::Mode, numberText(mode)},
                                          {keys::RefreshInterval, numberText(sldRefresh->value())},
                                          {keys::MatlMarkup, numberText(markup)}});
    if (!stored) {
        // The dialog stays as the user left it; nothing of it was kept.
        prompter().message(stored.message() +
                               QStringLiteral("\n\nNone of the settings shown was kept: they stay as they were. Close tries again; "
                                              "the window's close button leaves them as they were."),
                           programTitle(), helpPlace(), Prompter::Icon::Warning, Prompter::Buttons::Ok, this);
        return;
    }
    // The in-memory values change only after the write succeeded, so they agree with what is
    // stored.
    st.alwaysMaximize = chkMaximize->isChecked();
    st.centered = chkCenter->isChecked();
    st.saveSettings = chkSave->isChecked();
    state().mode = mode;
    st.refreshInterval = sldRefresh->value();
    state().materialMarkup = markup;
    // Told only when this close turned compatible mode on and the run has no DOS folder.
    if (turnedOn && state().dosDir.isEmpty())
        tellOfDosFolder();
    // Closes the dialog with an accepted result, ending exec() in showModal().
    accept();
}

} // namespace dk::shell
