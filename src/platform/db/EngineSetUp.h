#pragma once

namespace dk::db {

// Sets the database engine up, once, before its first connection (each
// connection and each hold of a file calls it):
//   - its page caches take memory a page at a time as they need it;
//   - no file it opens can make it wait: a FIFO put under the name of a
//     file it opens (the database, its rollback journal, its log, a copy
//     of a run's) is opened without waiting for a writer or reader, and
//     refused, so that the open fails as for a file that cannot be opened
//     and the caller can say what stands there;
//   - every file it opens and closes is told to the files layer
//     (files::engineOpened), which opens none of them: a descriptor of the
//     program's own, closed, would drop the engine's locks on the file;
//   - a path that reaches into a folder a run holds through its descriptor
//     ("/proc/self/fd/<n>/<name>", files::HeldFolder) is kept as it is: the
//     engine does not turn it back into the folder's name, and each of its
//     system calls on a name there (open, look at, remove) takes the
//     folder's descriptor and the name in it, so the file and the journal,
//     log, index and temporary files it keeps beside it are all reached
//     through that descriptor, whatever stands under the folder's name
//     meanwhile, and whether or not the system shows descriptors as paths.
void setUpEngine();

} // namespace dk::db
