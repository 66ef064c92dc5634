#pragma once

#include <QString>

namespace dk::shell {

// Access codes are kept only as salted, slow hashes (PBKDF2-HMAC-SHA256):
// "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>". A code is
// compared without regard to case and surrounding blanks, so it is hashed
// trimmed and upper-cased.
QString hashAccessCode(const QString &code);
// True when the typed code matches the stored hash. An empty or unreadable
// hash, and an empty typed code, never match.
bool accessCodeMatches(const QString &storedHash, const QString &typed);
// True when the text has the form of a stored hash.
bool isAccessCodeHash(const QString &text);

} // namespace dk::shell
