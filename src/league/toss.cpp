#include "league/toss.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "door/error_log.h"
#include "league/game_flow.h"
#include "league/hall_of_fame.h"
#include "league/join.h"
#include "league/league_games.h"
#include "league/members.h"
#include "league/outbound.h"
#include "league/packet.h"
#include "platform/files.h"
#include "platform/wholefile.h"
#include "records/game_results.h"

namespace {

bool PacketName(const std::string& name) {
    return name.size() > 4 && UpperCaseName(name.substr(name.size() - 4)) == ".TVL";
}

std::vector<std::string> PacketNamesIn(const std::string& directory, bool& readable) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(directory.c_str()), closedir);
    readable = d != nullptr;
    while (const dirent* entry = d ? readdir(d.get()) : nullptr)
        if (PacketName(entry->d_name)) names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    return names;
}

// Moves a file out of the inbound, which may lie on another file system than the data
// directory: then it is copied whole and removed.
bool MoveOut(const std::string& from, const std::string& to) {
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(from, bytes) || !ReplaceFile(to, bytes, ReplaceMode::Any)) return false;
    return static_cast<bool>(DeleteFile(from));
}

// Moves a packet that cannot be taken out of the way, and logs why.
void KeepAside(const std::string& path, const std::string& name, const std::string& why, const TossReport& report) {
    mkdir(KeptAsideDirectory, 0777);
    const bool moved = MoveOut(path, JoinPath(KeptAsideDirectory, name));
    const std::string line = name + ": " + why + (moved ? "; kept in " + std::string(KeptAsideDirectory) : "");
    LogProblem("league: " + line);
    report.Warned(line);
}

bool KeepForGames(const std::string& path, const std::string& name, const TossReport& report) {
    mkdir(GamesQueueDirectory, 0777);
    if (MoveOut(path, JoinPath(GamesQueueDirectory, name))) return true;
    report.Warned(name + ": cannot be moved to " + GamesQueueDirectory + ": " + std::strerror(errno) +
                  "; left in the inbound for the next toss");
    return false;
}

// A request to join that came to the hub, kept until its sysop admits the board.
std::string KeepRequest(const JoinRequest& request, std::string_view sealed) {
    mkdir(std::string(JoinRequestDirectory).c_str(), 0777);
    const std::string path = JoinPath(JoinRequestDirectory, JoinRequestFileName(request.Board));
    const auto* data = reinterpret_cast<const uint8_t*>(sealed.data());
    if (const FileResult written = ReplaceFile(path, std::span(data, sealed.size()), ReplaceMode::Any); !written)
        return path + ": cannot be written: " + std::strerror(written.Error);
    return {};
}

// The hub passes a member's packet on, unchanged, to the board it is for (every other
// member for one to all).
enum class Relayed : uint8_t { ToAll, NotYet, KeptAside };

Relayed Relay(const LeagueSettings& settings, const MemberList& members, const Packet& packet, const std::string& name,
              std::string_view sealed, const TossReport& report) {
    const std::vector<const LeagueMember*> to = PacketRoute(settings, members, packet.Sender, packet.Recipient);
    if (packet.Recipient != 0 && to.empty()) return Relayed::KeptAside;
    bool all = true;
    for (const LeagueMember* member : to) {
        const HandOver handed = HandToMailer(settings, member->Address, name, sealed);
        if (handed.Result == Handed::Done) continue;
        all = false;
        report.Warned(name + ": for board " + std::to_string(member->Board) + ": " +
                      (handed.Result == Handed::Busy ? "the mailer is busy with it" : handed.Problem) +
                      "; left in the inbound for the next toss");
    }
    if (!all) return Relayed::NotYet;
    std::string boards;
    for (const LeagueMember* member : to) boards += (boards.empty() ? "" : ", ") + std::to_string(member->Board);
    if (!to.empty()) report.Said(name + ": relayed to " + (to.size() == 1 ? "board " : "boards ") + boards);
    return Relayed::ToAll;
}

PublicKeyLookup MemberKeys(const LeagueSettings& settings, const MemberList& list) {
    return [&settings, &list](uint16_t board) -> const std::array<uint8_t, 32>* {
        if (board == settings.HubBoard) return &settings.HubKey;
        const LeagueMember* member = FindMember(list, board);
        return member ? &member->PublicKey : nullptr;
    };
}

// One packet of the inbound: taken, passed on, kept for the games, or kept aside.
void TossOne(const LeagueSettings& settings, const std::string& name, TossCounts& counts, const TossReport& report) {
    const std::string path = JoinPath(settings.Inbound, name);
    std::vector<uint8_t> bytes;
    if (const FileResult read = ReadWholeFile(path, bytes); !read) {
        report.Warned(name + ": cannot be read: " + std::strerror(read.Error));
        ++counts.Left;
        return;
    }
    const std::string_view sealed(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The list is read again for each packet: the one before may have changed it.
    const HeldMemberList held = ReadHeldMemberList(settings);
    if (!held.Problem.empty()) {
        report.Warned(held.Problem);
        ++counts.Left;
        return;
    }
    const PacketOpened opened = OpenPacket(sealed, MemberKeys(settings, held.List));
    // A board asking to join is no member yet: its packet is checked with the key it
    // carries, and only the hub takes it.
    JoinRequest request;
    if ((opened.Problem == PacketProblem::UnknownSender ||
         (opened.Problem == PacketProblem::None && opened.Packet.Kind == PacketKind::JoinRequest)) &&
        OpenJoinRequest(settings, sealed, request).empty()) {
        if (settings.Board != settings.HubBoard) {
            KeepAside(path, name, "a request to join is for the hub", report);
            ++counts.Aside;
        } else if (std::string why = KeepRequest(request, sealed); !why.empty()) {
            report.Warned(name + ": " + why + "; left in the inbound for the next toss");
            ++counts.Left;
        } else {
            [[maybe_unused]] const FileResult removed = DeleteFile(path);
            report.Said(name + ": board " + std::to_string(request.Board) + " (" + request.Name + ", " +
                        FtnAddressText(request.Address) + ") asks to join; 'league members' shows how to admit it");
            ++counts.Taken;
        }
        return;
    }
    if (opened.Problem != PacketProblem::None) {
        KeepAside(path, name, PacketProblemText(opened.Problem), report);
        ++counts.Aside;
        return;
    }
    if (opened.Packet.Kind == PacketKind::HallOfFame) {
        if (std::string why = KeepLeagueTable(settings, sealed); !why.empty()) {
            KeepAside(path, name, why, report);
            ++counts.Aside;
            return;
        }
        [[maybe_unused]] const FileResult removed = DeleteFile(path);
        report.Said(name + ": Hall of Fame " + std::to_string(opened.Packet.Number) + " taken");
        ++counts.Taken;
        return;
    }
    if (opened.Packet.Kind != PacketKind::MemberList) {
        const uint16_t to = opened.Packet.Recipient;
        const bool hub = settings.Board == settings.HubBoard;
        if (to != settings.Board && to != 0 && !hub) {
            KeepAside(path, name, "a packet for board " + std::to_string(to) + ", not this one", report);
            ++counts.Aside;
            return;
        }
        if (hub && to != settings.Board) {
            const Relayed relayed = Relay(settings, held.List, opened.Packet, name, sealed, report);
            if (relayed == Relayed::KeptAside)
                KeepAside(path, name, "a packet for board " + std::to_string(to) + ", which is no member", report);
            if (relayed != Relayed::ToAll) {
                ++(relayed == Relayed::KeptAside ? counts.Aside : counts.Left);
                return;
            }
            if (to != 0) {
                [[maybe_unused]] const FileResult removed = DeleteFile(path);
                ++counts.Taken;
                return;
            }
        }
        // For this board's own games (a packet to all is the hub's too).
        if (KeepForGames(path, name, report)) {
            report.Said(name + ": kept for the league's games");
            ++counts.Taken;
        } else {
            ++counts.Left;
        }
        return;
    }
    MemberList list;
    if (std::string why = CheckMemberListPacket(settings, sealed, held.List, list); !why.empty()) {
        KeepAside(path, name, why, report);
        ++counts.Aside;
        return;
    }
    if (std::string why = KeepMemberList(settings, sealed, list.Serial); !why.empty()) {
        if (why.starts_with("an older")) {
            KeepAside(path, name, why, report);
            ++counts.Aside;
        } else {
            report.Warned(name + ": " + why + "; left in the inbound for the next toss");
            ++counts.Left;
        }
        return;
    }
    [[maybe_unused]] const FileResult removed = DeleteFile(path);
    report.Said(name + ": member list " + std::to_string(list.Serial) + " taken, " +
                std::to_string(list.Members.size()) + " members");
    ++counts.Taken;
}

// The kind a packet says it is, believed in nothing: only to take member lists first.
bool SaysMemberList(const std::string& path) {
    std::vector<uint8_t> bytes;
    return ReadWholeFile(path, bytes) && bytes.size() > 5 && bytes[5] == static_cast<uint8_t>(PacketKind::MemberList);
}

bool GameKind(PacketKind kind) {
    switch (kind) {
        case PacketKind::Create:
        case PacketKind::Join:
        case PacketKind::Refuse:
        case PacketKind::Start:
        case PacketKind::Withdraw:
        case PacketKind::Turn:
        case PacketKind::DoubleAnswer:
        case PacketKind::ForfeitAnswer:
        case PacketKind::Claim: return true;
        default: return false;
    }
}

constexpr uint64_t DaySeconds = 86400;
// How long a game waits on the other board before this board sends again and asks.
constexpr uint64_t AskAgainAfter = DaySeconds;

// How often the games are looked at for silence: a day's wait is told to the hour.
constexpr uint64_t LookAtQuietGamesEvery = 3600;

// A taken packet goes from LEAGUE.IN without waiting for the disk: should the removal be
// lost in a crash, the packet comes again and is passed over as taken.
void ForgetTakenPacket(const std::string& path) { unlink(path.c_str()); }

// Whether a pass of the toss done at most every so many seconds is due at now; when it
// is, the stamp's time (a file in the directory the pass looks at) is set to now. One
// look at the stamp a toss: the pass's own work is what costs.
bool DueSince(const std::string& stamp, uint64_t now, uint64_t every) {
    struct stat st{};
    if (stat(stamp.c_str(), &st) == 0) {
        const auto last = static_cast<uint64_t>(st.st_mtime);
        if (last <= now && now < last + every) return false;
    } else {
        mkdir(stamp.substr(0, stamp.rfind('/')).c_str(), 0777);
        const int fd = open(stamp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0) close(fd);
    }
    const timespec times[2] = {{static_cast<time_t>(now), 0}, {static_cast<time_t>(now), 0}};
    utimensat(AT_FDCWD, stamp.c_str(), times, 0);
    return true;
}

struct Waiting {
    std::string Name;
    ::Packet Packet;
    bool Done = false;
};

bool SendAgain(uint64_t id, uint32_t from) {
    const std::vector<std::string> kept = KeptPackets(id, from);
    DataChange change(ChangeReport::Quiet);
    QueueAgain(change, kept);
    return FinishDataChange(change);
}

// One packet into its game, as one change. False when the change could not be made: the
// packet stays for the next toss.
TakeOutcome TakeIntoGame(const LeagueSettings& settings, const BoardKeys& keys, uint64_t now, const Packet& packet,
                         std::string& problem) {
    DataChange change(ChangeReport::Quiet);
    if (!ChangeGoesOn(change)) {
        FinishDataChange(change);
        problem = "the data files are busy";
        return TakeOutcome::Held;
    }
    LeagueGame copy;
    std::optional<LeagueGame> game;
    std::string damage;
    switch (ReadLeagueGame(packet.GameId, copy, &damage)) {
        case LeagueGameStatus::Game: game = copy; break;
        case LeagueGameStatus::None: break;
        case LeagueGameStatus::Ended:
            // A join of a game this board has done with still needs its refusal.
            if (packet.Kind != PacketKind::Join) {
                FinishDataChange(change);
                return TakeOutcome::Seen;
            }
            break;
        case LeagueGameStatus::Damaged:
            FinishDataChange(change);
            problem = LeagueGameFileName(packet.GameId) + ": " + damage;
            LogProblem("league: " + problem);
            return TakeOutcome::Held;
    }
    LeagueEffects effects;
    const LeagueTake take = TakeGamePacket(game, packet, settings, now, effects);
    if (take.Outcome != TakeOutcome::Applied) {
        FinishDataChange(change);
        problem = take.Problem;
        return take.Outcome;
    }
    if (effects.Forget)
        EndLeagueGame(change, packet.GameId);
    else if (game)
        WriteLeagueGame(change, *game);
    if (effects.Settle && game) RecordGameResult(change, effects.Ended, effects.Result, nullptr, game->LocalSide);
    if (effects.Refund > 0) RefundStake(change, effects.RefundTo, effects.Refund);
    for (const Packet& out : effects.Send) QueuePacket(change, SealPacket(out, keys));
    if (!FinishDataChange(change)) {
        problem = "the change could not be made: " + change.FailedFile;
        return TakeOutcome::Held;
    }
    return TakeOutcome::Applied;
}

// The hub: the results its members reported counted into the league's table, which then
// goes to every member.
void CountIntoTable(const LeagueSettings& settings, const BoardKeys& keys, uint64_t now,
                    const std::vector<Waiting>& results, TossCounts& counts, const TossReport& report) {
    std::vector<std::pair<uint64_t, ReportedResult>> good;
    std::vector<const Waiting*> taken;
    for (const Waiting& w : results) {
        const std::string path = JoinPath(GamesQueueDirectory, w.Name);
        ReportedResult result;
        if (std::string why = ReadResultReport(w.Packet, result); !why.empty()) {
            KeepAside(path, w.Name, why, report);
            ++counts.Aside;
            continue;
        }
        good.emplace_back(w.Packet.GameId, result);
        taken.push_back(&w);
    }
    if (good.empty()) return;
    std::string problem;
    const int counted = CountResults(good, problem);
    if (counted < 0) {
        report.Warned("the league's results: " + problem + "; left for the next toss");
        counts.Left += static_cast<int>(good.size());
        return;
    }
    for (const Waiting* w : taken) {
        [[maybe_unused]] const FileResult removed = DeleteFile(JoinPath(GamesQueueDirectory, w->Name));
        ++counts.Taken;
    }
    if (counted == 0) return;
    if (PublishLeagueTable(settings, keys, now, problem).empty())
        report.Warned("the Hall of Fame: " + problem);
    else
        report.Said(std::to_string(counted) + (counted == 1 ? " result" : " results") +
                    " counted into the Hall of Fame, which goes to every member");
}

// Games that wait on the other board: after a day without a word this board sends its
// last packet again and asks for the other's; past the league's idle limit on the other
// player's move, the game is this board's player's.
void LookAfterQuietGames(const LeagueSettings& settings, const BoardKeys& keys, uint16_t idleDays, uint64_t now,
                         const TossReport& report) {
    for (const LeagueGame& seen : ListLeagueGames()) {
        if (!WaitsOnOtherBoard(seen)) continue;
        const uint64_t quietSince = std::max(seen.LastSent, seen.LastHeard);
        const bool idle = seen.Phase == LeaguePhase::Playing && now >= quietSince + uint64_t{idleDays} * DaySeconds;
        const bool ask = now >= std::max(quietSince, seen.LastAsked) + AskAgainAfter;
        if (!idle && !ask) continue;
        DataChange change(ChangeReport::Quiet);
        LeagueGame game;
        if (!ChangeGoesOn(change) || ReadLeagueGame(seen.Id, game) != LeagueGameStatus::Game ||
            PackLeagueGame(game) != PackLeagueGame(seen)) {
            FinishDataChange(change);
            continue;
        }
        const std::string id = LeagueGameFileName(game.Id).substr(0, 16);
        if (idle) {
            GameRecord ended;
            GameResult result;
            const std::optional<Packet> claim = ClaimPacket(game, settings, now, ended, result);
            if (!claim) {
                FinishDataChange(change);
                continue;
            }
            WriteLeagueGame(change, game);
            RecordGameResult(change, ended, result, nullptr, game.LocalSide);
            QueuePacket(change, SealPacket(*claim, keys));
            QueuePacket(change, SealPacket(ResultReport(game, settings, ended, result, now), keys));
            if (FinishDataChange(change))
                report.Said("game " + id + ": board " + std::to_string(OtherBoard(game)) + " silent for " +
                            std::to_string(idleDays) + " days on its player's move: the game is won");
            continue;
        }
        game.LastAsked = now;
        WriteLeagueGame(change, game);
        // This board's last packet again, in case it was lost, and the other's asked for.
        std::vector<std::string> kept = KeptPackets(game.Id, 1);
        if (!kept.empty()) QueueAgain(change, {kept.back()});
        QueuePacket(change, SealPacket(ResendRequest(game, settings, now), keys));
        if (FinishDataChange(change))
            report.Said("game " + id + ": nothing from board " + std::to_string(OtherBoard(game)) +
                        " for a day: packets sent and asked for again");
    }
}

}  // namespace

TossCounts TossInbound(const LeagueSettings& settings, const TossReport& report) {
    TossCounts counts;
    bool readable = false;
    const std::vector<std::string> names = PacketNamesIn(settings.Inbound, readable);
    if (!readable) {
        report.Warned(settings.Inbound + ": the inbound cannot be read: " + std::strerror(errno));
        ++counts.Left;
        return counts;
    }
    // Member lists first: a game packet from a board the newest list has just admitted
    // is checked against that list.
    std::vector<std::string> lists, rest;
    for (const std::string& name : names)
        (SaysMemberList(JoinPath(settings.Inbound, name)) ? lists : rest).push_back(name);
    for (const std::string& name : lists) TossOne(settings, name, counts, report);
    for (const std::string& name : rest) TossOne(settings, name, counts, report);
    return counts;
}

TossCounts ImportGamePackets(const LeagueSettings& settings, const BoardKeys& keys, uint64_t now,
                             const TossReport& report) {
    TossCounts counts;
    const HeldMemberList held = ReadHeldMemberList(settings);
    if (!held.Problem.empty()) {
        report.Warned(held.Problem);
        return counts;
    }
    // On the hub, what waits in the outbox first: the report of its own player's win
    // goes to its queue here (what the mailer cannot take now is told at the end).
    if (settings.Board == settings.HubBoard) SendQueuedPackets(settings, held.List);
    bool readable = false;
    std::vector<Waiting> waiting;
    std::vector<Waiting> results;  // on the hub, for the league's Hall of Fame
    for (const std::string& name : PacketNamesIn(GamesQueueDirectory, readable)) {
        const std::string path = JoinPath(GamesQueueDirectory, name);
        std::vector<uint8_t> bytes;
        if (const FileResult read = ReadWholeFile(path, bytes); !read) {
            report.Warned(name + ": cannot be read: " + std::strerror(read.Error));
            ++counts.Left;
            continue;
        }
        const std::string_view sealed(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        PacketOpened opened = OpenPacket(sealed, MemberKeys(settings, held.List));
        if (opened.Problem != PacketProblem::None) {
            KeepAside(path, name, PacketProblemText(opened.Problem), report);
            ++counts.Aside;
        } else if (opened.Packet.League != settings.League) {
            KeepAside(path, name, "a packet of another league (" + opened.Packet.League + ")", report);
            ++counts.Aside;
        } else if (const uint32_t from = ResendFrom(opened.Packet); from != 0) {
            // The other board asks for this board's packets of a game again.
            if (SendAgain(opened.Packet.GameId, from)) {
                report.Said(name + ": packets of game " + LeagueGameFileName(opened.Packet.GameId).substr(0, 16) +
                            " sent again from number " + std::to_string(from));
                [[maybe_unused]] const FileResult removed = DeleteFile(path);
                ++counts.Taken;
            } else {
                ++counts.Left;
            }
        } else if (opened.Packet.Kind == PacketKind::Result && settings.Board == settings.HubBoard) {
            results.push_back({name, std::move(opened.Packet)});
        } else if (!GameKind(opened.Packet.Kind)) {
            KeepAside(path, name, "a packet no game takes", report);
            ++counts.Aside;
        } else {
            waiting.push_back({name, std::move(opened.Packet)});
        }
    }
    // Each game's packets in the order their boards numbered them.
    std::sort(waiting.begin(), waiting.end(), [](const Waiting& a, const Waiting& b) {
        return std::tie(a.Packet.GameId, a.Packet.Sender, a.Packet.Number) <
               std::tie(b.Packet.GameId, b.Packet.Sender, b.Packet.Number);
    });
    for (bool progress = true; progress;) {
        progress = false;
        for (Waiting& w : waiting) {
            if (w.Done) continue;
            const std::string path = JoinPath(GamesQueueDirectory, w.Name);
            std::string problem;
            switch (TakeIntoGame(settings, keys, now, w.Packet, problem)) {
                case TakeOutcome::Applied:
                    report.Said(w.Name + ": taken into game " + LeagueGameFileName(w.Packet.GameId).substr(0, 16));
                    progress = true;
                    [[fallthrough]];
                case TakeOutcome::Seen: {
                    ForgetTakenPacket(path);
                    w.Done = true;
                    ++counts.Taken;
                    break;
                }
                case TakeOutcome::Refused:
                    KeepAside(path, w.Name, problem, report);
                    w.Done = true;
                    ++counts.Aside;
                    break;
                case TakeOutcome::Held:
                    if (!problem.empty()) {
                        report.Warned(w.Name + ": " + problem + "; left for the next toss");
                        w.Done = true;
                        ++counts.Left;
                    }
                    break;
            }
        }
    }
    for (const Waiting& w : waiting)
        if (!w.Done) ++counts.Held;
    if (!results.empty()) CountIntoTable(settings, keys, now, results, counts, report);
    // What is measured in days need not be looked at with every packet.
    if (DueSince(std::string(LeagueGamesDirectory) + "/.looked", now, LookAtQuietGamesEvery))
        LookAfterQuietGames(settings, keys, held.List.IdleDays, now, report);
    if (DueSince(std::string(SentPacketsDirectory) + "/.pruned", now, DaySeconds)) RemoveOldKeptPackets(now);
    for (const std::string& problem : SendQueuedPackets(settings, held.List)) report.Warned(problem);
    return counts;
}
