#pragma once

namespace dk::viewkit {

// Holds the periodic refresh from the DOS files off while it exists: a save,
// a loader, a refresh or an import that is running (and may let window
// events run) takes one, and a tick that comes meanwhile waits for the next.
class RefreshHold {
public:
    RefreshHold();
    ~RefreshHold();
    RefreshHold(const RefreshHold &) = delete;
    RefreshHold &operator=(const RefreshHold &) = delete;

    // True while a hold exists or a modal dialog runs its own event loop.
    static bool active();
};

} // namespace dk::viewkit
