#include "WriteBack.h"

#include "DosError.h"

#include "database/ProgramState.h"
#include "platform/db/DbError.h"

namespace dk::dos {

bool compatible()
{
    return dk::state().gMode == 1;
}

dk::Outcome writeBack(const std::function<void()> &body)
{
    if (!compatible())
        return dk::Outcome::done();
    try {
        body();
        return dk::Outcome::done();
    } catch (const DosRefusal &r) {
        return dk::Outcome::refused(r.message());
    } catch (const dk::Error &e) {
        return dk::Outcome::failed(e);
    } catch (const std::bad_alloc &) {
        return dk::Outcome::failed(7, QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        return dk::Outcome::failed(51, QStringLiteral("Internal error (%1)").arg(QString::fromLocal8Bit(e.what())));
    }
}

QString runWriteBack(const std::function<void()> &body)
{
    return writeBack(body).message();
}

} // namespace dk::dos
