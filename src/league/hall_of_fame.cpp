/*
 * Keeps the league's standings on the hub and the signed table on the other boards. On the hub,
 * CountResults adds new results to the tally file, and PublishLeagueTable later turns that tally
 * into a sorted, shortened table, seals it under the next serial, stores it and queues it for
 * sending. On a receiving board, KeepLeagueTable checks the sealed bytes against the hub's key and
 * stores them unchanged if their serial is newer, and ReadHeldLeagueTable makes the same check
 * again at each reading. Both files share one row layout, written by WriteRows and read by
 * ReadRows. The last functions turn a table into plain and coloured text.
 */
#include "league/hall_of_fame.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "door/error_log.h"
#include "door/text.h"
#include "league/league_games.h"
#include "league/packet.h"
#include "platform/files.h"
#include "platform/wholefile.h"
#include "records/data_change.h"

namespace {

// The longest "Name@Board" that is read back, the 1 being for the "@".
constexpr size_t PlayerShownMost = NameLength + 1 + BoardNameMost;

// The hub's tally: the serial of the last table it sent, the games counted, every player.
struct Tally {
    // Raised by one for each table published. Boards compare it to tell a newer table from an
    // older one, so it must not go back.
    uint32_t Serial = 0;
    // CountResults searches this list by halves and inserts each new id at its place; ReadTally
    // takes a list out of order as damage.
    std::vector<uint64_t> Counted;  // sorted
    std::vector<LeagueStanding> Rows;
};

// The row count comes first, then each row's fields in the order ReadRows takes them. The tally
// file and the table packet both use this layout, so a change here affects files already on disk
// as well as packets from other boards.
void WriteRows(BodyWriter& body, const std::vector<LeagueStanding>& rows) {
    body.U32(static_cast<uint32_t>(rows.size()));
    for (const LeagueStanding& row : rows) {
        body.Text(row.Player);
        body.U32(row.Wins);
        body.U32(row.Losses);
        body.U32(row.Forfeits);
        // Points can be below zero, so the bits travel as an unsigned number and ReadRows casts
        // them back: -5 goes out as 2^64 - 5 and comes in as -5.
        body.U64(static_cast<uint64_t>(row.Points));
    }
}

// Appends to rows and returns false when the count is above most or the bytes run out. After a
// failure rows may hold part of the list and must not be used.
bool ReadRows(BodyReader& body, std::vector<LeagueStanding>& rows, size_t most) {
    const uint32_t count = body.U32();
    if (count > most) return false;
    for (uint32_t i = 0; i < count && !body.Failed; ++i) {
        LeagueStanding row;
        row.Player = body.Text(PlayerShownMost);
        row.Wins = body.U32();
        row.Losses = body.U32();
        row.Forfeits = body.U32();
        row.Points = static_cast<int64_t>(body.U64());
        rows.push_back(std::move(row));
    }
    return !body.Failed;
}

// The view borrows the vector's memory, so the vector must outlive it and stay unchanged
// meanwhile.
std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The tally as the hub holds it; false (with why) when the file is there but unreadable.
bool ReadTally(Tally& tally, std::string& problem) {
    std::vector<uint8_t> bytes;
    const FileResult read = ReadWholeFile(FindFile("", HubTallyFileName), bytes);
    if (!read) {
        // No file means a hub that has counted nothing yet, and the empty tally stands. A file
        // that exists but cannot be read is an error instead, because going on with an empty tally
        // would write over the standings.
        if (FindFile("", HubTallyFileName).empty()) return true;
        problem = std::string(HubTallyFileName) + ": cannot be read: " + std::strerror(read.Error);
        return false;
    }
    BodyReader body{AsText(bytes)};
    tally.Serial = body.U32();
    const uint32_t counted = body.U32();
    for (uint32_t i = 0; i < counted && !body.Failed; ++i) tally.Counted.push_back(body.U64());
    // The tally holds every player, so its rows have no upper limit here, unlike those of a table
    // that is sent. Bytes left over after the last row count as damage too.
    if (!ReadRows(body, tally.Rows, SIZE_MAX) || !body.AtEnd() ||
        !std::is_sorted(tally.Counted.begin(), tally.Counted.end())) {
        problem = std::string(HubTallyFileName) + ": damaged";
        return false;
    }
    return true;
}

// The fields must go out in the order ReadTally takes them: serial, number of ids, the ids, then
// the rows.
bool WriteTally(DataChange& change, const Tally& tally) {
    BodyWriter body;
    body.U32(tally.Serial);
    body.U32(static_cast<uint32_t>(tally.Counted.size()));
    for (const uint64_t id : tally.Counted) body.U64(id);
    WriteRows(body, tally.Rows);
    const auto* data = reinterpret_cast<const uint8_t*>(body.Bytes.data());
    return PutLeagueFile(change, "", UpperCaseName(HubTallyFileName), std::span(data, body.Bytes.size()),
                         "the league's tally could not be written");
}

// Finds the player by exact text, or adds a row of zeros. Adding can move the whole vector, so a
// reference from an earlier call must not be used after the next one.
LeagueStanding& RowOf(std::vector<LeagueStanding>& rows, const std::string& player) {
    for (LeagueStanding& row : rows)
        if (row.Player == player) return row;
    rows.push_back({player});
    return rows.back();
}

// The name settles what points and wins leave equal. Since RowOf keeps one row for each name, the
// order is fully determined, and so is who falls outside the table when it is cut.
void SortTable(std::vector<LeagueStanding>& rows) {
    std::sort(rows.begin(), rows.end(), [](const LeagueStanding& a, const LeagueStanding& b) {
        if (a.Points != b.Points) return a.Points > b.Points;
        if (a.Wins != b.Wins) return a.Wins > b.Wins;
        return a.Player < b.Player;
    });
}

// Returns an empty string and fills table only when every check passes. The key lookup answers for
// the hub's board number alone, so a packet naming another sender finds no key.
std::string CheckTablePacket(const LeagueSettings& settings, std::string_view sealed, LeagueTable& table) {
    const PacketOpened opened = OpenPacket(sealed, [&settings](uint16_t board) -> const std::array<uint8_t, 32>* {
        return board == settings.HubBoard ? &settings.HubKey : nullptr;
    });
    if (opened.Problem != PacketProblem::None) return PacketProblemText(opened.Problem);
    // The signature shows who made the packet, not what it is, so the kind and the league are
    // checked separately.
    if (opened.Packet.Kind != PacketKind::HallOfFame) return "no Hall of Fame";
    if (opened.Packet.League != settings.League) return "a Hall of Fame of another league";
    LeagueTable read;
    if (std::string why = ReadLeagueTableBody(opened.Packet.Body, read); !why.empty()) return why;
    // The body carries no serial; it travels as the packet's number, where PublishLeagueTable put
    // it.
    read.Serial = opened.Packet.Number;
    table = std::move(read);
    return {};
}

// Text already as wide as the column comes back whole, so a very large number widens the line and
// loses no digits.
std::string Right(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The cast matters where char is signed: a byte such as 0x82 would be negative and fail the test,
// though it may be an accented letter. Escape (27) is refused, so a name cannot carry terminal
// codes into the screen or LEAGUE.ANS.
bool Printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<uint8_t>(c) >= 32 && c != 127; });
}

}  // namespace

std::string LeagueTableBody(const LeagueTable& table) {
    BodyWriter body;
    WriteRows(body, table.Rows);
    return body.Bytes;
}

// Works on a local copy, so table is unchanged when the body is refused. Only Rows is replaced;
// the caller sets Serial from the packet.
std::string ReadLeagueTableBody(std::string_view bytes, LeagueTable& table) {
    BodyReader body{bytes};
    LeagueTable read;
    if (!ReadRows(body, read.Rows, LeagueTableRows) || !body.AtEnd()) return "no Hall of Fame";
    for (const LeagueStanding& row : read.Rows)
        if (row.Player.empty() || !Printable(row.Player)) return "a player in the Hall of Fame with no usable name";
    table.Rows = std::move(read.Rows);
    return {};
}

int CountResults(const std::vector<std::pair<uint64_t, ReportedResult>>& results, std::string& problem) {
    DataChange change(ChangeReport::Quiet);
    Tally tally;
    if (ChangeGoesOn(change) && !ReadTally(tally, problem)) FailDataChange(change, ChangeFailure::Damaged, HubTallyFileName, problem, 0);
    int counted = 0;
    for (const auto& [id, result] : results) {
        const auto at = std::lower_bound(tally.Counted.begin(), tally.Counted.end(), id);
        // The id goes into the list at once, so this catches a repeat within the same batch as
        // well as one from an earlier run: of two results with id 7, the second is passed over.
        if (at != tally.Counted.end() && *at == id) continue;  // reported twice
        tally.Counted.insert(at, id);
        // Winner is 1 or 2. With 1 the winner is Player[0] and the loser Player[2 - 1]; with 2
        // they are Player[1] and Player[0]. The winner's row is finished before the loser's is
        // fetched, because that call may move the rows.
        LeagueStanding& winner = RowOf(tally.Rows, result.Player[result.Winner - 1]);
        ++winner.Wins;
        winner.Points += result.Stake;
        LeagueStanding& loser = RowOf(tally.Rows, result.Player[2 - result.Winner]);
        ++loser.Losses;
        loser.Points -= result.Stake;
        // A forfeit is counted on top of the loss, not in place of it.
        if (result.Forfeit) ++loser.Forfeits;
        ++counted;
    }
    if (counted > 0) WriteTally(change, tally);
    if (!FinishDataChange(change)) {
        // A reason already given by ReadTally is kept, being more exact than these. The -1 sets a
        // failure apart from 0, which means that nothing was new.
        if (problem.empty()) problem = change.Failure == ChangeFailure::Busy ? "the data files are busy"
                                                                             : std::string(HubTallyFileName) + " could not be written";
        return -1;
    }
    return counted;
}

std::string PublishLeagueTable(const LeagueSettings& settings, const BoardKeys& hubKeys, uint64_t now,
                               std::string& problem) {
    DataChange change(ChangeReport::Quiet);
    Tally tally;
    if (ChangeGoesOn(change) && !ReadTally(tally, problem)) FailDataChange(change, ChangeFailure::Damaged, HubTallyFileName, problem, 0);
    std::string sealed;
    if (ChangeGoesOn(change)) {
        // The raised serial is written in the same change as the table that bears it. A new tally
        // starts at 0, so the first table has serial 1.
        ++tally.Serial;
        LeagueTable table;
        table.Serial = tally.Serial;
        // A copy, because sorting and cutting are for the table alone. With 130 players the table
        // carries the best 100, while the tally keeps all 130.
        table.Rows = tally.Rows;
        SortTable(table.Rows);
        if (table.Rows.size() > LeagueTableRows) table.Rows.resize(LeagueTableRows);
        Packet packet;
        packet.Kind = PacketKind::HallOfFame;
        packet.Sender = settings.HubBoard;
        packet.Recipient = 0;
        packet.League = settings.League;
        packet.Number = table.Serial;
        packet.Created = now;
        packet.Body = LeagueTableBody(table);
        // Sealed once: the same bytes are stored and queued, so the hub's own copy passes the
        // check in ReadHeldLeagueTable like any other board's.
        sealed = SealPacket(packet, hubKeys);
        WriteTally(change, tally);
        const auto* data = reinterpret_cast<const uint8_t*>(sealed.data());
        PutLeagueFile(change, "", UpperCaseName(LeagueTableFileName), std::span(data, sealed.size()),
                      "the Hall of Fame could not be written");
        QueuePacket(change, sealed);
    }
    if (!FinishDataChange(change)) {
        if (problem.empty()) problem = "the Hall of Fame could not be sent";
        return {};
    }
    return sealed;
}

HeldLeagueTable ReadHeldLeagueTable(const LeagueSettings& settings) {
    HeldLeagueTable held;
    const std::string path = FindFile("", LeagueTableFileName);
    if (path.empty()) return held;
    // Set before the file is read, so a table that is unreadable or fails its check is reported as
    // present with a Problem, and not as missing.
    held.Present = true;
    std::vector<uint8_t> bytes;
    if (const FileResult read = ReadWholeFile(path, bytes); !read) {
        held.Problem = std::string(LeagueTableFileName) + ": cannot be read: " + std::strerror(read.Error);
        return held;
    }
    if (std::string why = CheckTablePacket(settings, AsText(bytes), held.Table); !why.empty())
        held.Problem = std::string(LeagueTableFileName) + ": " + why;
    return held;
}

std::string KeepLeagueTable(const LeagueSettings& settings, std::string_view sealed) {
    LeagueTable table;
    if (std::string why = CheckTablePacket(settings, sealed, table); !why.empty()) return why;
    DataChange change(ChangeReport::Quiet);
    std::string refused;
    if (ChangeGoesOn(change)) {
        const HeldLeagueTable held = ReadHeldLeagueTable(settings);
        // An equal serial is refused too: a board holding 5 refuses 4 and 5 and takes 6. A held
        // table with a Problem does not count, so a good one can replace it whatever its serial.
        if (held.Present && held.Problem.empty() && held.Table.Serial >= table.Serial)
            refused = "an older Hall of Fame (serial " + std::to_string(table.Serial) + ", this board holds " +
                      std::to_string(held.Table.Serial) + ")";
    }
    if (refused.empty()) {
        const auto* data = reinterpret_cast<const uint8_t*>(sealed.data());
        PutLeagueFile(change, "", UpperCaseName(LeagueTableFileName), std::span(data, sealed.size()),
                      "the Hall of Fame could not be written");
    }
    // The change is finished even when the table was refused and nothing was put into it. A
    // failure here is reported ahead of the refusal.
    if (!FinishDataChange(change)) return "the Hall of Fame could not be kept";
    return refused;
}

// The columns must match LeagueTableLine: 5 for the place and its gap, 47 for the player, then 6,
// 8 and 8, which makes 74 in all.
std::string LeagueTableHeading() { return "  #  " + PadRight("Player", 47) + "  Wins  Losses  Points"; }

std::string LeagueTableLine(int place, const LeagueStanding& row) {
    return Right(std::to_string(place), 3) + "  " + PadRight(row.Player, 47) + Right(std::to_string(row.Wins), 6) +
           Right(std::to_string(row.Losses), 8) + Right(std::to_string(row.Points), 8);
}

void WriteLeagueTableFiles(const LeagueSettings& settings, const LeagueTable& table) {
    const std::string title = "League Hall of Fame - " + settings.League;
    const std::string header = LeagueTableHeading();
    std::string ascii = title + "\r\n\r\n" + header + "\r\n";
    // Each colour code starts with 0, which clears the one before: bright yellow for the title,
    // bright white for the heading, and plain cyan for the rows below.
    std::string ansi = "\x1b[0;1;33m" + title + "\r\n\r\n\x1b[0;1;37m" + header + "\r\n";
    int place = 0;
    for (const LeagueStanding& row : table.Rows) {
        const std::string line = LeagueTableLine(++place, row);
        ascii += line + "\r\n";
        ansi += "\x1b[0;36m" + line + "\r\n";
    }
    // Puts the colours back to normal, so the last row's cyan does not run on into whatever is
    // shown next.
    ansi += "\x1b[0m";
    for (const auto& [name, text] : {std::pair<const char*, const std::string&>{"LEAGUE.ASC", ascii},
                                     std::pair<const char*, const std::string&>{"LEAGUE.ANS", ansi}}) {
        const auto* data = reinterpret_cast<const uint8_t*>(text.data());
        // Each file is replaced on its own and a failure is only logged, so trouble with one does
        // not keep the other from being written.
        if (const FileResult written = ReplaceFile(PathForWriting("", name), std::span(data, text.size()), ReplaceMode::Any);
            !written)
            LogProblem(std::string(name) + ": cannot be written: " + std::strerror(written.Error));
    }
}
