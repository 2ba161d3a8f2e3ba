// The programs installed as a sysop installs them: `cmake --install` into a scratch
// prefix, and the Debian package that cpack makes of the same files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/call.h"
#include "support/install.h"

namespace {

// Relative paths in byte order, compared as a whole with what FilesUnder finds. A newly installed
// file needs its line here at its sorted place: "tavorell-sysop.1" stands before "tavorell.1"
// because "-" sorts before ".".
const std::vector<std::string> InstalledFiles = {
    "bin/tavorell",
    "bin/tavorell-sysop",
    "bin/tavorell-watch",
    "share/doc/tavorell/README.md",
    "share/man/man1/tavorell-sysop.1",
    "share/man/man1/tavorell-watch.1",
    "share/man/man1/tavorell.1",
    "share/tavorell/VORN.CFG",
    "share/tavorell/VORNBRD.ANS",
    "share/tavorell/VORNINST.ANS",
    "share/tavorell/door.sh",
    "share/tavorell/door32.sh",
};

// Binary mode keeps CR LF and control bytes as they are. A file that cannot be opened gives an
// empty string, not an error.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A regular file that owner, group and others may all run: mode 0755 passes, while 0744 leaves
// 0100 of the 0111 and fails.
bool Executable(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) == 0111;
}

// The name goes to the shell unquoted, so it must be a plain word.
bool Found(const std::string& program) { return RunShell("command -v " + program).Status == 0; }

TEST(Install, EveryProgramPageAndDataFileInItsPlace) {
    ScratchDirectory scratch;
    const std::string prefix = scratch.Path() + "/prefix";
    // `cmake --install` copies what is already built and builds nothing, so the build tree must be
    // complete before this test runs.
    const CommandRun run = RunShell(Quoted(CMAKE_COMMAND) + " --install " + Quoted(TAVORELL_BUILD_DIR) +
                                    " --prefix " + Quoted(prefix));
    ASSERT_EQ(run.Status, 0) << run.Output;
    // Equality of the two lists fails on an extra file as well as on a missing one.
    EXPECT_EQ(FilesUnder(prefix), InstalledFiles);
    for (const char* program : {"bin/tavorell", "bin/tavorell-sysop", "bin/tavorell-watch", "share/tavorell/door.sh",
                                "share/tavorell/door32.sh"})
        EXPECT_TRUE(Executable(prefix + "/" + program)) << program;
    for (const char* name : {"VORN.CFG", "VORNBRD.ANS", "VORNINST.ANS"})
        EXPECT_EQ(FileBytes(prefix + "/share/tavorell/" + name), FileBytes(std::string(TAVORELL_SOURCE_DIR) + "/demo/" + name))
            << name;
    EXPECT_EQ(FileBytes(prefix + "/share/doc/tavorell/README.md"), FileBytes(std::string(TAVORELL_SOURCE_DIR) + "/README.md"));
    // The installed tool runs from its new place.
    const CommandRun help = RunShell(Quoted(prefix + "/bin/tavorell-sysop") + " --help");
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Output.find("init DIR"), std::string::npos) << help.Output;
}

// A checkout's wrappers are run as they are, before any install: git must keep them
// executable, or a BBS gets "permission denied" (exit 126) from each.
TEST(Install, TheWrappersAreExecutableInTheCheckout) {
    for (const char* name : {"door.sh", "door32.sh"})
        EXPECT_TRUE(Executable(std::string(TAVORELL_SOURCE_DIR) + "/share/tavorell/" + name)) << name;
}

// A BBS's command line with a mistake in it ends at the wrapper, with the mistake named,
// before any door starts.
TEST(Install, AWrapperNamesAWrongCommandLine) {
    ScratchDirectory scratch;
    const std::string wrappers = std::string(TAVORELL_SOURCE_DIR) + "/share/tavorell/";
    const std::string missing = scratch.Path() + "/missing";
    // Arguments begins with the wrapper's own name, since it is appended straight to the
    // directory. Status is 2 for a wrong command line and 1 for a directory that is not there.
    struct Case {
        std::string Arguments;
        int Status;
        std::string Says;
    } cases[] = {
        {"door.sh", 2, "usage: door.sh [-d DATADIR] [--remote] NODEDIR [SWITCH...]"},
        {"door.sh -d", 2,
         "door.sh: -d needs a directory; usage: door.sh [-d DATADIR] [--remote] NODEDIR [SWITCH...]"},
        {"door.sh " + Quoted(missing), 1, "door.sh: no node directory " + missing},
        {"door.sh -d " + Quoted(missing) + " " + Quoted(scratch.Path()), 1, "door.sh: no data directory " + missing},
        {"door32.sh -d " + Quoted(scratch.Path()), 2, "usage: door32.sh [-d DATADIR] NODEDIR [SWITCH...]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        // The shell joins the quoted directory and the text after it into one word, so
        // '/src/share/tavorell/' followed by door.sh -d runs door.sh with -d. Starting in the
        // scratch directory makes a stray file with a relative name land where the last check
        // looks.
        const CommandRun run = RunShell("cd " + Quoted(scratch.Path()) + " && " + Quoted(wrappers) + c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Output, c.Says + "\n");
        EXPECT_EQ(FilesUnder(scratch.Path()), std::vector<std::string>{});
    }
}

// Each manual page is sound roff: man formats it without a warning.
TEST(Install, TheManualPagesFormatWithoutWarnings) {
    if (!Found("man")) GTEST_SKIP() << "man is not installed";
    for (const char* page : {"tavorell.1", "tavorell-watch.1", "tavorell-sysop.1"}) {
        const std::string path = std::string(TAVORELL_SOURCE_DIR) + "/man/" + page;
        // The order of the redirections matters: stderr first takes the place of stdout, then the
        // formatted page is thrown away, which leaves the warnings as the output. The other way
        // round both would be lost. The fixed width and locale keep the result the same on every
        // terminal.
        const CommandRun run =
            RunShell("{ MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l " + Quoted(path) + " 2>&1 >/dev/null; }");
        EXPECT_EQ(run.Status, 0) << page;
        EXPECT_EQ(run.Output, "") << page;
    }
}

TEST(Package, TheDebianPackageHoldsTheInstalledFilesAndItsDependencies) {
    if (access(TAVORELL_CPACK, X_OK) != 0 || !Found("dpkg-deb")) GTEST_SKIP() << "cpack or dpkg-deb is not installed";
    ScratchDirectory scratch;
    const CommandRun made = RunShell(Quoted(TAVORELL_CPACK) + " -G DEB --config " + Quoted(std::string(TAVORELL_BUILD_DIR) + "/CPackConfig.cmake") +
                                     " -B " + Quoted(scratch.Path()));
    ASSERT_EQ(made.Status, 0) << made.Output;
    // The star stays outside the quotes so that the shell expands it to the architecture. With no
    // such package ls fails, and the status tells it.
    const CommandRun found = RunShell("ls " + Quoted(scratch.Path()) + "/tavorell_1.70_*.deb");
    ASSERT_EQ(found.Status, 0) << found.Output;
    const std::string package = found.Output.substr(0, found.Output.find('\n'));

    const CommandRun listing = RunShell("dpkg-deb -c " + Quoted(package));
    ASSERT_EQ(listing.Status, 0) << listing.Output;
    for (const std::string& file : InstalledFiles) {
        // The blank before and the line end after make the match exact: without the line end
        // "bin/tavorell" would also be found in "bin/tavorell-sysop".
        const size_t at = listing.Output.find(" ./usr/" + file + "\n");
        ASSERT_NE(at, std::string::npos) << file << " is not in the package:\n" << listing.Output;
        // Back to the start of the file's line, where the mode stands. On the first line rfind
        // gives npos, and adding 1 wraps it to 0, the right start there too.
        const size_t line = listing.Output.rfind('\n', at) + 1;
        const bool program = file.starts_with("bin/") || file.ends_with(".sh");
        EXPECT_EQ(listing.Output.substr(line, 10), program ? "-rwxr-xr-x" : "-rw-r--r--") << file;
    }

    // Asked for two fields, dpkg-deb puts the name before each value, which the check of "Package:
    // tavorell" relies on.
    const CommandRun fields = RunShell("dpkg-deb -f " + Quoted(package) + " Package Depends");
    ASSERT_EQ(fields.Status, 0) << fields.Output;
    EXPECT_NE(fields.Output.find("Package: tavorell\n"), std::string::npos) << fields.Output;
    for (const char* needed : {"libc6", "util-linux"})
        EXPECT_NE(fields.Output.find(needed), std::string::npos) << needed << " is not declared:\n" << fields.Output;
}

}  // namespace
