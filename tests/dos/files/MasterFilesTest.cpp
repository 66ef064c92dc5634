// Department, operation, employee, product and break-code files.
#include "DosTestSupport.h"

#include "database/ProgramState.h"
#include "dos/files/DosFiles.h"
#include "dos/files/DosRecords.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QStringList>

using namespace dk::dos;
using namespace dk::test;

namespace {

QByteArray deptRecord(const char *id, const char *name, const char *cost, const char *markup)
{
    QByteArray r = blanks(35);
    return put(put(put(put(r, 0, id), 2, name), 26, cost), 32, markup);
}

QByteArray stdTemplate()
{
    // The record starts with 13 asterisks, which stand in the space stdRec fills with the 3-digit
    // operation and the 10-byte standard. Each of the 15 labels is 6 + 3 + 7 = 16 bytes, so 13 +
    // 240 + 3 = 256 bytes. That is why the later tests step through Typ01.std by 256.
    QByteArray t(13, '*');
    for (const char *p : {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "YTD", "YTD", "YTD"})
        t += QByteArray("TIME..") + p + " STD...";
    return t + "   ";
}

// Gives one 256-byte standards record. For example, op 2 with "900" starts "002900       " (13
// bytes). A null standard leaves the asterisks in that field, as a slot with no standard does.
QByteArray stdRec(int op, const char *standard)
{
    QByteArray r = stdTemplate();
    put(r, 0, QByteArray::number(op).rightJustified(3, '0'));
    if (standard)
        put(r, 3, field(standard, 10));
    return r;
}

QByteArray lines(const QStringList &l)
{
    // Each line, the last one included, ends in CR LF. This matches the DOS text files the writers
    // produce.
    return (l.join("\r\n") + "\r\n").toLatin1();
}

// The 42 lines of a department's operation file from its slots.
struct Slot {
    // One operation slot: its key (department id plus 3-digit operation), its description and its
    // percent, all as text.
    QString key, desc, percent;
};
QByteArray opsFile(const QString &deptId, std::map<int, Slot> slotMap)
{
    QStringList keys, descs, percents;
    for (int n = 1; n <= 14; ++n) {
        // A slot not in the map gets the empty form a cleared slot has. Its key is the department
        // id alone, its description is empty and its percent is "0".
        const Slot s = slotMap.count(n) ? slotMap[n] : Slot{deptId, "", "0"};
        keys << s.key;
        descs << s.desc;
        percents << s.percent;
    }
    // The file lists all 14 keys, then all 14 descriptions, then all 14 percents, rather than one
    // slot's three lines together.
    return lines(keys + descs + percents);
}

QByteArray emplHeader(int last)
{
    // 5 + 2 + 105 = 112 bytes, the size of one employee record. In every test here the count
    // written is one more than the number of records: 2 for one employee, 1 for none.
    return blanks(5) + int16le(last) + blanks(105);
}

QByteArray empl(const char *number, const char *id, const char *name, const char *city = "", const char *hours = "0")
{
    // 112-byte employee record. The number (as typed) is at 0, the 2-digit id at 3, the name at 5,
    // the city in the 15 bytes from 55 to 70, and the hours in the last 5 bytes from 107.
    QByteArray r = blanks(112);
    put(r, 0, number); put(r, 3, id); put(r, 5, name); put(r, 55, city); put(r, 107, hours);
    return r;
}

QByteArray prodHeader(const char *last)
{
    // The 43-byte header holds the two-digit count text and then a fixed phrase. Like the employee
    // header, the count is one more than the records that follow.
    return field(QByteArray(last) + " Code=Last Record with File Initialized", 43);
}

QByteArray prod(const char *id, const char *desc)
{
    // 2-byte id, a space and a 40-byte description: 43 bytes, the same size as the header.
    return QByteArray(id) + " " + field(desc, 40);
}

class MasterFiles : public DosTest {};

} // namespace

TEST_F(MasterFiles, DepartmentsAreAddedUpdatedAndCutOut)
{
    bool adding = true;
    EXPECT_EQ(writeDOSDept(dosContext(), {"1", "TypeSetting", "45", "40.00", " 8 ", ""}, adding).message(), "");
    EXPECT_TRUE(adding);
    EXPECT_EQ(readDos("Dept.dat"), deptRecord("01", "TypeSetting", "45", "40."));
    EXPECT_EQ(readDos("DeptHrs.dat"), field("8", 6)); // the created CR LF is overwritten

    EXPECT_EQ(writeDOSDept(dosContext(), {"02", "Press", "", "", "", ""}, adding).message(), "");
    EXPECT_EQ(writeDOSDept(dosContext(), {"03", "Bindery", "30", "5", "7.5", ""}, adding).message(), "");
    // Adding an id the file holds rewrites that record.
    EXPECT_EQ(writeDOSDept(dosContext(), {"2", "Press Room", "60", "10", "16", ""}, adding).message(), "");
    EXPECT_FALSE(adding);
    EXPECT_EQ(readDos("Dept.dat"), deptRecord("01", "TypeSetting", "45", "40.") + deptRecord("02", "Press Room", "60", "10")
                                       + deptRecord("03", "Bindery", "30", "5"));
    // DeptHrs.dat runs parallel to Dept.dat: one 6-byte hours field per department, in the same
    // order. The rewrite of 02 replaced its blank hours with 16.
    EXPECT_EQ(readDos("DeptHrs.dat"), field("8", 6) + field("16", 6) + field("7.5", 6));

    // An edit finds the department by its stored id; a stored id the file
    // does not hold appends.
    adding = false;
    // The sixth entry field is the stored id. Stored "02" is found, and its record becomes 05 at
    // the same position, so the order of the file is kept.
    EXPECT_EQ(writeDOSDept(dosContext(), {"05", "Press Room", "65", "10", "16", "02"}, adding).message(), "");
    EXPECT_EQ(writeDOSDept(dosContext(), {"09", "Shipping", "20", "0", "", "09"}, adding).message(), "");
    EXPECT_EQ(readDos("Dept.dat"), deptRecord("01", "TypeSetting", "45", "40.") + deptRecord("05", "Press Room", "65", "10")
                                       + deptRecord("03", "Bindery", "30", "5") + deptRecord("09", "Shipping", "20", "0"));

    // Deleting needs id and name, whole fields: "Bind" is not "Bindery".
    EXPECT_EQ(deleteDOSDept(dosContext(), "03", "Bind").message(), "");
    // 4 × 35 = 140: no record was removed, because the name must match the whole name field.
    EXPECT_EQ(readDos("Dept.dat").size(), 4 * 35);
    EXPECT_EQ(deleteDOSDept(dosContext(), "05", "Press Room").message(), "");
    // A delete moves the later records up and ends the file with CR LF. The hours file loses the
    // entry at the same position; the blank 6 bytes are Shipping's empty hours.
    EXPECT_EQ(readDos("Dept.dat"), deptRecord("01", "TypeSetting", "45", "40.") + deptRecord("03", "Bindery", "30", "5")
                                       + deptRecord("09", "Shipping", "20", "0") + "\r\n");
    EXPECT_EQ(readDos("DeptHrs.dat"), field("8", 6) + field("7.5", 6) + blanks(6) + "\r\n");

    // The next department is written over the CR LF.
    adding = true;
    EXPECT_EQ(writeDOSDept(dosContext(), {"10", "Art", "50", "20", "8", ""}, adding).message(), "");
    // The new record goes where the trailing CR LF was, so Dept.dat is whole records again.
    EXPECT_EQ(readDos("Dept.dat").right(35), deptRecord("10", "Art", "50", "20"));
    EXPECT_EQ(readDos("DeptHrs.dat"), field("8", 6) + field("7.5", 6) + blanks(6) + field("8", 6));

    // Deleting every department leaves both files holding CR LF alone.
    for (const auto &[id, name] : {std::pair{"01", "TypeSetting"}, {"03", "Bindery"}, {"09", "Shipping"}, {"10", "Art"}})
        EXPECT_EQ(deleteDOSDept(dosContext(), id, name).message(), "");
    EXPECT_EQ(readDos("Dept.dat"), "\r\n");
    EXPECT_EQ(readDos("DeptHrs.dat"), "\r\n");
    adding = true;
    // Adding to a file that holds only CR LF writes over it as well, leaving exactly one record in
    // each file.
    EXPECT_EQ(writeDOSDept(dosContext(), {"11", "New", "1", "1", "1", ""}, adding).message(), "");
    EXPECT_EQ(readDos("Dept.dat"), deptRecord("11", "New", "1", "1"));
    EXPECT_EQ(readDos("DeptHrs.dat"), field("1", 6));
}

// A department's operations file and standards file follow it: an edit
// whose name gives them other names renames both, bytes as they were; one
// whose name begins with the same letters (in any case) leaves them; a new
// id, and a delete, take them away with the department's records. A file
// under a new name already, or an operations file that still holds an
// operation, refuses the save or the delete, every file as it was.
TEST_F(MasterFiles, ADepartmentsOperationsFilesFollowItsNameAndGoWithIt)
{
    const struct {
        const char *name;
        const char *id, *stored;        // the department as stored
        const char *newId, *newName;    // the edit; newId null: a delete
        bool filledSlot;                // its operations file holds operation 001
        const char *stray;              // a file that stands in the DOS folder already
        QStringList after;              // its operations files after (empty: refused, every file as before)
        const char *refusal;            // words of the refusal
    } cases[] = {
        {"other letters", "01", "TypeSetting", "01", "Binding", false, nullptr, {"Bin01.dat", "Bin01.std"}, nullptr},
        {"the same letters", "02", "Press", "2", "Pressroom", true, nullptr, {"Pre02.dat", "Pre02.std"}, nullptr},
        {"the same letters in capitals", "03", "Cutting", "03", "CUTTING", true, nullptr, {"Cut03.dat", "Cut03.std"}, nullptr},
        {"a new name's file standing", "04", "Folding", "04", "Finishing", false, "FIN04.STD", {},
         "The DOS folder holds a file FIN04.STD already"},
        {"a new id", "05", "Mailing", "06", "Mailing", false, nullptr, {"<none>"}, nullptr},
        {"a new id, an operation still there", "07", "Shipping", "08", "Shipping", true, nullptr, {},
         "Department 07 (Shipping) still has operations in the DOS file Shi07.dat (001 Pack), which Dravick has not read, so its "
         "Dept ID was not changed."},
        {"a delete", "09", "Art", nullptr, nullptr, false, nullptr, {"<none>"}, nullptr},
        {"a delete, an operation still there", "10", "Wrapping", nullptr, nullptr, true, nullptr, {},
         "Department 10 (Wrapping) still has operations in the DOS file Wra10.dat (001 Pack), which Dravick has not read, so it "
         "was not deleted."},
    };
    // Each case sets up its own department id, so files left by earlier cases do not match the
    // name patterns of later ones.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = c.id, stored = c.stored;
        bool adding = true;
        ASSERT_EQ(writeDOSDept(dosContext(), {id, stored, "30", "10", "8", ""}, adding).message(), "");
        // The operations and standards files are named by the first three letters of the name plus
        // the id. TypeSetting and 01 give Typ01.
        const QString base = stored.left(3) + id;
        // With filledSlot, slot 1 holds operation 001 ("Pack"). This is what makes a change of id
        // or a delete refuse.
        const QByteArray ops = opsFile(id, c.filledSlot ? std::map<int, Slot>{{1, {id + "001", "Pack", "100"}}} : std::map<int, Slot>{});
        const QByteArray standards = stdRec(1, "12.5") + stdRec(2, nullptr);
        writeDos(base + ".dat", ops);
        writeDos(base + ".std", standards);
        if (c.stray)
            writeDos(c.stray, "another's");
        // The whole folder is recorded, so a refusal can be checked to have left every file byte
        // for byte.
        const auto before = snapshot();

        adding = false;
        // An edit passes a seventh field, the stored name, next to the stored id. This lets the
        // writer find the old file name to rename from.
        const dk::Outcome o = c.newId ? writeDOSDept(dosContext(), {c.newId, c.newName, "30", "10", "8", id, stored}, adding)
                                      : deleteDOSDept(dosContext(), id, stored);
        QStringList files;
        // Files are listed under both the old and the new id; when the id is unchanged, both
        // patterns match the same files, hence the duplicate check. The stray file belongs to the
        // case, not to the department, so it is left out.
        for (const QString &n : QDir(dosDir()).entryList({"???" + id + ".*", "???" + QString(c.newId ? c.newId : "") + ".*"}, QDir::Files))
            if (n != c.stray && !files.contains(n))
                files << n;
        if (c.after.isEmpty()) {
            EXPECT_TRUE(o.isRefused()) << o.message().toStdString();
            EXPECT_TRUE(o.message().startsWith(c.refusal)) << o.message().toStdString();
            // The refusal must leave Dept.dat as well as the operations files unchanged.
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        ASSERT_EQ(o.message(), "");
        if (c.after == QStringList{"<none>"}) {
            EXPECT_EQ(files, QStringList());
            continue;
        }
        EXPECT_EQ(files, c.after);
        // A rename or a kept name must carry the original bytes over: ops first, standards second,
        // as c.after lists them.
        EXPECT_EQ(readDos(c.after[0]), ops);
        EXPECT_EQ(readDos(c.after[1]), standards);
    }
}

TEST_F(MasterFiles, MissingHoursFileIsCreatedForTheDepartmentsThere)
{
    // The department file stands under an upper-case name, and no hours file exists.
    writeDos("DEPT.DAT", deptRecord("01", "A", "1", "1") + deptRecord("02", "B", "2", "2") + deptRecord("03", "C", "3", "3"));
    bool adding = false;
    EXPECT_EQ(writeDOSDept(dosContext(), {"02", "B", "2", "2", "9", "02"}, adding).message(), "");
    // The missing hours file is made with a blank 6-byte field for each of the three departments.
    // Only B's field is set to 9, and the file ends in CR LF.
    EXPECT_EQ(readDos("DeptHrs.dat"), blanks(6) + field("9", 6) + blanks(6) + "\r\n");
    adding = true;
    EXPECT_EQ(writeDOSDept(dosContext(), {"04", "D", "4", "4", "4", ""}, adding).message(), "");
    EXPECT_EQ(readDos("DeptHrs.dat"), blanks(6) + field("9", 6) + blanks(6) + field("4", 6));
    EXPECT_EQ(readDos("DEPT.DAT").size(), 4 * 35);
    EXPECT_FALSE(hasDos("Dept.dat"));
}

TEST_F(MasterFiles, DepartmentValuesThatWouldBeCutAreRefused)
{
    writeDos("Dept.dat", deptRecord("01", "A", "1", "1"));
    const auto before = snapshot();
    bool adding = true;
    // Each entry overflows one field: a 25-byte name in 24 bytes, a 4-byte markup in 3, a 3-digit
    // id in 2, and a 9-byte cost in 6.
    for (const DeptEntry &d : {DeptEntry{"02", "A name of twenty-five chr", "1", "1", "", ""},
                               DeptEntry{"02", "B", "1", "12.5", "", ""}, DeptEntry{"123", "B", "1", "1", "", ""},
                               DeptEntry{"02", "B", "1234567.5", "1", "", ""}}) {
        const QString r = writeDOSDept(dosContext(), d, adding).message();
        EXPECT_FALSE(r.isEmpty());
        // The message must be a refusal, not one of the "Error" failures the damaged-file test
        // sees.
        EXPECT_FALSE(r.startsWith("Error")) << r.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    // Nothing was added or found, so the flag keeps its value.
    EXPECT_TRUE(adding);
}

TEST_F(MasterFiles, OperationFilesAreBuiltFromTheDatabaseAndKeptBySlot)
{
    makeDatabase();
    auto &db = *dk::state().db;
    db.createTable({"OPN",
                    {dk::db::FieldDef::text("DEPTID", 2), dk::db::FieldDef::text("OPN", 3), dk::db::FieldDef::text("DESC", 30),
                     dk::db::FieldDef::of("PERCENT", dk::db::FieldType::Byte)},
                    {}});
    db.createTable({"DEPTSTD",
                    {dk::db::FieldDef::text("DEPTID", 2), dk::db::FieldDef::text("OPN", 3), dk::db::FieldDef::of("STD", dk::db::FieldType::Single)},
                    {}});
    // Department 01 has operations 001, 002 and 005 in the database. The 02 row must not reach
    // Typ01.dat.
    db.exec("INSERT INTO OPN (DEPTID, OPN, DESC, PERCENT) VALUES ('01','001','Setup',100), ('01','002','Run',50), "
            "('01','005','Proof',0), ('02','003','Other',1)");
    db.exec("INSERT INTO DEPTSTD (DEPTID, OPN, STD) VALUES ('01','001',12.5), ('01','002',1000)");

    // The fields are department id, department name, operation number, description, percent,
    // standard and stored operation number. Operation "3" fills slot 3.
    OpnEntry trim{"01", "TypeSetting", "3", "Trim", "75", "300", ""};
    EXPECT_EQ(writeDOSOpn(dosContext(), trim).message(), "");
    const std::map<int, Slot> slotMap = {{1, {"01001", "Setup", "100"}}, {2, {"01002", "Run", "50"}},
                                       {3, {"01003", "Trim", "75"}},   {5, {"01005", "Proof", "0"}}};
    EXPECT_EQ(readDos("Typ01.dat"), opsFile("01", slotMap));
    // The first save makes the standards file empty; the records come with the next save.
    EXPECT_EQ(readDos("Typ01.std"), "");

    // The next save fills the standards file, one record per slot.
    trim.std = " 320 ";
    trim.desc = "Trim and fold";
    // All 14 records are written. Slots 1 and 2 take their standards from DEPTSTD, and slot 3
    // takes the entry's " 320 ", trimmed. The others keep the asterisks.
    EXPECT_EQ(writeDOSOpn(dosContext(), trim).message(), "");
    auto slotMap2 = slotMap;
    slotMap2[3] = {"01003", "Trim and fold", "75"};
    EXPECT_EQ(readDos("Typ01.dat"), opsFile("01", slotMap2));
    QByteArray standards;
    for (int m = 1; m <= 14; ++m)
        standards += stdRec(m, m == 1 ? "12.5" : m == 2 ? "1000" : m == 3 ? "320" : nullptr);
    EXPECT_EQ(readDos("Typ01.std"), standards);

    // After that only the operation's own standard field changes.
    writeDos("Typ01.std", readDos("Typ01.std").replace(13 + 256, 5, "hello"));
    EXPECT_EQ(writeDOSOpn(dosContext(), {"01", "TypeSetting", "2", "Run", "50", "900", "002"}).message(), "");
    QByteArray changed = readDos("Typ01.std");
    // Record 2 starts at byte 256. Its head now reads operation 002 and standard 900, padded to 13
    // bytes.
    EXPECT_EQ(changed.mid(256, 13), "002900       ");
    EXPECT_EQ(changed.mid(256 + 13, 5), "hello");

    // Operation numbers are 1 to 14, into an existing file or a missing one.
    const auto before = snapshot();
    EXPECT_EQ(writeDOSOpn(dosContext(), {"01", "TypeSetting", "15", "Extra", "0", "", ""}).message(), "Operations must be between 1 and 14");
    EXPECT_EQ(writeDOSOpn(dosContext(), {"02", "Press", "15", "Extra", "0", "", ""}).message(), "Operations must be between 1 and 14");
    // Department 02 has no operations file, and the refused save must not create one.
    EXPECT_EQ(snapshot(), before) << "nothing written, no Typ02.dat made";

    // A delete clears the slot and leaves the standards.
    EXPECT_EQ(deleteDOSOpn(dosContext(), {"01", "TypeSetting", "", "", "", "", "003"}).message(), "");
    // The deleted slot reverts to the empty form: the key is the department id alone.
    slotMap2[3] = {"01", "", "0"};
    EXPECT_EQ(readDos("Typ01.dat"), opsFile("01", slotMap2));
    EXPECT_EQ(readDos("Typ01.std"), changed);

    // A renamed department starts new files under its new name.
    EXPECT_EQ(writeDOSOpn(dosContext(), {"01", "Binding", "4", "Glue", "100", "5", ""}).message(), "");
    EXPECT_TRUE(hasDos("Bin01.dat") && hasDos("Bin01.std"));
    EXPECT_EQ(readDos("Typ01.std"), changed);
}

TEST_F(MasterFiles, TheOperationWriterReadsInsideTheCallersOpenTransaction)
{
    makeDatabase();
    auto &db = *dk::state().db;
    db.exec("CREATE TABLE OPN (DEPTID TEXT, OPN TEXT, DESC TEXT, PERCENT REAL)");
    db.exec("CREATE TABLE DEPTSTD (DEPTID TEXT, OPN TEXT, STD REAL)");
    db.exec("INSERT INTO OPN (DEPTID, OPN, DESC, PERCENT) VALUES ('01','001','Setup',100)");
    // The context carries the same database connection that holds the open transaction.
    const Context context{dosDir(), true, &db};
    {
        // The save's transaction: the department's second operation and its
        // standard are written, not yet committed, when the DOS files follow.
        dk::db::Transaction t(db);
        // These rows are not yet committed. The writer sees them only because it reads through the
        // caller's connection.
        db.exec("INSERT INTO OPN (DEPTID, OPN, DESC, PERCENT) VALUES ('01','002','Run',50)");
        db.exec("INSERT INTO DEPTSTD (DEPTID, OPN, STD) VALUES ('01','002',1000)");
        OpnEntry trim{"01", "TypeSetting", "3", "Trim", "75", "300", ""};
        ASSERT_EQ(writeDOSOpn(context, trim).message(), "");
        EXPECT_EQ(readDos("Typ01.dat"), opsFile("01", {{1, {"01001", "Setup", "100"}}, {2, {"01002", "Run", "50"}},
                                                      {3, {"01003", "Trim", "75"}}}));
        // The second call writes the standards. Slot 2 takes the uncommitted 1000 and slot 3 the
        // entry's 300; slot 1 has no DEPTSTD row and keeps its asterisks.
        ASSERT_EQ(writeDOSOpn(context, trim).message(), "");
        QByteArray standards;
        for (int m = 1; m <= 14; ++m)
            standards += stdRec(m, m == 2 ? "1000" : m == 3 ? "300" : nullptr);
        EXPECT_EQ(readDos("Typ01.std"), standards);
    }
    // Without a connection the writer cannot read the department: it fails and writes nothing.
    QFile::remove(dosFile("Typ01.dat"));
    QFile::remove(dosFile("Typ01.std"));
    // A null database pointer leaves the writer no department to read.
    const dk::Outcome none = writeDOSOpn({dosDir(), true, nullptr}, {"01", "TypeSetting", "3", "Trim", "75", "300", ""});
    EXPECT_TRUE(none.isFailed()) << none.message().toStdString();
    EXPECT_FALSE(hasDos("Typ01.dat"));
    EXPECT_FALSE(hasDos("Typ01.std"));
}

TEST_F(MasterFiles, DamagedOperationFilesFailWithoutChange)
{
    makeDatabase();
    // Two lines where 42 are needed.
    writeDos("Typ01.dat", lines({"01001", "01"}));
    const auto before = snapshot();
    EXPECT_TRUE(writeDOSOpn(dosContext(), {"01", "TypeSetting", "1", "Setup", "100", "5", ""}).message().startsWith("Error 62"));
    EXPECT_TRUE(deleteDOSOpn(dosContext(), {"01", "TypeSetting", "", "", "", "", "001"}).message().startsWith("Error 62"));
    // Neither the failed write nor the failed delete touched any file.
    EXPECT_EQ(snapshot(), before);

    // A standards file shorter than one record cannot take a new record.
    writeDos("Typ01.dat", opsFile("01", {}));
    // 5 bytes, less than one 256-byte standards record.
    writeDos("Typ01.std", "short");
    EXPECT_TRUE(writeDOSOpn(dosContext(), {"01", "TypeSetting", "1", "Setup", "100", "5", ""}).message().startsWith("Error 63"));
    // A department name that cannot be part of a file name.
    EXPECT_FALSE(writeDOSOpn(dosContext(), {"01", "A/B", "1", "Setup", "100", "5", ""}).message().isEmpty());
}

TEST_F(MasterFiles, EmployeesKeepTheirHeaderCount)
{
    bool adding = true;
    // The fields are number, name, address, city, state, zip, phone, SSN, hours per day and stored
    // id. An empty stored id means an add.
    EXPECT_EQ(writeDOSEmpl(dosContext(), {"7", "Ann Lee", "1 Main St", "Springfield", "IL", "62701", "555-0101", "123-45-6789", "", ""}, adding).message(), "");
    QByteArray ann = empl("7", "07", "Ann Lee", "Springfield");
    // The remaining fields go at 30, 70, 72, 82 and 96.
    put(ann, 30, "1 Main St"); put(ann, 70, "IL"); put(ann, 72, "62701"); put(ann, 82, "555-0101"); put(ann, 96, "123-45-6789");
    EXPECT_EQ(readDos("Employee.dat"), emplHeader(2) + ann);
    // 112-byte header plus one 112-byte record.
    EXPECT_EQ(readDos("Employee.dat").size(), 224);

    EXPECT_EQ(writeDOSEmpl(dosContext(), {"3", "Bob", "", "", "", "", "", "", "8", ""}, adding).message(), "");
    // Adding an id already there replaces it.
    EXPECT_EQ(writeDOSEmpl(dosContext(), {"07", "Ann Lee-Smith", "", "", "", "", "", "", "7.5", ""}, adding).message(), "");
    EXPECT_FALSE(adding);
    EXPECT_EQ(readDos("Employee.dat"), emplHeader(3) + empl("7", "07", "Ann Lee-Smith", "", "7.5") + empl("3", "03", "Bob", "", "8"));
    // readEmployees returns the records in file order, past the header.
    const QList<EmployeeRecord> read = readEmployees(dosContext().folder);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1].id, "03");
    EXPECT_EQ(read[1].name.trimmed(), "Bob");
    EXPECT_EQ(read[0].hrsDay.trimmed(), "7.5");

    // Editing: found by the stored id, even when the id changes.
    EXPECT_EQ(writeDOSEmpl(dosContext(), {"05", "Bob", "", "", "", "", "", "", "8", "03"}, adding).message(), "");
    EXPECT_EQ(writeDOSEmpl(dosContext(), {"11", "Cy", "", "", "", "", "", "", "", "11"}, adding).message(), "");
    EXPECT_EQ(readDos("Employee.dat"),
              emplHeader(4) + empl("7", "07", "Ann Lee-Smith", "", "7.5") + empl("5", "05", "Bob", "", "8") + empl("11", "11", "Cy"));

    // A delete rewrites the records without the employee, and CR LF.
    EXPECT_EQ(deleteDOSEmpl(dosContext(), "05").message(), "");
    EXPECT_EQ(readDos("Employee.dat"), emplHeader(3) + empl("7", "07", "Ann Lee-Smith", "", "7.5") + empl("11", "11", "Cy") + "\r\n");
    // An id the file does not hold is not an error and changes nothing.
    EXPECT_EQ(deleteDOSEmpl(dosContext(), "42").message(), "");
    EXPECT_EQ(readDos("Employee.dat"), emplHeader(3) + empl("7", "07", "Ann Lee-Smith", "", "7.5") + empl("11", "11", "Cy") + "\r\n");
    EXPECT_EQ(deleteDOSEmpl(dosContext(), "07").message(), "");
    EXPECT_EQ(deleteDOSEmpl(dosContext(), "11").message(), "");
    EXPECT_EQ(readDos("Employee.dat"), emplHeader(1) + "\r\n");
    // 112-byte header plus CR LF.
    EXPECT_EQ(readDos("Employee.dat").size(), 114);
    adding = true;
    EXPECT_EQ(writeDOSEmpl(dosContext(), {"12", "Di", "", "", "", "", "", "", "", ""}, adding).message(), "");
    EXPECT_EQ(readDos("Employee.dat"), emplHeader(2) + empl("12", "12", "Di"));

    // What the file cannot hold whole is refused.
    const auto before = snapshot();
    // A 22-byte city does not fit the 15-byte field. "10.125" does not fit the 5-byte hours field,
    // and "AB" is not a number.
    EXPECT_FALSE(writeDOSEmpl(dosContext(), {"13", "Ed", "", "A city of twenty chars", "", "", "", "", "", ""}, adding).message().isEmpty());
    EXPECT_FALSE(writeDOSEmpl(dosContext(), {"13", "Ed", "", "", "", "", "", "", "10.125", ""}, adding).message().isEmpty());
    EXPECT_FALSE(writeDOSEmpl(dosContext(), {"AB", "Ed", "", "", "", "", "", "", "", ""}, adding).message().isEmpty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MasterFiles, ProductsKeepTheirTwoDigitCount)
{
    bool adding = true;
    EXPECT_EQ(writeDOSProd(dosContext(), {"7", "Letterhead", ""}, adding).message(), "");
    // One product and a header count of "02"; 86 = 2 × 43.
    EXPECT_EQ(readDos("Product.dat"), prodHeader("02") + prod("07", "Letterhead"));
    EXPECT_EQ(readDos("Product.dat").size(), 86);
    EXPECT_EQ(writeDOSProd(dosContext(), {"3", "Envelopes", ""}, adding).message(), "");
    EXPECT_EQ(writeDOSProd(dosContext(), {"9", "Forms", ""}, adding).message(), "");
    EXPECT_EQ(writeDOSProd(dosContext(), {"07", "Letterheads", ""}, adding).message(), "");
    EXPECT_FALSE(adding);
    // Stored id 03 is found and rewritten as 05 in place. Stored "11" in the next line is not
    // there and is appended, so four products give "05".
    EXPECT_EQ(writeDOSProd(dosContext(), {"05", "Envelopes #10", "03"}, adding).message(), "");
    EXPECT_EQ(writeDOSProd(dosContext(), {"11", "Cards", "11"}, adding).message(), "");
    EXPECT_EQ(readDos("Product.dat"),
              prodHeader("05") + prod("07", "Letterheads") + prod("05", "Envelopes #10") + prod("09", "Forms") + prod("11", "Cards"));

    EXPECT_EQ(deleteDOSProd(dosContext(), "05", "Envelopes").message(), ""); // the description differs: nothing goes
    // Header plus four records, 5 × 43 = 215 bytes, as before the delete.
    EXPECT_EQ(readDos("Product.dat").size(), 5 * 43);
    EXPECT_EQ(deleteDOSProd(dosContext(), "05", "Envelopes #10").message(), "");
    // The count drops by one, the records move up and CR LF ends the file.
    EXPECT_EQ(readDos("Product.dat"), prodHeader("04") + prod("07", "Letterheads") + prod("09", "Forms") + prod("11", "Cards") + "\r\n");
    for (const char *id : {"07", "09"})
        EXPECT_EQ(deleteDOSProd(dosContext(), id, id == QByteArray("07") ? "Letterheads" : "Forms").message(), "");
    EXPECT_EQ(deleteDOSProd(dosContext(), "11", "Cards").message(), "");
    EXPECT_EQ(readDos("Product.dat"), prodHeader("01") + "\r\n");

    // Two digits name at most record 99.
    QByteArray full = prodHeader("99");
    for (int i = 1; i <= 98; ++i)
        full += prod(QByteArray::number(i % 100).rightJustified(2, '0'), "x");
    writeDos("Product.dat", full);
    adding = true;
    EXPECT_FALSE(writeDOSProd(dosContext(), {"99", "One too many", ""}, adding).message().isEmpty());
    EXPECT_EQ(readDos("Product.dat"), full);
    // An id that is not a number is refused as well.
    EXPECT_FALSE(writeDOSProd(dosContext(), {"X1", "Not a number", ""}, adding).message().isEmpty());
}

TEST_F(MasterFiles, BreakCodesAreRewrittenFromTheDatabase)
{
    makeDatabase();
    auto &db = *dk::state().db;
    db.createTable({"CONCUR", {dk::db::FieldDef::text("OPCODE", 10), dk::db::FieldDef::of("RECNUM", dk::db::FieldType::Long)}, {}});
    // The codes are given out of order. The file must follow RECNUM (1 to 6), so 77777 comes last.
    db.exec("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('77777',6), ('99999',5), ('88887',1), ('88889',3), ('88888',2), ('88890',4)");
    // The old contents are longer than the new, so the check also shows the file is cut to the new
    // length.
    writeDos("CONCUR.BRK", "old contents that are longer than the new ones\r\n");
    EXPECT_EQ(writeDOSConcur(dosContext()).message(), "");
    EXPECT_EQ(readDos("CONCUR.BRK"), "88887\r\n88888\r\n88889\r\n88890\r\n99999\r\n77777\r\n");

    // A failure comes back to be shown by the caller, and the file stays as it was.
    db.exec("DROP TABLE CONCUR");
    const dk::Outcome o = writeDOSConcur(dosContext());
    EXPECT_TRUE(o.isFailed());
    // The failure text names the folder and the file in lower case. The writer itself leaves
    // showing it to the caller, so the prompter is never asked.
    const QString r = concurFailureText(dosContext().folder, o);
    EXPECT_TRUE(r.startsWith("While saving " + dosDir() + "concur.brk:  3078-")) << r.toStdString();
    EXPECT_TRUE(m_prompter.asked().isEmpty());
    // The failed rewrite left the previous contents.
    EXPECT_EQ(readDos("CONCUR.BRK"), "88887\r\n88888\r\n88889\r\n88890\r\n99999\r\n77777\r\n");
}

TEST_F(MasterFiles, SalesmanAndProductRecordsReadBackByTheirLayout)
{
    QByteArray s = blanks(103);
    // A 103-byte salesman record: id at 0, name at 2, address at 27, city at 52, state at 68, zip
    // at 70, phone at 80 and SSN at 92. The SSN fills the last 11 bytes exactly, so it needs no
    // trimming.
    put(s, 0, "04"); put(s, 2, "Sam Seller"); put(s, 27, "9 Elm"); put(s, 52, "Lakeside"); put(s, 68, "MI");
    put(s, 70, "49001"); put(s, 80, "555-0199"); put(s, 92, "987-65-4321");
    writeDos("SALESMAN.DAT", s + s);
    // The file is stored as SALESMAN.DAT and asked for as Salesman.dat. It is split into 103-byte
    // records.
    const QList<QByteArray> records = readDosRecords(dosContext().folder, "Salesman.dat", 103);
    ASSERT_EQ(records.size(), 2);
    const SalesmanRecord r = decodeSalesmanRecord(records[0]);
    EXPECT_EQ(r.id, "04");
    EXPECT_EQ(r.name.trimmed(), "Sam Seller");
    EXPECT_EQ(r.city.trimmed(), "Lakeside");
    EXPECT_EQ(r.phone.trimmed(), "555-0199");
    EXPECT_EQ(r.ssn, "987-65-4321");

    // A 43-byte record from the same helper the product tests use.
    const ProductRecord p = decodeProductRecord(prod("07", "Letterhead"));
    EXPECT_EQ(p.id, "07");
    EXPECT_EQ(p.desc.trimmed(), "Letterhead");
    // A file that does not exist gives no records, not an error.
    EXPECT_TRUE(readDosRecords(dosContext().folder, "Nothing.dat", 10).isEmpty());
}
