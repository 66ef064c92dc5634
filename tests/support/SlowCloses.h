#pragma once

#include <QString>

#include <memory>
#include <string>

namespace dk::test {

// Something another part of the process (a library's thread) has open and
// closes, whose close waits until the test lets it end, as closes wait on a
// desktop: a stream written out into a pipe whose reader takes its time, a
// stream written out into a file whose write stalls (a network share that
// stops answering), a socket that lingers until its peer has read what it
// sent.
class SlowClose {
public:
    virtual ~SlowClose() = default;
    // Why it could not be made (the system does not let the test), or "".
    std::string unmade;
    // The close, as the library makes it (fclose or close): it waits until
    // release() is called from another thread. What the close returned.
    virtual int close() = 0;
    virtual void release() = 0;
};

std::unique_ptr<SlowClose> streamOnAPipeNotRead();
// The file is made in folder; its write stalls on the stream's buffer,
// whose memory the system gives only when the test lets it (userfaultfd).
std::unique_ptr<SlowClose> streamOnAFileWhoseWriteStalls(const QString &folder);
std::unique_ptr<SlowClose> socketLingeringUntilRead();

} // namespace dk::test
