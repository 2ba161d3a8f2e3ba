// tavorell-sysop league, in-process: the board's key made and checked, the settings shown.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "league/game_flow.h"
#include "league/keys.h"
#include "league/league_config.h"
#include "league/packet.h"
#include "support/call.h"
#include "sysop/tool.h"

namespace {

struct SysopRun {
    int Status = -1;
    ToolOutput Output;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

SysopRun Sysop(std::vector<std::string> arguments) {
    SysopRun run;
    if (access("VORN.CFG", F_OK) != 0) std::ofstream("VORN.CFG") << "14\r\n100\r\n100\r\n";
    run.Status = RunSysop(arguments, run.Output);
    return run;
}

std::string Settings(const std::string& hubKey) {
    return "League = Tri-County\nBoard = 1\nBoardName = Hub BBS\nAddress = 1:234/1\nHub = 1:234/1\n"
           "HubBoard = 1\nHubKey = " + hubKey + "\nOutbound = out\nInbound = in\nKeyFile = keys/league.key\n";
}

TEST(SysopLeague, KeygenMakesAKeyOnlyItsOwnerReadsAndPrintsItsPublicHalf) {
    ScratchDirectory dir;
    const SysopRun made = Sysop({"league", "keygen", "board.key"});
    ASSERT_EQ(made.Status, ExitDone) << made.Output.Err;
    struct stat st{};
    ASSERT_EQ(stat("board.key", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const KeyFileRead key = ReadSecretKeyFile("board.key");
    ASSERT_EQ(key.Problem, "");
    EXPECT_EQ(made.Output.Out, "secret key written to board.key (only its owner may read it)\npublic key: " +
                                   PublicKeyText(key.Keys.Public) + "\n");

    const std::string before = dir.Read("board.key");
    const SysopRun again = Sysop({"league", "keygen", "board.key"});
    EXPECT_EQ(again.Status, ExitProblems);
    EXPECT_NE(again.Output.Err.find("board.key"), std::string::npos) << again.Output.Err;
    EXPECT_EQ(dir.Read("board.key"), before);  // a board's key is never replaced by accident
}

TEST(SysopLeague, KeygenTakesLeagueCfgsKeyFileAndStatusChecksIt) {
    ScratchDirectory dir;
    ASSERT_EQ(mkdir("keys", 0700), 0);
    dir.Write("LEAGUE.CFG", Settings(std::string(64, '0')));
    const SysopRun made = Sysop({"league", "keygen"});
    ASSERT_EQ(made.Status, ExitDone) << made.Output.Err;
    const KeyFileRead key = ReadSecretKeyFile("keys/league.key");
    ASSERT_EQ(key.Problem, "");

    // This board is the hub, and HubKey is not its key yet: its members would refuse it.
    SysopRun status = Sysop({"league", "status"});
    EXPECT_EQ(status.Status, ExitProblems);
    EXPECT_EQ(status.Output.Err,
              "this board is the hub, but its key is not the one HubKey names: the members would refuse its "
              "packets\n");

    dir.Write("LEAGUE.CFG", Settings(PublicKeyText(key.Keys.Public)));
    status = Sysop({"league", "status"});
    EXPECT_EQ(status.Status, ExitDone) << status.Output.Err;
    EXPECT_EQ(status.Output.Out,
              "league:   Tri-County\n"
              "board:    1 Hub BBS at 1:234/1, the hub\n"
              "hub:      board 1 at 1:234/1, key " + PublicKeyText(key.Keys.Public) + "\n"
              "outbound: out\n"  // from the data directory, where the tool runs
              "inbound:  in\n"
              "key:      keys/league.key, public key " + PublicKeyText(key.Keys.Public) + "\n"
              "games:    0\n"
              "held:     0 in LEAGUE.IN (waiting for packets before them)\n"
              "outbox:   0 in LEAGUE.OUT (waiting for the mailer)\n"
              "refused:  0 in LEAGUE.BAD (VORNERR.LOG says why)\n");
}

TEST(SysopLeague, WhatCannotBeDoneIsSaid) {
    ScratchDirectory dir;
    struct Case {
        std::vector<std::string> Arguments;
        int Status;
        std::string Out, Err;
    } cases[] = {
        {{"league", "status"}, ExitDone, "no LEAGUE.CFG: this board is in no league\n", ""},
        {{"league", "keygen"}, ExitWrongUse, "",
         "tavorell-sysop: no LEAGUE.CFG here: name the key file (league keygen FILE)\n"
         "usage: tavorell-sysop [-d DIR] league keygen [FILE] | join | members [admit|remove|idle|send ...] | "
         "toss | status\n"},
        {{"league", "toss-all"}, ExitWrongUse, "", "tavorell-sysop: no league command toss-all\n"},
        {{"league", "status", "extra"}, ExitWrongUse, "", "tavorell-sysop: too many arguments\n"},
    };
    for (const Case& c : cases) {
        const SysopRun run = Sysop(c.Arguments);
        EXPECT_EQ(run.Status, c.Status) << c.Arguments[1];
        EXPECT_EQ(run.Output.Out, c.Out) << c.Arguments[1];
        EXPECT_EQ(run.Output.Err.substr(0, c.Err.size()), c.Err) << c.Arguments[1];
    }
    dir.Write("LEAGUE.CFG", "League = X\nBoard = nine\n");
    const SysopRun bad = Sysop({"league", "status"});
    EXPECT_EQ(bad.Status, ExitProblems);
    EXPECT_EQ(bad.Output.Err, "LEAGUE.CFG line 2: Board: a board's number is 1 to 65535\n");
}

// A hub and a member board, each a data directory of its own under one scratch
// directory, and the mail between them carried by hand as a mailer would: every file a
// flow file of the hub's outbound names goes into the member's inbound.
class LeagueBoards : public ::testing::Test {
protected:
    ScratchDirectory dir;
    std::string HubPublic, MemberPublic;

    std::string Hub() const { return dir.Path() + "/hub"; }
    std::string Member() const { return dir.Path() + "/member"; }

    SysopRun At(const std::string& board, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"-d", board});
        return Sysop(std::move(arguments));
    }

    static std::string Cfg(int board, const std::string& address, const std::string& hubKey) {
        return "League = Tri-County\nBoard = " + std::to_string(board) +
               "\nBoardName = Board " + std::to_string(board) + "\nAddress = " + address +
               "\nHub = 1:234/1\nHubBoard = 1\nHubKey = " + hubKey +
               "\nOutbound = out\nInbound = in\nKeyFile = league.key\n";
    }

    void SetUp() override {
        for (const std::string& d : {Hub(), Member(), Hub() + "/out", Hub() + "/in", Member() + "/out", Member() + "/in"})
            ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
        for (const std::string& d : {Hub(), Member()})
            std::ofstream(d + "/VORN.CFG") << "14\r\n100\r\n100\r\n";
        ASSERT_EQ(At(Hub(), {"league", "keygen", "league.key"}).Status, ExitDone);
        ASSERT_EQ(At(Member(), {"league", "keygen", "league.key"}).Status, ExitDone);
        HubPublic = PublicKeyText(ReadSecretKeyFile(Hub() + "/league.key").Keys.Public);
        MemberPublic = PublicKeyText(ReadSecretKeyFile(Member() + "/league.key").Keys.Public);
        std::ofstream(Hub() + "/LEAGUE.CFG") << Cfg(1, "1:234/1", HubPublic);
        std::ofstream(Member() + "/LEAGUE.CFG") << Cfg(2, "1:234/2", HubPublic);
    }

    // What the hub's mailer would deliver to the member (1:234/2): the packets' names.
    std::vector<std::string> CarryToMember() { return Carry(Hub() + "/out/00ea0002.flo", Member()); }
    // And the member's to the hub (1:234/1).
    std::vector<std::string> CarryToHub() { return Carry(Member() + "/out/00ea0001.flo", Hub()); }

    std::vector<std::string> Carry(const std::string& flow, const std::string& to) {
        std::vector<std::string> carried;
        std::ifstream lines(flow);
        std::string line;
        while (std::getline(lines, line)) {
            EXPECT_EQ(line.substr(0, 1), "^");
            const std::string path = line.substr(1);
            const std::string name = path.substr(path.rfind('/') + 1);
            EXPECT_EQ(rename(path.c_str(), (to + "/in/" + name).c_str()), 0) << path;
            carried.push_back(name);
        }
        std::remove(flow.c_str());
        return carried;
    }

    static std::string ReadAll(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
};

TEST_F(LeagueBoards, TheHubsListReachesTheMemberAndAnOlderOneNeverReplacesIt) {
    SysopRun admit = At(Hub(), {"league", "members", "admit", "1", "Hub BBS", "1:234/1", HubPublic});
    ASSERT_EQ(admit.Status, ExitDone) << admit.Output.Err;
    admit = At(Hub(), {"league", "members", "admit", "2", "Member BBS", "1:234/2", MemberPublic});
    ASSERT_EQ(admit.Status, ExitDone) << admit.Output.Err;
    EXPECT_EQ(admit.Output.Out, "member list 2, idle limit 14 days\n"
                                "1     Hub BBS              1:234/1             " + HubPublic + "\n"
                                "2     Member BBS           1:234/2             " + MemberPublic + "\n");
    // The hub sends nothing to itself; the member gets both lists, the first before it was in.
    EXPECT_FALSE(dir.Has("hub/out/00ea0001.flo"));
    const std::vector<std::string> carried = CarryToMember();
    ASSERT_EQ(carried.size(), 1u);  // only list 2 names board 2
    const std::string listTwo = ReadAll(Member() + "/in/" + carried[0]);

    SysopRun toss = At(Member(), {"league", "toss"});
    EXPECT_EQ(toss.Status, ExitDone) << toss.Output.Err;
    EXPECT_EQ(toss.Output.Out, carried[0] + ": member list 2 taken, 2 members\n1 taken, 0 kept aside, 0 left in the inbound\n");
    EXPECT_EQ(ReadAll(Member() + "/LEAGUE.MEM"), listTwo);
    EXPECT_EQ(At(Member(), {"league", "members"}).Output.Out, admit.Output.Out);

    // The hub removes the member: list 3 goes to it too, and once it has it, list 2 that
    // comes again (a replay, or a late copy) is kept aside.
    ASSERT_EQ(At(Hub(), {"league", "members", "remove", "2"}).Status, ExitDone);
    ASSERT_EQ(CarryToMember().size(), 1u);
    ASSERT_EQ(At(Member(), {"league", "toss"}).Status, ExitDone);
    std::ofstream(Member() + "/in/TVREPLAY0.TVL", std::ios::binary) << listTwo;
    toss = At(Member(), {"league", "toss"});
    EXPECT_EQ(toss.Status, ExitProblems);
    EXPECT_EQ(toss.Output.Err, "TVREPLAY0.TVL: an older member list (serial 2, this board holds 3); kept in LEAGUE.BAD\n");
    EXPECT_EQ(ReadAll(Member() + "/LEAGUE.BAD/TVREPLAY0.TVL"), listTwo);
    EXPECT_NE(ReadAll(Member() + "/VORNERR.LOG").find("league: TVREPLAY0.TVL: an older member list"), std::string::npos);
    EXPECT_EQ(At(Member(), {"league", "members"}).Output.Out.substr(0, 14), "member list 3,");
}

TEST_F(LeagueBoards, APacketThatIsNotTheHubsIsKeptAsideAndChangesNothing) {
    ASSERT_EQ(At(Hub(), {"league", "members", "admit", "2", "Member BBS", "1:234/2", MemberPublic}).Status, ExitDone);
    const std::vector<std::string> carried = CarryToMember();
    ASSERT_EQ(carried.size(), 1u);
    std::string sealed = ReadAll(Member() + "/in/" + carried[0]);
    std::remove((Member() + "/in/" + carried[0]).c_str());
    std::string flipped = sealed;
    flipped[70] ^= 0x04;  // a bit of the body: another idle limit, say
    std::ofstream(Member() + "/in/TVFLIPPED.TVL", std::ios::binary) << flipped;
    std::ofstream(Member() + "/in/TVSHORT00.TVL", std::ios::binary) << sealed.substr(0, sealed.size() - 1);
    const SysopRun toss = At(Member(), {"league", "toss"});
    EXPECT_EQ(toss.Status, ExitProblems);
    EXPECT_EQ(toss.Output.Err,
              "TVFLIPPED.TVL: a bit of it was changed or it was signed by another key; kept in LEAGUE.BAD\n"
              "TVSHORT00.TVL: " + std::string(PacketProblemText(PacketProblem::Truncated)) + "; kept in LEAGUE.BAD\n");
    EXPECT_FALSE(dir.Has("member/LEAGUE.MEM"));
    EXPECT_EQ(At(Member(), {"league", "members"}).Output.Out, "no member list yet\n");
}

// A new board asks to join; the hub's toss keeps the request, its sysop admits the board
// with the line the hub shows, and the board gets the list that has it in.
TEST_F(LeagueBoards, ABoardAsksToJoinAndTheHubAdmitsIt) {
    const SysopRun join = At(Member(), {"league", "join"});
    ASSERT_EQ(join.Status, ExitDone) << join.Output.Err;
    EXPECT_EQ(join.Output.Out, "request to join Tri-County as board 2 handed to the mailer for the hub at 1:234/1\n"
                               "read the hub's sysop this board's public key, so that he knows the request is yours:\n" +
                                   MemberPublic + "\n");
    const std::vector<std::string> carried = CarryToHub();
    ASSERT_EQ(carried.size(), 1u);
    SysopRun toss = At(Hub(), {"league", "toss"});
    EXPECT_EQ(toss.Status, ExitDone) << toss.Output.Err;
    EXPECT_EQ(toss.Output.Out, carried[0] + ": board 2 (Board 2, 1:234/2) asks to join; 'league members' shows how "
                                            "to admit it\n1 taken, 0 kept aside, 0 left in the inbound\n");
    const std::string admitLine =
        "board 2 asks to join: tavorell-sysop league members admit 2 \"Board 2\" 1:234/2 " + MemberPublic + "\n";
    EXPECT_EQ(At(Hub(), {"league", "members"}).Output.Out, "no member list yet\n" + admitLine);

    ASSERT_EQ(At(Hub(), {"league", "members", "admit", "2", "Board 2", "1:234/2", MemberPublic}).Status, ExitDone);
    EXPECT_EQ(At(Hub(), {"league", "members"}).Output.Out.find("asks to join"), std::string::npos);  // answered
    ASSERT_EQ(CarryToMember().size(), 1u);
    toss = At(Member(), {"league", "toss"});
    EXPECT_EQ(toss.Status, ExitDone) << toss.Output.Err;
    EXPECT_NE(toss.Output.Out.find("member list 1 taken, 1 members"), std::string::npos) << toss.Output.Out;
}

// A request signed with another key than the one it carries proves nothing: kept aside.
// A member's board keeps aside a request that reached it: only the hub admits.
TEST_F(LeagueBoards, ARequestToJoinIsTakenOnlyWhenItsOwnKeySignedIt) {
    ASSERT_EQ(At(Member(), {"league", "join"}).Status, ExitDone);
    const std::vector<std::string> carried = CarryToHub();
    ASSERT_EQ(carried.size(), 1u);
    std::string sealed = ReadAll(Hub() + "/in/" + carried[0]);
    sealed[sealed.size() - 70] ^= 0x01;  // the public key's last byte in the body
    std::ofstream(Hub() + "/in/" + carried[0], std::ios::binary | std::ios::trunc) << sealed;
    SysopRun toss = At(Hub(), {"league", "toss"});
    EXPECT_EQ(toss.Status, ExitProblems);
    EXPECT_EQ(toss.Output.Err, carried[0] + ": " + PacketProblemText(PacketProblem::UnknownSender) +
                                   "; kept in LEAGUE.BAD\n");
    EXPECT_FALSE(dir.Has("hub/LEAGUE.REQ/BOARD2.TVL"));

    ASSERT_EQ(At(Member(), {"league", "join"}).Status, ExitDone);
    const std::vector<std::string> again = CarryToHub();
    ASSERT_EQ(again.size(), 1u);
    ASSERT_EQ(rename((Hub() + "/in/" + again[0]).c_str(), (Member() + "/in/" + again[0]).c_str()), 0);
    toss = At(Member(), {"league", "toss"});
    EXPECT_EQ(toss.Output.Err, again[0] + ": a request to join is for the hub; kept in LEAGUE.BAD\n");
}

// Members' packets travel through the hub: it passes each on unchanged to the board it
// is for, or to every other member, and keeps one to all for its own games too.
TEST_F(LeagueBoards, TheHubRelaysMembersPacketsAndEachBoardKeepsItsOwn) {
    if (!SodiumReady()) GTEST_SKIP() << "no libsodium";
    const BoardKeys third = GenerateBoardKeys();
    ASSERT_EQ(At(Hub(), {"league", "members", "admit", "1", "Hub BBS", "1:234/1", HubPublic}).Status, ExitDone);
    ASSERT_EQ(At(Hub(), {"league", "members", "admit", "2", "Member BBS", "1:234/2", MemberPublic}).Status, ExitDone);
    ASSERT_EQ(At(Hub(), {"league", "members", "admit", "3", "Third BBS", "1:234/3", PublicKeyText(third.Public)}).Status,
              ExitDone);
    ASSERT_EQ(CarryToMember().size(), 2u);  // lists 2 and 3
    At(Member(), {"league", "toss"});  // whichever comes first, list 3 is the one held
    ASSERT_EQ(At(Member(), {"league", "members"}).Output.Out.substr(0, 14), "member list 3,");
    const BoardKeys member = ReadSecretKeyFile(Member() + "/league.key").Keys;
    const auto sealedBy = [&](uint16_t to, uint32_t number) {
        Packet packet;
        packet.Kind = PacketKind::Turn;
        packet.Sender = 2;
        packet.Recipient = to;
        packet.League = "Tri-County";
        packet.GameId = 0x0002000000000001;
        packet.Number = number;
        packet.Body = "moves";
        return SealPacket(packet, member);
    };
    // One to all is a real announcement: the hub's toss takes it into its own list too.
    LeagueSettings memberSettings;
    memberSettings.League = "Tri-County";
    memberSettings.Board = 2;
    memberSettings.BoardName = "Member BBS";
    LeagueGame announced = NewLeagueGame(memberSettings, "Ann Lee", 10, 0x0002000000000001);
    const std::string toThird = sealedBy(3, 1), toNobody = sealedBy(9, 3);
    const std::string toAll = SealPacket(AnnouncePacket(announced, memberSettings, 1'797'000'000), member);
    std::ofstream(Hub() + "/in/TVTOTHIRD.TVL", std::ios::binary) << toThird;
    std::ofstream(Hub() + "/in/TVTOALL00.TVL", std::ios::binary) << toAll;
    std::ofstream(Hub() + "/in/TVTONOONE.TVL", std::ios::binary) << toNobody;
    SysopRun toss = At(Hub(), {"league", "toss"});
    EXPECT_EQ(toss.Status, ExitProblems);
    EXPECT_EQ(toss.Output.Out,
              "TVTOALL00.TVL: relayed to board 3\n"
              "TVTOALL00.TVL: kept for the league's games\n"
              "TVTOTHIRD.TVL: relayed to board 3\n"
              "2 taken, 1 kept aside, 0 left in the inbound\n"
              "TVTOALL00.TVL: taken into game 0002000000000001\n"
              "games: 1 taken, 0 held for packets before them, 0 kept aside, 0 left for the next toss\n");
    EXPECT_EQ(toss.Output.Err, "TVTONOONE.TVL: a packet for board 9, which is no member; kept in LEAGUE.BAD\n");
    // After the member list that admitted board 3.
    const std::string flow = ReadAll(Hub() + "/out/00ea0003.flo");
    EXPECT_EQ(flow.substr(flow.find('\n') + 1),
              "^" + Hub() + "/out/00ea0003.tvp/TVTOALL00.TVL\n^" + Hub() + "/out/00ea0003.tvp/TVTOTHIRD.TVL\n");
    EXPECT_EQ(ReadAll(Hub() + "/out/00ea0003.tvp/TVTOTHIRD.TVL"), toThird);  // unchanged: still the member's signature
    EXPECT_EQ(ReadAll(Hub() + "/out/00ea0003.tvp/TVTOALL00.TVL"), toAll);
    EXPECT_FALSE(dir.Has("hub/LEAGUE.IN/TVTOALL00.TVL"));
    LeagueGame listed;
    ASSERT_EQ(UnpackLeagueGame(Bytes(ReadAll(Hub() + "/LEAGUE.GAM/0002000000000001.GAM")), listed), "");
    EXPECT_EQ(listed.Phase, LeaguePhase::Announced);
    EXPECT_EQ(LeaguePlayerName(listed, Side::Player1), "Ann Lee@Member BBS");
    EXPECT_FALSE(dir.Has("hub/out/00ea0002.flo"));  // nothing goes back to its sender

    // On a member: its own packet is taken into its games (here a withdrawal of a game it
    // never saw, whose id is then kept as ended), another board's is kept aside.
    Packet withdrawal;
    withdrawal.Kind = PacketKind::Withdraw;
    withdrawal.Sender = 3;
    withdrawal.Recipient = 2;
    withdrawal.League = "Tri-County";
    withdrawal.GameId = 0x0003000000000009;
    withdrawal.Number = 2;
    std::ofstream(Member() + "/in/TVFORTWO0.TVL", std::ios::binary) << SealPacket(withdrawal, third);
    std::ofstream(Member() + "/in/TVFORTHRE.TVL", std::ios::binary) << toThird;
    toss = At(Member(), {"league", "toss"});
    EXPECT_EQ(toss.Output.Out,
              "TVFORTWO0.TVL: kept for the league's games\n1 taken, 1 kept aside, 0 left in the inbound\n"
              "TVFORTWO0.TVL: taken into game 0003000000000009\n"
              "games: 1 taken, 0 held for packets before them, 0 kept aside, 0 left for the next toss\n");
    EXPECT_EQ(toss.Output.Err, "TVFORTHRE.TVL: a packet for board 3, not this one; kept in LEAGUE.BAD\n");
    EXPECT_TRUE(dir.Has("member/LEAGUE.GAM/0003000000000009.GAM"));
    EXPECT_EQ(ReadAll(Member() + "/LEAGUE.GAM/0003000000000009.GAM"), "");
}

// A name the members could not read back would make the hub's list nobody's: refused.
TEST_F(LeagueBoards, ABoardNameWithAControlByteIsRefused) {
    const SysopRun run = At(Hub(), {"league", "members", "admit", "2", "Bad\x1b[2JName", "1:234/2", MemberPublic});
    EXPECT_EQ(run.Status, ExitWrongUse);
    EXPECT_EQ(run.Output.Err.substr(0, run.Output.Err.find('\n')),
              "tavorell-sysop: a board's name is 1 to 20 letters, digits, blanks or signs, without @");
    EXPECT_FALSE(dir.Has("hub/LEAGUE.MEM"));
}

TEST_F(LeagueBoards, OnlyTheHubChangesTheList) {
    const SysopRun run = At(Member(), {"league", "members", "admit", "3", "Third", "1:234/3", MemberPublic});
    EXPECT_EQ(run.Status, ExitWrongUse);
    EXPECT_EQ(run.Output.Err.substr(0, 52), "tavorell-sysop: only the hub changes the member list");
    EXPECT_FALSE(dir.Has("member/LEAGUE.MEM"));
}

}  // namespace
