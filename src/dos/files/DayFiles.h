#pragma once

#include "dos/files/DosFiles.h"
#include "dos/files/RecordLayouts.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace dk::dos {

// Transaction day files: lines of the layout dayLine. Inventory day files:
// lines of the layout invLine.

// "moda0827.07"; the labour-line editor spells the prefix in capitals.
QString modaFileName(const QDate &date, bool editorSpelling = false);
QString invFileName(const QDate &date);

struct ModaFields {
    QString emplId;
    QString start;   // "hh:nn"
    QString end;
    QString elapsed;
    QString job;
    QString code;    // operation or material code
    QString qty;     // quantity text, blank for a labour line
};
// One ModaLine with its CR LF. base: the line being rewritten (fields not
// given keep its bytes); empty for a new line.
QByteArray modaLine(const ModaFields &f, const QString &fileName, bool setCode = true, bool setQty = true,
                    const QByteArray &base = QByteArray());
QByteArray modaLineOf(const dk::db::Row &moda, bool material, const QString &fileName);
QByteArray invLineOf(const dk::db::Row &inv, const QString &fileName);

// Appends one line at the end of a day file (created when missing), under a
// lock of the whole file.
void appendDayLine(const QString &folder, const QString &fileName, const QByteArray &line);

// The job labour-line editor's steps on the day file of the line's date.
// prepare builds and checks the line (nothing written); write stores it.
struct DayLinePlan {
    QString fileName;
    ModaFields fields;
    int kind = 0;
};
// write rewrites the line the file holds with the old values, else appends
// the line; true when it rewrote one (the file lost the old line).
// delete takes out the first line with the old values (another line with
// them is an identical booking, which stays) and every line that does not
// begin with an employee key; true when it took the line out.
DayLinePlan planJobLineDay(const JobLine &line, int kind);
bool writeJobLineDay(const QString &folder, const DayLinePlan &plan, const JobLine &line, bool &adding);
bool deleteJobLineDay(const QString &folder, const JobLine &line);
// A line moved to another day: the file of its old day drops it as the
// delete does (the first line with the old values, the code compared in the
// field of the line's kind); true when it did, and the line it dropped
// (dropped, when given: its text without the line end). The file of its new
// day gets it appended, over base (the line it was, so that the field its
// kind does not fill keeps its value; blanks when empty), never over a line
// of that day with its old values, which is another booking's.
bool dropJobLineDay(const QString &folder, const JobLine &line, int kind, QByteArray *dropped = nullptr);
void appendJobLineDay(const QString &folder, const DayLinePlan &plan, const QByteArray &base);

} // namespace dk::dos
