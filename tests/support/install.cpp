/*
 * Runs shell commands and uses them to install the build into a prefix, unless the environment
 * names an installed tree; it also lists the files found there.
 */
#include "support/install.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

CommandRun RunShell(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, n);
    const int status = pclose(pipe);
    // A command killed by a signal has no exit status and gives -1.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
    // reopens: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string InstalledPrefix(const std::string& prefix, std::string& failure) {
    // A variable set to nothing counts as unset.
    if (const char* installed = std::getenv("TAVORELL_INSTALLED"); installed && *installed) return installed;
    const CommandRun run =
        RunShell(Quoted(CMAKE_COMMAND) + " --install " + Quoted(TAVORELL_BUILD_DIR) + " --prefix " + Quoted(prefix));
    if (run.Status == 0) return prefix;
    failure = "cmake --install failed:\n" + run.Output;
    return {};
}

std::vector<std::string> FilesUnder(const std::string& directory) {
    std::vector<std::string> files;
    // The walk does not enter linked directories, so such a link is listed as an entry itself.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory))
        if (!entry.is_directory() || entry.is_symlink()) files.push_back(fs::relative(entry.path(), directory));
    std::sort(files.begin(), files.end());
    return files;
}
