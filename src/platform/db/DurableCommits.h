#pragma once

namespace dk::db {

class Database;

// For its life, each commit on the connection reaches the disk before the
// commit returns, so that a step that counts on the commit (a posting's
// next step, the removal of a save's journal of DOS writes) comes after it
// on the disk too. The write-ahead log otherwise syncs only at checkpoints.
// The connection's own setting comes back afterwards. Made outside any
// transaction: the engine changes the setting only there.
class DurableCommits {
public:
    explicit DurableCommits(Database &db);
    ~DurableCommits();
    DurableCommits(const DurableCommits &) = delete;
    DurableCommits &operator=(const DurableCommits &) = delete;

private:
    Database &m_db;
    int m_before = -1; // the setting to come back; -1: it was not changed
};

} // namespace dk::db
