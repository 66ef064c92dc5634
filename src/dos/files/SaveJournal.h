#pragma once

#include "dos/files/DosContext.h"
#include "dos/files/UndoJournal.h"
#include "dos/files/WrittenFiles.h"
#include "platform/Outcome.h"

#include <functional>
#include <optional>

namespace dk::db { class Row; }

namespace dk::dos {

// The DOS writes of one save, made inside its transaction just before its
// commit, noted in a journal that the first write makes (a save that
// writes nothing makes none). Outside compatible mode it only runs the
// writes. Every save that writes the DOS files takes them back this way;
// save() runs the whole of one.
class SaveJournal {
public:
    // context: the DOS folder and mode, and the save's connection, whose
    // transaction is running whenever the writes run.
    explicit SaveJournal(const Context &context);
    ~SaveJournal();
    SaveJournal(const SaveJournal &) = delete;
    SaveJournal &operator=(const SaveJournal &) = delete;

    // Runs writes (the save's write-back, on the context) with each DOS
    // write noted. Abandoned saves' writes are taken back first, so that
    // none of this save's writes goes over them. The journal knows whether
    // the save committed by a row of its own that it adds to the save's
    // transaction; a time-card booking's journal knows it by the MODA row
    // that the booking's transaction wrote (moda). A journal that cannot be
    // made fails the write it was for: writes' outcome, or that failure.
    dk::Outcome run(const std::function<dk::Outcome()> &writes);
    dk::Outcome run(const db::Row &moda, const std::function<dk::Outcome()> &writes);
    // Just before the save's commit: the writes put on the disk, then done
    // when each DOS file they went into still stands under its name (or
    // what stands there holds what they wrote, where they wrote it); else
    // failed in words that name the file (or what the system said of the
    // disk), and the save must not commit.
    dk::Outcome confirm();
    // After the save's transaction: the journal goes when the save was
    // done (committed), and its writes are taken back when not.
    void settle(const dk::Outcome &saved);

    // One save whole: body runs inside one BEGIN IMMEDIATE transaction on
    // the context's connection and makes its DOS writes through the journal
    // it is handed (run), last; the transaction commits when body is done
    // and rolls back when not (an Error thrown is a failure); then the
    // journal settles. Before the commit the writes are confirmed
    // (confirm). The save's outcome.
    static dk::Outcome save(const Context &context, const std::function<dk::Outcome(SaveJournal &)> &body);

private:
    dk::Outcome record(const std::function<UndoJournal *()> &make, const std::function<dk::Outcome()> &writes);

    Context m_context;
    std::optional<UndoJournal> m_journal;
    WrittenFiles m_written;
};

} // namespace dk::dos
