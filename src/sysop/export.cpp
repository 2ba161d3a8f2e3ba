// export: every player and every game as JSON for a BBS's web page. One object a line,
// with the keys the README lists; they stay as they are.
#include <utility>

#include "records/history.h"
#include "sysop/data.h"
#include "sysop/shown.h"

namespace {

std::string Number(int64_t value) { return std::to_string(value); }

// The player's object, appended to json: a history file may hold any number of players.
void AppendPlayerJson(std::string& json, uint32_t index, const PlayerRecord& p) {
    // The index counts from 0 but RecordNumber writes it from 1, so "record" is the number that
    // --record takes.
    json += "{\"record\": ";
    json += RecordNumber(index);
    json += ", \"name\": ";
    json += JsonText(p.PlayerName);
    const std::pair<const char*, int64_t> numbers[] = {{"points", p.Points},  {"wins", p.Wins},
                                                       {"losses", p.Losses},  {"games_played", p.GamesPlayed},
                                                       {"forfeits", p.Forfeits}};
    for (const auto& [key, value] : numbers) {
        json += ", \"";
        json += key;
        json += "\": ";
        json += Number(value);
    }
    json += '}';
}

// Each must return a std::string that is JSON already, since nothing is quoted here. An empty list
// gives "[]".
template <typename List, typename Each>
std::string JsonList(const List& list, Each each) {
    std::string json = "[";
    for (size_t i = 0; i < list.size(); ++i) json += (i > 0 ? ", " : "") + each(list[i]);
    return json + "]";
}

// Counts what is still in play and takes it from the full set. Points hold player 1's checkers as
// positive and player 2's as negative numbers, but each bar cell is added as it stands. For player
// 2, a bar of 2 and points of -3 and -5 leave 10, so CheckersPerSide - 10 are off.
int BorneOff(const GameRecord& game, int side) {
    int left = game.Board[side == 1 ? Player1Bar : Player2Bar];
    for (int point = 1; point <= 24; ++point)
        left += side == 1 ? std::max(0, int{game.Board[point]}) : std::max(0, -game.Board[point]);
    return CheckersPerSide - left;
}

std::string GameJson(const SlotView& view) {
    const GameRecord& g = view.Game;
    std::string json = "{\"slot\": " + Number(view.Slot);
    // A damaged game ends here with its slot and the reason. The fields that could be read are
    // left out, so a reader must test "damaged" before it looks for other keys.
    if (view.Status == SlotStatus::Damaged) return json + ", \"damaged\": " + JsonText(view.Problem) + "}";
    const int toAct = PlayerToAct(g.State);
    // An open seat becomes null, so a page never takes the marker in Player2 for a player's name.
    const bool open = g.Player2 == OpenSeat;
    json += ", \"damaged\": null, \"state\": " + Number(g.State) + ", \"state_text\": " + JsonText(StateWords(g.State));
    json += ", \"player1\": " + JsonText(g.Player1) + ", \"player2\": " + (open ? "null" : JsonText(g.Player2));
    json += ", \"to_act\": " + (toAct == 0 ? std::string("null") : Number(toAct));
    json += ", \"idle_days\": " + Number(g.IdleDays) + ", \"double_pending\": " +
            (g.DoublePending != 0 ? "true" : "false") + ", \"cube_value\": " + Number(g.CubeValue) +
            ", \"cube_owner\": " + Number(g.CubeOwner) + ", \"wager\": " + Number(g.Wager) +
            ", \"stake_at_start\": " + Number(StakeAtStart(g)) + ", \"move_count\": " + Number(g.MoveCount);
    json += ", \"last_roll\": " + JsonText(g.LastRoll);
    json += ", \"move_texts\": " + JsonList(g.MoveText, [](const std::string& t) { return JsonText(t); });
    json += ", \"notes\": " + JsonList(g.Note, [](const std::string& t) { return JsonText(t); });
    // The whole array goes out, bar cells included; "bar" below repeats those two by player.
    json += ", \"board\": " + JsonList(g.Board, [](int8_t cell) { return Number(cell); });
    json += ", \"bar\": [" + Number(g.Board[Player1Bar]) + ", " + Number(g.Board[Player2Bar]) + "]";
    json += ", \"borne_off\": [" + Number(BorneOff(g, 1)) + ", " + Number(BorneOff(g, 2)) + "]";
    json += ", \"turn_in_progress\": " + std::string(view.Mover != 0 ? "true" : "false");
    return json + "}";
}

}  // namespace

int ExportJson(const ToolArguments&) {
    int status = ExitDone;
    const ToolRead read;
    const HistoryView history = ViewHistory();
    // A damaged history ends the export before any JSON is written. A missing one does not: it
    // gives an empty "players" list, and the games still follow.
    if (history.State == DataFileState::Damaged) {
        HistoryUsable(history, status);
        return status;
    }
    std::string& json = SaidSoFar();
    // An estimate to spare the string from growing again and again, not a limit: 1000 players
    // reserve 146384 bytes beyond what is there.
    json.reserve(json.size() + history.Players.size() * 130 + 16384);
    json += "{\"players\": [";
    for (uint32_t i = 0; i < history.Players.size(); ++i) {
        json += i > 0 ? ",\n" : "\n";
        AppendPlayerJson(json, i, history.Players[i]);
    }
    json += "],\n\"games\": [";
    // Free slots are skipped, so the slot number cannot tell whether a comma is due. With slot 1
    // free and 2 and 3 in use, 2 opens the list and 3 gets the comma.
    bool first = true;
    for (int slot = 1; slot <= MaxGames; ++slot) {
        const SlotView view = ViewSlot(slot);
        if (view.Status == SlotStatus::Free) continue;
        json += (first ? "\n" : ",\n") + GameJson(view);
        first = false;
    }
    json += "]}\n";
    return ReadStatus(read, status);
}
