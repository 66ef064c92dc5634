#pragma once

// Test support for the DOS files: a compatible-mode DOS folder in a
// temporary directory, rows for the writers, and byte builders that make
// the expected records straight from the record layouts.

#include "TestServices.h"

#include "dos/files/DosContext.h"

#include "platform/db/Row.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

namespace dk::test {

// ---- Expected bytes ---------------------------------------------------------

// n blanks.
QByteArray blanks(int n);
// text left-justified in width blanks (Latin-1 test texts only).
QByteArray field(const QByteArray &text, int width);
// rec with bytes put at offset.
QByteArray &put(QByteArray &rec, int offset, const QByteArray &bytes);
// A Microsoft Binary Format single worked out from the value's binary
// exponent and fraction.
QByteArray mbf(double value);
QByteArray int16le(int value);

// ---- Rows ------------------------------------------------------------------

dk::db::Row row(std::initializer_list<std::pair<const char *, QVariant>> values);
// A row with every column any writer reads (MODA, JOB, INV, STOCK and
// JOBLOG), each with a value the writers accept; dated 27 August 2007.
dk::db::Row everyColumnRow();

// ---- The DOS folder --------------------------------------------------------

// Every write-back the views call, each with values it accepts, in the
// context given; each gives its outcome's message ("" when done). They
// book on writeBackDay(), 27 August 2007.
std::vector<std::pair<const char *, std::function<QString()>>> everyWriteBack(const dk::dos::Context &ctx);
QDate writeBackDay();

// The writers' context as the program state holds it (the folder, the mode
// and the shared connection), as a view builds it.
dk::dos::Context dosContext();

class DosTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dosDir() const { return m_dosDir; }
    QString dosFile(const QString &name) const { return m_dosDir + name; }
    void writeDos(const QString &name, const QByteArray &bytes) const;
    QByteArray readDos(const QString &name) const;
    bool hasDos(const QString &name) const;
    // Every file of the DOS folder with its bytes.
    QMap<QString, QByteArray> snapshot() const;

    // A database file at dbPath (also open as db) for the writers that read
    // one; tables are made by the test.
    void makeDatabase();

    QString m_dosDir;
};

} // namespace dk::test

// Readable values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << QString::fromLatin1(b).replace("\r", "\\r").replace("\n", "\\n").toStdString() << "\" (" << b.size() << " bytes)";
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(", ").toStdString() << ']';
}
