// A record's key typed into the key box of each Data Files view, in
// compatible mode with the DOS library's writers, in the forms people type
// numbers in: digits with blanks around them or fewer zeros are the key
// filled out (and refused as taken when the shop holds it); a sign, a
// point, a digit of another script is refused in words that say what a key
// takes, and so are letters where the DOS file keeps a number (an
// employee's id, an operation's number). A department's id is a code of
// letters too, which Dept.dat keeps as text; Product.dat keeps only a
// number, and its writer refuses such a code in its words. No refusal
// changes a row of the database or a byte of the DOS folder, also after
// the next start; a key typed short and free is saved filled out in both
// stores, the other records of the DOS file where they stood.
#include "MasterDataFixture.h"

#include "dos/files/DosFiles.h"
#include "dos/load/DosLoader.h"
#include "dos/load/PeriodicLoads.h"
#include "masterdata/DepartmentsView.h"
#include "masterdata/EmployeesView.h"
#include "masterdata/OperationsView.h"
#include "masterdata/ProductsView.h"
#include "shop/DosWriteContext.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace dk::test {

using Mode = viewkit::MaintenanceView::Mode;

namespace {

// One Data Files view and its key box.
struct KeyBox {
    const char *view;
    std::function<viewkit::MaintenanceView *()> make;
    QString keyBox;     // the key's box, which has the focus after Insert
    QString nameBox;    // a box the record needs filled in
    char digit;         // the key of a record the shop holds, typed in each form: '5' for 05
    int width;
    QString caption;    // the key box's
    QString formWords;  // the refusal of a text that is no key
    QString takenWords; // the refusal of the key the shop holds
    QString codeWords;  // the refusal of letters and digits ("1e", "5a"); "": saved as a code
    QString table;      // the view's rows, in order
    QString file;       // the DOS file of the records
    QString typedFree;  // a key the shop does not hold, typed short
    QString storedFree; // as it is saved
};

// The forms people type a number in, of the digit d.
struct Form {
    QString typed;
    enum { Taken, Refused, Code, Blank } outcome;
};

QList<Form> formsOf(char d, int width)
{
    const QString k = QString(QLatin1Char(d));
    return {
        {k, Form::Taken},
        {k.rightJustified(width, QLatin1Char('0')), Form::Taken},
        {QLatin1Char(' ') + k, Form::Taken},
        {k + QLatin1Char(' '), Form::Taken},
        {QLatin1Char('+') + k, Form::Refused},
        {QLatin1Char('-') + k, Form::Refused},
        {k + QLatin1Char('.'), Form::Refused},
        {QLatin1Char('.') + k, Form::Refused},
        {k + QStringLiteral(".0"), Form::Refused},
        {QStringLiteral("1e1"), Form::Code}, // "1e" where the box takes two characters
        {QString(QChar(0x0660 + (d - '0'))), Form::Refused}, // an Arabic-Indic digit
        {k + QLatin1Char('a'), Form::Code},
        {QString(), Form::Blank},
    };
}

} // namespace

class RecordKeyForms : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        masterdata::setDosHooks(masterdata::defaultDosHooks());
        compatibleMode();
        // The DOS files hold the sample shop's records, as the program wrote them.
        const auto db = open();
        const dos::Context dos = shop::dosContext().on(*db);
        for (const QString &r : rows("SELECT EMPLID, NAME, ADDRESS, CITY, STATE, ZIP, PHONE, SSN, HRSPERDAY FROM EMPLOYEES")) {
            const QStringList f = r.split('|');
            bool adding = true;
            ASSERT_TRUE(dos::writeDOSEmpl(dos, {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], QString()}, adding).ok());
        }
        for (const QString &r : rows("SELECT PRODUCTID, \"DESC\" FROM PROD")) {
            bool adding = true;
            ASSERT_TRUE(dos::writeDOSProd(dos, {r.section('|', 0, 0), r.section('|', 1), QString()}, adding).ok());
        }
        for (const QString &r : rows("SELECT DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay FROM DEPTS")) {
            const QStringList f = r.split('|');
            bool adding = true;
            ASSERT_TRUE(dos::writeDOSDept(dos, {f[0], f[1], f[2], f[3], f[4], QString()}, adding).ok());
        }
        for (const QString &r : rows("SELECT OPN.OPN, OPN.\"DESC\", OPN.PERCENT, DEPTSTD.STD FROM OPN JOIN DEPTSTD ON DEPTSTD.DEPTID = "
                                     "OPN.DEPTID AND DEPTSTD.OPN = OPN.OPN WHERE OPN.DEPTID = '01'")) {
            const QStringList f = r.split('|');
            const Outcome o = dos::writeDOSOpn(dos, {"01", "Prepress", f[0], f[1], f[2], f[3], f[0]});
            ASSERT_TRUE(o.ok()) << o.message().toStdString();
        }
        ASSERT_FALSE(dosFile("Pre01.dat").isEmpty());
    }

    QByteArray dosFile(const QString &name) const
    {
        QFile f(dosDir() + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every file of the DOS folder and its bytes.
    QMap<QString, QByteArray> dosFolder() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(dosDir()).entryList(QDir::Files))
            files.insert(name, dosFile(name));
        return files;
    }
    // The files of the DOS folder that are not as they were: changed, made or gone.
    QStringList changedFiles(const QMap<QString, QByteArray> &was) const
    {
        const QMap<QString, QByteArray> now = dosFolder();
        QStringList changed;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (was.value(it.key(), "<none>") != it.value())
                changed << it.key();
        for (auto it = was.cbegin(); it != was.cend(); ++it)
            if (!now.contains(it.key()))
                changed << it.key();
        return changed;
    }
    QStringList shopRows()
    {
        QStringList all;
        for (const char *table : {"EMPLOYEES", "PROD", "DEPTS", "OPN", "DEPTSTD"})
            all << rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        return all;
    }
    // The start of a station: the refresh it runs from the DOS files (the
    // employees too).
    void nextStart()
    {
        dosimport::DosLoader component;
        component.DosDir = dosDir();
        const dosimport::RefreshRun run = dosimport::runRefreshLoads(component, {dbPath(), dosDir(), QDate::currentDate(), true, true}, nullptr);
        ASSERT_TRUE(run.committed) << run.errors.toStdString();
    }

    QList<KeyBox> keyBoxes() const
    {
        const QString digitsOnly = QStringLiteral("%1 takes digits only, up to %2 (5 is saved as %3).");
        const QString orLetters = QStringLiteral("%1 takes digits, up to 2 (5 is saved as 05), or letters and digits (AB, A1).");
        return {
            {"Employees", [] { return new masterdata::EmployeesView; }, "txtEmplID", "txtName", '5', 2, "Empl ID",
             digitsOnly.arg("Empl ID", "2", "05"), "Employee ID 05 is already in use.", digitsOnly.arg("Empl ID", "2", "05"),
             "SELECT EMPLID, NAME FROM EMPLOYEES ORDER BY EMPLID", "Employee.dat", "9 ", "09"},
            {"Products", [] { return new masterdata::ProductsView; }, "txtProductID", "txtDesc", '5', 2, "Product ID",
             orLetters.arg("Product ID"), "Product ID 05 is already in use.",
             "The product code \"%1\" takes digits only, up to 2 (5 is saved as 05), so the DOS file Product.dat cannot keep it.",
             "SELECT PRODUCTID, \"DESC\" FROM PROD ORDER BY PRODUCTID", "Product.dat", "9 ", "09"},
            {"Departments", [] { return new masterdata::DepartmentsView; }, "txtDeptID", "txtName", '4', 2, "Dept ID",
             orLetters.arg("Dept ID"), "Department 04 already exists.", "",
             "SELECT DEPTID, DEPT FROM DEPTS ORDER BY DEPTID", "Dept.dat", "9 ", "09"},
            {"Operations", [] { return new masterdata::OperationsView; }, "txtOpCode", "txtDesc", '1', 3, "Op Code",
             digitsOnly.arg("Op Code", "3", "005"), "Operation 001 already exists in department 01.", digitsOnly.arg("Op Code", "3", "005"),
             "SELECT DEPTID, OPN, \"DESC\" FROM OPN ORDER BY DEPTID, OPN", "Pre01.dat", "9 ", "009"},
        };
    }
    // Puts the DOS folder back as it was.
    void putBack(const QMap<QString, QByteArray> &folder)
    {
        for (const QString &name : QDir(dosDir()).entryList(QDir::Files))
            if (!folder.contains(name))
                QFile::remove(dosDir() + name);
        for (auto it = folder.cbegin(); it != folder.cend(); ++it) {
            QFile f(dosDir() + it.key());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(it.value());
        }
    }
};

TEST_F(RecordKeyForms, AKeyIsFilledOutOrRefusedInWordsAndNoSaveLandsOnAnotherRecord)
{
    for (const KeyBox &k : keyBoxes()) {
        SCOPED_TRACE(k.view);
        const QStringList before = shopRows();
        const QMap<QString, QByteArray> folder = dosFolder();
        for (const Form &f : formsOf(k.digit, k.width)) {
            SCOPED_TRACE(("\"" + f.typed + "\"").toStdString());
            m_prompter.clear();
            auto *v = k.make();
            show(v);
            key(v, Qt::Key_Insert);
            ASSERT_EQ(QApplication::focusWidget(), box(v, k.keyBox));
            typeHere(f.typed);
            const QString held = box(v, k.keyBox)->text(); // as much as the box takes
            type(v, k.nameBox, QStringLiteral("Someone new"));
            key(v, Qt::Key_F10);
            if (f.outcome == Form::Code && k.codeWords.isEmpty()) {
                // A department's code of letters, saved as typed in both stores.
                ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
                EXPECT_TRUE(rows(k.table).contains(held + "|Someone new"));
                EXPECT_EQ(dosFile(k.file).right(35).left(2), held.toLatin1());
                closeWindows();
                exec(QStringLiteral("DELETE FROM DEPTS WHERE DEPTID = ?"), {held});
                putBack(folder);
                continue;
            }
            const QString words = f.outcome == Form::Taken     ? k.takenWords
                                  : f.outcome == Form::Refused ? k.formWords
                                  : f.outcome == Form::Code    ? QString(k.codeWords).replace("%1", held)
                                                               : k.caption + " must not be blank.";
            EXPECT_EQ(m_prompter.lastMessage(), words);
            EXPECT_EQ(v->mode(), Mode::Adding);
            key(v, Qt::Key_Escape);
            EXPECT_EQ(shopRows(), before);
            EXPECT_EQ(changedFiles(folder), QStringList()) << "no DOS file changed, none made";
            closeWindows();
        }
    }
    const QStringList before = shopRows();
    nextStart();
    EXPECT_EQ(shopRows(), before) << "the next start reads every record as it was";
}

TEST_F(RecordKeyForms, AKeyTypedShortIsSavedFilledOutInBothStoresBesideTheOthers)
{
    for (const KeyBox &k : keyBoxes()) {
        SCOPED_TRACE(k.view);
        const QByteArray file = dosFile(k.file);
        auto *v = k.make();
        show(v);
        key(v, Qt::Key_Insert);
        typeHere(k.typedFree);
        type(v, k.nameBox, QStringLiteral("Someone new"));
        key(v, Qt::Key_F10);
        ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(box(v, k.keyBox)->text(), k.storedFree);
        EXPECT_TRUE(rows(k.table).contains((k.view == QLatin1String("Operations") ? "01|" : "") + k.storedFree + "|Someone new"));
        const QByteArray now = dosFile(k.file);
        if (k.view == QLatin1String("Operations")) {
            // The operation's slot (its number) holds it; every other line stands.
            QList<QByteArray> was = file.split('\n'), is = now.split('\n');
            ASSERT_EQ(is.size(), was.size());
            EXPECT_EQ(is[8], "01009\r");
            EXPECT_EQ(is[14 + 8], "Someone new\r");
            for (int line : {8, 14 + 8, 28 + 8})
                was[line] = is[line] = QByteArray();
            EXPECT_EQ(is, was);
        } else {
            // The new record appended, its key filled out; the records
            // before it (the header's count apart) where they were.
            const int length = k.view == QLatin1String("Employees") ? 112 : k.view == QLatin1String("Products") ? 43 : 35;
            const int header = k.view == QLatin1String("Departments") ? 0 : length;
            ASSERT_EQ(now.size(), file.size() + length);
            EXPECT_EQ(now.mid(header, file.size() - header), file.mid(header));
            const QByteArray added = now.right(length);
            EXPECT_TRUE(added.mid(k.view == QLatin1String("Employees") ? 3 : 0, 2) == "09") << added.constData();
        }
        closeWindows();
    }
}

} // namespace dk::test
