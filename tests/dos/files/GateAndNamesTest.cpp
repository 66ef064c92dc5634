// The compatible-mode gate, file names without regard to case, and locks
// held by another program.
#include "DosTestSupport.h"

#include "database/ProgramState.h"
#include "dos/files/DosFile.h"
#include "dos/files/DosFiles.h"

#include <QDir>
#include <functional>

using namespace dk::dos;
using namespace dk::test;

namespace {

// Computed once, so every minutes booking in this file falls on the same day.
const QDate kDay = writeBackDay();

// A row that fills every column, for calls where the row's values only need to be present.
dk::db::Row anyRow()
{
    return everyColumnRow();
}

class Gate : public DosTest {
protected:
    // Lists only the regular files in the DOS folder. A case-sensitive sort puts capitals before
    // lower case and matches the expected lists, e.g. "Dept.dat" before "concur.brk".
    QStringList names() const
    {
        QStringList n = QDir(dosDir()).entryList(QDir::Files);
        n.sort(Qt::CaseSensitive);
        return n;
    }
};

} // namespace

TEST_F(Gate, OutsideCompatibleModeNoDosFileIsTouched)
{
    // A folder with a file of each kind, so that every operation would find work.
    writeDos("00001234.dat", field(" 2", 35) + field("070708/27/0708:0009:0001:0001002", 35));
    writeDos("Job.log", field(" 2", 255) + field("00001234", 255));
    writeDos("Dept.dat", field("01Press", 35));
    writeDos("Pre01.dat", "x");
    writeDos("Employee.dat", blanks(5) + int16le(2) + blanks(105) + field("7  07Ann", 112));
    writeDos("Product.dat", field("02 Code=Last Record with File Initialized", 43) + field("07 Forms", 43));
    const auto before = snapshot();
    // Each of these modes counts as outside compatible mode. In each one, every write-back must
    // return an empty message and leave the folder byte for byte as it was.
    for (int mode : {0, 2, -1}) {
        dk::state().mode = mode;
        for (const auto &[name, op] : everyWriteBack(dosContext()))
            EXPECT_EQ(op(), "") << name << " in mode " << mode;
        EXPECT_EQ(snapshot(), before) << "mode " << mode;
        // Not even an empty folder gets a file.
        dk::state().dosDir = path("elsewhere/");
        QDir().mkpath(dk::state().dosDir);
        for (const auto &[name, op] : everyWriteBack(dosContext()))
            op();
        EXPECT_TRUE(QDir(dk::state().dosDir).entryList(QDir::Files).isEmpty()) << "mode " << mode;
        // Restores the fixture folder so the next mode and the later checks look at the same
        // files.
        dk::state().dosDir = dosDir();
    }
    // No mode may prompt the user.
    EXPECT_TRUE(m_prompter.asked().isEmpty());
    // The gate answers before the job number is looked at, so even a name leading out of the
    // folder gives no message here.
    EXPECT_EQ(checkDOSTimeEntry(dosContext(), "07", anyRow(), "../../x", anyRow()).message(), "");
}

TEST_F(Gate, WritersWorkInTheContextGivenWhateverTheProgramStateSays)
{
    makeDatabase();
    // Moving the database out leaves the program state without one, while the context below still
    // holds it.
    std::unique_ptr<dk::db::Database> db = std::move(dk::state().db);
    db->exec("CREATE TABLE CONCUR (OPCODE TEXT, RECNUM INTEGER)");
    db->exec("CREATE TABLE OPN (DEPTID TEXT, OPN TEXT, DESC TEXT, PERCENT REAL)");
    db->exec("CREATE TABLE DEPTSTD (DEPTID TEXT, OPN TEXT, STD REAL)");
    // The fixture folder, compatible mode and the moved database. Writers must take all three from
    // here and not from the state.
    const Context given{dosDir(), true, db.get()};
    // The program state names stand-alone mode, another folder and no database.
    dk::state().mode = 0;
    dk::state().dosDir = path("elsewhere/");
    QDir().mkpath(dk::state().dosDir);
    for (const auto &[name, op] : everyWriteBack(given)) {
        // No register exists, so this operation's message is not checked.
        if (QString(name) != "FlagDosJobLog") { // no register here: nothing to flag
            EXPECT_EQ(op(), "") << name;
        }
    }
    // Each writer creates its file in the given folder under the name as spelled, twelve files in
    // all.
    EXPECT_EQ(names(), QStringList({"0707.emp", "Dept.dat", "DeptHrs.dat", "Employee.dat", "Job.his", "Pre01.dat", "Pre01.std",
                                    "Product.dat", "concur.brk", "inv0827.07", "moda0827.07", "stock.dat"}));
    // The folder the state names stays empty.
    EXPECT_TRUE(QDir(dk::state().dosDir).entryList(QDir::Files).isEmpty());
    // And a context outside compatible mode writes nothing, whatever the state says.
    dk::state().mode = 1;
    const auto before = snapshot();
    // Mode 1 in the state does not open the gate; the context's false flag closes it.
    for (const auto &[name, op] : everyWriteBack({dosDir(), false, db.get()}))
        EXPECT_EQ(op(), "") << name;
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Gate, NewFilesTakeTheNameAsSpelledAndExistingOnesAreFoundWithoutCase)
{
    makeDatabase();
    dk::state().db->exec("CREATE TABLE CONCUR (OPCODE TEXT, RECNUM INTEGER)");
    dk::state().db->exec("CREATE TABLE OPN (DEPTID TEXT, OPN TEXT, DESC TEXT, PERCENT REAL)");
    dk::state().db->exec("CREATE TABLE DEPTSTD (DEPTID TEXT, OPN TEXT, STD REAL)");
    for (const auto &[name, op] : everyWriteBack(dosContext())) {
        const QString r = op();
        // The deletes and the posting flag find nothing to work on; that is no failure here.
        if (QString(name) != "FlagDosJobLog") {
            EXPECT_EQ(r, "") << name;
        }
    }
    EXPECT_EQ(names(), QStringList({"0707.emp", "Dept.dat", "DeptHrs.dat", "Employee.dat", "Job.his", "Pre01.dat", "Pre01.std",
                                    "Product.dat", "concur.brk", "inv0827.07", "moda0827.07", "stock.dat"}));

    // Files spelled otherwise are used, and no second file appears.
    for (const QString &n : QDir(dosDir()).entryList(QDir::Files))
        QFile::remove(dosFile(n));
    // The files exist only under other spellings. Writers must find them regardless of case and
    // not add a second file.
    writeDos("DEPT.DAT", "");
    writeDos("EMPLOYEE.DAT", "");
    writeDos("product.DAT", "");
    writeDos("0707.EMP", "");
    writeDos("MODA0827.07", "");
    bool adding = true;
    EXPECT_EQ(writeDOSDept(dosContext(), {"01", "Press", "1", "1", "1", ""}, adding).message(), "");
    EXPECT_EQ(writeDOSEmpl(dosContext(), {"07", "Ann", "", "", "", "", "", "", "8", ""}, adding).message(), "");
    EXPECT_EQ(writeDOSProd(dosContext(), {"07", "Forms", ""}, adding).message(), "");
    EXPECT_EQ(writeDOSEmplMinutes(dosContext(), "07", kDay, "01:00").message(), "");
    EXPECT_EQ(writeDOSModaTime(dosContext(), anyRow()).message(), "");
    // The existing spellings are kept. Only DeptHrs.dat, which had no file in any spelling, is
    // created under its own name.
    EXPECT_EQ(names(), QStringList({"0707.EMP", "DEPT.DAT", "DeptHrs.dat", "EMPLOYEE.DAT", "MODA0827.07", "product.DAT"}));
    // The found files received the writes: one 35-byte Dept record, and one 48-byte day line (46
    // bytes plus CR LF).
    EXPECT_EQ(readDos("DEPT.DAT").size(), 35);
    EXPECT_EQ(readDos("MODA0827.07").size(), 48);
}

TEST_F(Gate, ALockHeldByAnotherProgramFailsTheSaveAndWritesNothing)
{
    // A 50 ms wait keeps each refused save short.
    setLockWaitMs(50);
    writeDos("Dept.dat", field("01Press", 35));
    writeDos("00001234.dat", field(" 1", 35));
    writeDos("Product.dat", field("02 Code=Last Record with File Initialized", 43) + field("07 Forms", 43));
    const auto before = snapshot();
    {
        // Another open of the files holds a record each: locks of an open
        // file description exclude other opens like other processes.
        DosFile dept(dosFile("Dept.dat"));
        // Record 1 of Dept.dat (bytes 0 to 34) and the detail header are locked. Product.dat's
        // lock at offset 43, length 43, covers its second record, "07 Forms".
        auto l1 = dept.lock(0, 35);
        DosFile detail(dosFile("00001234.dat"));
        auto l2 = detail.lock(0, 35);
        DosFile product(dosFile("Product.dat"));
        auto l3 = product.lock(43, 43);

        bool adding = false;
        // A held lock yields error 70, naming the file.
        EXPECT_EQ(writeDOSDept(dosContext(), {"01", "Press", "2", "2", "2", "01"}, adding).message(),
                  "Error 70: Permission denied: Dept.dat is locked by another program");
        EXPECT_TRUE(writeDOSJobTime(dosContext(), "00001234", anyRow()).message().startsWith("Error 70"));
        adding = true;
        EXPECT_TRUE(writeDOSProd(dosContext(), {"07", "Forms and more", ""}, adding).message().startsWith("Error 70"));
        // No refused save has written a byte to any file.
        EXPECT_EQ(snapshot(), before);
    }
    // Released: the same saves go through.
    bool adding = false;
    // The locks ended with the DosFile objects at the end of the block, so the same save now
    // succeeds.
    EXPECT_EQ(writeDOSDept(dosContext(), {"01", "Press", "2", "2", "2", "01"}, adding).message(), "");
    EXPECT_EQ(writeDOSJobTime(dosContext(), "00001234", anyRow()).message(), "");
}
