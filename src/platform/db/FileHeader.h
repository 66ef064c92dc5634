#pragma once

#include "StoredText.h"

#include <QtGlobal>

namespace dk::db {

// What a database file's header holds of the file itself rather than of
// what it stores: the settings the engine's own rebuild of a file (its
// VACUUM) carries over. A new file is made with them (Database::create), so
// that a copy made of a file is the file's in each of them.
struct FileHeader {
    enum class AutoVacuum : quint8 { None, Full, Incremental };

    quint32 pageSize = 0;        // 0: the engine's own size
    quint8 reservedBytes = 0;    // bytes at the end of each page kept for an extension of the engine
    TextEncoding encoding = TextEncoding::Utf8;
    AutoVacuum autoVacuum = AutoVacuum::None;
    qint32 defaultCacheSize = 0; // 0: none set
    qint32 userVersion = 1;      // a new file of the program's has 1
    qint32 applicationId = 0;

    // The fields of a database header (its first 100 bytes), as the engine
    // reads them.
    static FileHeader read(const uchar *header);
};

} // namespace dk::db
