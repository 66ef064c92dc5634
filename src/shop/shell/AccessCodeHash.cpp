/*
 * Hashes access codes with PBKDF2-HMAC-SHA256 over the trimmed, upper-cased UTF-8 code, using a
 * 16-byte random salt and 100000 rounds, and stores the result as four parts joined by '$'.
 * Matching parses that text, derives again with its salt and rounds, and compares the keys.
 * Matching and the format check share parse, so a text counts as a hash exactly when it could be
 * matched.
 */
#include "AccessCodeHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace dk::shell {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 100000;
// The rounds a stored hash may claim: from what the program writes to ten
// times that, room for a later raise. Outside that the hash is unreadable,
// so that a tampered row can neither weaken the check nor stall it for an
// hour (fails closed: no code matches).
constexpr int kMinIterations = kIterations;
constexpr int kMaxIterations = 10 * kIterations;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// "  abc " becomes "ABC", so typed codes that differ only in case or outer blanks derive the same
// key.
QByteArray normalised(const QString &code)
{
    return code.trimmed().toUpper().toUtf8();
}

QByteArray derive(const QByteArray &code, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code, salt, iterations, kKeyBytes);
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Refuses a wrong part count, another scheme, rounds out of range, bad base64, an empty salt or a
// key other than 32 bytes. A null out only checks the form.
bool parse(const QString &text, Parsed *out)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kKeyBytes)
        return false;
    if (out)
        *out = {iterations, salt.decoded, key.decoded};
    return true;
}

// Every byte difference is ORed in, so the loop runs the whole length instead of stopping at the
// first mismatch.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString hashAccessCode(const QString &code)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // 16 / 4 gives 4 quint32 words, which fill all 16 salt bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / int(sizeof(quint32)));
    const QByteArray key = derive(normalised(code), salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool accessCodeMatches(const QString &storedHash, const QString &typed)
{
    Parsed p;
    const QByteArray code = normalised(typed);
    // A typed code of only blanks normalises to empty and never matches.
    if (code.isEmpty() || !parse(storedHash, &p))
        return false;
    return sameBytes(derive(code, p.salt, p.iterations), p.key);
}

bool isAccessCodeHash(const QString &text)
{
    return parse(text, nullptr);
}

} // namespace dk::shell
