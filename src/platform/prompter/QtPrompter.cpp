#include "QtPrompter.h"
#include "TitleWidth.h"

#include "platform/Outcome.h"
#include "platform/files/ShopFiles.h"
#include "platform/files/UserFolders.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpacerItem>

namespace dk {

namespace {

// The ending a file filter gives its files (".cub" for "Pivot Files
// (*.cub)"); "" for a filter of any name.
QString filterEnding(const QString &filter)
{
    static const QRegularExpression first(QStringLiteral("\\(\\*(\\.[^\\s*?;()\\[\\]]+)[\\s)]"));
    return first.match(filter).captured(1);
}

// The icons and kinds of the files a dialog lists, told by their names
// alone. The system's own way reads the start of every file it cannot tell
// by its name, the database's log and the log's index in the data folder
// among them, and closing what it opened drops the locks the database engine
// holds on them in this process.
class IconsByName : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo &info) const override { return QFileIconProvider::icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QFileIconProvider::type(info);
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }
};

// Every file dialog lists files with icons told by name, and is the
// program's own (a dialog of the desktop's would read the files it lists).
void listByName(QFileDialog &dialog)
{
    static IconsByName icons;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
}

// The dialog run: what the user chose in it, or nothing when it was
// cancelled.
QString chosenIn(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// An open dialog that takes a name typed without its ending for the file
// with the ending of the chosen filter, as a save through the same filter
// names it: "mylayout" opens "mylayout.cub" when there is no "mylayout".
class OpenFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The file chosen: the one the name typed stands for.
    QString chosen() const { return m_withEnding.isEmpty() ? selectedFiles().value(0) : m_withEnding; }

    void accept() override
    {
        m_withEnding.clear();
        const QStringList typed = selectedFiles();
        const QString ending = filterEnding(selectedNameFilter());
        if (typed.size() == 1 && !ending.isEmpty() && !QFileInfo::exists(typed.first())) {
            const QString &name = typed.first();
            const QString withEnding = name.endsWith(QLatin1Char('.')) ? name + ending.mid(1) : name + ending;
            if (QFileInfo(withEnding).isFile()) {
                m_withEnding = withEnding;
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QString m_withEnding;
};

// Makes the box wide enough to show its title whole in the title bar
// (titleWidth). The box sets its own size from its layout when it is shown,
// so the width goes in as a row of its layout.
void fitTitle(QMessageBox &box)
{
    const int width = titleWidth(box);
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (width == 0 || !grid)
        return;
    grid->addItem(new QSpacerItem(width - grid->contentsMargins().left() - grid->contentsMargins().right(), 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// The name a print to a file is first offered under: the name printed to
// last, else one after the document ("print.pdf" for none), in the user's
// folders (files::offeredUserFile).
QString offeredPrintFile(const QPrinter &printer)
{
    QString name = QFileInfo(printer.outputFileName()).fileName();
    if (name.isEmpty()) {
        QString document = printer.docName();
        document.replace(QLatin1Char('/'), QLatin1Char('-'));
        const QString stem = QFileInfo(document).completeBaseName();
        name = (stem.isEmpty() ? QStringLiteral("print") : stem) + QStringLiteral(".pdf");
    }
    return files::offeredUserFile(name);
}

// The file a name typed in the print dialog prints to: the dialog takes a
// relative name in the home folder.
QString printedFile(const QString &typed)
{
    return QDir::isRelativePath(typed) ? QDir::homePath() + QLatin1Char('/') + typed : typed;
}

} // namespace

Prompter::Answer QtPrompter::message(const QString &text, const QString &title, const HelpPlace &help, Icon icon, Buttons buttons,
                                     QWidget *parent, std::optional<Answer> defaultButton)
{
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(title);
    help.markOn(&box);
    box.setText(text);
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    QMessageBox::StandardButtons sb;
    switch (buttons) {
    case Buttons::Ok: sb = QMessageBox::Ok; break;
    case Buttons::OkCancel: sb = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: sb = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: sb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::RetryCancel: sb = QMessageBox::Retry | QMessageBox::Cancel; break;
    case Buttons::AbortRetryIgnore: sb = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box.setStandardButtons(sb);
    if (defaultButton) {
        switch (*defaultButton) {
        case Answer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
        case Answer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
        case Answer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
        case Answer::No: box.setDefaultButton(QMessageBox::No); break;
        case Answer::Retry: box.setDefaultButton(QMessageBox::Retry); break;
        case Answer::Abort: box.setDefaultButton(QMessageBox::Abort); break;
        case Answer::Ignore: box.setDefaultButton(QMessageBox::Ignore); break;
        }
    }
    fitTitle(box);
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Ignore: return Answer::Ignore;
    default: return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

QString QtPrompter::browseForFolder(const QString &title, const HelpPlace &help, const QString &startFolder, QWidget *parent)
{
    QFileDialog dialog(parent, title, startFolder);
    help.markOn(&dialog);
    listByName(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return chosenIn(dialog);
}

QString QtPrompter::openFileName(const QString &title, const QString &folder, const QString &filter, const HelpPlace &help,
                                 QWidget *parent)
{
    OpenFileDialog dialog(parent, title, folder, filter);
    help.markOn(&dialog);
    listByName(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Open follows the name typed from its first letter, as in any file
    // dialog (a dialog of existing files only would grey it until the name
    // is one of the folder's in full, ending and all); what a name leads to
    // is the caller's to find, and to say when it is no file.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen();
}

QString QtPrompter::saveFileName(const QString &title, const QString &folder, const QString &filter, const HelpPlace &help,
                                 QWidget *parent)
{
    QFileDialog dialog(parent, title, folder, filter);
    help.markOn(&dialog);
    listByName(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Whether a file there is replaced is asked by the caller, about a name
    // it will write: never first about one it then refuses.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return chosenIn(dialog);
}

bool QtPrompter::printDialog(QPrinter *printer, const HelpPlace &help, QWidget *parent)
{
    QPrintDialog dlg(printer, parent);
    help.markOn(&dlg);
    // A print to a file is offered in the user's folders, not in the folder
    // the program was started from.
    QLineEdit *file = dlg.findChild<QLineEdit *>(QStringLiteral("filename"));
    if (file && printer)
        file->setText(offeredPrintFile(*printer));
    // A name the program will not write is refused before the dialog's own
    // checks, which ask whether to overwrite a file that stands there: the
    // user is asked only about a name that will be written.
    auto *buttons = dlg.findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    if (file && buttons && QObject::disconnect(buttons, SIGNAL(accepted()), &dlg, SLOT(_q_checkFields()))) {
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [this, &dlg, file] {
            if (file->isEnabled()) {
                const Outcome name = files::userFileName(printedFile(file->text()), files::reportFileWords());
                if (!name.ok()) {
                    message(name.message(), dlg.windowTitle(), HelpPlace::at(name.helpAnchor()), Icon::Warning, Buttons::Ok, &dlg, std::nullopt);
                    file->setFocus(Qt::OtherFocusReason);
                    file->selectAll();
                    return;
                }
            }
            QMetaObject::invokeMethod(&dlg, "_q_checkFields");
        });
    }
    return dlg.exec() == QDialog::Accepted;
}

bool QtPrompter::inputText(const QString &title, const QString &label, QString *value, const HelpPlace &help, bool password,
                           QWidget *parent)
{
    QInputDialog dialog(parent);
    help.markOn(&dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(value ? *value : QString());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (value)
        *value = dialog.textValue();
    return true;
}

} // namespace dk
