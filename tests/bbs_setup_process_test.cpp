// A sysop's first day, as the README tells it: the programs installed, the data directory
// made with tavorell-sysop init, and then a caller of each BBS the README has a recipe
// for, started by that recipe's command line through the installed wrapper and door. A
// stand-in for the BBS writes the drop file as that BBS does and hands the door the
// caller as it would: on standard input and output, on a socket, or on a serial line.
// Each command is the README's own, checked word for word, with only the installed
// prefix, the data directory and the BBS's placeholders put in.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/call.h"
#include "support/install.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int SocketHandle = 20;

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Replace(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// A real drop file kept beside the project, or empty when the checkout has none.
std::string RealDropFile(const std::string& name) { return FileBytes(std::string(TAVORELL_DROPFILES) + "/" + name); }

// How the BBS hands the door its caller.
enum class Handover { StandardIo, Socket, SerialLine };

struct Recipe {
    const char* Bbs;
    std::vector<std::string> ReadmeText;  // the README's lines the command comes from
    std::string Command;                  // the command line the BBS runs
    std::string Placeholder;              // the BBS's code for the node directory in it
    std::string NodeAs;                   // what the BBS puts there: "dir" or the drop file's name
    std::string DropFile, DropBytes;
    Handover Caller;
    const char* Name;  // the caller, as the door shows him in the tables
};

std::vector<Recipe> Recipes() {
    return {
        {"Synchronet with DOOR32.SYS", {"`/usr/share/tavorell/door32.sh %n`"}, "/usr/share/tavorell/door32.sh %n",
         "%n", "dir", "DOOR32.SYS", Door32Sys(2, std::to_string(SocketHandle), "Synchronet BBS 3.19"),
         Handover::Socket, "Ann Lee"},
        {"Mystic with DOOR32.SYS", {"`/usr/share/tavorell/door32.sh %P`"}, "/usr/share/tavorell/door32.sh %P", "%P",
         "dir", "DOOR32.SYS", Door32Sys(2, std::to_string(SocketHandle), "Mystic 1.12 A47"), Handover::Socket,
         "Ann Lee"},
        {"Synchronet", {"`/usr/share/tavorell/door.sh %n`"}, "/usr/share/tavorell/door.sh %n", "%n", "dir",
         "DOOR.SYS", DoorSys("COM1:", "BOB STONE", 60), Handover::StandardIo, "Bob Stone"},
        {"Mystic", {"`/usr/share/tavorell/door.sh %P`"}, "/usr/share/tavorell/door.sh %P", "%P", "dir", "DOOR.SYS",
         RealDropFile("door.sys-mystic-1"), Handover::StandardIo, "Dexter Cellfish"},
        {"ENiGMA",
         {"    cmd: /usr/share/tavorell/door.sh\n", "    args: [ \"--remote\", \"{dropFilePath}\" ]\n"},
         "/usr/share/tavorell/door.sh --remote {dropFilePath}", "{dropFilePath}", "DOOR.SYS", "DOOR.SYS",
         DoorSys("COM0:", "CY ODD", 60), Handover::StandardIo, "Cy Odd"},
        {"WWIV", {"`/usr/share/tavorell/door.sh <instance temp dir> -W`"},
         "/usr/share/tavorell/door.sh <instance temp dir> -W", "<instance temp dir>", "dir", "CHAIN.TXT",
         RealDropFile("chain.txt-wwiv4-1"), Handover::StandardIo, "Antonin Artaud"},
        {"a real serial modem line", {"`env TAVORELL_COM1=/dev/ttyS0 /usr/share/tavorell/door.sh <node dir>`"},
         "env TAVORELL_COM1=/dev/ttyS0 /usr/share/tavorell/door.sh <node dir>", "<node dir>", "dir", "DOOR.SYS",
         DoorSys("COM1:", "DI MAX", 60), Handover::SerialLine, "Di Max"},
    };
}

// The caller's end of whatever the BBS handed the door.
struct CallerEnd {
    int Fd = -1;
    std::string Received;

    bool ReadUntil(const std::string& text, double seconds = 10) {
        const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!Shows(text)) {
            if (Clock::now() > end) return false;
            pollfd p{Fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(Fd, buffer, sizeof buffer);
            if (n <= 0) {
                usleep(50 * 1000);  // the door has gone: do not spin
                continue;
            }
            Received.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    bool Shows(const std::string& text) const { return ScreenShows(CallerView(Received), text); }
    void Type(const std::string& keys) const {
        ASSERT_EQ(write(Fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
};

bool AnyNodeSocket(const std::string& directory) {
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename();
        if (name.starts_with("NODE") && name.ends_with(".SOCK")) return true;
    }
    return false;
}

uid_t OwnerOf(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

class BbsSetup : public ::testing::Test {
protected:
    void SetUp() override {
        // The BBS's user must reach the installed programs and the directories below.
        chmod(scratch.Path().c_str(), 0755);
        std::string failure;
        prefix = InstalledPrefix(scratch.Path() + "/prefix", failure);
        ASSERT_FALSE(prefix.empty()) << failure;
        readme = FileBytes(prefix + "/share/doc/tavorell/README.md");
        ASSERT_FALSE(readme.empty());
        owner = geteuid() == 0 ? 4242 : geteuid();
        data = scratch.Path() + "/data";

        // The README's step that makes the data directory, for the BBS's user.
        const std::string init = "tavorell-sysop init /var/lib/tavorell --owner bbs";
        ASSERT_NE(readme.find("    " + init + "\n"), std::string::npos) << "the README no longer says: " << init;
        std::string command = init;
        Replace(command, "tavorell-sysop", prefix + "/bin/tavorell-sysop");
        Replace(command, "/var/lib/tavorell", data);
        // A user of no name stands in for bbs; only root can give the files away.
        Replace(command, "--owner bbs", geteuid() == 0 ? "--owner " + std::to_string(owner) : "");
        const CommandRun made = RunShell(command);
        ASSERT_EQ(made.Status, 0) << command << "\n" << made.Output;
    }

    // The recipe's command as the stand-in runs it: the installed prefix for /usr, the
    // scratch data directory named to the wrapper (its own default is /var/lib/tavorell),
    // and the BBS's node directory or drop file for its placeholder.
    std::string CommandOf(const Recipe& recipe, const std::string& node) const {
        std::string command = recipe.Command;
        Replace(command, "/usr/", prefix + "/");
        Replace(command, "door.sh ", "door.sh -d " + Quoted(data) + " ");
        Replace(command, "door32.sh ", "door32.sh -d " + Quoted(data) + " ");
        Replace(command, recipe.Placeholder, Quoted(recipe.NodeAs == "dir" ? node : node + "/" + recipe.NodeAs));
        return command;
    }

    // One call of the recipe's BBS: the display choice, the main menu, and Q.
    void Call(const Recipe& recipe, bool bbsAsRoot = false) {
        SCOPED_TRACE(recipe.Bbs);
        for (const std::string& text : recipe.ReadmeText)
            ASSERT_NE(readme.find(text), std::string::npos) << "the README no longer says: " << text;
        ASSERT_FALSE(recipe.DropBytes.empty()) << "no drop file for " << recipe.Bbs;

        const std::string node = scratch.Path() + "/node-" + std::to_string(++nodes);
        ASSERT_TRUE(fs::create_directory(node));
        std::ofstream(node + "/" + recipe.DropFile, std::ios::binary) << recipe.DropBytes;
        ASSERT_EQ(lchown(node.c_str(), owner, owner), 0);
        ASSERT_EQ(lchown((node + "/" + recipe.DropFile).c_str(), owner, owner), 0);

        std::string command = CommandOf(recipe, node);
        DoorStart start{node, {"-c", command}};
        start.Program = "/bin/sh";
        if (geteuid() == 0 && !bbsAsRoot) start.RunAs = owner;
        CallerEnd caller;
        int socketEnds[2] = {-1, -1};
        int lineMaster = -1, lineSlave = -1;
        switch (recipe.Caller) {
            case Handover::StandardIo: break;
            case Handover::Socket:
                ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socketEnds), 0);
                caller.Fd = socketEnds[0];
                start.Handle = socketEnds[1];
                start.HandleNumber = SocketHandle;
                start.PtyIsTerminal = false;
                break;
            case Handover::SerialLine:
                ASSERT_EQ(openpty(&lineMaster, &lineSlave, nullptr, nullptr, nullptr), 0);
                fcntl(lineMaster, F_SETFD, FD_CLOEXEC);
                fcntl(lineSlave, F_SETFD, FD_CLOEXEC);
                fchown(lineSlave, owner, owner);  // the BBS's user may open his modem
                caller.Fd = lineMaster;
                Replace(command, "/dev/ttyS0", ttyname(lineSlave));
                start.Arguments = {"-c", command};
                break;
        }
        DoorProcess door;
        StartDoor(door, start);
        if (socketEnds[1] >= 0) close(socketEnds[1]);
        if (caller.Fd < 0) caller.Fd = door.Master;

        EXPECT_TRUE(caller.ReadUntil("Choice: ")) << command << "\n" << door.Piped << caller.Received;
        caller.Type("c");
        EXPECT_TRUE(caller.ReadUntil("Quit to BBS")) << command << "\n" << door.Piped;
        // A remote call: the node is offered to the operator's watcher.
        EXPECT_TRUE(AnyNodeSocket(data)) << "the call runs as a local one";
        caller.Type("q");
        EXPECT_TRUE(caller.ReadUntil("I hope you enjoyed your stay"));
        EXPECT_TRUE(ExitedWithZero(door.Wait(10))) << door.Piped;
        for (int fd : {socketEnds[0], lineMaster, lineSlave})
            if (fd >= 0) close(fd);

        // The caller is a player now, and nothing went wrong on the way.
        EXPECT_NE(FileBytes(data + "/VORNHIST.DAT").find(recipe.Name), std::string::npos);
        EXPECT_NE(FileBytes(data + "/RANKINGS.ASC").find(recipe.Name), std::string::npos);
        EXPECT_EQ(FileBytes(data + "/VORNERR.LOG"), "");
    }

    ScratchDirectory scratch;
    std::string prefix, readme, data;
    uid_t owner = 0;
    int nodes = 0;
};

TEST_F(BbsSetup, TheDataDirectoryIsTheBbsUsersWithTheDemoFiles) {
    EXPECT_EQ(FilesUnder(data), (std::vector<std::string>{"VORN.CFG", "VORN.LCK", "VORNBRD.ANS", "VORNERR.LOG",
                                                          "VORNINST.ANS"}));
    for (const std::string& name : FilesUnder(data)) EXPECT_EQ(OwnerOf(data + "/" + name), owner) << name;
    EXPECT_EQ(OwnerOf(data), owner);
    EXPECT_EQ(FileBytes(data + "/VORNBRD.ANS"), FileBytes(prefix + "/share/tavorell/VORNBRD.ANS"));
}

TEST_F(BbsSetup, EachBbsRecipeBringsItsCallerToTheMenuAndBack) {
    std::string untried;  // recipes whose BBS's real drop file this machine lacks
    for (const Recipe& recipe : Recipes()) {
        if (recipe.DropBytes.empty()) {
            untried += std::string(untried.empty() ? "" : ", ") + recipe.Bbs;
            continue;
        }
        Call(recipe);
    }
    // Every file the calls made is the BBS user's.
    for (const std::string& name : FilesUnder(data)) EXPECT_EQ(OwnerOf(data + "/" + name), owner) << name;
    if (!untried.empty()) GTEST_SKIP() << "no real drop files at " << TAVORELL_DROPFILES << " for " << untried;
}

// ENiGMA writes COM0: for a caller it hands over on standard input and output: the
// wrapper makes his call a remote one, in the drop file itself.
TEST_F(BbsSetup, EnigmasDropFileSaysCom1OnceTheWrapperHasSeenIt) {
    const Recipe enigma = Recipes()[4];
    ASSERT_STREQ(enigma.Bbs, "ENiGMA");
    Call(enigma);
    EXPECT_TRUE(FileBytes(scratch.Path() + "/node-1/DOOR.SYS").starts_with("COM1:\r\n"));
}

// A BBS run as root starts the wrapper as root: the door runs as the data directory's
// owner all the same, and every file it makes is his, so that the next node, run as the
// BBS's user, can write them.
TEST_F(BbsSetup, AWrapperStartedAsRootRunsTheDoorAsTheDataDirectorysOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    Call(Recipes()[2], true);
    for (const std::string& name : FilesUnder(data)) EXPECT_EQ(OwnerOf(data + "/" + name), owner) << name;
    EXPECT_TRUE(fs::exists(data + "/VORNHIST.DAT"));
    EXPECT_TRUE(fs::exists(data + "/MAINT.DAT"));
}

}  // namespace
