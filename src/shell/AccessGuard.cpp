#include "AccessGuard.h"

namespace dk::shell {

namespace {
AccessAsker &asker()
{
    static AccessAsker a;
    return a;
}
} // namespace

void installAccessAsker(AccessAsker a)
{
    asker() = std::move(a);
}

bool askAccess(AccessLevel level)
{
    return asker() ? asker()(level) : false;
}

} // namespace dk::shell
