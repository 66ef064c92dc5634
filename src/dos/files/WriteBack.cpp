#include "WriteBack.h"

#include "DosError.h"
#include "UndoJournal.h"

#include "platform/MemoryRunOut.h"

namespace dk::dos {

namespace {
dk::Outcome outcomeOf(const std::function<void()> &body)
{
    try {
        body();
        return dk::Outcome::done();
    } catch (const DosRefusal &r) {
        return dk::Outcome::refused(r.message());
    } catch (const dk::Error &e) {
        return dk::Outcome::failed(e);
    } catch (const std::bad_alloc &) {
        return dk::Outcome::failed(MemoryRunOut(QStringLiteral("writing the DOS files")));
    } catch (const std::exception &e) {
        return dk::Outcome::failed(51, QStringLiteral("Internal error (%1)").arg(QString::fromLocal8Bit(e.what())));
    }
}
} // namespace

dk::Outcome writeBack(const Context &context, const std::function<void()> &body)
{
    if (!context.compatible)
        return dk::Outcome::done();
    // A write that no journal takes back (a posting's mark, an archive
    // step) lands on no write of a save that is to be taken back: those go
    // first. A failure is the next refresh's to report.
    if (context.db && !UndoJournal::recording()) {
        try {
            undoAbandonedSaves(*context.db, context.folder, false);
        } catch (const std::exception &) {
        }
    }
    return outcomeOf(body);
}

} // namespace dk::dos
