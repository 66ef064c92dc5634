/*
 * Implements Error's text and the Outcome factories. Each factory starts from a default, done
 * Outcome and sets only the fields its kind uses. message() then forms the shown text from the
 * kind, so callers never assemble it themselves.
 */
#include "Outcome.h"

namespace dk {

Error::Error(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

QString Error::text() const
{
    return QStringLiteral("Error %1: %2").arg(m_number).arg(m_description);
}

Outcome Outcome::refused(const QString &message)
{
    Outcome o;
    o.m_kind = Kind::Refused;
    o.m_text = message;
    return o;
}

Outcome Outcome::failed(const Error &error)
{
    // Keeps the error's number, so the failure always shows as numbered.
    return failed(error.number(), error.description());
}

Outcome Outcome::failed(int number, const QString &description)
{
    Outcome o;
    o.m_kind = Kind::Failed;
    o.m_number = number;
    o.m_numbered = true;
    o.m_text = description;
    return o;
}

Outcome Outcome::failed(const QString &description)
{
    Outcome o;
    o.m_kind = Kind::Failed;
    o.m_text = description;
    return o;
}

Outcome Outcome::stale(const QString &message, bool removed)
{
    // A stale outcome is a refusal with the stale flags set, so ok() is false and isRefused() is
    // true.
    Outcome o = refused(message);
    o.m_stale = true;
    o.m_removed = removed;
    return o;
}

Outcome Outcome::withHelp(const QString &anchor) const
{
    Outcome o = *this;
    o.m_helpAnchor = anchor;
    return o;
}

QString Outcome::message() const
{
    switch (m_kind) {
    case Kind::Done:
        return {};
    case Kind::Refused:
        return m_text;
    case Kind::Failed:
        // failed(7, "x") gives "Error 7: x"; failed("x") gives "x" alone, its number staying 0.
        return m_numbered ? QStringLiteral("Error %1: %2").arg(m_number).arg(m_text) : m_text;
    }
    // Reached only if m_kind holds a value outside the three enumerators.
    return {};
}

} // namespace dk
