#include "FileHeader.h"

namespace dk::db {

namespace {
quint32 be(const uchar *p, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}
} // namespace

FileHeader FileHeader::read(const uchar *header)
{
    FileHeader h;
    h.pageSize = be(header + 16, 2) == 1 ? 65536 : be(header + 16, 2);
    h.reservedBytes = header[20];
    h.defaultCacheSize = qint32(be(header + 48, 4));
    // A file whose trees can move keeps the number of its highest root;
    // one that moves them only when asked says so besides.
    if (be(header + 52, 4) != 0)
        h.autoVacuum = be(header + 64, 4) != 0 ? AutoVacuum::Incremental : AutoVacuum::Full;
    // The engine takes the two lowest bits; none (a file with no table yet) is UTF-8.
    const quint32 encoding = be(header + 56, 4) & 3;
    h.encoding = encoding == 0 ? TextEncoding::Utf8 : TextEncoding(encoding);
    h.userVersion = qint32(be(header + 60, 4));
    h.applicationId = qint32(be(header + 68, 4));
    return h;
}

} // namespace dk::db
