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

#include "support/binkd.h"
#include "support/call.h"
#include "support/sysop_run.h"

namespace {

TEST(LeagueMail, ABoardJoinsThroughBinkdAndGetsTheMemberList) {
    if (access(Binkd, X_OK) != 0) GTEST_SKIP() << "binkd is not installed (scripts/install-deps.sh installs it)";
    ScratchDirectory dir;
    MailBoard hub{dir.Path() + "/hub", "1:234/1", FreePort()};
    MailBoard member{dir.Path() + "/member", "1:234/2", FreePort()};
    ASSERT_GT(hub.Port, 0);
    ASSERT_GT(member.Port, 0);
    for (const MailBoard* b : {&hub, &member}) {
        ASSERT_EQ(mkdir(b->Directory.c_str(), 0755), 0);
        for (const char* sub : {"/out", "/in", "/unsecure", "/tmp"})
            ASSERT_EQ(mkdir((b->Directory + sub).c_str(), 0755), 0);
        std::ofstream(b->Directory + "/VORN.CFG") << "14\r\n100\r\n100\r\n";
    }
    WriteBinkdConfig(hub, {&member});
    WriteBinkdConfig(member, {&hub});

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
