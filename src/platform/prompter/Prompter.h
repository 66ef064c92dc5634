#pragma once

#include "platform/prompter/HelpPlace.h"

#include <QString>
#include <optional>

class QPrinter;
class QWidget;

namespace dk {

// Every message box, question, folder browser, file dialog and print dialog
// goes through one prompter. The application shows real dialogs (QtPrompter,
// in the dialogs library); tests answer from a script and read back what was
// asked. Each names the part of the help that explains it (HelpPlace): F1
// on it opens that, whatever window it stands over.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
    enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

    virtual ~Prompter() = default;

    // A question's default button (the one Enter presses) is the first of
    // its buttons unless `defaultButton` names another.
    virtual Answer message(const QString &text, const QString &title, const HelpPlace &help, Icon icon = Icon::Information,
                           Buttons buttons = Buttons::Ok, QWidget *parent = nullptr,
                           std::optional<Answer> defaultButton = std::nullopt) = 0;
    // A folder, or "" when cancelled.
    virtual QString browseForFolder(const QString &title, const HelpPlace &help, const QString &startFolder = {},
                                    QWidget *parent = nullptr) = 0;
    virtual QString openFileName(const QString &title, const QString &folder, const QString &filter, const HelpPlace &help,
                                 QWidget *parent = nullptr) = 0;
    // The name a file is to be saved under, "" when cancelled; folder: the
    // folder, or a file's name, offered first. It never asks whether a file
    // there is replaced: the caller asks that about a name it will write.
    virtual QString saveFileName(const QString &title, const QString &folder, const QString &filter, const HelpPlace &help,
                                 QWidget *parent = nullptr) = 0;
    // Shows the print (or printer set-up) dialog on the printer; false when
    // cancelled. A print to a file is offered in the user's folders
    // (files::offeredUserFile), and a name the program will not write
    // (files::userFileName) is refused before anything is asked about it.
    virtual bool printDialog(QPrinter *printer, const HelpPlace &help, QWidget *parent = nullptr) = 0;
    // One line of text; false when cancelled.
    virtual bool inputText(const QString &title, const QString &label, QString *value, const HelpPlace &help, bool password = false,
                           QWidget *parent = nullptr) = 0;
};

} // namespace dk
