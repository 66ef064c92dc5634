/*
 * Prompter double that records each prompt as an Asked entry and takes its reply from the front of
 * a script. Every override pushes the record first, then calls next(), which runs one queued hook
 * and pops one reply. A reply of the wrong alternative, or none, counts as unscripted and yields a
 * fallback (No, Abort, Cancel, Ok, false or an empty text). The record goes in before the hook
 * runs, so a hook already sees its prompt in asked().
 */
#include "ScriptedPrompter.h"

namespace dk::test {

QStringList ScriptedPrompter::messages() const
{
    QStringList out;
    for (const auto &a : m_asked)
        if (a.kind == QLatin1String("message"))
            out << a.text;
    return out;
}

QString ScriptedPrompter::lastMessage() const
{
    const QStringList m = messages();
    return m.isEmpty() ? QString() : m.last();
}

std::optional<ScriptedPrompter::Reply> ScriptedPrompter::next()
{
    // One hook is taken per prompt, scripted or not, and an empty function still uses up its turn;
    // it is popped before it runs, so a prompt raised inside the hook takes the next hook, not
    // this one again.
    if (!m_hooks.empty()) {
        auto h = std::move(m_hooks.front());
        m_hooks.pop_front();
        if (h)
            h();
    }
    if (m_script.empty())
        return std::nullopt;
    // The reply is popped even when the caller then finds it of the wrong type, so a mismatch
    // shifts every later reply by one.
    Reply r = m_script.front();
    m_script.pop_front();
    return r;
}

QStringList ScriptedPrompter::withoutHelp() const
{
    QStringList out;
    for (const auto &a : m_asked)
        if (a.help.isEmpty())
            out << QStringLiteral("%1 \"%2\": %3").arg(a.kind, a.title, a.text);
    return out;
}

Prompter::Answer ScriptedPrompter::message(const QString &text, const QString &title, const HelpPlace &help, Icon icon, Buttons buttons,
                                           QWidget *, std::optional<Answer> defaultButton)
{
    m_asked.push_back({QStringLiteral("message"), title, text, icon, buttons, defaultButton, help.anchor(), help});
    auto r = next();
    if (r && std::holds_alternative<Answer>(*r))
        return std::get<Answer>(*r);
    ++m_unscripted;
    // The fallback depends on the buttons alone; defaultButton plays no part in it.
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::Cancel;
    }
}

QString ScriptedPrompter::nextText(const QString &kind, const QString &title, const QString &offered, const HelpPlace &help)
{
    m_asked.push_back({kind, title, offered, Icon::None, Buttons::Ok, std::nullopt, help.anchor(), help});
    auto r = next();
    if (r && std::holds_alternative<QString>(*r))
        return std::get<QString>(*r);
    ++m_unscripted;
    return {};
}

QString ScriptedPrompter::browseForFolder(const QString &title, const HelpPlace &help, const QString &startFolder, QWidget *)
{
    return nextText(QStringLiteral("folder"), title, startFolder, help);
}

QString ScriptedPrompter::openFileName(const QString &title, const QString &folder, const QString &, const HelpPlace &help, QWidget *)
{
    return nextText(QStringLiteral("open"), title, folder, help);
}

QString ScriptedPrompter::saveFileName(const QString &title, const QString &folder, const QString &, const HelpPlace &help, QWidget *)
{
    return nextText(QStringLiteral("save"), title, folder, help);
}

bool ScriptedPrompter::printDialog(QPrinter *, const HelpPlace &help, QWidget *)
{
    m_asked.push_back({QStringLiteral("print"), QString(), QString(), Icon::None, Buttons::Ok, std::nullopt, help.anchor(), help});
    auto r = next();
    if (r && std::holds_alternative<bool>(*r))
        return std::get<bool>(*r);
    ++m_unscripted;
    return false;
}

bool ScriptedPrompter::inputText(const QString &title, const QString &label, QString *value, const HelpPlace &help, bool, QWidget *)
{
    m_asked.push_back({QStringLiteral("input"), title, label, Icon::None, Buttons::Ok, std::nullopt, help.anchor(), help});
    auto r = next();
    if (r && std::holds_alternative<QString>(*r)) {
        // A null value pointer still reports the input as accepted.
        if (value)
            *value = std::get<QString>(*r);
        return true;
    }
    ++m_unscripted;
    return false;
}

} // namespace dk::test
