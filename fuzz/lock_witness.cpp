// A witness of every change a whole call makes to the data files: the system's calls
// that change a file (open for writing, rename, unlink, truncate) are taken over in the
// whole-call targets, and one that touches a game file, the history file or MAINT.DAT
// (or a temporary file of one) while the door runs must find the door holding the data
// directory's lock alone. The targets' own writes (another node's, a damage) are made
// with the witness looking away.
#include "lock_witness.h"

#include <fcntl.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "platform/dirlock.h"

namespace {

bool Watching = false;

bool SameLetters(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n) == 0; }

// VORN<n>.DAT, VORNHIST.DAT, MAINT.DAT, and the hidden temporary files written for them.
bool IsDataFile(const char* path) {
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    if (name[0] == '.') ++name;
    return SameLetters(name, "MAINT.DAT", 9) || (SameLetters(name, "VORN", 4) && std::strlen(name) >= 8 &&
                                                 (SameLetters(name + 4, "HIST.DAT", 8) ||
                                                  ((name[4] >= '0' && name[4] <= '9') && std::strstr(name, ".DAT"))));
}

void Witness(const char* path) {
    if (!Watching || !path || !IsDataFile(path)) return;
    if (!DirectoryLockedExclusive()) {
        char what[300];
        std::snprintf(what, sizeof what, "a data file changed without the lock: %s", path);
        FuzzFailure(what, __FILE__, __LINE__);
    }
}

}  // namespace

void WatchDataChanges(bool on) { Watching = on; }

LookAway::LookAway() : Was(Watching) { Watching = false; }
LookAway::~LookAway() { Watching = Was; }

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) Witness(path);
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

int rename(const char* from, const char* to) {
    Witness(to);
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned int flags) {
    Witness(to);
    return static_cast<int>(syscall(SYS_renameat2, fromDirectory, from, toDirectory, to, flags));
}

int unlink(const char* path) {
    Witness(path);
    return static_cast<int>(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

int truncate(const char* path, off_t length) {
    Witness(path);
    return static_cast<int>(syscall(SYS_truncate, path, length));
}

}  // extern "C"
