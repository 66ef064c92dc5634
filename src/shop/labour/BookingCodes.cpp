/*
 * Gives the captions of the four boxes a time-card booking is typed into, and checks what is typed
 * in them. The longest code a box accepts is the smallest size among the columns that code is
 * written to, read from the table layouts, which are built once and shared. Employee text is not
 * length-checked here; it is turned into the employee key's form at that key's width.
 */
#include "BookingCodes.h"

#include "database/FieldLimits.h"
#include "database/LabourTables.h"
#include "database/RecordKeys.h"
#include "database/StockTables.h"
#include "database/SuiteTables.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace dk::labour {

namespace {

// The tables a booking writes, once.
struct BookingLayouts {
    db::TableDef lines = jobLinesLayout();
    db::TableDef moda = modaLayout();
    db::TableDef minutes = emplSummaryLayout();
    db::TableDef inventory = invLayout();
    db::TableDef stock = stockLayout();
    db::TableDef operations = opnLayout();
};

const BookingLayouts &layouts()
{
    // A function-local static is built on the first call and reused, so each layout is made only
    // once.
    static const BookingLayouts l;
    return l;
}

// The smallest size among the columns a code is written to, and for an
// operation the operations' own code column (department and operation
// number): a longer code names no operation.
int bookingCodeSize(BookingCode code)
{
    const BookingLayouts &l = layouts();
    QList<std::pair<const db::TableDef *, const char *>> columns;
    switch (code) {
    case BookingCode::Employee:
        columns = {{&l.lines, "EMPLID"}, {&l.moda, "EMPLID"}, {&l.minutes, "EmplNo"}, {&l.inventory, "EMPLID"}};
        break;
    case BookingCode::Job:
        columns = {{&l.lines, "JOB"}, {&l.moda, "JOB"}, {&l.inventory, "JOB"}};
        break;
    case BookingCode::Operation:
        columns = {{&l.lines, "CODE"}, {&l.moda, "OPCODE"}, {&l.operations, "OpCode"}};
        break;
    case BookingCode::Material:
        columns = {{&l.stock, "STOCKID"}, {&l.lines, "CODE"}, {&l.moda, "MATLCODE"}, {&l.inventory, "MATLCODE"}};
        break;
    }
    // Zero means no size has been found yet. A column that is absent from its layout, or that has
    // no size, is skipped.
    int size = 0;
    for (const auto &[table, column] : columns)
        if (const db::FieldDef *f = table->field(QString::fromLatin1(column)); f && f->size > 0)
            size = size == 0 ? f->size : std::min(size, f->size);
    return size;
}

} // namespace

QString bookingCodeCaption(BookingCode code)
{
    switch (code) {
    case BookingCode::Employee: return QStringLiteral("Empl ID");
    case BookingCode::Job: return QStringLiteral("Job No");
    case BookingCode::Operation: return QStringLiteral("Dept/Opn");
    case BookingCode::Material: return QStringLiteral("Matl Code");
    }
    // Reached only for a value outside the enumerators; it gives an empty caption.
    return {};
}

std::optional<QString> bookedEmployee(const QString &typed)
{
    return keyOf(typed, recordKey::Employee.width);
}

QString bookedEmployeeProblem()
{
    return keyFormText(bookingCodeCaption(BookingCode::Employee), recordKey::Employee.width);
}

QString bookingCodeProblem(BookingCode code, const QString &text)
{
    // The text is trimmed before it is measured, so spaces around a code do not count against the
    // size.
    return tooLongText(bookingCodeCaption(code), text.trimmed(), bookingCodeSize(code));
}

} // namespace dk::labour
