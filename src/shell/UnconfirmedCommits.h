#pragma once

namespace dk::shell {

// A commit the disk did not confirm after it was made (db::CommitOnTheDisk)
// is written to the error log at once and told in a box once the window's
// thread is free again: the operation that made it goes on as done, and
// what several commits of one operation met is told in one box.
void tellUnconfirmedCommitsInBoxes();

} // namespace dk::shell
