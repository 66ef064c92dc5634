// A department renamed in compatible mode: its operations file and
// standards file follow its name in the same save, so that Import Data
// Files and a refresh, which find them by the department's name as the DOS
// version does, keep its operations, their standards and the job cost
// they price.
#include "ImportFixture.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "dos/import/DosImport.h"
#include "dos/load/PeriodicLoads.h"
#include "masterdata/DepartmentsView.h"
#include "shop/cost/JobCostStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace dk;
using namespace dk::test;

namespace {

class DepartmentRename : public ImportTest, public WidgetDriver {
protected:
    DepartmentRename() : WidgetDriver(QSize(820, 560)) {}

    QByteArray readDos(const QString &name) const
    {
        QFile f(dos(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The operations and standards files of the DOS folder ("PRE01.dat").
    QStringList operationsFiles() const
    {
        static const QRegularExpression form(QStringLiteral("^[^.]{1,3}[0-9]{2}\\.(dat|std)$"), QRegularExpression::CaseInsensitiveOption);
        QStringList names = QDir(m_dosDir).entryList(QDir::Files, QDir::Name);
        names.erase(std::remove_if(names.begin(), names.end(), [](const QString &n) { return !form.match(n).hasMatch(); }), names.end());
        return names;
    }
    // Job 1234's labour as Job Cost prices it: department, name, hours, cost and retail.
    QStringList jobCost()
    {
        QStringList out;
        for (const cost::JobCostRow &r : cost::JobCostStore(db()).detail(QStringLiteral("00001234"), shop::DateRange::all()))
            if (r.labour)
                out << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(r.key, r.descr)
                           .arg(r.chargeableMinutes)
                           .arg(r.cost, 0, 'f', 2)
                           .arg(r.retail.value_or(0), 0, 'f', 2);
        return out;
    }
    QStringList operations() { return rows(QStringLiteral("SELECT DEPTID, OPN, \"DESC\", PERCENT FROM OPN ORDER BY DEPTID, OPN")); }
    QStringList standards() { return rows(QStringLiteral("SELECT DEPTID, OPN, STD FROM DEPTSTD ORDER BY DEPTID, OPN")); }
};

TEST_F(DepartmentRename, ARenamedDepartmentKeepsItsOperationsThroughAnImportAndARefresh)
{
    writeShopThroughTheWriters();
    ASSERT_EQ(operationsFiles(), (QStringList{"BIN02.dat", "BIN02.std", "PRE01.dat", "PRE01.std"}));
    const QByteArray ops = readDos(QStringLiteral("PRE01.dat")), std = readDos(QStringLiteral("PRE01.std"));
    const QStringList opn = operations(), stds = standards();
    ASSERT_EQ(opn, (QStringList{"01|001|MAKEREADY|100", "01|002|RUN|90", "02|001|FOLD|100"}));
    ASSERT_EQ(jobCost(), QStringList{"01 PRESS 90 68.25 88.73"});

    // Department 01 renamed in the Departments view, as a user keys it.
    {
        auto *v = new masterdata::DepartmentsView;
        show(v);
        key(v, Qt::Key_F2);
        press(Qt::Key_Tab);
        typeHere(QStringLiteral("OFFSET PRESS"));
        key(v, Qt::Key_F10);
        ASSERT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
        delete v;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT DEPT FROM DEPTS WHERE DEPTID = '01'")), QStringList{"OFFSET PRESS"});
    EXPECT_EQ(operationsFiles(), (QStringList{"BIN02.dat", "BIN02.std", "OFF01.dat", "OFF01.std"}));
    EXPECT_EQ(readDos(QStringLiteral("OFF01.dat")), ops);
    EXPECT_EQ(readDos(QStringLiteral("OFF01.std")), std);

    // Import Data Files loads the operations and standards from the files
    // under the new name.
    m_db.reset();
    m_prompter.answer(Prompter::Answer::Ok);
    dosimport::importDataFiles([] { return true; });
    ASSERT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("Data files imported."))) << m_prompter.lastMessage().toStdString();
    m_db = db::Database::open(state().dbPath);
    EXPECT_EQ(operations(), opn);
    EXPECT_EQ(standards(), stds);
    EXPECT_EQ(jobCost(), QStringList{"01 OFFSET PRESS 90 68.25 88.73"});

    // So does a refresh, and the files stay one pair under the new name.
    const dosimport::RefreshRun run = dosimport::runPeriodicLoads(state().dbPath, m_dosDir, QDate(2007, 8, 27), true);
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    EXPECT_EQ(operations(), opn);
    EXPECT_EQ(jobCost(), QStringList{"01 OFFSET PRESS 90 68.25 88.73"});
    EXPECT_EQ(operationsFiles(), (QStringList{"BIN02.dat", "BIN02.std", "OFF01.dat", "OFF01.std"}));
}

} // namespace
