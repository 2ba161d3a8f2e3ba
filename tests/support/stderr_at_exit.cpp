// Loaded into the door with LD_PRELOAD: as the program ends, a line goes to standard
// error, as a runtime that has something to say at exit writes it.
#include <unistd.h>

namespace {

__attribute__((destructor)) void WriteAtExit() {
    static const char line[] = "WRITTEN TO STANDARD ERROR AT EXIT\n";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line, sizeof line - 1);
}

}  // namespace
