// What a file or lock step came to. The reason a step failed travels in its result, up
// through every layer to the one that logs or shows it: errno would not survive the
// calls made in between (a close, an undo, a log line).
#pragma once
#include <cerrno>

struct [[nodiscard]] FileResult {
    int Error = 0;        // 0: done; otherwise the system's error number saying why not
    long long Bytes = 0;  // a read: the bytes there were; a write: those that reached the file
    explicit operator bool() const { return Error == 0; }
};

// A step that has just failed, by the error the system gave it (never 0: a failure with
// no reason recorded is an I/O error).
inline FileResult StepFailed() { return FileResult{errno != 0 ? errno : EIO}; }
inline FileResult StepFailed(int error) { return FileResult{error}; }
