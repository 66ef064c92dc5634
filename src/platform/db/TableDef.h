#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <optional>

namespace dk::db {

// Field types of the suite's database format. The engine layer maps each one to
// an SQLite declaration and reads it back from the stored table definition.
enum class FieldType {
    Text,       // sized text
    Memo,       // long text
    Byte,       // 0..255
    Integer,    // 16-bit signed
    Long,       // 32-bit signed
    Single,
    Double,
    Currency,
    DateTime,
    YesNo,
    AutoNumber  // auto-increment Long numbering rows in the order they are added
};

QString fieldTypeName(FieldType t);

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;               // characters, for Text
    bool required = false;      // Null refused
    bool allowZeroLength = false; // Text/Memo: empty text accepted
    // Default value in the suite's DefaultValue form:
    // a number ("0"), a quoted text ("\"COD\""), True/False, or Now().
    // Empty: no default.
    QString defaultValue;

    static FieldDef text(const QString &name, int size)
    {
        FieldDef f;
        f.name = name;
        f.size = size;
        return f;
    }
    static FieldDef of(const QString &name, FieldType t)
    {
        FieldDef f;
        f.name = name;
        f.type = t;
        return f;
    }
    FieldDef &req(bool on = true) { required = on; return *this; }
    FieldDef &zeroLength(bool on = true) { allowZeroLength = on; return *this; }
    FieldDef &dflt(const QString &v) { defaultValue = v; return *this; }

    bool operator==(const FieldDef &o) const = default;
};

struct IndexDef {
    QString name;
    QStringList fields;
    bool primary = false;   // unique and never Null
    bool unique = false;

    bool operator==(const IndexDef &o) const = default;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;

    int fieldIndex(const QString &field) const;       // -1 when absent; case-insensitive
    const FieldDef *field(const QString &name) const;  // nullptr when absent
    FieldDef *field(const QString &name);
    const IndexDef *index(const QString &name) const;
    bool operator==(const TableDef &o) const = default;
};

} // namespace dk::db
