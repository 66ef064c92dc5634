#include "WriteBack.h"

#include "DosError.h"
#include "UndoJournal.h"
#include "WrittenFiles.h"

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

QString dosFolderUnknownText()
{
    return QStringLiteral("The DOS data folder is not known in this run: compatible mode was turned on while Dravick ran "
                          "stand-alone. Close Dravick and start it again: as it starts it asks for the DOS folder (or takes "
                          "the one given before).");
}

dk::Outcome dosFolderKnown(const Context &context)
{
    if (!context.compatible || !context.folder.isEmpty())
        return dk::Outcome::done();
    return dk::Outcome::refused(QStringLiteral("Nothing was changed. ") + dosFolderUnknownText() +
                                QStringLiteral(" Then do this again."));
}

dk::Outcome writeBack(const Context &context, const std::function<void()> &body)
{
    if (!context.compatible)
        return dk::Outcome::done();
    if (dk::Outcome known = dosFolderKnown(context); !known.ok())
        return known;
    // A write that no journal takes back (a posting's mark, an archive
    // step) lands on no write of a save that is to be taken back: those go
    // first. A failure is the next refresh's to report.
    if (context.db && !UndoJournal::recording()) {
        try {
            undoAbandonedSaves(*context.db, context.folder, false);
        } catch (const std::exception &) {
        }
    }
    if (UndoJournal::recording())
        return outcomeOf(body); // the save confirms its writes before it commits
    // A write no save's journal notes (a posting's mark, an archive step)
    // is confirmed at once: it stands under the file's name, or it fails.
    WrittenFiles written;
    return outcomeOf([&] {
        {
            WrittenFiles::Watch watch(written);
            body();
        }
        written.check();
    });
}

} // namespace dk::dos
