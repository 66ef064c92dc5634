#pragma once

#include "QtPrinters.h"
#include "RecordingShell.h"
#include "ShopTest.h"
#include "WidgetDriver.h"

#include "shop/masterdata/DosHooks.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

class QTableView;

namespace dk::test {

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
// stand-alone mode, the material markup loaded, recording DOS hooks
// installed and no shell.
class MasterDataTest : public ShopTest, public WidgetDriver {
protected:
    MasterDataTest() : WidgetDriver(QSize(820, 560)) {}
    void SetUp() override;
    void TearDown() override;

    // Text typed into a box: the box is clicked (its text is selected) and the text typed over it.
    void type(QWidget *w, const QString &box, const QString &text);
    // A grid cell edited as the user does: double-click, type, Enter.
    void editCell(QTableView *grid, int row, int col, const QString &text);

    RecordingDos m_dos;
    std::unique_ptr<RecordingShell> m_shell;
};

} // namespace dk::test
