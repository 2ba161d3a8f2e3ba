// check: every data file read, and one line for each problem found: the file, what is
// wrong, and what would mend it. A problem is what keeps the door from doing what a
// caller or the sysop expects of it, or what only the sysop can clear away. Here the
// players and the games; sysop/check_setup.cpp looks at the files around them.
#include <algorithm>
#include <climits>
#include <unordered_map>

#include "door/text.h"
#include "platform/cp437.h"
#include "records/history.h"
#include "sysop/check.h"
#include "sysop/data.h"
#include "sysop/shown.h"

namespace {

// ---- VORNHIST.DAT ----

std::string Count(int value, const std::string& one, const std::string& many = "") {
    return std::to_string(value) + " " + (value == 1 ? one : !many.empty() ? many : one == "loss" ? "losses" : one + "s");
}

std::string PlayerLabel(uint32_t index, const PlayerRecord& player) {
    return "record " + RecordNumber(index) + ", " + Shown(player.PlayerName);
}

// What in the record no game could have left there, or empty.
std::string ImpossibleFigures(const PlayerRecord& p) {
    if (p.Wins < 0 || p.Losses < 0 || p.GamesPlayed < 0 || p.Forfeits < 0) return "a count below 0";
    // Every game settled counts one game played and one win or loss; the counts stop at
    // the end of their range.
    if (p.GamesPlayed != INT16_MAX && p.GamesPlayed != p.Wins + p.Losses)
        return "games played are not wins and losses together";
    if (p.Forfeits > p.Losses) return "more forfeits than losses";
    return {};
}

// Something shows of the name: not only blanks and control bytes.
bool HasName(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<uint8_t>(c);
        return byte > 32 && byte != 127;
    });
}

void CheckPlayer(uint32_t index, const PlayerRecord& player, uint8_t lengthByte) {
    auto remove = [&] {
        return "remove-player '" + Shown(player.PlayerName) + "' --record " + RecordNumber(index);
    };
    if (lengthByte > NameLength)
        Problem(HistoryFileTitle,
                "record " + RecordNumber(index) + ": a name " + std::to_string(lengthByte) +
                    " long, more than 35: a damaged record",
                remove());
    else if (!HasName(player.PlayerName))
        Problem(HistoryFileTitle, "record " + RecordNumber(index) + " has no name", remove());
    if (const std::string figures = ImpossibleFigures(player); !figures.empty())
        Problem(HistoryFileTitle,
                PlayerLabel(index, player) + ": " + Count(player.Wins, "win") + ", " + Count(player.Losses, "loss") +
                    ", " + Count(player.GamesPlayed, "game played", "games played") + ", " +
                    Count(player.Forfeits, "forfeit") + ": " + figures + ", which no game gives",
                "the tables show them as they stand; " + remove() + " starts him afresh");
    if (player.Points == INT32_MAX || player.Points == INT32_MIN)
        Problem(HistoryFileTitle,
                PlayerLabel(index, player) + ": " + std::to_string(player.Points) +
                    " points, the end of their range, where a sum beyond it was stopped",
                "set-points '" + Shown(player.PlayerName) + "' POINTS --record " + RecordNumber(index));
}

// The players of the history file by their names as the door compares them: the first
// record of each name.
using NameIndex = std::unordered_map<std::string, uint32_t>;

// Records of one name: the door finds the first for the caller's calls, and settles his
// games on the last.
void CheckTwins(const std::vector<PlayerRecord>& players, std::vector<std::pair<uint32_t, uint32_t>>& again) {
    std::sort(again.begin(), again.end());
    for (size_t at = 0; at < again.size();) {
        std::vector<uint32_t> same{again[at].first};
        for (; at < again.size() && again[at].first == same.front(); ++at) same.push_back(again[at].second);
        Problem(HistoryFileTitle,
                "records " + RecordList(same) + (same.size() == 2 ? " are both " : " are all ") +
                    Shown(players[same.front()].PlayerName) + ": his calls use record " +
                    RecordNumber(same.front()) + ", his games' results go to record " + RecordNumber(same.back()),
                "put the points on one with set-points --record, then remove the others with remove-player --record");
    }
}

// The history file's records, each one checked; usable is false when the file cannot be
// used (that is a problem of its own).
NameIndex CheckHistory(bool& usable) {
    NameIndex names;
    const HistoryView history = ViewHistory();
    usable = history.State == DataFileState::Present;
    if (history.State == DataFileState::Damaged) FileProblem(HistoryFileTitle, history.Problem);
    if (!usable) return names;
    names.reserve(history.Players.size());
    std::vector<std::pair<uint32_t, uint32_t>> again;  // a record of a name seen before, and the first of it
    for (uint32_t i = 0; i < history.Players.size(); ++i) {
        CheckPlayer(i, history.Players[i], history.Bytes[size_t{i} * PlayerRecordSize + PlayerNameAt]);
        const auto [first, added] = names.try_emplace(ProperCase(StoredName(history.Players[i].PlayerName)), i);
        if (!added) again.emplace_back(first->second, i);
    }
    CheckTwins(history.Players, again);
    return names;
}

// ---- The games ----

void CheckSeat(const SlotView& view, int seat, const NameIndex& names) {
    const GameRecord& game = view.Game;
    const std::string& name = seat == 1 ? game.Player1 : game.Player2;
    if (seat == 2 && name == OpenSeat) return;
    if (names.contains(ProperCase(StoredName(name)))) return;
    const std::string& other = seat == 1 ? game.Player2 : game.Player1;
    const bool open = seat == 1 && other == OpenSeat;
    Problem(GameFileName(view.Slot),
            Shown(name) + " (player " + std::to_string(seat) + ") has no record in VORNHIST.DAT: " +
                (open ? "whoever joins plays for nothing of his" : "a result pays only " + Shown(other)),
            open ? "remove-game " + std::to_string(view.Slot)
                 : "let it be played out, or remove-game " + std::to_string(view.Slot));
}

void CheckGame(int slot, const NameIndex& names, bool historyUsable) {
    const SlotView view = ViewSlot(slot);
    const std::string file = GameFileName(slot);
    if (view.Status == SlotStatus::Free) return;
    if (view.Status == SlotStatus::Damaged) {
        if (view.FileUnusable) return FileProblem(file, view.Problem);
        Problem(file, "damaged: " + view.Problem,
                "'game " + std::to_string(slot) + "' shows what can be read; 'remove-game " + std::to_string(slot) +
                    " --refund P1,P2' removes it");
        return;
    }
    const GameRecord& game = view.Game;
    if ((game.State == Player1Moving || game.State == Player2Moving) && view.Mover == 0) {
        const int mover = game.State == Player1Moving ? 1 : 2;
        Problem(file,
                "left in use by a call that ended in the middle of a turn (" +
                    Shown(mover == 1 ? game.Player1 : game.Player2) + ", player " + std::to_string(mover) +
                    ", was moving)",
                "unstick " + std::to_string(slot));
    }
    if (!historyUsable || !GameLive(game)) return;
    CheckSeat(view, 1, names);
    CheckSeat(view, 2, names);
}

}  // namespace

int CheckFiles(const ToolArguments&) {
    TakeProblemCount();
    const ToolRead read;
    CheckConfiguration();
    bool historyUsable = false;
    const NameIndex names = CheckHistory(historyUsable);
    for (int slot = 1; slot <= MaxGames; ++slot) CheckGame(slot, names, historyUsable);
    CheckMaintenanceDate();
    CheckLockFile(read);
    CheckTableFiles();
    CheckTemporaryFiles();
    const int found = TakeProblemCount();
    Say(std::to_string(found) + (found == 1 ? " problem" : " problems"));
    return found > 0 ? ExitProblems : ExitDone;
}
