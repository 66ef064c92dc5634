// Renders the "Refresh Data" dialog to PNG files, so that it can be looked
// at: dos_import_render <folder>.
#include "dos/import/RefreshDataDialog.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    dk::dosimport::RefreshDataDialog dlg;
    dlg.show();
    QTest::qWait(50);
    dlg.grab().save(out + QStringLiteral("/RefreshDataDialog.png"));
    dlg.lstData->item(1)->setCheckState(Qt::Checked);
    dlg.resize(520, 360);
    QTest::qWait(50);
    dlg.grab().save(out + QStringLiteral("/RefreshDataDialog-large.png"));
    return 0;
}
