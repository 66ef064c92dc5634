#include "MasterDataFixture.h"
#include "ShopState.h"
#include "shell/SettingsValues.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "database/ProgramState.h"

#include <QApplication>
#include <QDir>
#include <QTableView>

namespace dk::test {

using namespace masterdata;

DosHooks RecordingDos::hooks()
{
    DosHooks h;
    auto done = [this](const QString &call) {
        calls << call;
        if (during)
            during();
        return answer;
    };
    auto adding = [this](bool &a) {
        const QString mark = a ? QStringLiteral(" (adding)") : QString();
        if (a && clearAdding)
            a = false;
        return mark;
    };
    h.writeDept = [=, this](const DeptEntry &e, bool &a) {
        lastDept = e;
        return done(QStringLiteral("writeDept %1").arg(e.deptId) + adding(a));
    };
    h.deleteDept = [=](const QString &id, const QString &name) { return done(QStringLiteral("deleteDept %1/%2").arg(id, name)); };
    h.writeOpn = [=, this](const OpnEntry &e) {
        lastOpn = e;
        return done(QStringLiteral("writeOpn %1 %2").arg(e.deptId, e.opCode));
    };
    h.deleteOpn = [=](const OpnEntry &e) { return done(QStringLiteral("deleteOpn %1 %2").arg(e.deptId, e.storedOpCode)); };
    h.writeEmpl = [=, this](const EmplEntry &e, bool &a) {
        lastEmpl = e;
        return done(QStringLiteral("writeEmpl %1").arg(e.emplId) + adding(a));
    };
    h.deleteEmpl = [=](const QString &id) { return done(QStringLiteral("deleteEmpl %1").arg(id)); };
    h.writeProd = [=, this](const ProdEntry &e, bool &a) {
        lastProd = e;
        return done(QStringLiteral("writeProd %1").arg(e.productId) + adding(a));
    };
    h.deleteProd = [=](const QString &id, const QString &desc) { return done(QStringLiteral("deleteProd %1/%2").arg(id, desc)); };
    h.writeConcur = [=] { return done(QStringLiteral("writeConcur")); };
    return h;
}

void MasterDataTest::SetUp()
{
    ServicesTest::SetUp();
    useNewShop(dir(), true);
    auto &s = state();
    s.gDOSDir = dir() + QStringLiteral("/dos/");
    QDir().mkpath(s.gDOSDir);
    LoadBreakCodes(dbPath());
    shell::LoadMatlMarkup();
    setDosHooks(m_dos.hooks());
}

void MasterDataTest::TearDown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        delete w;
    setDosHooks(defaultDosHooks());
    viewkit::installShell(nullptr);
    m_shell.reset();
    forgetShop();
    ServicesTest::TearDown();
}

void MasterDataTest::exec(const QString &sql, const QVariantList &params)
{
    open()->exec(sql, params);
}

QVariant MasterDataTest::scalar(const QString &sql, const QVariantList &params)
{
    return open()->scalar(sql, params);
}

QStringList MasterDataTest::rows(const QString &sql, const QVariantList &params)
{
    QStringList out;
    for (const auto &r : open()->query(sql, params)) {
        QStringList fields;
        for (const auto &v : r.values())
            fields << (db::isNull(v) ? QStringLiteral("NULL") : v.toString());
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

void MasterDataTest::show(QWidget *w, QSize size)
{
    if (size.isValid())
        w->resize(size);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    if (!w->focusWidget())
        w->setFocus();
    settle();
}

void MasterDataTest::key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || (target != w && !w->isAncestorOf(target)))
        target = w;
    QTest::keyClick(target, k, mods);
    settle();
}

QLineEdit *MasterDataTest::box(QWidget *w, const QString &name)
{
    auto *b = w->findChild<QLineEdit *>(name);
    EXPECT_NE(b, nullptr) << name.toStdString();
    return b;
}

void MasterDataTest::type(QWidget *w, const QString &name, const QString &text)
{
    QLineEdit *b = box(w, name);
    if (!b)
        return;
    EXPECT_TRUE(b->isVisible()) << name.toStdString() << " is not shown";
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
    b->selectAll();
    if (text.isEmpty())
        QTest::keyClick(b, Qt::Key_Delete);
    else
        QTest::keyClicks(b, text);
    settle();
}

void MasterDataTest::click(QWidget *w, const QString &name)
{
    auto *b = w->findChild<QAbstractButton *>(name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    ASSERT_TRUE(b->isEnabled()) << name.toStdString() << " is disabled";
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
}

QString MasterDataTest::label(QWidget *w, const QString &name)
{
    auto *l = w->findChild<QLabel *>(name);
    EXPECT_NE(l, nullptr) << name.toStdString();
    return l ? l->text() : QString();
}

void MasterDataTest::editCell(QTableView *grid, int row, int col, const QString &text)
{
    const QModelIndex index = grid->model()->index(row, col);
    grid->setCurrentIndex(index);
    const QRect r = grid->visualRect(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    settle();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no cell editor opened";
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
}

void MasterDataTest::settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace dk::test
