/*
 * Keeps the installed asker and code reader in function-local statics; installing again replaces
 * the previous one, and calls made with none installed refuse access or do nothing.
 */
#include "AccessGuard.h"

namespace dk::shell {

namespace {
AccessAsker &asker()
{
    static AccessAsker a;
    return a;
}
AccessCodeReader &reader()
{
    static AccessCodeReader r;
    return r;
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

void installAccessCodeReader(AccessCodeReader r)
{
    reader() = std::move(r);
}

void runAccessCodeReader()
{
    if (reader())
        reader()();
}

} // namespace dk::shell
