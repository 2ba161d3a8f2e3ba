// The league's packets through the real toss on two boards: packets lost, early, twice
// and bad; a board silent past the idle limit; the Hall of Fame.
#include <ctime>

#include "league/hall_of_fame.h"
#include "sysop/tool.h"
#include "support/league_boards.h"

namespace {

namespace fs = std::filesystem;

class LeagueToss : public TwoLeagueBoards {
protected:
    const uint64_t Now = static_cast<uint64_t>(std::time(nullptr));
    static constexpr uint64_t Day = 86400;

    // The packets a board's flow files name, lost on the way. The number lost.
    int Lose(uint16_t from) {
        int lost = 0;
        for (const auto& entry : fs::directory_iterator(Dir(from) + "/out")) {
            if (entry.path().extension() != ".flo") continue;
            std::ifstream flow(entry.path());
            for (std::string line; std::getline(flow, line); ++lost) fs::remove(line.substr(1));
            fs::remove(entry.path());
        }
        return lost;
    }
    // A copy of what a board's flow files name, to deliver again later.
    std::vector<std::pair<std::string, std::string>> Copies(uint16_t from) {
        std::vector<std::pair<std::string, std::string>> copies;
        for (const auto& entry : fs::directory_iterator(Dir(from) + "/out")) {
            if (entry.path().extension() != ".flo") continue;
            std::ifstream flow(entry.path());
            for (std::string line; std::getline(flow, line);)
                copies.emplace_back(fs::path(line.substr(1)).filename().string(), Read(line.substr(1)));
        }
        return copies;
    }
    void Deliver(uint16_t to, const std::vector<std::pair<std::string, std::string>>& packets) {
        for (const auto& [name, bytes] : packets) Write(Dir(to) + "/in", name, bytes);
    }

    // Ann's game at 10 created on board 1 and joined by Bob on board 2; board 1 has taken
    // the join, and its start waits in board 1's flow files.
    void CreateAndJoin() {
        CallOn(1, "Ann Lee", {"B", "J", "N", "\r", "10\r", "\r", "Q"});
        ASSERT_EQ(Carry(1, 2), 1);
        CallOn(2, "Bob Stone", {"B", "J", "1\r", "\r", "Q"});
        ASSERT_EQ(Carry(2, 1), 1);
        Toss(1, Now);
        ASSERT_EQ(OnlyGame(1).Phase, LeaguePhase::Playing);
    }
    // Both boards as they were before CreateAndJoin.
    void Restart() {
        for (uint16_t board : {1, 2}) {
            for (const char* d : {"LEAGUE.GAM", "LEAGUE.SNT", "LEAGUE.OUT", "LEAGUE.IN", "out", "in"})
                fs::remove_all(Dir(board) + "/" + d);
            fs::create_directories(Dir(board) + "/out");
            fs::create_directories(Dir(board) + "/in");
            Write(Dir(board), "VORNHIST.DAT", PlayerBytes(board == 1 ? "Ann Lee" : "Bob Stone", 100));
        }
    }
};

// Board 1's start is lost, and when board 1 moves first its turn reaches board 2 before
// the start: the turn waits. A day later each board sends its last packet again and asks
// for the other's; the start comes, then the turn is taken after it, and the same
// packets again change nothing.
TEST_F(LeagueToss, ALostPacketIsSentAgainAndOneThatComesEarlyWaitsForIt) {
    // Who moves first is drawn by both boards: a game is begun again until Ann does, so
    // that her start and her first turn travel one after the other.
    for (int attempt = 0; attempt < 30; ++attempt) {
        CreateAndJoin();
        if (OnlyGame(1).FirstMover == 1) break;
        Restart();
    }
    LeagueGame ann = OnlyGame(1);
    ASSERT_EQ(ann.FirstMover, 1);
    ASSERT_EQ(Lose(1), 1);  // the start
    std::mt19937 random(3);
    CallOn(1, "Ann Lee", TurnKeys(ann, random));
    const auto turn = Copies(1);
    ASSERT_EQ(Carry(1, 2), 1);
    const LeagueGameBytes joining = PackLeagueGame(OnlyGame(2));
    const std::string history = Read(Dir(2) + "/VORNHIST.DAT");
    std::string said = Toss(2, Now);
    EXPECT_EQ(PackLeagueGame(OnlyGame(2)), joining) << said;
    EXPECT_EQ(Read(Dir(2) + "/VORNHIST.DAT"), history);
    EXPECT_EQ(fs::directory_iterator(Dir(2) + "/LEAGUE.IN")->path().filename(), turn[0].first) << "held";

    // A day on: board 2 asks (and sends its join again, which board 1 passes over).
    said = Toss(2, Now + Day + 60);
    EXPECT_NE(said.find("packets sent and asked for again"), std::string::npos) << said;
    ASSERT_EQ(Carry(2, 1), 2);
    said = Toss(1, Now + Day + 120);
    EXPECT_NE(said.find("sent again from number 2"), std::string::npos) << said;
    const auto again = Copies(1);
    ASSERT_GE(Carry(1, 2), 2);  // the start and the turn (and board 1's own ask, if it asked)
    said = Toss(2, Now + Day + 180);
    LeagueGame bob = OnlyGame(2);
    ann = OnlyGame(1);
    EXPECT_EQ(bob.Phase, LeaguePhase::Playing) << said;
    EXPECT_EQ(PackGame(bob.Game), PackGame(ann.Game)) << said;
    EXPECT_EQ(bob.Taken, 3u);
    EXPECT_TRUE(fs::is_empty(Dir(2) + "/LEAGUE.IN")) << said;

    // Everything delivered once more: passed over, nothing changed.
    Deliver(2, again);
    Deliver(2, turn);
    const LeagueGameBytes before = PackLeagueGame(OnlyGame(2));
    said = Toss(2, Now + Day + 240);
    EXPECT_EQ(PackLeagueGame(OnlyGame(2)), before) << said;
    EXPECT_EQ(said.find("kept in LEAGUE.BAD"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(Dir(2) + "/LEAGUE.IN")) << said;
}

// Packets that are wrong are kept aside with the reason in the error log, and change
// neither the game's copy nor anybody's points.
TEST_F(LeagueToss, BadPacketsAreKeptAsideAndChangeNothing) {
    CreateAndJoin();
    ASSERT_EQ(Carry(1, 2), 1);
    Toss(2, Now);
    LeagueGame ann = OnlyGame(1);
    const uint16_t mover = PlayerToAct(ann.Game.State) == 1 ? 1 : 2, other = 3 - mover;
    std::mt19937 random(4);
    const LeagueGame moverCopy = mover == 1 ? ann : OnlyGame(2);
    CallOn(mover, mover == 1 ? "Ann Lee" : "Bob Stone", TurnKeys(moverCopy, random));
    const auto honest = Copies(mover);
    ASSERT_EQ(honest.size(), 1u);
    Lose(mover);
    const std::string sealed = honest[0].second;
    // The packet as it was made, opened with its sender's key, to seal changed ones.
    const PacketOpened opened = OpenPacket(sealed, [&](uint16_t) -> const std::array<uint8_t, 32>* {
        return &Keys[mover].Public;
    });
    ASSERT_EQ(opened.Problem, PacketProblem::None);
    const auto resealed = [&](auto change) {
        Packet packet = opened.Packet;
        change(packet);
        return SealPacket(packet, Keys[mover]);
    };
    const size_t halves = static_cast<size_t>(__builtin_popcount(static_cast<uint8_t>(opened.Packet.Body[0])));
    // The moves' count after the flags, the halves, answer, double, forfeit and three
    // empty note lines; then each move's from and to.
    const size_t count = 1 + 32 * halves + 3 + 3 * 2;
    ASSERT_GT(opened.Packet.Body[count], 0);
    struct Case {
        const char* What;
        std::string Bytes;
        const char* Reason;
    } cases[] = {
        {"a flipped bit", [&] { std::string b = sealed; b[70] ^= 0x04; return b; }(), "changed or it was signed"},
        {"signed by another board's key", [&] {
             Packet packet = opened.Packet;
             return SealPacket(packet, Keys[other]);
         }(),
         "changed or it was signed"},
        {"a truncated file", sealed.substr(0, sealed.size() - 10), ""},
        {"an illegal move", resealed([&](Packet& p) { p.Body[count + 2] = p.Body[count + 1]; }), "no such move"},
        {"a roll that does not match its reveal", resealed([&](Packet& p) { p.Body[1] ^= 1; }),
         "the revealed half is not the one committed to"},
        {"from a board that is no member", resealed([&](Packet& p) { p.Sender = 3; }), ""},
    };
    const std::string history = Read(Dir(other) + "/VORNHIST.DAT");
    const LeagueGameBytes copy = PackLeagueGame(OnlyGame(other));
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "TVBAD0000" + std::to_string(++n) + ".TVL";
        Write(Dir(other) + "/in", name, c.Bytes);
        const std::string said = Toss(other, Now);
        EXPECT_NE(said.find(name + ": "), std::string::npos) << c.What << "\n" << said;
        EXPECT_NE(said.find(c.Reason), std::string::npos) << c.What << "\n" << said;
        EXPECT_TRUE(fs::exists(Dir(other) + "/LEAGUE.BAD/" + name)) << c.What << "\n" << said;
        EXPECT_NE(Read(Dir(other) + "/VORNERR.LOG").find("league: " + name), std::string::npos) << c.What;
        EXPECT_EQ(PackLeagueGame(OnlyGame(other)), copy) << c.What;
        EXPECT_EQ(Read(Dir(other) + "/VORNHIST.DAT"), history) << c.What;
    }
    // The sysop's status shows the game and what was kept aside.
    const std::string status = InBoard(other, [] {
        ToolOutput output;
        EXPECT_EQ(RunSysop({"league", "status"}, output), ExitDone) << output.Err;
        return output.Out;
    });
    EXPECT_NE(status.find("Ann Lee@Sillwick BBS vs Bob Stone@Harbour, wager 10: being played"), std::string::npos)
        << status;
    EXPECT_NE(status.find("refused:  6 in LEAGUE.BAD (VORNERR.LOG says why)\n  TVBAD00001.TVL\n"), std::string::npos)
        << status;
    // The honest packet is still taken after all of them.
    Deliver(other, honest);
    Toss(other, Now);
    EXPECT_EQ(PackGame(OnlyGame(other).Game), PackGame(OnlyGame(mover).Game));
}

// Bob's board stays silent on his move past the idle limit (14 days): Ann's board wins
// the game for her at the stake at hand, tells Bob's board, and the hub (board 1 itself)
// counts the result into the Hall of Fame, which reaches board 2 and its LEAGUE.ASC.
TEST_F(LeagueToss, ABoardSilentPastTheIdleLimitLosesAndTheHallOfFameCountsIt) {
    CreateAndJoin();
    ASSERT_EQ(Carry(1, 2), 1);
    Toss(2, Now);
    if (OnlyGame(1).FirstMover == 1) {
        std::mt19937 random(6);
        CallOn(1, "Ann Lee", TurnKeys(OnlyGame(1), random));
        ASSERT_EQ(Carry(1, 2), 1);
        Toss(2, Now);
    }
    ASSERT_EQ(PlayerToAct(OnlyGame(1).Game.State), 2);
    std::string said = Toss(1, Now + 13 * Day);
    EXPECT_EQ(OnlyGame(1).Phase, LeaguePhase::Playing) << said;
    said = Toss(1, Now + 15 * Day);
    EXPECT_NE(said.find("silent for 14 days on its player's move: the game is won"), std::string::npos) << said;
    EXPECT_EQ(OnlyGame(1).Phase, LeaguePhase::Ended);
    EXPECT_EQ(Points(1), 110);  // her 10 back and his 10
    ASSERT_GE(Carry(1, 2), 1);
    said = Toss(2, Now + 15 * Day);
    EXPECT_EQ(OnlyGame(2).Phase, LeaguePhase::Ended) << said;
    EXPECT_EQ(Points(2), 80);  // his 10 paid at the join and 10 more
    EXPECT_EQ(PackGame(OnlyGame(2).Game), PackGame(OnlyGame(1).Game));
    // The hub's own report waits in its queue for its next toss.
    said = Toss(1, Now + 15 * Day);
    EXPECT_NE(said.find("1 result counted into the Hall of Fame"), std::string::npos) << said;
    ASSERT_GE(Carry(1, 2), 1);
    said = Toss(2, Now + 15 * Day);
    EXPECT_NE(said.find("Hall of Fame 1 taken"), std::string::npos) << said;
    InBoard(2, [&] {
        const LeagueConfigRead read = ReadLeagueConfig("");
        const HeldLeagueTable held = ReadHeldLeagueTable(read.Settings);
        ASSERT_TRUE(held.Present);
        ASSERT_EQ(held.Problem, "");
        ASSERT_EQ(held.Table.Rows.size(), 2u);
        EXPECT_EQ(held.Table.Rows[0].Player, "Ann Lee@Sillwick BBS");
        EXPECT_EQ(held.Table.Rows[0].Points, 10);
        EXPECT_EQ(held.Table.Rows[1].Player, "Bob Stone@Harbour");
        EXPECT_EQ(held.Table.Rows[1].Forfeits, 1u);
    });
    // Bob sees his loss, and the call leaves LEAGUE.ASC for the BBS.
    const CallResult call = CallOn(2, "Bob Stone", {"B", "T", "1", "\r", "\r", "Q"});
    EXPECT_NE(call.Sent.find("This match is over...You have lost."), std::string::npos);
    EXPECT_EQ(Read(Dir(2) + "/LEAGUE.ASC"),
              "League Hall of Fame - Tri-County\r\n\r\n"
              "  #  Player                                           Wins  Losses  Points\r\n"
              "  1  Ann Lee@Sillwick BBS                                1       0      10\r\n"
              "  2  Bob Stone@Harbour                                   0       1     -10\r\n");
    // The same result reported again is not counted twice.
    said = Toss(1, Now + 16 * Day);
    EXPECT_EQ(said.find("counted"), std::string::npos) << said;
}

}  // namespace
