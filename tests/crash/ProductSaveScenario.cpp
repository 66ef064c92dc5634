// product FOLDER [N]: a station's Products view in a shop where an older
// save split product 07: PROD holds it as 7, and Product.dat holds its
// record twice (an edit of that save appended the second). The station saves
// as a user keys it: product 7's description changed (the file rewritten
// whole, one record of 07 left in it), a new product 42, then product 07
// deleted. N: only the first N saves.
#include "Scenarios.h"
#include "ViewKeys.h"

#include "masterdata/ProductsView.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QFile>
#include <cstdio>

namespace dk::crashchild {

namespace {
// The split an older save left, put in place before the station starts.
bool splitProduct7(const QString &folder)
{
    db::Database::open(folder + QStringLiteral("data/hvdata.mdb"))
        ->exec(QStringLiteral("INSERT INTO PROD (PRODUCTID, \"DESC\") VALUES ('7', 'Walk tags two')"));
    QFile f(folder + QStringLiteral("dos/Product.dat"));
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray file = f.readAll();
    file.replace(0, 2, QByteArray::number(file.left(2).toInt() + 2).rightJustified(2, '0'));
    for (const char *desc : {"Walk tags", "Walk tags two"})
        file += (QByteArray("07 ") + desc).leftJustified(43, ' ');
    return f.seek(0) && f.write(file) == file.size() && f.flush();
}

int saveProducts(const ChildArgs &a)
{
    if (!splitProduct7(a.folder)) {
        std::fprintf(stderr, "crash_child: the split product could not be put in place\n");
        return 1;
    }
    return saveInTurn(a, [] { return std::make_unique<masterdata::ProductsView>(); },
                      {[](viewkit::MaintenanceView *v) {
                           pressKey(v, Qt::Key_End); // 7
                           pressKey(v, Qt::Key_F2);
                           pressKey(v, Qt::Key_Tab);
                           typeHere(QStringLiteral("Walk labels"));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           pressKey(v, Qt::Key_Insert);
                           typeHere(QStringLiteral("42"));
                           pressKey(v, Qt::Key_Tab);
                           typeHere(QStringLiteral("Guest tags"));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           // The question before the delete answered Yes, as the user does.
                           static test::ScriptedPrompter answers;
                           answers.answer(Prompter::Answer::Yes);
                           installPrompter(&answers);
                           pressKey(v, Qt::Key_End);
                           pressKey(v, Qt::Key_PageUp); // 07
                           pressKey(v, Qt::Key_D, Qt::AltModifier);
                       }});
}
} // namespace

DK_CRASH_SCENARIO("product", saveProducts);

} // namespace dk::crashchild
