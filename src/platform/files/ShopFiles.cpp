#include "ShopFiles.h"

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
