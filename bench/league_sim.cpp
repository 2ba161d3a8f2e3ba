// A league of boards playing each other through their packets, in one process: each
// board with its own keys and its own copy of every game it hears of, every packet sealed
// by its sender, passed through the hub and opened by its receiver against the sender's
// key before the receiver takes it. It reports what a game costs in packets and bytes and
// what the hub handles a day, and then times the real toss of a packet on two boards'
// data directories. Run it from anywhere: the toss works in a temporary directory.
//
//   league_sim [--boards N] [--games N] [--seed N] [--toss-games N]
//
// The exit code is 0 when every game ended alike on both its boards, 3 when the boards
// parted or a packet was refused, 1 for bad options or a setup that failed.
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "league/game_flow.h"
#include "league/keys.h"
#include "league/league_config.h"
#include "league/league_games.h"
#include "league/members.h"
#include "league/packet.h"
#include "league/toss.h"
#include "platform/wholefile.h"
#include "play/move_rules.h"
#include "records/data_change.h"
#include "records/game_results.h"
#include "records/player_record.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    int Boards = 100;
    int Games = 10000;
    uint32_t Seed = 20261216;
    int TossGames = 100;
};

constexpr uint64_t DaySeconds = 86400;
constexpr uint16_t HubBoard = 1;
constexpr const char* LeagueName = "Tri-County";

// How the callers play: per turn, per answer, per game.
constexpr double DoubleChance = 0.03;          // a turn offers the cube when it may
constexpr double RefuseDoubleChance = 0.35;    // a double offered is refused
constexpr double ForfeitChance = 0.004;        // a turn offers a forfeit
constexpr double AcceptForfeitChance = 0.5;    // a forfeit offered is accepted
constexpr double NoteChance = 0.1;             // a turn carries a note
constexpr double SilentGameChance = 0.02;      // a player stops answering and loses by a claim

// Everything that should not happen: the first few are told, all are counted.
struct Faults {
    int Count = 0;
    std::vector<std::string> Told;
    void Add(const std::string& what) {
        if (++Count <= 10) Told.push_back(what);
    }
};
Faults Found;

// The randomness of keys, games' ids and the halves of the draws, from the seed, so that
// a run can be repeated exactly: each call a ChaCha20 stream of its own.
std::array<uint8_t, randombytes_SEEDBYTES> SodiumSeed{};
uint64_t SodiumCalls = 0;

void SeededBytes(void* const buffer, const size_t size) {
    std::array<uint8_t, randombytes_SEEDBYTES> seed = SodiumSeed;
    const uint64_t call = ++SodiumCalls;
    for (size_t i = 0; i < 8; ++i) seed[i] ^= static_cast<uint8_t>(call >> (8 * i));
    randombytes_buf_deterministic(buffer, size, seed.data());
}

uint32_t SeededWord() {
    uint32_t word = 0;
    SeededBytes(&word, sizeof word);
    return word;
}

const char* SeededName() { return "league_sim seeded"; }

void SeedSodium(uint32_t seed) {
    for (size_t i = 0; i < 4; ++i) SodiumSeed[8 + i] = static_cast<uint8_t>(seed >> (8 * i));
    static randombytes_implementation seeded = {SeededName, SeededWord, nullptr, nullptr, SeededBytes, nullptr};
    randombytes_set_implementation(&seeded);
}

bool Chance(std::mt19937& random, double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }

Side SideOf(uint8_t number) { return number == 1 ? Side::Player1 : Side::Player2; }

std::string CallerName(std::mt19937& random) { return "Caller " + std::to_string(1 + random() % 10); }

// A turn as the door's move entry lets a caller play it: any legal checker move, chosen
// at random, while one is possible and moves are left. board gets the position after it.
std::vector<PlayedMove> RandomTurn(Board& board, Side side, Dice dice, std::mt19937& random) {
    int left1 = dice.Die1, left2 = dice.Die2, movesLeft = dice.Die1 == dice.Die2 ? 4 : 2;
    std::vector<PlayedMove> moves;
    const int bar = BarCell(side);
    while (movesLeft > 0 && CanMove(board, side, left1, left2)) {
        std::vector<PlayedMove> legal;
        for (int from = 0; from <= 25; ++from) {
            if (CheckersOn(board, side, from) == 0) continue;
            if (CheckersOn(board, side, bar) > 0 && from != bar) continue;
            for (int to = 1; to <= 25; ++to) {
                const int target = to == 25 ? OffCode : to;
                if (from != target && MatchingDie(board, side, from, target, left1, left2) != 0)
                    legal.push_back({from, target});
            }
        }
        if (legal.empty()) break;
        const PlayedMove move = legal[random() % legal.size()];
        const int die = MatchingDie(board, side, move.From, move.To, left1, left2);
        if (movesLeft < 3) (die == 1 ? left1 : left2) = 0;  // a double's dice stay for its first two moves
        ApplyMove(board, side, move.From, move.To);
        moves.push_back(move);
        --movesLeft;
        if (BorneOff(board, side) == CheckersPerSide) movesLeft = 0;
    }
    return moves;
}

// What the player whose move it is does: a turn (answering what is pending by taking the
// double or refusing the forfeit), or an answer that ends the game.
struct Choice {
    enum What : uint8_t { Turn, RefuseDouble, AcceptForfeit } Is = Turn;
    LeagueTurn Played;
    TurnSave Save;
    std::string Problem;  // the league's rules refuse what the door allows
};

Choice Choose(const LeagueGame& game, std::mt19937& random) {
    const Side me = SideOf(game.LocalSide);
    const GameRecord& g = game.Game;
    const bool doublePending = g.DoublePending == 1;
    const bool forfeitPending = g.State == ForfeitOfferedState(Opponent(me));
    Choice choice;
    if (doublePending && Chance(random, RefuseDoubleChance)) choice.Is = Choice::RefuseDouble;
    if (forfeitPending && Chance(random, AcceptForfeitChance)) choice.Is = Choice::AcceptForfeit;
    if (choice.Is != Choice::Turn) return choice;
    LeagueTurn& turn = choice.Played;
    turn.Answer = doublePending ? LeagueTurn::DoubleTaken : forfeitPending ? LeagueTurn::ForfeitRefused : LeagueTurn::Nothing;
    turn.Doubled = MayDouble(CubeHolder(g.CubeValue, g.CubeOwner), me) && g.CubeValue < MaxCubeValue && Chance(random, DoubleChance);
    turn.Forfeiting = !turn.Doubled && Chance(random, ForfeitChance);
    if (Chance(random, NoteChance)) turn.Note = {"Nice roll. My cousin plays on your board too.", "Good luck!", ""};
    const std::optional<Dice> dice = LeagueRoll(game);
    if (!dice) {
        choice.Problem = "no roll for the player to move";
        return choice;
    }
    Board board = g.Board;
    turn.Moves = RandomTurn(board, me, *dice, random);
    const PlayedLeagueTurn played = PlayLeagueTurn(g, me, *dice, turn);
    if (!played.Problem.empty()) choice.Problem = "a turn the door allows is refused by the league's rules: " + played.Problem;
    choice.Save = played.Save;
    return choice;
}

// --- The statistics

struct Spread {
    double Mean = 0, Median = 0, P95 = 0, Max = 0;
};

Spread SpreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    for (double v : values) s.Mean += v;
    s.Mean /= static_cast<double>(values.size());
    s.Median = values[values.size() / 2];
    s.P95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
    s.Max = values.back();
    return s;
}

const char* KindName(PacketKind kind) {
    static const char* const names[] = {"?",       "join request", "member list", "open games", "Hall of Fame",
                                        "create",  "join",         "refuse",      "turn",       "double",
                                        "double's answer", "forfeit", "forfeit's answer", "note", "result",
                                        "resend",  "start",        "withdraw",    "claim"};
    const auto at = static_cast<size_t>(kind);
    return at < std::size(names) ? names[at] : "?";
}

// One game's cost: its packets as sealed, what the hub received and sent for it, and the
// days it took when each player takes his turn once a day.
struct GameCost {
    int Packets = 0;
    uint64_t Bytes = 0;
    int HubIn = 0, HubOut = 0, HubOutToAll = 0;
    uint64_t HubInBytes = 0, HubOutBytes = 0;
    int Days = 0;
};

// --- The league in memory

struct Ending {
    bool Seen = false;
    GameResult Result;
    GameRecord Ended;
};

struct League {
    Options Opt;
    std::mt19937 Random;
    uint64_t Now = 1'797'000'000;
    std::vector<BoardKeys> Keys;           // by board number; 0 unused
    std::vector<LeagueSettings> Settings;  // the same
    MemberList Members;
    // The game being played: every board's copy (most only hear it announced), the mail
    // not yet carried, how it ended on each board, and the hub's report of it.
    std::vector<std::optional<LeagueGame>> Copy;
    std::vector<Ending> Ends;
    std::deque<Packet> Mail;
    std::optional<ReportedResult> Reported;
    int Reports = 0;
    GameCost Cost;
    bool Broken = false;
    // The whole run.
    std::map<PacketKind, std::pair<uint64_t, uint64_t>> Kinds;  // packets and bytes
    std::vector<GameCost> Costs;
    std::map<std::string, int> EndedBy;
    int Doubles = 0;

    explicit League(const Options& options) : Opt(options), Random(options.Seed) {
        Keys.resize(Opt.Boards + 1);
        Settings.resize(Opt.Boards + 1);
        Members.Serial = 1;
        for (int b = 1; b <= Opt.Boards; ++b) {
            const auto board = static_cast<uint16_t>(b);
            Keys[b] = GenerateBoardKeys();
            LeagueSettings& s = Settings[b];
            s.League = LeagueName;
            s.Board = board;
            s.BoardName = "Board " + std::to_string(b);
            s.Address = {1, 234, board, 0};
            s.Hub = {1, 234, HubBoard, 0};
            s.HubBoard = HubBoard;
            LeagueMember member;
            member.Board = board;
            member.Name = s.BoardName;
            member.Address = s.Address;
            member.PublicKey = Keys[b].Public;
            Members.Members.push_back(member);
        }
        for (int b = 1; b <= Opt.Boards; ++b) Settings[b].HubKey = Keys[HubBoard].Public;
    }

    PublicKeyLookup KeyOf() const {
        return [this](uint16_t board) -> const std::array<uint8_t, 32>* {
            const LeagueMember* member = FindMember(Members, board);
            return member ? &member->PublicKey : nullptr;
        };
    }

    void Fault(const std::string& what) {
        Broken = true;
        Found.Add("seed " + std::to_string(Opt.Seed) + ", game " + std::to_string(Costs.size() + 1) + ": " + what);
    }

    Packet Opened(const std::string& sealed, uint16_t by) {
        const PacketOpened opened = OpenPacket(sealed, KeyOf());
        if (opened.Problem != PacketProblem::None)
            Fault("board " + std::to_string(by) + " cannot open a packet: " + PacketProblemText(opened.Problem));
        return opened.Packet;
    }

    // The hub's part: every member's packet comes to it and is checked; it passes the
    // packet on to the board it is for, or to every other member.
    void ThroughHub(const Packet& packet, const std::string& sealed) {
        if (packet.Sender != HubBoard) {
            ++Cost.HubIn;
            Cost.HubInBytes += sealed.size();
            Opened(sealed, HubBoard);
        }
        const size_t onward = PacketRoute(Settings[HubBoard], Members, packet.Sender, packet.Recipient).size();
        Cost.HubOut += static_cast<int>(onward);
        if (packet.Recipient == 0) Cost.HubOutToAll += static_cast<int>(onward);
        Cost.HubOutBytes += onward * sealed.size();
    }

    void TakeReport(const Packet& packet) {
        ReportedResult result;
        if (const std::string why = ReadResultReport(packet, result); !why.empty()) Fault("the hub refuses a result: " + why);
        Reported = result;
        ++Reports;
    }

    void Deliver(const std::string& sealed, uint16_t to) {
        const Packet packet = Opened(sealed, to);
        if (Broken) return;
        LeagueEffects effects;
        const LeagueTake take = TakeGamePacket(Copy[to], packet, Settings[to], Now, effects);
        if (take.Outcome != TakeOutcome::Applied) {
            Fault(std::string("board ") + std::to_string(to) + " does not take a " + KindName(packet.Kind) +
                  " from board " + std::to_string(packet.Sender) + ": " + take.Problem);
            return;
        }
        for (const Packet& out : effects.Send) Mail.push_back(out);
        if (effects.Forget) Copy[to].reset();
        if (effects.Refund != 0) Fault("board " + std::to_string(to) + " refunds a stake in a game with one joiner");
        if (effects.Settle) Ends[to] = {true, effects.Result, effects.Ended};
    }

    // Every packet in the mail sealed by its sender, carried through the hub, opened and
    // taken by every board it is for, in the order sent.
    void Carry() {
        while (!Mail.empty() && !Broken) {
            const Packet packet = Mail.front();
            Mail.pop_front();
            const std::string sealed = SealPacket(packet, Keys[packet.Sender]);
            ++Cost.Packets;
            Cost.Bytes += sealed.size();
            auto& [count, bytes] = Kinds[packet.Kind];
            ++count;
            bytes += sealed.size();
            ThroughHub(packet, sealed);
            if (packet.Kind == PacketKind::Result) {
                TakeReport(Opened(sealed, HubBoard));
                continue;
            }
            for (int b = 1; b <= Opt.Boards && !Broken; ++b) {
                const auto board = static_cast<uint16_t>(b);
                if (board == packet.Sender || (packet.Recipient != 0 && packet.Recipient != board)) continue;
                Deliver(sealed, board);
            }
        }
    }

    bool SameCopies(uint16_t a, uint16_t b) {
        if (!Copy[a] || !Copy[b]) return false;
        return PackGame(Copy[a]->Game) == PackGame(Copy[b]->Game) && Copy[a]->Chain.NextDraw == Copy[b]->Chain.NextDraw;
    }

    // The game ended on the board of its mover: what that board settled, and the report
    // of the win its board sends when the winner is its own player.
    void EndedHere(uint16_t board, const GameRecord& ended, const GameResult& result, const char* how) {
        Ends[board] = {true, result, ended};
        ++EndedBy[how];
        if (result.WinningSide == Copy[board]->LocalSide)
            Mail.push_back(ResultReport(*Copy[board], Settings[board], ended, result, Now));
    }

    // One action of the player whose move it is: a turn or an answer that ends the game.
    void Act(uint16_t mover) {
        LeagueGame& game = *Copy[mover];
        Choice choice = Choose(game, Random);
        if (!choice.Problem.empty()) return Fault(choice.Problem);
        GameRecord ended;
        GameResult result;
        if (choice.Is != Choice::Turn) {
            const bool refusing = choice.Is == Choice::RefuseDouble;
            const PacketKind kind = refusing ? PacketKind::DoubleAnswer : PacketKind::ForfeitAnswer;
            const std::optional<Packet> answer = AnswerPacket(game, Settings[mover], kind, Now, ended, result);
            if (!answer) return Fault(std::string("no answer packet for a ") + (refusing ? "double" : "forfeit"));
            Mail.push_back(*answer);
            EndedHere(mover, ended, result, refusing ? "a double refused" : "a forfeit accepted");
            return;
        }
        Doubles += choice.Played.Doubled ? 1 : 0;
        const std::optional<Packet> packet = TurnPacket(game, Settings[mover], choice.Played, choice.Save, Now);
        if (!packet) return Fault("the door's turn makes no packet");
        Mail.push_back(*packet);
        if (choice.Save.Won) EndedHere(mover, choice.Save.Played, choice.Save.Result, "the last checker borne off");
    }

    // The mover's board stays silent past the idle limit: the other board claims the game.
    void Claim(uint16_t waiting) {
        Now += uint64_t{Members.IdleDays} * DaySeconds;
        Cost.Days += Members.IdleDays;
        GameRecord ended;
        GameResult result;
        const std::optional<Packet> claim = ClaimPacket(*Copy[waiting], Settings[waiting], Now, ended, result);
        if (!claim) return Fault("no claim of a game that waits on the other board");
        Mail.push_back(*claim);
        EndedHere(waiting, ended, result, "a claim past the idle limit");
    }

    void CheckEnd(uint16_t creator, uint16_t joiner) {
        const Ending& a = Ends[creator];
        const Ending& b = Ends[joiner];
        if (!a.Seen || !b.Seen) return Fault("the game ended on one board only");
        if (a.Result.WinningSide != b.Result.WinningSide || a.Result.Forfeit != b.Result.Forfeit ||
            a.Result.Gammon != b.Result.Gammon || a.Result.Backgammon != b.Result.Backgammon ||
            PackGame(a.Ended) != PackGame(b.Ended))
            return Fault("the boards settled the game differently");
        if (Reports != 1 || !Reported) return Fault(std::to_string(Reports) + " results reported to the hub");
        if (Reported->Winner != a.Result.WinningSide || Reported->Stake != StakeWon(a.Ended, a.Result))
            Fault("the hub's result is not the game's");
    }

    void PlayGame() {
        Copy.assign(Opt.Boards + 1, std::nullopt);
        Ends.assign(Opt.Boards + 1, Ending{});
        Mail.clear();
        Reported.reset();
        Reports = 0;
        Cost = {};
        Broken = false;
        const auto creator = static_cast<uint16_t>(1 + Random() % Opt.Boards);
        auto joiner = static_cast<uint16_t>(1 + Random() % (Opt.Boards - 1));
        if (joiner >= creator) ++joiner;
        const auto wager = static_cast<int32_t>(1 + Random() % 100);
        LeagueGame made = NewLeagueGame(Settings[creator], CallerName(Random), wager, NewLeagueGameId(creator));
        Mail.push_back(AnnouncePacket(made, Settings[creator], Now));
        Copy[creator] = made;
        Carry();
        Cost.Days = 1;
        if (!Broken && !Copy[joiner]) Fault("the joiner's board has not heard of the game");
        if (Broken) return Costs.push_back(Cost);
        Mail.push_back(JoinPacket(*Copy[joiner], Settings[joiner], CallerName(Random), Now));
        Carry();
        ++Cost.Days;
        for (int b = 1; b <= Opt.Boards && !Broken; ++b)
            if (b != creator && b != joiner && Copy[b]) Fault("board " + std::to_string(b) + " still lists a taken game");
        const int silentAt = Chance(Random, SilentGameChance) ? 2 + static_cast<int>(Random() % 30) : -1;
        for (int turn = 0; !Broken && turn < 2000; ++turn) {
            if (!SameCopies(creator, joiner)) Fault("the two copies of the game differ");
            if (Broken || Copy[creator]->Phase == LeaguePhase::Ended) break;
            const uint16_t mover = PlayerToAct(Copy[creator]->Game.State) == 1 ? creator : joiner;
            if (turn == silentAt)
                Claim(mover == creator ? joiner : creator);
            else
                Act(mover);
            Carry();
            Now += DaySeconds;
            ++Cost.Days;
        }
        if (!Broken && Copy[joiner]->Phase != LeaguePhase::Ended) Fault("the game ended on one board only");
        if (!Broken) CheckEnd(creator, joiner);
        Costs.push_back(Cost);
    }
};

void ReportLeague(const League& league, double seconds) {
    const Options& o = league.Opt;
    std::vector<double> packets, bytes;
    double hubIn = 0, hubOut = 0, hubOutToAll = 0, hubInBytes = 0, hubOutBytes = 0, days = 0;
    uint64_t allPackets = 0, allBytes = 0;
    for (const GameCost& c : league.Costs) {
        packets.push_back(c.Packets);
        bytes.push_back(static_cast<double>(c.Bytes));
        allPackets += c.Packets;
        allBytes += c.Bytes;
        hubIn += c.HubIn;
        hubOut += c.HubOut;
        hubOutToAll += c.HubOutToAll;
        hubInBytes += static_cast<double>(c.HubInBytes);
        hubOutBytes += static_cast<double>(c.HubOutBytes);
        days += c.Days;
    }
    std::printf("A league of %d boards (board %d the hub), %d games between two boards chosen at random, seed %u: "
                "%.1f s\n", o.Boards, HubBoard, o.Games, o.Seed, seconds);
    std::printf("Every packet sealed by its sender, checked by the hub, opened by its receiver against the sender's "
                "key and taken; both copies of each game compared after every packet.\n");
    std::printf("Games ended by:");
    for (const auto& [how, n] : league.EndedBy) std::printf(" %s %d;", how.c_str(), n);
    std::printf(" doubles offered: %d\n\n", league.Doubles);
    const Spread p = SpreadOf(packets), b = SpreadOf(bytes);
    std::printf("Packets per game: mean %.1f, median %.0f, 95th percentile %.0f, most %.0f\n", p.Mean, p.Median, p.P95,
                p.Max);
    std::printf("Bytes per game (sealed packets, each counted once): mean %.0f, median %.0f, 95th percentile %.0f, "
                "most %.0f\n", b.Mean, b.Median, b.P95, b.Max);
    std::printf("Packet kinds:\n");
    for (const auto& [kind, nb] : league.Kinds)
        std::printf("  %-18s %9llu packets %6.2f%%   %11llu bytes %6.2f%%   %5.0f bytes each\n", KindName(kind),
                    static_cast<unsigned long long>(nb.first), 100.0 * static_cast<double>(nb.first) / allPackets,
                    static_cast<unsigned long long>(nb.second), 100.0 * static_cast<double>(nb.second) / allBytes,
                    static_cast<double>(nb.second) / static_cast<double>(nb.first));
    // Each game moves one action a day, so a game of D days puts 1/D of its packets on
    // each day; a league that keeps its games going, a new one begun as one ends, puts
    // the games' mean on every day.
    const double perGameDay = 1.0 / days;
    const double games = o.Games;
    std::printf("\nThe hub's load a day, assuming each caller takes his turn once a day (a game moves one turn or "
                "answer a day, a silent player's %d days before the claim) and the league keeps %d games going at "
                "once, a new one begun as one ends (mean game: %.1f days):\n",
                league.Members.IdleDays, o.Games, days / static_cast<double>(league.Costs.size()));
    std::printf("  received %.0f packets (%.1f MB), sent %.0f packets (%.1f MB) a day; per game in play: %.2f in, "
                "%.2f out, %.0f bytes\n",
                hubIn * perGameDay * games, hubInBytes * perGameDay * games / 1e6, hubOut * perGameDay * games,
                hubOutBytes * perGameDay * games / 1e6, hubIn * perGameDay, hubOut * perGameDay,
                (hubInBytes + hubOutBytes) * perGameDay);
    std::printf("  (of what the hub sends, %.0f%% are the packets to every member, each game's announcement and "
                "start; the Hall of Fame it sends to every member after a toss with new results is not counted)\n",
                100.0 * hubOutToAll / std::max(1.0, hubOut));
}

// --- The toss on files: two boards' data directories

struct DiskBoard {
    uint16_t Board = 0;
    std::string Dir;
    LeagueSettings Settings;
    BoardKeys Keys;
    MemberList Members;
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Enter(const DiskBoard& board) { return chdir(board.Dir.c_str()) == 0; }

std::string HistoryFile() {
    std::string bytes;
    for (int i = 1; i <= 10; ++i) {
        const PlayerRecordBytes record = PackPlayer({"Caller " + std::to_string(i), 0, 0, 0, 1'000'000, 0});
        bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    return bytes;
}

// Two boards, 1 the hub and 2 a member, as a sysop sets them up: the settings, the key
// file, the member list sealed by the hub, the door's settings and players.
bool SetUpBoards(const std::string& root, DiskBoard (&boards)[2]) {
    const char* names[2] = {"Sillwick BBS", "Harbour"};
    MemberList list;
    list.Serial = 1;
    for (int i = 0; i < 2; ++i) {
        boards[i].Board = static_cast<uint16_t>(i + 1);
        boards[i].Dir = root + "/board" + std::to_string(i + 1);
        boards[i].Keys = GenerateBoardKeys();
        list.Members.push_back({boards[i].Board, names[i], {1, 234, boards[i].Board, 0}, boards[i].Keys.Public});
    }
    LeagueSettings hub;
    hub.League = LeagueName;
    hub.Board = hub.HubBoard = HubBoard;
    const std::string sealedList = SealMemberList(hub, boards[0].Keys, list, static_cast<uint64_t>(std::time(nullptr)));
    for (DiskBoard& b : boards) {
        const std::string n = std::to_string(b.Board);
        fs::create_directories(b.Dir + "/in");
        fs::create_directories(b.Dir + "/out");
        WriteFile(b.Dir + "/VORN.CFG", "14\r\n100\r\n100\r\n");
        WriteFile(b.Dir + "/VORNHIST.DAT", HistoryFile());
        WriteFile(b.Dir + "/LEAGUE.MEM", sealedList);
        WriteFile(b.Dir + "/LEAGUE.CFG", std::string("League = ") + LeagueName + "\nBoard = " + n +
                                             "\nBoardName = " + names[b.Board - 1] + "\nAddress = 1:234/" + n +
                                             "\nHub = 1:234/1\nHubBoard = 1\nHubKey = " +
                                             PublicKeyText(boards[0].Keys.Public) +
                                             "\nOutbound = out\nInbound = in\nKeyFile = league.key\n");
        if (const std::string why = WriteSecretKeyFile(b.Dir + "/league.key", b.Keys); !why.empty()) {
            std::fprintf(stderr, "league_sim: %s\n", why.c_str());
            return false;
        }
        if (!Enter(b)) return false;
        const LeagueConfigRead read = ReadLeagueConfig("");
        const HeldMemberList held = ReadHeldMemberList(read.Settings);
        if (!read.Problem.empty() || !held.Problem.empty() || !held.Present) {
            std::fprintf(stderr, "league_sim: board %d: %s%s\n", b.Board, read.Problem.c_str(), held.Problem.c_str());
            return false;
        }
        b.Settings = read.Settings;
        b.Members = held.List;
    }
    return true;
}

struct TossTime {
    double Milliseconds = 0;
    PacketKind Kind = PacketKind::Turn;
    int Game = 0;  // how many games the boards had played before it
};

struct DiskLeague {
    DiskBoard Boards[2];
    uint64_t Now = static_cast<uint64_t>(std::time(nullptr));
    std::mt19937 Random;
    std::vector<TossTime> Times;
    TossReport Report;  // says nothing; a warning is a fault
    int Games = 0;
    int Winner = 0;  // the game's winner as the board whose player ended it settled it

    explicit DiskLeague(uint32_t seed) : Random(seed) {
        Report.Warned = [this](const std::string& line) {
            Found.Add("the toss on board files, game " + std::to_string(Games + 1) + ": " + line);
        };
    }

    DiskBoard& Other(const DiskBoard& b) { return Boards[b.Board == 1 ? 1 : 0]; }

    // A change of the board's own, as the door makes it when its caller acts, then the
    // outbox handed to the mailer.
    template <typename Steps>
    void OwnChange(DiskBoard& b, Steps steps) {
        Enter(b);
        DataChange change(ChangeReport::Quiet);
        if (ChangeGoesOn(change)) steps(change);
        if (!FinishDataChange(change)) Found.Add("board " + std::to_string(b.Board) + ": a change failed");
        SendQueuedPackets(b.Settings, b.Members);
        TimedImport(b);  // the hub's report of its own player's win goes to its own queue
    }

    void Queue(DataChange& change, const DiskBoard& b, const Packet& packet) {
        QueuePacket(change, SealPacket(packet, b.Keys));
    }

    LeagueGameStatus Read(DiskBoard& b, uint64_t id, LeagueGame& game) {
        Enter(b);
        return ReadLeagueGame(id, game);
    }

    // The packets the board's flow files name, the flow files gone, as the mailer takes them.
    std::vector<std::string> MailerTakes(const DiskBoard& b) {
        std::vector<std::string> packets;
        for (const auto& entry : fs::directory_iterator(b.Dir + "/out")) {
            if (entry.path().extension() != ".flo") continue;
            std::ifstream flow(entry.path());
            for (std::string line; std::getline(flow, line);) {
                const std::string path = line.substr(1);  // "^path"
                packets.push_back(path.starts_with('/') ? path : b.Dir + "/" + path);
            }
            fs::remove(entry.path());
        }
        return packets;
    }

    // The timed part: the games' packets waiting in the board's LEAGUE.IN taken.
    void TimedImport(DiskBoard& b) {
        Enter(b);
        std::vector<std::string> queued;
        if (fs::exists(GamesQueueDirectory))
            for (const auto& entry : fs::directory_iterator(GamesQueueDirectory)) queued.push_back(entry.path());
        if (queued.empty()) return;
        std::ifstream first(queued[0], std::ios::binary);
        char header[6] = {};
        first.read(header, sizeof header);
        const auto kind = static_cast<PacketKind>(header[5]);
        const auto start = std::chrono::steady_clock::now();
        const TossCounts counts = ImportGamePackets(b.Settings, b.Keys, Now, Report);
        const double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        Times.push_back({spent / static_cast<double>(queued.size()), kind, Games});
        if (counts.Taken != static_cast<int>(queued.size()) || counts.Held + counts.Aside + counts.Left != 0)
            Found.Add("the toss on board files, game " + std::to_string(Games + 1) + ": a " + KindName(kind) +
                      " not taken at once on board " + std::to_string(b.Board));
    }

    // One packet arrives on the board: the inbound tossed, which moves a game's packet to
    // LEAGUE.IN (and takes the Hall of Fame), then the games' packets taken.
    void Arrives(DiskBoard& to, const std::string& packet) {
        fs::rename(packet, to.Dir + "/in/" + fs::path(packet).filename().string());
        Enter(to);
        TossInbound(to.Settings, Report);
        TimedImport(to);
    }

    // The mailer carries every packet, one at a time, until nothing is left to carry.
    void Pump() {
        for (bool carried = true; carried;) {
            carried = false;
            for (DiskBoard& from : Boards)
                for (const std::string& packet : MailerTakes(from)) {
                    Arrives(Other(from), packet);
                    carried = true;
                }
        }
    }

    // The player to move on board b acts, and his board saves it as the door does.
    void Act(DiskBoard& b, uint64_t id) {
        LeagueGame game;
        if (Read(b, id, game) != LeagueGameStatus::Game) return Found.Add("board files: the mover's copy is gone");
        const Choice choice = Choose(game, Random);
        if (!choice.Problem.empty()) return Found.Add("board files: " + choice.Problem);
        OwnChange(b, [&](DataChange& change) {
            GameRecord ended;
            GameResult result;
            if (choice.Is != Choice::Turn) {
                const PacketKind kind =
                    choice.Is == Choice::RefuseDouble ? PacketKind::DoubleAnswer : PacketKind::ForfeitAnswer;
                const std::optional<Packet> answer = AnswerPacket(game, b.Settings, kind, Now, ended, result);
                if (!answer) return Found.Add("board files: no answer packet");
                EndLeagueGame(change, id);
                RecordGameResult(change, ended, result, nullptr, game.LocalSide);
                Winner = result.WinningSide;
                Queue(change, b, *answer);
                if (result.WinningSide == game.LocalSide)
                    Queue(change, b, ResultReport(game, b.Settings, ended, result, Now));
                return;
            }
            const std::optional<Packet> packet = TurnPacket(game, b.Settings, choice.Played, choice.Save, Now);
            if (!packet) return Found.Add("board files: the door's turn makes no packet");
            if (choice.Save.Won)
                EndLeagueGame(change, id);
            else
                WriteLeagueGame(change, game);
            Queue(change, b, *packet);
            if (choice.Save.Won) {
                RecordGameResult(change, choice.Save.Played, choice.Save.Result, nullptr, game.LocalSide);
                Winner = choice.Save.Result.WinningSide;
                Queue(change, b, ResultReport(game, b.Settings, choice.Save.Played, choice.Save.Result, Now));
            }
        });
    }

    void PlayGame() {
        DiskBoard& creator = Boards[Random() % 2];
        DiskBoard& joiner = Other(creator);
        const uint64_t id = NewLeagueGameId(creator.Board);
        Winner = 0;
        LeagueGame made = NewLeagueGame(creator.Settings, CallerName(Random), static_cast<int32_t>(1 + Random() % 100), id);
        const Packet announcement = AnnouncePacket(made, creator.Settings, Now);
        OwnChange(creator, [&](DataChange& change) {
            WriteLeagueGame(change, made);
            Queue(change, creator, announcement);
        });
        Pump();
        LeagueGame joined;
        if (Read(joiner, id, joined) != LeagueGameStatus::Game) return Found.Add("board files: the game never came");
        const Packet join = JoinPacket(joined, joiner.Settings, CallerName(Random), Now);
        OwnChange(joiner, [&](DataChange& change) {
            WriteLeagueGame(change, joined);
            Queue(change, joiner, join);
        });
        Pump();
        for (int turn = 0; turn < 2000; ++turn) {
            LeagueGame a, b;
            const LeagueGameStatus sa = Read(creator, id, a), sb = Read(joiner, id, b);
            if (sa != LeagueGameStatus::Game || sb != LeagueGameStatus::Game || a.Phase == LeaguePhase::Ended ||
                b.Phase == LeaguePhase::Ended)
                break;
            if (PackGame(a.Game) != PackGame(b.Game)) return Found.Add("board files: the two copies of a game differ");
            Now += 60;
            Act(PlayerToAct(a.Game.State) == 1 ? creator : joiner, id);
            Pump();
        }
        ForgetEnded(creator, id);
        ForgetEnded(joiner, id);
    }

    // The board whose player did not end the game keeps it until he has seen it: it must
    // show the winner the other board settled. He sees it.
    void ForgetEnded(DiskBoard& b, uint64_t id) {
        LeagueGame game;
        const LeagueGameStatus status = Read(b, id, game);
        if (status == LeagueGameStatus::Ended) return;
        if (status != LeagueGameStatus::Game || game.Phase != LeaguePhase::Ended)
            return Found.Add("board files: game " + std::to_string(Games + 1) + " did not end on board " +
                             std::to_string(b.Board));
        if (Winner == 0 || game.Game.State != WonState(SideOf(static_cast<uint8_t>(Winner))))
            Found.Add("board files: game " + std::to_string(Games + 1) + " ended with another winner on board " +
                      std::to_string(b.Board));
        OwnChange(b, [&](DataChange& change) { EndLeagueGame(change, id); });
    }
};

size_t FilesIn(const std::string& dir, std::string_view sub) {
    const fs::path path = fs::path(dir) / sub;
    if (!fs::exists(path)) return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(path), fs::directory_iterator{}));
}

// The floor of any change of a data file on this disk: one game's copy (797 bytes)
// replaced as every data file is, written, synced, renamed into place and its directory
// synced. A taken packet costs one such replace; the rest is the toss's own.
double DurableReplaceMilliseconds(const std::string& dir) {
    const std::vector<uint8_t> bytes(LeagueGameSize, 0x5A);
    const std::string path = dir + "/FLOOR.DAT";
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!ReplaceFile(path, bytes, ReplaceMode::Any)) return 0;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    fs::remove(path);
    return SpreadOf(times).Median;
}

void ReportToss(const DiskLeague& disk, double seconds, double floor) {
    std::vector<double> all, turns;
    for (const TossTime& t : disk.Times) {
        all.push_back(t.Milliseconds);
        if (t.Kind == PacketKind::Turn) turns.push_back(t.Milliseconds);
    }
    const Spread a = SpreadOf(all), t = SpreadOf(turns);
    std::printf("\nThe toss of a packet on a board's files: %d games between two boards' data directories "
                "(%.1f s), each packet put into the receiving board's LEAGUE.IN and taken by ImportGamePackets "
                "alone\n", disk.Games, seconds);
    std::printf("  (each time: the member list read and its signature checked, the packet read and its signature "
                "checked, the data directory's lock, the game's copy read, the turn re-played with the drawn dice, "
                "the copy written and synced with whatever the packet settles or answers, the packet removed, the "
                "outbox handed to the mailer; the quiet games are looked at once an hour)\n");
    std::printf("  every packet, %zu: median %.3f ms, 95th percentile %.3f ms, most %.3f ms (target: under 1 ms)\n",
                all.size(), a.Median, a.P95, a.Max);
    std::printf("  turns only, %zu:   median %.3f ms, 95th percentile %.3f ms, most %.3f ms\n", turns.size(), t.Median,
                t.P95, t.Max);
    std::printf("  one durable replace of a game's copy on this disk (write, sync, rename, sync of the directory), "
                "the floor of any change: median %.3f ms; the toss's own work over it: %.3f ms\n",
                floor, a.Median - floor);
    // What a board has played must not slow its toss down: the first games against the
    // last.
    const int tenth = std::max(1, disk.Games / 10);
    std::vector<double> early, late;
    for (const TossTime& time : disk.Times) {
        if (time.Game < tenth) early.push_back(time.Milliseconds);
        if (time.Game >= disk.Games - tenth) late.push_back(time.Milliseconds);
    }
    const Spread e = SpreadOf(early), l = SpreadOf(late);
    std::printf("  the first %d games: median %.3f ms, 95th percentile %.3f ms; the last %d: median %.3f ms, 95th "
                "percentile %.3f ms\n", tenth, e.Median, e.P95, tenth, l.Median, l.P95);
    for (const DiskBoard& b : disk.Boards)
        std::printf("  board %d at the end: %zu files in %s, %zu in %s\n", b.Board, FilesIn(b.Dir, LeagueGamesDirectory),
                    std::string(LeagueGamesDirectory).c_str(), FilesIn(b.Dir, SentPacketsDirectory),
                    std::string(SentPacketsDirectory).c_str());
}

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        char* end = nullptr;
        const long value = std::strtol(argv[++i], &end, 10);
        if (*end != '\0' || value < 0) return false;
        if (name == "--boards" && value >= 2 && value <= 65535)
            options.Boards = static_cast<int>(value);
        else if (name == "--games" && value >= 1)
            options.Games = static_cast<int>(value);
        else if (name == "--seed")
            options.Seed = static_cast<uint32_t>(value);
        else if (name == "--toss-games")
            options.TossGames = static_cast<int>(value);
        else
            return false;
    }
    return true;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, also into a file
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: league_sim [--boards N (2..65535)] [--games N] [--seed N] [--toss-games N]\n");
        return 1;
    }
    SeedSodium(options.Seed);
    if (!SodiumReady()) return 1;
    auto start = std::chrono::steady_clock::now();
    League league(options);
    for (int game = 0; game < options.Games; ++game) league.PlayGame();
    ReportLeague(league, SecondsSince(start));

    char pattern[] = "/tmp/tavorell-league-XXXXXX";
    const char* root = mkdtemp(pattern);
    DiskLeague disk(options.Seed);
    if (root == nullptr || !SetUpBoards(root, disk.Boards)) return 1;
    start = std::chrono::steady_clock::now();
    for (; disk.Games < options.TossGames; ++disk.Games) disk.PlayGame();
    for (const DiskBoard& b : disk.Boards)
        if (fs::exists(b.Dir + "/" + KeptAsideDirectory)) Found.Add("board " + std::to_string(b.Board) + " kept packets aside");
    if (options.TossGames > 0) ReportToss(disk, SecondsSince(start), DurableReplaceMilliseconds(root));
    if (chdir("/") == 0) fs::remove_all(root);

    if (Found.Count == 0) {
        std::printf("\nThe boards never parted: every copy equal after every packet, every game ended alike on both "
                    "boards, every packet taken.\n");
        return 0;
    }
    std::printf("\n%d FAULTS; the first:\n", Found.Count);
    for (const std::string& line : Found.Told) std::printf("  %s\n", line.c_str());
    return 3;
}
