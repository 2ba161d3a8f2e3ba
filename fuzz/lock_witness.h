// A witness that no data file changes without the data directory's lock, for the
// whole-call targets, which link it in (it takes over the system's calls that change
// files).
#pragma once

// On while the door runs a call.
void WatchDataChanges(bool on);

// The target's own writes, for the length of a scope.
struct LookAway {
    LookAway();
    ~LookAway();
    LookAway(const LookAway&) = delete;
    LookAway& operator=(const LookAway&) = delete;
    bool Was;
};
