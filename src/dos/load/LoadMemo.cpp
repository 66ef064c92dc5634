/*
 * Computes file and record checksums and keeps the memo of what each loaded DOS file held. Notes
 * go to a pending hash first and reach the loaded hash only on commit(); discard() drops them.
 */
#include "LoadMemo.h"

namespace dk::dosimport {

size_t checksumOf(const char *bytes, qsizetype size)
{
    // The constant is only the seed, so the same bytes give the same checksum from one call to the
    // next.
    return qHashBits(bytes, size_t(size), 0x9e3779b97f4a7c15ULL);
}

FileContent FileContent::of(const QByteArray &bytes)
{
    FileContent c;
    c.size = bytes.size();
    c.checksum = checksumOf(bytes.constData(), bytes.size());
    return c;
}

FileContent FileContent::ofRecords(const QByteArray &bytes, int recordLength)
{
    FileContent c = of(bytes);
    // recordLength must be positive. A trailing part shorter than a record gets no record
    // checksum: 250 bytes at 100 give 2, and the last 50 bytes count only in the whole-file
    // checksum.
    c.records.reserve(bytes.size() / recordLength);
    for (qsizetype at = 0; at + recordLength <= bytes.size(); at += recordLength)
        c.records << checksumOf(bytes.constData() + at, recordLength);
    return c;
}

void LoadMemo::useFor(const QString &dbPath, const QString &dosDir)
{
    // Same pair: the memo is kept as it is.
    if (isFor(dbPath, dosDir))
        return;
    clear();
    m_db = dbPath;
    m_dos = dosDir;
}

std::optional<FileContent> LoadMemo::loaded(const QString &path) const
{
    const auto it = m_loaded.constFind(path);
    if (it == m_loaded.constEnd())
        return std::nullopt;
    return it.value();
}

bool LoadMemo::unchanged(const QString &path, const FileContent &now) const
{
    const auto it = m_loaded.constFind(path);
    // sameAs ignores the per-record checksums, so only size, whole-file checksum and held count
    // decide.
    return it != m_loaded.constEnd() && it.value().sameAs(now);
}

void LoadMemo::noteRead(const QString &path, const FileContent &content)
{
    m_pending.insert(path, content);
}

void LoadMemo::commit()
{
    // A pending note replaces any earlier note of the same path.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        m_loaded.insert(it.key(), it.value());
    m_pending.clear();
}

void LoadMemo::discard()
{
    m_pending.clear();
}

void LoadMemo::clear()
{
    m_loaded.clear();
    m_pending.clear();
}

} // namespace dk::dosimport
