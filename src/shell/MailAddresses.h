#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace dk::shell {

// One entry of a recipients text, as typed between commas or semicolons.
struct MailRecipient {
    QString typed;          // the entry, trimmed
    bool bracketed = false; // written Name <address>
    QString name;           // the name before "<address>", without its quotes
    QStringList addresses;  // the addresses the entry holds; none for a word such as "x"
    QString fault;          // why the entry cannot be sent to; empty when it can
};

// The entries of a recipients text. Commas and semicolons inside double
// quotes belong to a name. An entry is refused (its fault says why) when it
// holds a line break or another control character, an angle bracket other
// than those around "Name <address>", or a word with "@" that is not an
// address; words without "@" are no addresses and are passed over.
QList<MailRecipient> parseRecipients(const QString &text);

// True when the address can go into an SMTP command: no line break or other
// control character and no angle bracket, which would end the command and
// let the text after it be read as another.
bool isSafeEnvelopeAddress(const QString &address);

// The refusal of a sender address that is not safe; empty when it is.
QString senderAddressFault(const QString &address);

} // namespace dk::shell
