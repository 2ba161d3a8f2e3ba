// The league's packets carried by a real mailer: a hub and a member board, each a data
// directory with a binkd of its own on a loopback port, the sysop's tool run as the BBS
// runs it (build/tavorell-sysop). The member asks to join, the hub admits it, and the
// member receives the member list, each hop a binkd poll.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/call.h"
#include "support/sysop_run.h"

namespace {

constexpr const char* Binkd = "/usr/sbin/binkd";

// A loopback port nobody listens on just now.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        return -1;
    }
    close(fd);
    return ntohs(address.sin_port);
}

struct Board {
    std::string Directory;
    std::string Address;
    int Port = 0;
};

// A board's binkd.conf: its outbound and inbound are the ones its LEAGUE.CFG names, and
// it knows the other board by address, port and session password.
void WriteBinkdConfig(const Board& board, const Board& other) {
    std::ofstream(board.Directory + "/binkd.conf")
        << "domain fidonet " << board.Directory << "/out 1\n"
        << "address " << board.Address << "@fidonet\n"
        << "sysname \"league test\"\nlocation \"loopback\"\nsysop \"sysop\"\nnodeinfo 115200,TCP,BINKP\n"
        << "iport " << board.Port << "\noport " << other.Port << "\n"
        << "inbound " << board.Directory << "/in\n"
        << "inbound-nonsecure " << board.Directory << "/unsecure\n"
        << "temp-inbound " << board.Directory << "/tmp\n"
        << "log " << board.Directory << "/binkd.log\nloglevel 4\n"
        << "pid-file " << board.Directory << "/binkd.pid\n"
        << "node " << other.Address << "@fidonet 127.0.0.1:" << other.Port << " league-secret\n";
}

void WriteLeagueConfig(const Board& board, int number, const std::string& hubKey) {
    std::ofstream(board.Directory + "/LEAGUE.CFG")
        << "League = Loopback League\nBoard = " << number << "\nBoardName = Board " << number
        << "\nAddress = " << board.Address << "\nHub = 1:234/1\nHubBoard = 1\nHubKey = " << hubKey
        << "\nOutbound = out\nInbound = in\nKeyFile = league.key\n";
}

// A binkd that answers calls until the test ends.
class BinkdServer {
public:
    explicit BinkdServer(const std::string& config) {
        pid_ = fork();
        if (pid_ == 0) {
            execl(Binkd, Binkd, "-s", "-q", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~BinkdServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    BinkdServer(const BinkdServer&) = delete;
    BinkdServer& operator=(const BinkdServer&) = delete;

private:
    pid_t pid_ = -1;
};

// One poll of the other board, as a mail session the BBS's event starts: what each has
// for the other goes both ways.
int SessionsDone(const Board& board, const std::string& other) {
    std::ifstream log(board.Directory + "/binkd.log");
    const std::string text{std::istreambuf_iterator<char>(log), {}};
    int done = 0;
    for (size_t at = text.find("done (to " + other); at != std::string::npos; at = text.find("done (to " + other, at + 1))
        ++done;
    return done;
}

bool Poll(const Board& board, const std::string& other) {
    const int before = SessionsDone(board, other);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string command = "timeout 30 " + std::string(Binkd) + " -q -p -P " + other + " " +
                                    board.Directory + "/binkd.conf >/dev/null 2>&1";
        // The server may not listen yet the first time.
        if (std::system(command.c_str()) == 0 && SessionsDone(board, other) > before) return true;
        usleep(100000);
    }
    return false;
}

TEST(LeagueMail, ABoardJoinsThroughBinkdAndGetsTheMemberList) {
    if (access(Binkd, X_OK) != 0) GTEST_SKIP() << "binkd is not installed (scripts/install-deps.sh installs it)";
    ScratchDirectory dir;
    Board hub{dir.Path() + "/hub", "1:234/1", FreePort()};
    Board member{dir.Path() + "/member", "1:234/2", FreePort()};
    ASSERT_GT(hub.Port, 0);
    ASSERT_GT(member.Port, 0);
    for (const Board* b : {&hub, &member}) {
        ASSERT_EQ(mkdir(b->Directory.c_str(), 0755), 0);
        for (const char* sub : {"/out", "/in", "/unsecure", "/tmp"})
            ASSERT_EQ(mkdir((b->Directory + sub).c_str(), 0755), 0);
        std::ofstream(b->Directory + "/VORN.CFG") << "14\r\n100\r\n100\r\n";
    }
    WriteBinkdConfig(hub, member);
    WriteBinkdConfig(member, hub);

    SysopRun run = RunSysopProgram(hub.Directory, {"league", "keygen", "league.key"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string hubKey = run.Out.substr(run.Out.find("public key: ") + 12, 64);
    run = RunSysopProgram(member.Directory, {"league", "keygen", "league.key"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string memberKey = run.Out.substr(run.Out.find("public key: ") + 12, 64);
    WriteLeagueConfig(hub, 1, hubKey);
    WriteLeagueConfig(member, 2, hubKey);

    BinkdServer server(hub.Directory + "/binkd.conf");
    run = RunSysopProgram(member.Directory, {"league", "join"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ASSERT_TRUE(Poll(member, hub.Address));
    run = RunSysopProgram(hub.Directory, {"league", "toss"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("board 2 (Board 2, 1:234/2) asks to join"), std::string::npos) << run.Out;
    run = RunSysopProgram(hub.Directory, {"league", "members"});
    EXPECT_NE(run.Out.find("admit 2 \"Board 2\" 1:234/2 " + memberKey), std::string::npos) << run.Out;

    run = RunSysopProgram(hub.Directory, {"league", "members", "admit", "1", "Board 1", "1:234/1", hubKey});
    ASSERT_EQ(run.Status, 0) << run.Err;
    run = RunSysopProgram(hub.Directory, {"league", "members", "admit", "2", "Board 2", "1:234/2", memberKey});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ASSERT_TRUE(Poll(member, hub.Address));
    run = RunSysopProgram(member.Directory, {"league", "toss"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("member list 2 taken, 2 members"), std::string::npos) << run.Out;
    run = RunSysopProgram(member.Directory, {"league", "members"});
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "member list 2, idle limit 14 days");
    EXPECT_NE(run.Out.find(memberKey), std::string::npos);
    // The mailer deleted what it sent: nothing waits in either outbound.
    EXPECT_FALSE(dir.Has("hub/out/00ea0002.flo"));
    EXPECT_FALSE(dir.Has("member/out/00ea0001.flo"));
}

}  // namespace
