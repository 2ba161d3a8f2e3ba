// A league game between callers of two boards, everything real: three boards on this
// machine (the hub, board 1, and the members 2 and 3), each a data directory with its
// own binkd on a loopback port; Ann Lee calls board 2 and Bob Stone board 3 on ptys
// (build/tavorell); every packet travels member -> hub -> member by binkd polls and is
// taken by build/tavorell-sysop's toss, as a BBS's mail event runs it. Both boards'
// copies and points are looked at after every step.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "league/game_flow.h"
#include "league/league_games.h"
#include "play/move_rules.h"
#include "support/binkd.h"
#include "support/call.h"
#include "support/process.h"
#include "support/records.h"
#include "support/sysop_run.h"

namespace {

namespace fs = std::filesystem;

class LeagueGameProcess : public ::testing::Test {
protected:
    ScratchDirectory dir;
    MailBoard Boards[4];
    std::unique_ptr<BinkdServer> HubMailer;  // the members call the hub

    void SetUp() override {
        if (access(Binkd, X_OK) != 0) GTEST_SKIP() << "binkd is not installed (scripts/install-deps.sh installs it)";
        for (int b = 1; b <= 3; ++b) {
            Boards[b] = {dir.Path() + "/board" + std::to_string(b), "1:234/" + std::to_string(b), FreePort()};
            ASSERT_GT(Boards[b].Port, 0);
            for (const char* sub : {"", "/out", "/in", "/unsecure", "/tmp"})
                ASSERT_EQ(mkdir((Boards[b].Directory + sub).c_str(), 0755), 0);
            Write(b, "VORN.CFG", "14\r\n100\r\n100\r\n");
            Write(b, "VORNBRD.ANS", "the board picture");
            Write(b, "MAINT.DAT", MaintainedToday());
        }
        Write(2, "VORNHIST.DAT", PlayerBytes("Ann Lee", 100));
        Write(3, "VORNHIST.DAT", PlayerBytes("Bob Stone", 100));
        WriteBinkdConfig(Boards[1], {&Boards[2], &Boards[3]});
        WriteBinkdConfig(Boards[2], {&Boards[1]});
        WriteBinkdConfig(Boards[3], {&Boards[1]});
        std::string keys[4];
        for (int b = 1; b <= 3; ++b) {
            const SysopRun run = RunSysopProgram(Boards[b].Directory, {"league", "keygen", "league.key"});
            ASSERT_EQ(run.Status, 0) << run.Err;
            keys[b] = run.Out.substr(run.Out.find("public key: ") + 12, 64);
        }
        for (int b = 1; b <= 3; ++b) WriteLeagueConfig(Boards[b], b, keys[1]);
        for (int b = 1; b <= 3; ++b) {
            const SysopRun run = RunSysopProgram(Boards[1].Directory, {"league", "members", "admit", std::to_string(b),
                                                                       "Board " + std::to_string(b), Boards[b].Address,
                                                                       keys[b]});
            ASSERT_EQ(run.Status, 0) << run.Err;
        }
        HubMailer = std::make_unique<BinkdServer>(Boards[1].Directory + "/binkd.conf");
        for (int b = 2; b <= 3; ++b) {
            Mail(b);
            const SysopRun run = Toss(b);
            ASSERT_NE(run.Out.find("member list 3 taken, 3 members"), std::string::npos) << run.Out << run.Err << Read(b, "binkd.log");
        }
    }

    void Write(int board, const std::string& name, const std::string& bytes) {
        std::ofstream(Boards[board].Directory + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Read(int board, const std::string& name) {
        std::ifstream in(Boards[board].Directory + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // A member's mail session with the hub: what each has for the other goes both ways.
    void Mail(int member) { ASSERT_TRUE(Poll(Boards[member], Boards[1].Address)) << "board " << member; }
    SysopRun Toss(int board) { return RunSysopProgram(Boards[board].Directory, {"league", "toss"}); }
    // A packet from one member to the other: its poll, the hub's toss that relays it, the
    // other's poll and toss.
    void Carry(int from, int to) {
        Mail(from);
        SysopRun run = Toss(1);
        EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
        Mail(to);
        run = Toss(to);
        EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    }

    LeagueGame Copy(int board) {
        std::vector<LeagueGame> games;
        EXPECT_EQ(chdir(Boards[board].Directory.c_str()), 0);
        games = ListLeagueGames();
        EXPECT_EQ(chdir(dir.Path().c_str()), 0);
        EXPECT_EQ(games.size(), 1u) << "board " << board;
        return games.empty() ? LeagueGame{} : games[0];
    }
    void PutCopy(int board, const LeagueGame& game) {
        const LeagueGameBytes bytes = PackLeagueGame(game);
        Write(board, std::string(LeagueGamesDirectory) + "/" + LeagueGameFileName(game.Id),
              std::string(bytes.begin(), bytes.end()));
    }
    int32_t Points(int board) { return PointsOf(Read(board, "VORNHIST.DAT"), 0); }

    // A caller's call on the board's pty, taken to the main menu, then the steps.
    void Call(int board, const std::string& name, const std::vector<std::pair<std::string, std::string>>& steps) {
        DoorProcess door;
        Write(board, "DOOR.SYS", DoorSys("COM1:", name, 60));
        DoorStart start{Boards[board].Directory, {"-S"}};
        start.PtyVariable = "TAVORELL_COM1";
        StartDoor(door, start);
        ASSERT_TRUE(door.ReadUntil("Choice: "));
        door.Type("c");
        ASSERT_TRUE(door.ReadUntil("League games (other BBSes)."));
        Play(door, steps);
        door.Type("Q");
        ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
        door.Type("q");
        EXPECT_TRUE(ExitedWithZero(door.Wait(10)));
    }
};

// The keys of a checker move on the board's letters.
std::string MoveKeys(int from, int to, int bar) {
    std::string keys = from == bar ? "" : std::string(1, static_cast<char>('A' + from - 1));
    return keys + (to == OffCode ? "Z" : std::string(1, static_cast<char>('A' + to - 1)));
}

TEST_F(LeagueGameProcess, TwoCallersOfTwoBoardsPlayALeagueGameToAGammonWithADouble) {
    // Ann creates a game at 10 on board 2; board 3 sees it through the hub.
    Call(2, "Ann Lee", {{"B", "League Menu"}, {"J", "<N>ew Game"}, {"N\r", "Wager for this game?"},
                        {"10\r", "announced to every board"}, {"\r", "League Menu"}});
    EXPECT_EQ(Points(2), 90);
    Carry(2, 3);
    EXPECT_EQ(Copy(3).Phase, LeaguePhase::Announced);

    // Bob joins on board 3; board 2 takes the join and starts the game for both.
    Call(3, "Bob Stone", {{"B", "League Menu"}, {"J", "Board 2 vs <OPEN>"}, {"1\r", "on its way to Board 2"},
                          {"\r", "League Menu"}});
    EXPECT_EQ(Points(3), 90);
    Carry(3, 2);
    Carry(2, 3);
    EXPECT_EQ(Points(2), 90);
    EXPECT_EQ(Points(3), 90);
    LeagueGame ann = Copy(2), bob = Copy(3);
    ASSERT_EQ(ann.Phase, LeaguePhase::Playing);
    ASSERT_EQ(bob.Phase, LeaguePhase::Playing);
    ASSERT_EQ(PackGame(ann.Game), PackGame(bob.Game));

    // The end of the game laid out on both boards alike, Bob to move before any roll:
    // Ann has one checker left, on her one point; Bob has borne off none, all his on
    // points 7 to 12, outside her home board.
    for (LeagueGame* copy : {&ann, &bob}) {
        copy->Game.State = Player2ToMove;
        copy->Game.Board = {};
        copy->Game.Board[1] = 1;
        for (int point = 7; point <= 12; ++point) copy->Game.Board[point] = point <= 9 ? -3 : -2;
    }
    PutCopy(2, ann);
    PutCopy(3, bob);

    // Bob doubles and plays his roll (the dice his board draws, which the test reads).
    const std::optional<Dice> dice = LeagueRoll(bob);
    ASSERT_TRUE(dice);
    ::Board board = bob.Game.Board;
    std::vector<std::pair<std::string, std::string>> steps = {
        {"B", "League Menu"}, {"T", "Play Which Game"}, {"1\r", "[M]ove - [D]ouble"}, {"D", "Double the Wager?"},
        {"Y", "Wager Doubled to 20"}};
    // Bob's rearmost checker runs on each time: from point 7 at most to 13, always legal.
    std::vector<int> dieOfMove = {dice->Die1, dice->Die2};
    if (dice->Die1 == dice->Die2) dieOfMove = {dice->Die1, dice->Die1, dice->Die1, dice->Die1};
    for (size_t i = 0; i < dieOfMove.size(); ++i) {
        int from = 1;
        while (board[from] >= 0) ++from;
        ApplyMove(board, Side::Player2, from, from + dieOfMove[i]);
        steps.push_back({MoveKeys(from, from + dieOfMove[i], Player2Bar),
                         i + 1 == dieOfMove.size() ? "Play This Move" : "From:"});
    }
    steps.push_back({"Y", "Send a Note"});
    steps.push_back({"N", "Your Turn Is Saved"});
    steps.push_back({" ", "League Menu"});
    Call(3, "Bob Stone", steps);
    Carry(3, 2);
    ann = Copy(2);
    bob = Copy(3);
    ASSERT_EQ(PackGame(ann.Game), PackGame(bob.Game));
    EXPECT_EQ(ann.Game.CubeValue, 2);
    EXPECT_EQ(ann.Game.DoublePending, 1);
    EXPECT_EQ(ann.Game.Wager, 20);
    EXPECT_EQ(ann.Game.Board, board);

    // Ann takes the double and bears off her last checker: a gammon at the doubled stake.
    Call(2, "Ann Lee", {{"B", "League Menu"}, {"T", "Play Which Game"}, {"1\r", "DOUBLED"},
                        {"y", "[M]ove - [D]ouble"}, {"M", "From:"}, {"AZ", "Play This Move"},
                        {"Y", "Send a Note"}, {"N", "Your Turn Is Saved"}, {" ", "You Gammoned!!"},
                        {" ", "League Menu"}});
    EXPECT_EQ(Points(2), 90 + 20 + 40);  // her stake as it stood, and the gammon's
    EXPECT_EQ(Points(3), 90);
    // Her board has done with the game; it reported the result to the hub with the turn.
    // The hub relays the turn, counts the result, and sends its Hall of Fame to all.
    Mail(2);
    SysopRun run = Toss(1);
    EXPECT_NE(run.Out.find("1 result counted into the Hall of Fame"), std::string::npos) << run.Out << run.Err;
    Mail(3);
    run = Toss(3);
    EXPECT_NE(run.Out.find("Hall of Fame 1 taken"), std::string::npos) << run.Out << run.Err;
    bob = Copy(3);
    EXPECT_EQ(bob.Phase, LeaguePhase::Ended);
    EXPECT_EQ(bob.Game.State, Player1Won);
    EXPECT_EQ(bob.Game.Wager, 40);
    EXPECT_EQ(Points(3), 90 - 40);
    EXPECT_EQ(Points(2), 150);

    // Bob sees his loss, and the call leaves LEAGUE.ASC for the BBS.
    Call(3, "Bob Stone", {{"B", "League Menu"}, {"T", "Play Which Game"}, {"1\r", "You have lost."},
                          {"\r", "League Menu"}});
    EXPECT_NE(Read(3, "LEAGUE.ASC").find("  1  Ann Lee@Board 2"), std::string::npos) << Read(3, "LEAGUE.ASC");
    EXPECT_NE(Read(3, "LEAGUE.ASC").find("-40"), std::string::npos);
    // Every board's outbound is empty once each has had its mail: the mailer took
    // everything.
    Mail(2);
    for (int b = 1; b <= 3; ++b)
        for (const auto& entry : fs::directory_iterator(Boards[b].Directory + "/out"))
            EXPECT_NE(entry.path().extension(), ".flo") << entry.path();
}

}  // namespace
