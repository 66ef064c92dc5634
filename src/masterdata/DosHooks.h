#pragma once

#include <QString>
#include <functional>

namespace dk::masterdata {

// What the master-data views hand the DOS write-back in compatible mode: the
// values as the user entered them and the key of the row as it was stored
// before the edit. Every hook returns "" when done, otherwise the text to
// show ("Error " + number + ": " + description for a failure, or a plain
// message when a value cannot be written); the view then keeps the database
// row as it was.

struct DeptEntry {
    QString deptId;        // as entered (numbers already given two digits)
    QString name;
    QString costPerHour;
    QString percentMarkup;
    QString hrsDay;
    QString storedDeptId;  // the id as stored before the edit
};

struct OpnEntry {
    QString deptId;        // the current department's id
    QString deptName;      // its name as stored
    QString opCode;        // the operation number as entered
    QString desc;
    QString percent;
    QString std;           // the standard as entered
    QString storedOpCode;  // the operation number as stored before the edit
};

struct EmplEntry {
    QString emplId;
    QString name;
    QString address;
    QString city;
    QString state;
    QString zip;
    QString phone;
    QString ssn;
    QString hrsDay;
    QString storedEmplId;
};

struct ProdEntry {
    QString productId;
    QString desc;
    QString storedProductId;
};

// One hook per write-back. A write hook may clear adding: the DOS file held
// the new key already and its record was rewritten in place.
struct DosHooks {
    std::function<QString(const DeptEntry &, bool &adding)> writeDept;
    std::function<QString(const QString &storedId, const QString &storedName)> deleteDept;
    std::function<QString(const OpnEntry &)> writeOpn;
    std::function<QString(const OpnEntry &)> deleteOpn;
    std::function<QString(const EmplEntry &, bool &adding)> writeEmpl;
    std::function<QString(const QString &storedId)> deleteEmpl;
    std::function<QString(const ProdEntry &, bool &adding)> writeProd;
    std::function<QString(const QString &storedId, const QString &storedDesc)> deleteProd;
    // Rewrites the DOS break-code file from CONCUR; shows its own failure.
    std::function<QString()> writeConcur;
};

// The hooks the views call. The views call them only in compatible mode
// (gMode 1). The defaults are the program's DOS write-back; tests install
// their own. A hook left empty counts as done.
DosHooks &dosHooks();
void setDosHooks(const DosHooks &hooks);
DosHooks defaultDosHooks();

// True in compatible mode: only then do the views call the hooks.
bool dosActive();

} // namespace dk::masterdata
