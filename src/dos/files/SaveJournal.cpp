#include "SaveJournal.h"
#include "DosError.h"
#include "WriteBack.h"

#include "platform/MemoryRunOut.h"
#include "platform/db/Database.h"
#include "platform/db/DurableCommits.h"

#include <QFileInfo>

namespace dk::dos {

SaveJournal::SaveJournal(const Context &context) : m_context(context) {}

SaveJournal::~SaveJournal() = default;

dk::Outcome SaveJournal::run(const std::function<dk::Outcome()> &writes)
{
    return record([this] { return &m_journal.emplace(*m_context.db, m_context.folder); }, writes);
}

dk::Outcome SaveJournal::run(const db::Row &moda, const std::function<dk::Outcome()> &writes)
{
    return record([this, &moda] { return &m_journal.emplace(*m_context.db, moda, m_context.folder); }, writes);
}

dk::Outcome SaveJournal::record(const std::function<UndoJournal *()> &make, const std::function<dk::Outcome()> &writes)
{
    if (!m_context.compatible || !m_context.db)
        return writes();
    // With no DOS folder known there is nothing to write to or take back from.
    if (dk::Outcome known = dosFolderKnown(m_context); !known.ok())
        return known;
    // What the next refresh would take back goes first: none of this
    // save's writes lands on a write that is to go. A failure here is the
    // next refresh's to report.
    if (!m_journal)
        undoAbandonedSaves(*m_context.db, m_context.folder);
    UndoJournal::Recording recording([this, &make]() -> UndoJournal * { return m_journal ? &*m_journal : make(); });
    WrittenFiles::Watch watch(m_written);
    return writes();
}

dk::Outcome SaveJournal::confirm()
{
    // The writes on the disk before the commit counts on them, and before
    // the journal notes them as made.
    try {
        m_written.syncToDisk();
    } catch (const Error &e) {
        return dk::Outcome::failed(e);
    }
    const QStringList replaced = m_written.notUnderTheirNames();
    if (replaced.isEmpty()) {
        if (m_journal) {
            try {
                m_journal->writtenOnDisk();
            } catch (const Error &) {
                // A write not noted as made is judged by what its file holds.
            }
        }
        return dk::Outcome::done();
    }
    if (m_journal) {
        for (const QString &path : replaced) {
            try {
                m_journal->notUnderItsName(QFileInfo(path).fileName());
            } catch (const Error &) {
                // Taken back from the file under its name as usual.
            }
        }
    }
    return dk::Outcome::failed(DosError(err::PathFileAccess, WrittenFiles::replacedWords(replaced.first())));
}

void SaveJournal::settle(const dk::Outcome &saved)
{
    if (!m_journal)
        return;
    // A commit the disk did not confirm (CommitOnTheDisk.h) is made, and a
    // power cut could still take it back: its journal stays, as a killed
    // station leaves it, for the next refresh or start, which knows by the
    // journal's row whether the commit is there, and takes the writes back
    // only where it is not.
    if (!saved.ok())
        m_journal->takeBack();
    else if (!m_context.db->commitUnconfirmed())
        m_journal->finish();
    m_journal.reset();
}

dk::Outcome SaveJournal::save(const Context &context, const std::function<dk::Outcome(SaveJournal &)> &body)
{
    SaveJournal journal(context);
    const dk::Outcome saved = [&] {
        try {
            // A journal of DOS writes goes once the commit is on the disk: a
            // commit the disk lost would leave DOS writes no journal takes
            // back. The engine sets that before the transaction begins.
            std::optional<db::DurableCommits> durable;
            if (context.compatible && context.db->transactionDepth() == 0)
                durable.emplace(*context.db);
            db::Transaction t(*context.db);
            if (dk::Outcome o = body(journal); !o.ok())
                return o; // the transaction rolls back
            if (dk::Outcome o = journal.confirm(); !o.ok())
                return o;
            t.commit();
        } catch (const Error &e) {
            return dk::Outcome::failed(e);
        } catch (const std::bad_alloc &) {
            // Every kind of save comes this way, stand-alone too.
            return dk::Outcome::failed(MemoryRunOut(context.compatible ? QStringLiteral("saving the change and writing it to the DOS files")
                                                                       : QStringLiteral("saving the change")));
        }
        return dk::Outcome::done();
    }();
    journal.settle(saved);
    return saved;
}

} // namespace dk::dos
