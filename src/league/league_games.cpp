/*
 * Keeps the league's games and packets as files and passes queued packets to the mailer. Games and
 * packets are written through PutLeagueFile, which notes in the caller's DataChange how to undo
 * each write, so a game and its packets can be taken back together. QueuePacket fills the outbox
 * and keeps a copy of a game's packet; KeptPackets and QueueAgain bring such copies back for
 * another sending. SendQueuedPackets empties the outbox along PacketRoute. That step and
 * RemoveOldKeptPackets work outside any DataChange, so they belong after the change is finished.
 */
#include "league/league_games.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "league/outbound.h"
#include "league/packet.h"
#include "platform/files.h"
#include "platform/wholefile.h"

namespace {

std::string GamePath(uint64_t id) { return JoinPath(LeagueGamesDirectory, LeagueGameFileName(id)); }

// The names in a directory of the league's, "." and ".." and hidden files left out.
std::vector<std::string> NamesIn(std::string_view directory) {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list, the same as one with nothing in it.
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(std::string(directory).c_str()), closedir);
    while (const dirent* entry = d ? readdir(d.get()) : nullptr)
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    // readdir gives no useful order. The names have hex digits of fixed width, so sorting puts
    // games in order of id and one game's kept packets in order of number.
    std::sort(names.begin(), names.end());
    return names;
}

// A field of a packet's header, believed in nothing: the packets read so are this
// board's own.
uint64_t HeaderU64(std::string_view sealed, size_t at) {
    // Too short a text gives 0, which callers cannot tell from a field holding 0. The lowest byte
    // comes first: 0C and seven zero bytes make 12.
    if (sealed.size() < at + 8) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(sealed[at + i])) << (8 * i);
    return value;
}

// "0001A2B3C4D5E6F7-0000000C.TVL"
std::string KeptName(uint64_t id, uint32_t number) {
    // 16 + 1 + 8 + 4 makes 29 characters; KeptPackets finds its files by that length and these
    // positions.
    char name[40];
    std::snprintf(name, sizeof name, "%016" PRIX64 "-%08" PRIX32 ".TVL", id, number);
    return name;
}

}  // namespace

// Reads the old contents, writes the new, then notes the undo step, in that order: the old bytes
// are gone once the file is replaced.
bool PutLeagueFile(DataChange& change, std::string_view directory, const std::string& name,
                   std::span<const uint8_t> bytes, const char* what) {
    if (!ChangeGoesOn(change)) return false;
    const std::string path = JoinPath(directory, name);
    std::vector<uint8_t> old;
    const FileResult read = ReadWholeFile(path, old);
    // Only ENOENT means a new file. After any other error the old contents are unknown and could
    // not be put back, so nothing is written.
    if (!read && read.Error != ENOENT) {
        FailDataChange(change, ChangeFailure::Damaged, name, "cannot be read", read.Error);
        return false;
    }
    // The directory is made the first time it is wanted.
    const std::string dir(directory);
    struct stat st{};
    // EEXIST is no failure: another process may make the directory between stat and mkdir. Only
    // the last level is made, not its parents.
    if (!read && !dir.empty() && stat(dir.c_str(), &st) != 0 && mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        FailDataChange(change, ChangeFailure::CannotWrite, dir, "the directory cannot be made", errno);
        return false;
    }
    if (const FileResult written = ReplaceFile(path, bytes, ReplaceMode::Any); !written) {
        FailDataChange(change, ChangeFailure::CannotWrite, name, what, written.Error);
        return false;
    }
    // The step is added only after a write that worked. A file that was there gets its old bytes
    // back, a new one is removed.
    if (read)
        AddUndo(change, {UndoStep::Action::PutBack, name, path, std::move(old), 0});
    else
        AddUndo(change, {UndoStep::Action::Remove, name, path, {}, 0});
    return true;
}


// Id 255 gives "00000000000000FF.GAM", 20 characters. ListLeagueGames tests for that length, and
// KeptPackets takes the first 16 as its prefix.
std::string LeagueGameFileName(uint64_t id) {
    char name[32];
    std::snprintf(name, sizeof name, "%016" PRIX64 ".GAM", id);
    return name;
}

// No file is None, an empty one Ended, a sound one Game and the rest Damaged; problem is set only
// for Damaged. Use game only when the answer is Game: a sound file with another id has already
// been unpacked into it.
LeagueGameStatus ReadLeagueGame(uint64_t id, LeagueGame& game, std::string* problem) {
    std::vector<uint8_t> bytes;
    const FileResult read = ReadWholeFile(GamePath(id), bytes);
    if (!read) {
        if (read.Error == ENOENT) return LeagueGameStatus::None;
        if (problem) *problem = std::string("cannot be read: ") + std::strerror(read.Error);
        return LeagueGameStatus::Damaged;
    }
    // Tested before unpacking, which would report 0 bytes as a wrong size.
    if (bytes.empty()) return LeagueGameStatus::Ended;
    const std::string why = UnpackLeagueGame(bytes, game);
    if (why.empty() && game.Id == id) return LeagueGameStatus::Game;
    if (problem) *problem = why.empty() ? "the file holds another game" : why;
    return LeagueGameStatus::Damaged;
}

std::vector<LeagueGame> ListLeagueGames(std::vector<std::string>* problems) {
    std::vector<LeagueGame> games;
    for (const std::string& name : NamesIn(LeagueGamesDirectory)) {
        uint64_t id = 0;
        char rest[8] = {};
        // The name is read as a number and then built again from it. That drops names sscanf would
        // let pass: "00000000000000ff.GAM" also reads as 255 but is not how the file would be
        // named.
        if (name.size() != 20 || std::sscanf(name.c_str(), "%16" SCNx64 "%7s", &id, rest) != 2 ||
            LeagueGameFileName(id) != name)
            continue;
        LeagueGame game;
        std::string problem;
        switch (ReadLeagueGame(id, game, &problem)) {
            case LeagueGameStatus::Game: games.push_back(std::move(game)); break;
            case LeagueGameStatus::Damaged:
                if (problems) problems->push_back(name + ": " + problem);
                break;
            // Ended games are left out without a word, and so is a file removed since the names
            // were listed.
            default: break;
        }
    }
    return games;
}

bool WriteLeagueGame(DataChange& change, const LeagueGame& game) {
    const LeagueGameBytes bytes = PackLeagueGame(game);
    return PutLeagueFile(change, LeagueGamesDirectory, LeagueGameFileName(game.Id), bytes,
                        "the league game could not be written");
}

// Empties the file instead of deleting it, so ReadLeagueGame still answers Ended for this id and
// not None.
bool EndLeagueGame(DataChange& change, uint64_t id) {
    return PutLeagueFile(change, LeagueGamesDirectory, LeagueGameFileName(id), {}, "the league game could not be ended");
}

bool QueuePacket(DataChange& change, std::string_view sealed) {
    const auto* data = reinterpret_cast<const uint8_t*>(sealed.data());
    const std::span<const uint8_t> bytes(data, sealed.size());
    if (!PutLeagueFile(change, LeagueOutboxDirectory, PacketFileName(sealed), bytes, "the packet could not be written"))
        return false;
    const uint64_t id = HeaderU64(sealed, 42);
    // Eight bytes are read and the low four kept, which are bytes 50 to 53 of the packet.
    const uint32_t number = static_cast<uint32_t>(HeaderU64(sealed, 50) & 0xFFFFFFFF);
    // A packet without a game's id or a number is queued but not kept, and that counts as success.
    if (id == 0 || number == 0) return true;
    return PutLeagueFile(change, SentPacketsDirectory, KeptName(id, number), bytes, "the packet could not be kept");
}

std::vector<std::string> KeptPackets(uint64_t id, uint32_t from) {
    std::vector<std::string> kept;
    const std::string prefix = LeagueGameFileName(id).substr(0, 16) + "-";
    for (const std::string& name : NamesIn(SentPacketsDirectory)) {
        if (name.size() != 29 || name.compare(0, 17, prefix) != 0) continue;
        // In "0001A2B3C4D5E6F7-0000000C.TVL" the eight digits from position 17 give 12.
        const uint32_t number = static_cast<uint32_t>(std::strtoul(name.substr(17, 8).c_str(), nullptr, 16));
        std::vector<uint8_t> bytes;
        // A copy that cannot be read is passed over, so the result can have gaps; the rest stay in
        // order of number.
        if (number >= from && ReadWholeFile(JoinPath(SentPacketsDirectory, name), bytes))
            kept.emplace_back(bytes.begin(), bytes.end());
    }
    return kept;
}

// Writes only to the outbox. The kept copies are not touched, so their age for
// RemoveOldKeptPackets runs on.
bool QueueAgain(DataChange& change, const std::vector<std::string>& sealed) {
    for (const std::string& packet : sealed) {
        const auto* data = reinterpret_cast<const uint8_t*>(packet.data());
        if (!PutLeagueFile(change, LeagueOutboxDirectory, PacketFileName(packet), std::span(data, packet.size()),
                          "the packet could not be written"))
            return false;
    }
    return true;
}

void RemoveOldKeptPackets(uint64_t now) {
    for (const std::string& name : NamesIn(SentPacketsDirectory)) {
        const std::string path = JoinPath(SentPacketsDirectory, name);
        struct stat st{};
        // Adding to the file's time, not subtracting from now, matters with unsigned numbers: a
        // file dated after now would otherwise wrap round to a huge age and be deleted.
        if (stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_mtime) + KeptPacketDays * 86400ull < now)
            [[maybe_unused]] const FileResult removed = DeleteFile(path);
    }
}

// The hub sends to the recipient, or to all when it is 0; any other board sends only to the hub.
// With hub 1 and members 1, 2 and 3, a packet from 2 to all goes from the hub to 3 alone, while
// board 2 sends one meant for 3 to board 1. The pointers lead into members and last only as long
// as its list is unchanged.
std::vector<const LeagueMember*> PacketRoute(const LeagueSettings& settings, const MemberList& members,
                                             uint16_t sender, uint16_t recipient) {
    std::vector<const LeagueMember*> to;
    const bool hub = settings.Board == settings.HubBoard;
    for (const LeagueMember& member : members.Members) {
        // Leaving out the sender keeps the hub from returning a packet to the board it came from.
        if (member.Board == settings.Board || member.Board == sender) continue;
        if (hub ? (recipient == 0 || member.Board == recipient) : member.Board == settings.HubBoard)
            to.push_back(&member);
    }
    return to;
}

// A packet leaves the outbox only when it is dealt with in full; whatever fails is reported and
// stays for the next call, and the loop goes on with the next file.
std::vector<std::string> SendQueuedPackets(const LeagueSettings& settings, const MemberList& members) {
    std::vector<std::string> problems;
    for (const std::string& name : NamesIn(LeagueOutboxDirectory)) {
        const std::string path = JoinPath(LeagueOutboxDirectory, name);
        std::vector<uint8_t> bytes;
        if (const FileResult read = ReadWholeFile(path, bytes); !read) {
            problems.push_back(name + ": cannot be read: " + std::strerror(read.Error));
            continue;
        }
        const std::string_view sealed(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The packet is this board's own: only where it goes is read from its header.
        if (sealed.size() < PacketHeaderBytes) {
            problems.push_back(name + ": not a packet");
            continue;
        }
        const auto u16 = [&](size_t at) {
            return static_cast<uint16_t>(static_cast<uint8_t>(sealed[at]) | static_cast<uint8_t>(sealed[at + 1]) << 8);
        };
        const uint16_t sender = u16(6), recipient = u16(8);
        if (recipient == settings.Board) {
            // For this board's own games: no mail.
            mkdir("LEAGUE.IN", 0777);
            if (rename(path.c_str(), JoinPath("LEAGUE.IN", name).c_str()) != 0)
                problems.push_back(name + ": cannot be moved to LEAGUE.IN: " + std::strerror(errno));
            continue;
        }
        const std::vector<const LeagueMember*> route = PacketRoute(settings, members, sender, recipient);
        // Only the hub's packet to all may go nowhere: a league of the hub alone.
        if (route.empty() && (settings.Board != settings.HubBoard || recipient != 0)) {
            problems.push_back(name + ": the member list names no board to send it to yet");
            continue;
        }
        // Stays true for an empty route, so the hub's packet to all in a league of one is simply
        // deleted.
        bool all = true;
        for (const LeagueMember* member : route) {
            // A failure for one board does not hold up the others, but the file stays, and the
            // next call goes over its whole route again.
            const HandOver handed = HandToMailer(settings, member->Address, name, sealed);
            if (handed.Result == Handed::Done) continue;
            all = false;
            problems.push_back(name + ": for board " + std::to_string(member->Board) + ": " +
                               (handed.Result == Handed::Busy ? "the mailer is busy with it" : handed.Problem));
        }
        if (all) [[maybe_unused]] const FileResult removed = DeleteFile(path);
    }
    return problems;
}
