#include "ShopFiles.h"
#include "EngineFiles.h"
#include "PlainFile.h"

#include <cstdlib>

namespace dk::files {

namespace {
// Never destroyed: a write may ask for it as late as the process's end.
ShopFileRule &rule()
{
    static ShopFileRule *const r = new ShopFileRule;
    return *r;
}
} // namespace

QString shopFileAt(const QString &path)
{
    return rule() ? rule()(path) : QString();
}

const QString kUserFilesHelp = QStringLiteral("report-files");

Outcome userFileName(const QString &path, const QString &writing)
{
    // No file the shop's stations use, whoever holds it: the file would take
    // its place for every station. Nor a database open in the program: it
    // would take the name from under the engine. Nor a folder.
    QString what = shopFileAt(path);
    if (what.isEmpty() && engineHolds(path))
        what = QStringLiteral("'%1' is a file the database engine of this program has open").arg(path);
    if (what.isEmpty() && kindReached(path) == NameKind::Folder)
        what = QStringLiteral("'%1' is a folder").arg(path);
    if (what.isEmpty())
        return Outcome::done();
    return Outcome::refused(QStringLiteral("%1: %2 cannot be written in its place. Choose another name.").arg(what, writing))
        .withHelp(kUserFilesHelp);
}

ShopFileRule setShopFileRule(ShopFileRule r)
{
    // The process's end lets go of the rule before what it reads is
    // destroyed: a write from an exit handler or a static object's
    // destructor (the settings' last) asks no rule then.
    static const bool letGoAtExit = std::atexit([] { rule() = {}; }) == 0;
    (void)letGoAtExit;
    return std::exchange(rule(), std::move(r));
}

} // namespace dk::files
