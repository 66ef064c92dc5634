#pragma once

#include "TestServices.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << "{\"" << l.join("\", \"").toStdString() << "\"}"; }

namespace dk::test {

// A fresh database with the sample shop, the program state pointing at it,
// stand-alone mode and an empty DOS folder.
class LabourTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dbPath() const { return path(QStringLiteral("hvdata.mdb")); }
    QString dosDir() const { return state().gDOSDir; }
    std::unique_ptr<db::Database> open() const { return db::Database::open(dbPath()); }
    void exec(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    int count(const QString &table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
    // The rows of a statement, each as its fields joined by "|".
    QStringList rows(const QString &sql, const QVariantList &params = {});
    void compatibleMode() { state().gMode = 1; }
    // A DOS file's bytes ("" when it is missing).
    QByteArray dosFile(const QString &name) const;
    // The row counts of every table a booking writes.
    QString counts();

    void show(QWidget *w, QSize size = QSize(820, 600));
    void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Text typed where the focus is.
    void typeHere(const QString &text);
    QString label(QWidget *w, const QString &name);
    static void settle();
};

} // namespace dk::test
