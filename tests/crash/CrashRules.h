#pragma once

// The rules of the operations the crash tests kill, for the tests that cut
// the power under them too.

#include "CrashHarness.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace dk::test::crash {

// What the saves change: the rows of the tables (their keys left out,
// since a save taken back may leave other numbers), and every byte of the
// DOS files, with the database's own check when it finds anything.
QStringList shopState(const QString &folder, const QStringList &tables);

// A scenario of saves (its first argument: how many) whose rule is that the
// shop is as after some number of its whole saves, each followed by a start,
// in the rows of the tables given (their keys left out) and in every byte
// of the DOS folder; also, when given, adds what else must hold.
CrashCase wholeSaves(const QString &scenario, int saves, const QStringList &tables,
                     const std::function<QStringList(const QString &folder)> &also = {});
// The labour-line editor's rule beside that: each employee's minutes agree
// with the day files, and a line moved stands once.
QStringList labourLineHolds(const QString &folder);

// The posting ("post" with args) in mode: each job wholly posted or wholly as
// it was, no posting left pending.
CrashCase postingCase(const QString &name, Mode mode, const QStringList &args);

// Each job of the shop wholly archived or wholly live, as the database
// holds it, in the database and the DOS files alike: a job the register no
// longer holds is in the archive with every line, out of "job.log", in
// "Job.his" once and its detail file moved to ".his"; any other job as it was.
QStringList archivedOrLive(const QString &folder, Mode mode);

} // namespace dk::test::crash
