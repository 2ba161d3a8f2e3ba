// Two boards of a league on this machine, each a data directory of its own under the
// test's scratch directory: board 1 (the hub, Ann Lee's) and board 2 (Bob Stone's). The
// mailer is the test, which carries what each board's flow files name into the other's
// inbound; a whole call runs on either board, and the league's own calls run inside a
// board's directory.
#pragma once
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
#include "league/toss.h"
#include "records/player_record.h"
#include "support/random_turn.h"
#include "support/turn_call.h"

namespace league_boards_fs = std::filesystem;


constexpr const char* LeagueCfg =
    "League = Tri-County\nBoard = {board}\nBoardName = {name}\nAddress = 1:234/{board}\nHub = 1:234/1\n"
    "HubBoard = 1\nHubKey = {hubkey}\nOutbound = out\nInbound = in\nKeyFile = league.key\n";

inline std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

class TwoLeagueBoards : public ::testing::Test {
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
            league_boards_fs::create_directories(b + "/out");
            league_boards_fs::create_directories(b + "/in");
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
    ~TwoLeagueBoards() override { UseDrawsForTest({}); }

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
        for (const auto& entry : league_boards_fs::directory_iterator(Dir(from) + "/out")) {
            if (entry.path().extension() != ".flo") continue;
            std::ifstream flow(entry.path());
            for (std::string line; std::getline(flow, line);) {
                const league_boards_fs::path packet = line.substr(1);  // "^path"
                league_boards_fs::rename(packet, Dir(to) + "/in/" + packet.filename().string());
                ++carried;
            }
            league_boards_fs::remove(entry.path());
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

    // fn run with board's directory the current one.
    template <typename F>
    auto InBoard(uint16_t board, F fn) {
        EXPECT_EQ(chdir(Dir(board).c_str()), 0);
        struct Back {
            ~Back() { EXPECT_EQ(chdir(".."), 0); }
        } back;
        return fn();
    }

    // The sysop's toss on board at the time now (seconds since 1970): the inbound, then
    // the games. What it said, line by line.
    std::string Toss(uint16_t board, uint64_t now) {
        return InBoard(board, [&] {
            std::string said;
            TossReport report;
            report.Said = [&said](const std::string& line) { said += line + "\n"; };
            report.Warned = [&said](const std::string& line) { said += "! " + line + "\n"; };
            const LeagueConfigRead read = ReadLeagueConfig("");
            EXPECT_EQ(read.Problem, "");
            TossInbound(read.Settings, report);
            ImportGamePackets(read.Settings, Keys[board], now, report);
            return said;
        });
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
    // The board's one player as its history file holds him.
    PlayerRecord Player(uint16_t board) {
        const std::string history = Read(Dir(board) + "/VORNHIST.DAT");
        PlayerRecordBytes bytes{};
        std::copy_n(history.begin(), std::min(history.size(), bytes.size()), bytes.begin());
        return UnpackPlayer(bytes);
    }

    // The keys of the caller's whole turn in his only league game: the moves are chosen
    // at random among the legal ones, with the dice his board will draw.
    // With forfeiting, the turn offers to forfeit (and is still played out); a forfeit
    // offered by the opponent is refused, so that the game goes on.
    std::vector<std::string> TurnKeys(const LeagueGame& game, std::mt19937& random, bool doubling = false,
                                      bool forfeiting = false) {
        std::vector<std::string> keys = {"B", "T", "1", "\r"};
        const Side side = game.LocalSide == 1 ? Side::Player1 : Side::Player2;
        if (!game.Game.Note[0].empty()) keys.insert(keys.end(), {"n", "\r"});
        if (game.Game.State == ForfeitOfferedState(Opponent(side))) keys.insert(keys.end(), {"n", "\r"});
        if (game.Game.DoublePending == 1) keys.push_back("y");
        keys.push_back(doubling ? "D" : forfeiting ? "F" : "M");
        if (doubling || forfeiting) keys.push_back("Y");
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

