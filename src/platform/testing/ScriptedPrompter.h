#pragma once

#include "platform/prompter/Prompter.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <variant>

namespace dk::test {

// Answers every prompt from a script and records what was asked, so that no
// test ever blocks on a modal window. An unscripted message gets the safe
// answer (Ok for a plain box, otherwise Cancel or No) and is noted.
class ScriptedPrompter : public Prompter {
public:
    struct Asked {
        QString kind;   // "message", "folder", "open", "save", "print", "input"
        QString title;
        QString text;   // a message's text; the folder or name a folder or file dialog offers
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        std::optional<Answer> defaultButton;
        QString helpAnchor;  // the place of its own in the help F1 on it opens ("" for the help of its window)
        HelpPlace help;      // the help F1 on it opens
    };

    using Reply = std::variant<Answer, QString, bool>;

    void answer(Answer a) { m_script.push_back(a); }
    void answerText(const QString &s) { m_script.push_back(s); }   // folder, file name or input
    void answerPrint(bool ok) { m_script.push_back(ok); }
    // Runs when the next prompt comes, before it is answered (to change files on disk, say).
    void onNext(std::function<void()> f) { m_hooks.push_back(std::move(f)); }

    const QList<Asked> &asked() const { return m_asked; }
    QStringList messages() const;     // texts of the message boxes, in order
    QString lastMessage() const;
    int unscripted() const { return m_unscripted; }
    bool scriptDone() const { return m_script.empty(); }
    // What was asked without naming any place of the help (F1 on it would
    // open the help's contents): its kind, title and text, one a line.
    QStringList withoutHelp() const;
    void clear() { m_asked.clear(); m_unscripted = 0; m_script.clear(); }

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

private:
    std::optional<Reply> next();
    QString nextText(const QString &kind, const QString &title, const QString &offered, const HelpPlace &help);

    std::deque<Reply> m_script;
    std::deque<std::function<void()>> m_hooks;
    QList<Asked> m_asked;
    int m_unscripted = 0;
};

} // namespace dk::test
