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
    if (!m_hooks.empty()) {
        auto h = std::move(m_hooks.front());
        m_hooks.pop_front();
        if (h)
            h();
    }
    if (m_script.empty())
        return std::nullopt;
    Reply r = m_script.front();
    m_script.pop_front();
    return r;
}

Prompter::Answer ScriptedPrompter::message(const QString &text, const QString &title, Icon icon, Buttons buttons, QWidget *,
                                           std::optional<Answer> defaultButton, const QString &helpAnchor)
{
    m_asked.push_back({QStringLiteral("message"), title, text, icon, buttons, defaultButton, helpAnchor});
    auto r = next();
    if (r && std::holds_alternative<Answer>(*r))
        return std::get<Answer>(*r);
    ++m_unscripted;
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::Cancel;
    }
}

QString ScriptedPrompter::nextText(const QString &kind, const QString &title, const QString &offered)
{
    m_asked.push_back({kind, title, offered});
    auto r = next();
    if (r && std::holds_alternative<QString>(*r))
        return std::get<QString>(*r);
    ++m_unscripted;
    return {};
}

QString ScriptedPrompter::browseForFolder(const QString &title, const QString &startFolder, QWidget *)
{
    return nextText(QStringLiteral("folder"), title, startFolder);
}

QString ScriptedPrompter::openFileName(const QString &title, const QString &folder, const QString &, QWidget *)
{
    return nextText(QStringLiteral("open"), title, folder);
}

QString ScriptedPrompter::saveFileName(const QString &title, const QString &folder, const QString &, QWidget *)
{
    return nextText(QStringLiteral("save"), title, folder);
}

bool ScriptedPrompter::printDialog(QPrinter *, QWidget *)
{
    m_asked.push_back({QStringLiteral("print"), QString(), QString()});
    auto r = next();
    if (r && std::holds_alternative<bool>(*r))
        return std::get<bool>(*r);
    ++m_unscripted;
    return false;
}

bool ScriptedPrompter::inputText(const QString &title, const QString &label, QString *value, bool, QWidget *)
{
    m_asked.push_back({QStringLiteral("input"), title, label});
    auto r = next();
    if (r && std::holds_alternative<QString>(*r)) {
        if (value)
            *value = std::get<QString>(*r);
        return true;
    }
    ++m_unscripted;
    return false;
}

} // namespace dk::test
