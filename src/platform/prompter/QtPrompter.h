/*
 * Declares the Prompter implementation that shows real Qt widgets: it overrides the message box,
 * the folder and file choosers, the print dialog and text input. Every one of these takes a
 * HelpPlace and a parent window. Callers reach it through the Prompter interface, so code written
 * against Prompter need not know which implementation answers.
 */
#pragma once

#include "platform/prompter/Prompter.h"

namespace dk {

// The prompter of the program's windows: real message boxes and dialogs.
class QtPrompter : public Prompter {
public:
    Answer message(const QString &text, const QString &title, const HelpPlace &help, Icon icon, Buttons buttons, QWidget *parent,
                   std::optional<Answer> defaultButton) override;
    QString browseForFolder(const QString &title, const HelpPlace &help, const QString &startFolder, QWidget *parent) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter, const HelpPlace &help,
                         QWidget *parent) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter, const HelpPlace &help,
                         QWidget *parent) override;
    bool printDialog(QPrinter *printer, const HelpPlace &help, QWidget *parent) override;
    bool inputText(const QString &title, const QString &label, QString *value, const HelpPlace &help, bool password,
                   QWidget *parent) override;
};

} // namespace dk
