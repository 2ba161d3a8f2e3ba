// Temporary files left behind by doors that were killed in the middle of replacing a
// file: a door that starts removes those of dead processes of its own host.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/wholefile.h"
#include "support/call.h"
#include "support/records.h"

namespace {

namespace fs = std::filesystem;

// The number of a process that has ended (and that nothing has had time to reuse).
pid_t DeadProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

std::string ThisHost() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return HostNameForFiles(host);
}

TEST(LeftTemporaryFiles, ThoseOfDeadProcessesOfThisHostGoWhenADoorStarts) {
    ScratchDirectory dir;
    const std::string host = ThisHost(), dead = std::to_string(DeadProcess()), live = std::to_string(getppid());
    fs::create_directory("node");
    fs::create_directory("text");
    dir.Write("node/DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
    dir.Write("MAINT.DAT", MaintainedForCalls());
    dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 100));
    ASSERT_EQ(symlink("text/stats.ans", "STATS.ANS"), 0);
    struct Left {
        std::string Name;
        bool Stays;
    } left[] = {
        {".VORN7.DAT." + host + "." + dead + ".tmp", false},
        {".VornHist.Dat." + host + "." + dead + ".tmp", false},
        {".VORN7.DAT." + host + "." + live + ".tmp", true},     // its door is still writing it
        {".VORN7.DAT.otherhost." + dead + ".tmp", true},        // a door of another machine on the share
        {".VORN7.DAT." + dead + ".tmp", true},                  // not named as the door names them
        {"node/.SCREEN.IMG." + host + "." + dead + ".tmp", false},  // the node's screen images
        {"text/.stats.ans." + host + "." + dead + ".tmp", false},   // beside the table the link leads to
        {"text/.news.ans." + host + "." + dead + ".tmp", true},     // the BBS's own file there
    };
    for (const Left& file : left) dir.Write(file.Name, "half");
    setenv("TAVORELL_DROPDIR", (dir.Path() + "/node").c_str(), 1);
    // Looked at when the door first waits for the caller, before anything is written.
    bool looked = false;
    CallResult call = RunCall({"-S"}, {RunCheck([&] {
                                           looked = true;
                                           for (const Left& file : left)
                                               EXPECT_EQ(dir.Has(file.Name), file.Stays) << file.Name;
                                       }),
                                       Caller("c"), Caller("q")});
    unsetenv("TAVORELL_DROPDIR");
    EXPECT_TRUE(call.Ended);
    EXPECT_TRUE(looked);
    for (const Left& file : left) EXPECT_EQ(dir.Has(file.Name), file.Stays) << file.Name;
}

}  // namespace
