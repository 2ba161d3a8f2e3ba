// Several nodes on one data directory at once: child processes, each a door with a
// session of its own, run the door's own changes against the same files as fast as they
// can, and the files are checked afterwards: an exact ledger of the points, whole game
// files joined once, one record for each player.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/clock.h"
#include "door/session.h"
#include "door/startup.h"
#include "game/game_changes.h"
#include "game/open_game.h"
#include "game/program.h"
#include "game/take_turn.h"
#include "game/turn_check.h"
#include "play/turn_state.h"
#include "play/move_entry.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "records/config.h"
#include "records/game_files.h"
#include "records/game_results.h"
#include "records/history.h"
#include "support/call.h"

namespace {

namespace fs = std::filesystem;

// Under /dev/shm where there is one: every change syncs its files, and the test is about
// the nodes meeting, not about the disk.
std::string FastBase() {
    struct stat st{};
    return stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

// A node as the door is once the caller is in: its own session, the real clock, waits
// that block for real, no terminal. Nothing here waits for a key: a node that did would
// be stopped by the alarm and fail the test.
void StartNode(const std::string& caller, int startingPoints) {
    HostResetForTest();
    ResetProgramState();
    UseRealClock();
    DoorInit();
    Door.LocalMode = true;
    Door.DisplayMode = ColorAnsiDisplay;
    Door.TimeLimit = 600;
    Door.StartTicks = ReadTicks();
    Door.UserName = caller;
    Config.StartingPoints = startingPoints;
    Config.MaxWager = 10;
    alarm(30);
}

// Starts count children at the same moment: each runs body(child number) and ends with
// the bytes it hands back. The parent gets them in order; an empty text for a child that
// failed.
template <typename Body>
std::vector<std::string> RunNodes(int count, Body body) {
    int go[2];
    EXPECT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    std::vector<int> results;
    for (int n = 0; n < count; ++n) {
        int back[2];
        EXPECT_EQ(pipe(back), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            close(back[0]);
            char start = 0;
            if (read(go[0], &start, 1) != 0) _exit(4);  // all start when the pipe closes
            std::string answer;
            try {
                answer = body(n);
            } catch (...) {
                _exit(3);
            }
            const char* at = answer.data();
            for (size_t left = answer.size(); left > 0;) {
                const ssize_t put = write(back[1], at, left);
                if (put <= 0) _exit(5);
                at += put;
                left -= static_cast<size_t>(put);
            }
            _exit(0);
        }
        close(back[1]);
        children.push_back(child);
        results.push_back(back[0]);
    }
    close(go[0]);
    close(go[1]);
    std::vector<std::string> answers;
    for (int n = 0; n < count; ++n) {
        std::string answer;
        char buffer[4096];
        for (ssize_t got; (got = read(results[n], buffer, sizeof buffer)) > 0;)
            answer.append(buffer, static_cast<size_t>(got));
        close(results[n]);
        int status = 0;
        waitpid(children[n], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "node " << n << " status " << status;
        answers.push_back(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : std::string());
    }
    return answers;
}

constexpr int Nodes = 4;

std::vector<PlayerRecord> HistoryRecords() {
    std::vector<PlayerRecord> players;
    for (uint32_t i = 0; i < PlayerCount(); ++i) {
        PlayerRecord record;
        EXPECT_TRUE(ReadPlayerRecord(i, record));
        players.push_back(record);
    }
    return players;
}

// ---- New players ----

TEST(ManyNodes, NewPlayersArrivingAtOnceGetOneRecordEach) {
    ScratchDirectory dir(FastBase());
    const std::string callers[Nodes] = {"New One", "New Two", "Same Name", "Same Name"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const PlayerRecord old{"Old Timer", 1, 2, 3, 444, 0};
        const PlayerRecordBytes oldBytes = PackPlayer(old);
        dir.Write("VORNHIST.DAT", std::string(oldBytes.begin(), oldBytes.end()));
        // Each node answers with the name of the record it was given.
        const std::vector<std::string> answers = RunNodes(Nodes, [&](int node) {
            StartNode(callers[node], 100);
            if (!FindOrCreateCaller()) return std::string("no record");
            PlayerRecord mine;
            ReadPlayerRecord(CallerRecordIndex, mine);
            return mine.PlayerName;
        });
        for (int n = 0; n < Nodes; ++n) EXPECT_EQ(answers[n], callers[n]);
        const std::vector<PlayerRecord> players = HistoryRecords();
        ASSERT_EQ(players.size(), 4u);
        EXPECT_EQ(PackPlayer(players[0]), oldBytes);
        std::multiset<std::string> added;
        for (size_t i = 1; i < players.size(); ++i) {
            added.insert(players[i].PlayerName);
            EXPECT_EQ(players[i].Points, 100);
        }
        EXPECT_EQ(added, (std::multiset<std::string>{"New One", "New Two", "Same Name"}));
    }
}

// ---- The ledger under load ----

const std::array<std::string, 6> Names{"Ann Lee", "Bob Stone", "Cy Young", "Di Fox", "Ed Hill", "Flo Ray"};
constexpr int StepsPerNode = 4000;
constexpr int StartingPoints = 30;
constexpr int Slots = 6;  // few slots, so that the nodes keep meeting in the same games

// What a node saw its changes do, for the ledger.
struct NodeJournal {
    int64_t ResultNet = 0;      // points the results credited, less those they debited and the stakes they released
    int64_t RetiredPoints = 0;  // points of the records removed at exit
    int64_t Retired = 0;
    int64_t Made[9] = {};       // changes made, by kind below
    int64_t Refused = 0;        // changes refused because another node changed the choice first
};
enum Kind { Arrive, Create, Join, Leave, Played, Win, Forfeit, Accept, Exit };

Side SideOf(const GameRecord& game) { return game.Player1 == CallerName() ? Side::Player1 : Side::Player2; }

// Both players' stakes held by a live game; an open game holds its creator's, a won one
// none (its result is settled).
int64_t StakesHeld(const GameRecord& game) {
    if (game.State == Open) return game.Wager;
    if (game.State == Player1Won || game.State == Player2Won) return 0;
    return 2 * int64_t{game.Wager};
}

// The caller's side borne off: the game won with this move.
void BearAllOff(Side side) {
    for (int point = 1; point <= 24; ++point)
        if (side == Side::Player1 ? Game.Board[point] > 0 : Game.Board[point] < 0) Game.Board[point] = 0;
    Game.Board[side == Side::Player1 ? Player1Bar : Player2Bar] = 0;
}

void Count(NodeJournal& journal, ChangeOutcome outcome, Kind kind) {
    if (outcome == ChangeOutcome::Made) ++journal.Made[kind];
    if (outcome != ChangeOutcome::Made && outcome != ChangeOutcome::Failed) ++journal.Refused;
}

// A turn in slot as TakeTurn makes it, but with the dice and the moves chosen here: the
// game marked as being moved, then saved passed on, forfeited or won.
void PlayTurn(int slot, GameRecord onFile, std::mt19937& random, NodeJournal& journal) {
    const Side side = SideOf(onFile);
    const bool mine = side == Side::Player1 ? onFile.State == Player1ToMove || onFile.State == Player2Forfeited
                                            : onFile.State == Player2ToMove || onFile.State == Player1Forfeited;
    const bool lost = side == Side::Player1 ? onFile.State == Player2Won : onFile.State == Player1Won;
    if (lost) {
        Count(journal, RemoveLostGame(slot, onFile), Played);
        return;
    }
    if (!mine) return;
    Turn.Forfeiting = false;
    const GameState opponentForfeited = side == Side::Player1 ? Player2Forfeited : Player1Forfeited;
    if (onFile.State == opponentForfeited && random() % 2 == 0) {
        Settlement settled;
        const ChangeOutcome outcome =
            EndGame(slot, onFile, onFile, {side == Side::Player1 ? 1 : 2, true, false, false}, &settled);
        Count(journal, outcome, Accept);
        if (outcome == ChangeOutcome::Made)
            journal.ResultNet += settled.Credited - settled.Debited - 2 * int64_t{onFile.Wager};
        return;
    }
    GameRecord moving = onFile;
    moving.State = MovingState(side);
    GameRecord now;
    const ChangeOutcome marked = MarkGameMoving(slot, onFile, moving, now);
    Count(journal, marked, Played);
    if (marked != ChangeOutcome::Made) return;
    Game = moving;
    Turn.CallerIsPlayer1 = side == Side::Player1;
    Turn.Die1 = static_cast<uint8_t>(1 + random() % 6);
    Turn.Die2 = static_cast<uint8_t>(1 + random() % 6);
    Turn.MoveIndex = 1;
    Turn.CannotMove = true;
    const unsigned roll = random() % 10;
    if (roll < 2) Turn.Forfeiting = true;
    if (roll >= 2 && roll < 4) BearAllOff(side);
    const TurnSave turn = TurnToSave();
    Settlement settled;
    const ChangeOutcome outcome =
        SaveGameTurn(slot, moving, turn.Played, turn.Saved, turn.Won ? &turn.Result : nullptr, &settled);
    Count(journal, outcome, turn.Won ? Win : Turn.Forfeiting ? Forfeit : Played);
    if (outcome == ChangeOutcome::Made && turn.Won)
        journal.ResultNet += settled.Credited - settled.Debited - 2 * int64_t{turn.Played.Wager};
    Turn.Forfeiting = false;
}

std::string RunBusyNode(int node) {
    std::mt19937 random(static_cast<unsigned>(1000 + node));
    NodeJournal journal;
    bool in = false;
    StartNode(Names[0], StartingPoints);
    MaxGames = Slots;
    for (int step = 0; step < StepsPerNode; ++step) {
        if (!in) {
            Door.UserName = Names[random() % Names.size()];
            CallerRecordIndex = 0;
            if (!FindOrCreateCaller()) throw std::runtime_error("no record");
            ++journal.Made[Arrive];
            in = true;
            continue;
        }
        const int slot = 1 + static_cast<int>(random() % Slots);
        GameRecord game;
        const bool there = ReadGame(slot, game) == SlotStatus::Game;
        switch (random() % 8) {
            case 0:
                if (!there) Count(journal, CreateGame(slot, NewGame(1 + static_cast<int32_t>(random() % 10))), Create);
                break;
            case 1:
            case 2:
                if (there && game.State == Open && game.Player1 != CallerName()) {
                    GameRecord joined;
                    Count(journal, JoinGame(slot, game, 1 + static_cast<int>(random() % 2), joined), Join);
                }
                break;
            case 3:
                if (there && game.State == Open && game.Player1 == CallerName()) {
                    GameRecord left;
                    Count(journal, QuitOpenGame(slot, left), Leave);
                }
                break;
            case 4:
            case 5:
            case 6:
                if (there && CallerTakesPart(game)) PlayTurn(slot, game, random, journal);
                break;
            case 7: {
                int32_t points = 0;
                if (RetireBankruptCaller(&points)) {
                    ++journal.Retired;
                    journal.RetiredPoints += points;
                }
                ++journal.Made[Exit];
                in = false;
                break;
            }
        }
    }
    return std::string(reinterpret_cast<const char*>(&journal), sizeof journal);
}

TEST(ManyNodes, FourBusyNodesLoseNoPointAndTearNoFile) {
    ScratchDirectory dir(FastBase());
    const auto began = std::chrono::steady_clock::now();
    const std::vector<std::string> answers = RunNodes(Nodes, RunBusyNode);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    NodeJournal all;
    for (const std::string& answer : answers) {
        ASSERT_EQ(answer.size(), sizeof(NodeJournal));
        NodeJournal journal;
        std::memcpy(&journal, answer.data(), sizeof journal);
        all.ResultNet += journal.ResultNet;
        all.RetiredPoints += journal.RetiredPoints;
        all.Retired += journal.Retired;
        all.Refused += journal.Refused;
        for (int kind = 0; kind < 9; ++kind) all.Made[kind] += journal.Made[kind];
    }
    // Every kind of change happened, and the nodes did meet: without that the ledger
    // below proves nothing.
    for (int kind : {Create, Join, Leave, Played, Win, Forfeit, Accept}) EXPECT_GT(all.Made[kind], 10) << kind;
    EXPECT_GT(all.Retired, 5);
    EXPECT_GT(all.Refused, 10);

    // One record for each name that has one, each a whole record of a known player.
    MaxGames = Slots;
    const std::vector<PlayerRecord> players = HistoryRecords();
    EXPECT_EQ(fs::file_size(dir.Path() + "/VORNHIST.DAT") % PlayerRecordSize, 0u);
    std::set<std::string> seen;
    int64_t points = 0;
    for (const PlayerRecord& player : players) {
        EXPECT_NE(std::find(Names.begin(), Names.end(), player.PlayerName), Names.end()) << player.PlayerName;
        EXPECT_TRUE(seen.insert(player.PlayerName).second) << player.PlayerName << " has two records";
        points += player.Points;
    }
    // Whole, sound game files of two known players, and no file half made.
    int64_t held = 0;
    for (int slot = 1; slot <= Slots; ++slot) {
        GameRecord game;
        const SlotStatus status = ReadGame(slot, game);
        ASSERT_NE(status, SlotStatus::Damaged) << slot;
        if (status == SlotStatus::Free) continue;
        EXPECT_EQ(fs::file_size(dir.Path() + "/" + GameFileName(slot)), GameRecordSize);
        EXPECT_NE(game.Player1, game.Player2);
        EXPECT_NE(std::find(Names.begin(), Names.end(), game.Player1), Names.end()) << game.Player1;
        if (game.State != Open) {
            EXPECT_NE(std::find(Names.begin(), Names.end(), game.Player2), Names.end()) << game.Player2;
        }
        EXPECT_NE(game.State, Player1Moving);
        EXPECT_NE(game.State, Player2Moving);
        held += StakesHeld(game);
    }
    for (const std::string& name : dir.Names()) EXPECT_NE(name[0], '.') << name;  // no temporary file
    EXPECT_FALSE(dir.Has("VORNERR.LOG")) << dir.Read("VORNERR.LOG");
    // The ledger: every record started with the starting points; creating, joining and
    // leaving move points between players and stakes; results credit, debit and release
    // the stakes; a record removed takes its points with it.
    const int64_t records = static_cast<int64_t>(players.size()) + all.Retired;
    EXPECT_EQ(points + held, records * StartingPoints + all.ResultNet - all.RetiredPoints)
        << "points " << points << " held " << held << " records " << records;
    std::printf("%d nodes x %d steps in %.2f s: %lld creates, %lld joins, %lld leaves, %lld turns, %lld wins, "
                "%lld forfeits, %lld accepted, %lld retired, %lld refused\n",
                Nodes, StepsPerNode, seconds, static_cast<long long>(all.Made[Create]),
                static_cast<long long>(all.Made[Join]), static_cast<long long>(all.Made[Leave]),
                static_cast<long long>(all.Made[Played]), static_cast<long long>(all.Made[Win]),
                static_cast<long long>(all.Made[Forfeit]), static_cast<long long>(all.Made[Accept]),
                static_cast<long long>(all.Retired), static_cast<long long>(all.Refused));
}

}  // namespace
