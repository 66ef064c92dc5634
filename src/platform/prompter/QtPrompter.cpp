#include "QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace dk {

Prompter::Answer QtPrompter::message(const QString &text, const QString &title, Icon icon, Buttons buttons, QWidget *parent,
                                     std::optional<Answer> defaultButton)
{
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(title);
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

QString QtPrompter::browseForFolder(const QString &title, const QString &startFolder, QWidget *parent)
{
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

QString QtPrompter::openFileName(const QString &title, const QString &folder, const QString &filter, QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString QtPrompter::saveFileName(const QString &title, const QString &folder, const QString &filter, QWidget *parent)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

bool QtPrompter::printDialog(QPrinter *printer, QWidget *parent)
{
    QPrintDialog dlg(printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

bool QtPrompter::inputText(const QString &title, const QString &label, QString *value, bool password, QWidget *parent)
{
    bool ok = false;
    const QString v = QInputDialog::getText(parent, title, label, password ? QLineEdit::Password : QLineEdit::Normal,
                                            value ? *value : QString(), &ok);
    if (ok && value)
        *value = v;
    return ok;
}

} // namespace dk
