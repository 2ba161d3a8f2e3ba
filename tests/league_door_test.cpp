// League games through whole calls of the door on two boards, each a data directory of
// its own: board 1 (the hub, Ann's) and board 2 (Bob's). The mailer is the test, which
// carries what each board's flow files name into the other's inbound.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "league/game_flow.h"
#include "league/keys.h"
#include "league/league_games.h"
#include "league/members.h"
#include "support/random_turn.h"
#include "support/turn_call.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* LeagueCfg =
    "League = Tri-County\nBoard = {board}\nBoardName = {name}\nAddress = 1:234/{board}\nHub = 1:234/1\n"
    "HubBoard = 1\nHubKey = {hubkey}\nOutbound = out\nInbound = in\nKeyFile = league.key\n";

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

class LeagueDoor : public ::testing::Test {
protected:
    ScratchDirectory dir;
    BoardKeys Keys[3];
    const char* Names[3] = {"", "Sillwick BBS", "Harbour"};

    void SetUp() override {
        ASSERT_TRUE(SodiumReady());
        Keys[1] = GenerateBoardKeys();
        Keys[2] = GenerateBoardKeys();
        MemberList list;
        list.Serial = 1;
        for (uint16_t board : {1, 2}) {
            LeagueMember member;
            member.Board = board;
            member.Name = Names[board];
            ParseFtnAddress("1:234/" + std::to_string(board), member.Address);
            member.PublicKey = Keys[board].Public;
            list.Members.push_back(member);
        }
        for (uint16_t board : {1, 2}) {
            const std::string b = Dir(board);
            fs::create_directories(b + "/out");
            fs::create_directories(b + "/in");
            Write(b, "VORN.CFG", "14\r\n100\r\n100\r\n");
            Write(b, "VORNBRD.ANS", "the board picture");
            Write(b, "VORNHIST.DAT", PlayerBytes(board == 1 ? "Ann Lee" : "Bob Stone", 100));
            Write(b, "MAINT.DAT", MaintainedForCalls());
            std::string cfg = Replaced(LeagueCfg, "{board}", std::to_string(board));
            cfg = Replaced(cfg, "{name}", Names[board]);
            Write(b, "LEAGUE.CFG", Replaced(cfg, "{hubkey}", PublicKeyText(Keys[1].Public)));
            ASSERT_EQ(WriteSecretKeyFile(b + "/league.key", Keys[board]), "");
            LeagueSettings settings;
            settings.League = "Tri-County";
            settings.Board = settings.HubBoard = 1;
            Write(b, "LEAGUE.MEM", SealMemberList(settings, Keys[1], list, 1'797'000'000));
        }
    }
    ~LeagueDoor() override { UseDrawsForTest({}); }

    static std::string Dir(uint16_t board) { return "board" + std::to_string(board); }
    static void Write(const std::string& board, const std::string& name, const std::string& bytes) {
        std::ofstream(board + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The mailer: every packet a board's flow files name goes to the other board's
    // inbound. The number carried.
    int Carry(uint16_t from, uint16_t to) {
        int carried = 0;
        for (const auto& entry : fs::directory_iterator(Dir(from) + "/out")) {
            if (entry.path().extension() != ".flo") continue;
            std::ifstream flow(entry.path());
            for (std::string line; std::getline(flow, line);) {
                const fs::path packet = line.substr(1);  // "^path"
                fs::rename(packet, Dir(to) + "/in/" + packet.filename().string());
                ++carried;
            }
            fs::remove(entry.path());
        }
        return carried;
    }

    // A call of name on board: Color ANSI, the keys, Q.
    CallResult CallOn(uint16_t board, const std::string& name, const std::vector<std::string>& keys) {
        EXPECT_EQ(chdir(Dir(board).c_str()), 0);
        Write(".", "DOOR.SYS", DoorSys("COM1:", name, 60));
        std::vector<ScriptStep> steps{Caller("c")};
        for (const std::string& key : keys) steps.push_back(key == "#" ? Snapshot() : Caller(key));
        steps.push_back(Caller("q"));
        CallResult call = RunCall({"-S"}, std::move(steps));
        EXPECT_EQ(chdir(".."), 0);
        EXPECT_TRUE(call.Ended);
        EXPECT_FALSE(call.ScriptRanOut);
        return call;
    }

    std::vector<LeagueGame> Games(uint16_t board) {
        EXPECT_EQ(chdir(Dir(board).c_str()), 0);
        std::vector<LeagueGame> games = ListLeagueGames();
        EXPECT_EQ(chdir(".."), 0);
        return games;
    }
    LeagueGame OnlyGame(uint16_t board) {
        const std::vector<LeagueGame> games = Games(board);
        EXPECT_EQ(games.size(), 1u) << "board " << board;
        return games.empty() ? LeagueGame{} : games[0];
    }
    int32_t Points(uint16_t board) { return PointsOf(Read(Dir(board) + "/VORNHIST.DAT"), 0); }

    // The keys of the caller's whole turn in his only league game: the moves are chosen
    // at random among the legal ones, with the dice his board will draw.
    std::vector<std::string> TurnKeys(const LeagueGame& game, std::mt19937& random, bool doubling = false) {
        std::vector<std::string> keys = {"B", "T", "1", "\r"};
        const Side side = game.LocalSide == 1 ? Side::Player1 : Side::Player2;
        if (!game.Game.Note[0].empty()) keys.insert(keys.end(), {"n", "\r"});
        if (game.Game.DoublePending == 1) keys.push_back("y");
        keys.push_back(doubling ? "D" : "M");
        if (doubling) keys.push_back("Y");
        const std::optional<Dice> dice = LeagueRoll(game);
        EXPECT_TRUE(dice);
        Board board = game.Game.Board;
        const std::vector<PlayedMove> moves = RandomTurn(board, side, dice->Die1, dice->Die2, random);
        for (const PlayedMove& move : moves) {
            if (move.From != BarCell(side)) keys.push_back(std::string(1, static_cast<char>('A' + move.From - 1)));
            keys.push_back(move.To == OffCode ? "Z" : std::string(1, static_cast<char>('A' + move.To - 1)));
        }
        const size_t full = dice->Die1 == dice->Die2 ? 4 : 2;
        const bool allOff = BorneOff(board, side) == CheckersPerSide;
        if (moves.size() == full || allOff)
            keys.insert(keys.end(), {"Y", "N"});  // play this move, no note
        else
            keys.push_back(" ");  // "You Cannot Move!"
        keys.push_back(" ");      // "Your Turn Is Saved..."
        if (allOff) keys.push_back(" ");
        keys.push_back("Q");  // the league menu
        return keys;
    }
};

TEST_F(LeagueDoor, TwoCallersOfTwoBoardsCreateJoinAndPlayAGameThroughTheMail) {
    // Ann creates a game at 10 on board 1.
    CallResult call = CallOn(1, "Ann Lee", {"B", "J", "N", "\r", "10\r", "\r", "Q"});
    EXPECT_NE(call.Sent.find("League games (other BBSes)."), std::string::npos);
    EXPECT_NE(call.Sent.find("Your game is announced to every board of the league."), std::string::npos);
    LeagueGame ann = OnlyGame(1);
    EXPECT_EQ(ann.Phase, LeaguePhase::Open);
    EXPECT_EQ(Points(1), 90);
    ASSERT_EQ(Carry(1, 2), 1);

    // Bob sees it on board 2 as Ann Lee@Sillwick BBS and joins.
    call = CallOn(2, "Bob Stone", {"B", "J", "#", "1\r", "\r", "Q"});
    ASSERT_FALSE(call.Snapshots.empty());
    EXPECT_TRUE(ScreenShows(call.Snapshots[0], "Ann Lee@Sillwick BBS vs <OPEN>")) << RowText(call.Snapshots[0], 4);
    EXPECT_EQ(OnlyGame(2).Phase, LeaguePhase::Joining);
    EXPECT_EQ(Points(2), 90);
    ASSERT_EQ(Carry(2, 1), 1);

    // Ann's next call takes the join and starts the game; Bob's takes the start.
    CallOn(1, "Ann Lee", {});
    ASSERT_EQ(Carry(1, 2), 1);
    CallOn(2, "Bob Stone", {});
    ann = OnlyGame(1);
    LeagueGame bob = OnlyGame(2);
    ASSERT_EQ(ann.Phase, LeaguePhase::Playing);
    ASSERT_EQ(bob.Phase, LeaguePhase::Playing);
    EXPECT_EQ(PackGame(ann.Game), PackGame(bob.Game));
    EXPECT_EQ(LeaguePlayerName(ann, Side::Player2), "Bob Stone@Harbour");

    // Turns until the game ends, the mail carried after each; the first to move doubles
    // in his second turn.
    std::mt19937 random(5);
    int turns = 0;
    while (ann.Phase == LeaguePhase::Playing && turns < 400) {
        const uint16_t mover = PlayerToAct(ann.Game.State) == 1 ? 1 : 2;
        const LeagueGame& copy = mover == 1 ? ann : bob;
        const bool doubling = turns == 2 && MayDouble(copy.Game.CubeOwner, mover == 1 ? Side::Player1 : Side::Player2);
        call = CallOn(mover, mover == 1 ? "Ann Lee" : "Bob Stone", TurnKeys(copy, random, doubling));
        ASSERT_NE(call.Sent.find("Your Turn Is Saved..."), std::string::npos) << "turn " << turns;
        ASSERT_EQ(Carry(mover, mover == 1 ? 2 : 1), 1) << "turn " << turns;
        // The other board takes the turn at its next call's start.
        CallOn(mover == 1 ? 2 : 1, mover == 1 ? "Bob Stone" : "Ann Lee", {});
        const std::vector<LeagueGame> a = Games(1), b = Games(2);
        if (a.empty() || b.empty()) break;  // the winner's board has done with it
        ann = a[0];
        bob = b[0];
        ASSERT_EQ(PackGame(ann.Game), PackGame(bob.Game)) << "turn " << turns;
        if (turns == 2) {
            EXPECT_EQ(ann.Game.CubeValue, doubling ? 2 : 0);
        }
        ++turns;
    }
    // One board has done with the game (its player won), the other shows the end until
    // its player has seen it.
    const std::vector<LeagueGame> a = Games(1), b = Games(2);
    ASSERT_EQ(a.size() + b.size(), 1u) << turns;
    const uint16_t loser = a.empty() ? 2 : 1;
    const LeagueGame ended = a.empty() ? b[0] : a[0];
    EXPECT_EQ(ended.Phase, LeaguePhase::Ended);
    // The stake as the game stood (10, doubled with the cube) and as the win counts it
    // (twice that for a gammon): the winner gets both, the loser pays what the win counts,
    // each on his own board, as a local game settles them.
    const int32_t played = 10 * (ended.Game.CubeValue == 0 ? 1 : ended.Game.CubeValue);
    const int32_t counted = ended.Game.Wager;
    EXPECT_GE(counted, played);
    EXPECT_EQ(Points(loser == 1 ? 2 : 1), 90 + played + counted);
    EXPECT_EQ(Points(loser), 90 - counted);
    EXPECT_EQ(ended.Game.CubeValue, 2);
    call = CallOn(loser, loser == 1 ? "Ann Lee" : "Bob Stone", {"B", "T", "1", "\r", "\r", "Q"});
    EXPECT_NE(call.Sent.find("This match is over...You have lost."), std::string::npos);
    EXPECT_TRUE(Games(loser).empty());
    EXPECT_EQ(Read(Dir(loser) + "/LEAGUE.GAM/" + LeagueGameFileName(ended.Id)), "");
}

TEST_F(LeagueDoor, WithoutLeagueCfgTheMainMenuHasNoLeagueKey) {
    fs::remove(Dir(1) + "/LEAGUE.CFG");
    const CallResult call = CallOn(1, "Ann Lee", {"B"});
    EXPECT_EQ(call.Sent.find("League games"), std::string::npos);
    EXPECT_EQ(call.Sent.find("League Menu"), std::string::npos);
}

}  // namespace
