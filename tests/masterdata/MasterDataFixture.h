#pragma once

#include "TestServices.h"

#include "database/ProgramState.h"
#include "masterdata/DosHooks.h"
#include "platform/db/Database.h"
#include "viewkit/Shell.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <memory>

#include <ostream>

class QTableView;

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << "{\"" << l.join("\", \"").toStdString() << "\"}"; }

namespace dk::test {

// A shell that only counts what the views ask of it.
class CountingShell : public viewkit::Shell {
public:
    int refreshes = 0;
    void setStatus(const QString &) override {}
    void setProgressMin(int) override {}
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    void host(const QString &) override {}
    bool isOpen(const QString &) const override { return false; }
    viewkit::HostedView *openView(const QString &) const override { return nullptr; }
    void refreshOpenViews() override { ++refreshes; }
    void hideViews() override {}
    void unloadAllForms() override {}
    QWidget *mainWindow() override { return nullptr; }
    QRect mainWindowGeometry() const override { return {}; }
    bool mainWindowMaximized() const override { return false; }
};

// DOS hooks that record their calls and answer with a set text ("" = done).
struct RecordingDos {
    QStringList calls;            // "writeDept 07 (adding)", "deleteProd 03/Brochures", ...
    dk::Outcome answer;           // what every hook returns
    bool clearAdding = false;     // write hooks clear the adding flag (the DOS file held the key)
    std::function<void()> during; // runs inside each hook (to change the database meanwhile, say)
    masterdata::DeptEntry lastDept;
    masterdata::OpnEntry lastOpn;
    masterdata::EmplEntry lastEmpl;
    masterdata::ProdEntry lastProd;

    masterdata::DosHooks hooks();
};

// A fresh database with the sample shop, the program state pointing at it,
// stand-alone mode, recording DOS hooks installed and no shell.
class MasterDataTest : public ServicesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dbPath() const { return path(QStringLiteral("hvdata.mdb")); }
    std::unique_ptr<db::Database> open() const { return db::Database::open(dbPath()); }
    void exec(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // The rows of a statement, each as its fields joined by "|".
    QStringList rows(const QString &sql, const QVariantList &params = {});
    void compatibleMode() { state().gMode = 1; }

    // Shows a widget as the user would see it, active and focused.
    void show(QWidget *w, QSize size = QSize(820, 560));
    // A key pressed where the focus is (the widget itself when the focus is elsewhere).
    void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Text typed into a box: the box is clicked (its text is selected) and the text typed over it.
    void type(QWidget *w, const QString &box, const QString &text);
    void click(QWidget *w, const QString &button);
    QString label(QWidget *w, const QString &name);
    QLineEdit *box(QWidget *w, const QString &name);
    // A grid cell edited as the user does: double-click, type, Enter.
    void editCell(QTableView *grid, int row, int col, const QString &text);
    static void settle();

    RecordingDos m_dos;
    std::unique_ptr<CountingShell> m_shell;
};

} // namespace dk::test
