// games, game N, players, player NAME: the data files shown as plain lines.
#include <algorithm>
#include <functional>
#include <numeric>

#include "door/text.h"
#include "records/history.h"
#include "sysop/board_text.h"
#include "sysop/data.h"
#include "sysop/shown.h"

namespace {

// Prints game slots and player records as plain lines, either as a table or one at a time. Each
// command builds its ToolRead before it views a data file, turns the view into lines for Say, and
// on the ordinary way out passes that ToolRead to ReadStatus for the exit status. Tables go over
// the data twice, first for the column widths and then for the lines. Damaged slots stay in the
// output with their problem. ShowGameFields also serves remove-game, which prints what is left of
// a damaged game before it asks for a refund.
std::string SeatName(const GameRecord& game, int seat) {
    if (seat == 0) return "-";
    // Any seat but 0 and 1 gives player 2's name, so a caller passes 0, 1 or 2.
    return Shown(seat == 1 ? game.Player1 : game.Player2);
}

// A stored 0 is a cube not yet doubled and shows as 1, as in CubeWords.
std::string CubeShown(const GameRecord& game) { return std::to_string(game.CubeValue == 0 ? 1 : game.CubeValue); }

// ---- games ----

struct GameRow {
    int Slot;
    std::vector<std::string> Cells;  // empty for a damaged slot
    std::string Damage;
};

}  // namespace

int ListGames(const ToolArguments&) {
    const ToolRead read;
    const std::vector<std::string> heading = {"State", "Player 1", "Player 2", "Wager", "Cube", "To act", "Idle days"};
    std::vector<GameRow> rows;
    std::vector<size_t> widths;
    // Starting from the titles keeps a column at least as wide as its heading: "Idle days" takes 9
    // even when the counts have one digit.
    for (const std::string& title : heading) widths.push_back(title.size());
    for (int slot = 1; slot <= MaxGames; ++slot) {
        const SlotView view = ViewSlot(slot);
        if (view.Status == SlotStatus::Free) continue;
        if (view.Status == SlotStatus::Damaged) {
            // No cells are stored, so a damaged slot leaves the widths alone and the printing loop
            // can tell it by that.
            rows.push_back({slot, {}, view.Problem});
            continue;
        }
        const GameRecord& game = view.Game;
        std::vector<std::string> cells = {StateWords(game.State), Shown(game.Player1), Shown(game.Player2),
                                          std::to_string(game.Wager), CubeShown(game),
                                          SeatName(game, PlayerToAct(game.State)), std::to_string(game.IdleDays)};
        // ShownWidth measures text that has been through Shown already; ShownLength in SayPlayers
        // is given the raw name.
        for (size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], ShownWidth(cells[i]));
        rows.push_back({slot, std::move(cells), {}});
    }
    // Damaged slots have rows too, so this means that every slot is free.
    if (rows.empty()) {
        Say("no games");
        return ReadStatus(read, ExitDone);
    }
    // Text to the left, numbers to the right.
    auto line = [&](const std::string& slot, const std::vector<std::string>& cells) {
        std::string text = PadLeft(slot, 4);
        for (size_t i = 0; i < cells.size(); ++i) {
            // These are the places of Wager, Cube and Idle days in the heading; a column added or
            // moved there must be followed here.
            const bool number = i == 3 || i == 4 || i == 6;
            text += "  " + (number ? PadLeft(cells[i], widths[i]) : PadShown(cells[i], widths[i]));
        }
        while (text.ends_with(' ')) text.pop_back();
        return text;
    };
    Say(line("Slot", heading));
    for (const GameRow& row : rows)
        Say(row.Cells.empty() ? PadLeft(std::to_string(row.Slot), 4) + "  damaged: " + row.Damage
                              : line(std::to_string(row.Slot), row.Cells));
    return ReadStatus(read, ExitDone);
}

namespace {

// ---- game N ----

void Field(const std::string& name, const std::string& value) { Say(PadShown(name.empty() ? name : name + ":", 15) + value); }

// Value 4, owner 2 and a pending double give "4, held by player 2 (NAME); the double waits for
// player 2's answer".
std::string CubeWords(const GameRecord& game) {
    if (game.CubeValue == 0) return "1, in the middle (never doubled)";
    std::string words = std::to_string(game.CubeValue) + ", ";
    if (game.CubeOwner == 0)
        words += "in the middle";
    else
        words += "held by player " + std::to_string(game.CubeOwner) + " (" + SeatName(game, game.CubeOwner) + ")";
    // The owner is named as the one who must answer, so without an owner the pending double is
    // left out.
    if (game.DoublePending == 1 && game.CubeOwner != 0)
        words += "; the double waits for player " + std::to_string(game.CubeOwner) + "'s answer";
    return words;
}

std::string Quoted(const std::string& text) { return "\"" + Shown(text) + "\""; }

}  // namespace

// BytesRead decides what is printed, so a short file shows only the fields it reaches. A field
// counts as whole once the read gets to the offset of what follows it: a read that stops exactly
// at StateAt gives both names but no state.
void ShowGameFields(const SlotView& view, bool color) {
    const GameRecord& game = view.Game;
    const size_t read = view.BytesRead;
    if (read >= Player2At) Field("Player 1", Shown(game.Player1));
    if (read >= StateAt) Field("Player 2", Shown(game.Player2));
    if (read > StateAt) {
        Field("State", StateWords(game.State));
        if (const int seat = PlayerToAct(game.State); seat != 0) Field("To act", SeatName(game, seat));
    }
    if (read > IdleDaysAt) Field("Idle days", std::to_string(game.IdleDays));
    if (read > CubeOwnerAt) Field("Cube", CubeWords(game));
    if (read >= MoveCountAt) {
        // For a live game this starting stake, not the wager, is what remove-game gives back when
        // no --refund is named.
        const int32_t start = StakeAtStart(game);
        Field("Wager", std::to_string(game.Wager) +
                           (start != game.Wager ? " (the stake at the start: " + std::to_string(start) + ")" : ""));
    }
    if (read >= LastRollAt) Field("Moves made", std::to_string(game.MoveCount));
    if (read >= MoveTextAt) Field("Last roll", Quoted(game.LastRoll));
    if (read >= BoardAt) {
        std::string texts;
        // Empty texts are quoted as well, so the place of each text in the array can still be
        // counted.
        for (const std::string& text : game.MoveText) texts += (texts.empty() ? "" : ", ") + Quoted(text);
        Field("Move texts", texts);
        uint8_t die1 = 0, die2 = 0;
        // The state is tested first: a kept roll is looked for only while a turn is marked as
        // being taken. It is the roll unstick hands back.
        if ((game.State == Player1Moving || game.State == Player2Moving) && ReadKeptRoll(game, die1, die2))
            Field("Kept roll", std::to_string(die1) + " and " + std::to_string(die2));
    }
    // The mark comes from the view and not from the record's bytes, so it is shown however little
    // was read.
    if (view.Mover != 0)
        Field("Turn", "a caller is taking it now (process " + std::to_string(view.Mover) + " holds its mark)");
    // The note needs one byte less than the cube line, which also needs the byte at CubeOwnerAt.
    if (read >= CubeOwnerAt) {
        bool any = false;
        for (const std::string& line : game.Note) {
            if (line.empty()) continue;
            // Only the first line that has text carries the label; the later ones get 15 blanks
            // and line up under it.
            Field(any ? "" : "Note", Shown(line));
            any = true;
        }
        if (!any) Field("Note", "none");
    }
    // The board is drawn only from a whole record.
    if (read >= GameRecordSize) Say("\n" + BoardText(game, color));
}

int ShowGame(const ToolArguments& arguments) {
    int slot = 0, status = ExitDone;
    if (!SlotOperand(arguments, slot, status)) return status;
    const ToolRead read;
    const SlotView view = ViewSlot(slot);
    const std::string title = "Game " + std::to_string(slot) + " (" + GameFileName(slot) + ")";
    if (view.Status == SlotStatus::Free) {
        // A free slot is a problem here, while a damaged one that could be looked at still ends
        // with ExitDone.
        Warn("game " + std::to_string(slot) + ": the slot is free");
        return ExitProblems;
    }
    if (view.Status == SlotStatus::Damaged) {
        Say(title + ": damaged: " + view.Problem);
        if (view.BytesRead == 0) {
            Say("nothing of it can be read");
            return ReadStatus(read, ExitDone);
        }
        Say("what can be read of its " + std::to_string(view.BytesRead) + " bytes:");
    } else {
        Say(title);
    }
    ShowGameFields(view, arguments.Color);
    return ReadStatus(read, ExitDone);
}

namespace {

// ---- players, player NAME ----

const std::vector<std::string> PlayerHeading = {"Record", "Name", "Points", "Wins", "Losses", "Games", "Forfeits"};

// A text at width, followed by blanks (the name) or after them (a number).
void AppendCell(std::string& line, std::string_view text, size_t length, size_t width, bool number) {
    // The length is passed in because a name's columns can differ from its bytes. The test also
    // keeps the unsigned width - length from wrapping when the text is wider than its column.
    if (number && length < width) line.append(width - length, ' ');
    line += text;
    if (!number && length < width) line.append(width - length, ' ');
}

// The players' lines straight into the output: a history file may hold any number.
void SayPlayers(const std::vector<PlayerRecord>& players, const std::vector<uint32_t>& shown) {
    std::vector<size_t> widths;
    for (const std::string& title : PlayerHeading) widths.push_back(title.size());
    auto digits = [](int64_t value) { return std::to_string(value).size(); };
    for (uint32_t index : shown) {
        const PlayerRecord& p = players[index];
        // The order must match PlayerHeading. The index is widened before 1 is added, so the
        // largest uint32_t does not wrap to 0.
        const size_t cells[] = {digits(int64_t{index} + 1), ShownLength(p.PlayerName), digits(p.Points),
                                digits(p.Wins), digits(p.Losses), digits(p.GamesPlayed), digits(p.Forfeits)};
        for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], cells[i]);
    }
    std::string& out = SaidSoFar();
    // One line more than the players, for the heading. The 20 covers the six gaps of two blanks,
    // 12 in all, and leaves 8 spare; a longer line only makes the string grow.
    out.reserve(out.size() + (shown.size() + 1) * (std::accumulate(widths.begin(), widths.end(), size_t{0}) + 20));
    std::string line;
    for (size_t i = 0; i < PlayerHeading.size(); ++i) {
        if (i > 0) line += "  ";
        AppendCell(line, PlayerHeading[i], PlayerHeading[i].size(), widths[i], i != 1);
    }
    Say(line);
    for (uint32_t index : shown) {
        const PlayerRecord& p = players[index];
        const int64_t numbers[] = {int64_t{index} + 1, p.Points, p.Wins, p.Losses, p.GamesPlayed, p.Forfeits};
        line.clear();
        // The numbers array has no entry for the name, so it needs its own counter: column 2,
        // Points, takes numbers[1].
        for (size_t i = 0, number = 0; i < widths.size(); ++i) {
            if (i > 0) line += "  ";
            if (i == 1) {
                AppendCell(line, Shown(p.PlayerName), ShownLength(p.PlayerName), widths[i], false);
                continue;
            }
            const std::string text = std::to_string(numbers[number++]);
            AppendCell(line, text, text.size(), widths[i], true);
        }
        Say(line);
    }
}

// Without --sort the order stays empty, which leaves the players in record order. On false, status
// holds what the command must return.
bool SortOrder(const ToolArguments& arguments, std::string& order, int& status) {
    const auto sort = arguments.Options.find("sort");
    order = sort == arguments.Options.end() ? "" : sort->second;
    if (order.empty() || order == "points" || order == "name" || order == "wins") return true;
    status = WrongUse(arguments.Command, "--sort takes points, name or wins");
    return false;
}

}  // namespace

int ListPlayers(const ToolArguments& arguments) {
    std::string order;
    int status = ExitDone;
    if (!SortOrder(arguments, order, status)) return status;
    const ToolRead read;
    const HistoryView history = ViewHistory();
    // Tested before HistoryUsable, so that a missing file counts as an empty list and not as a
    // failure.
    if (history.State == DataFileState::Missing) {
        Say("no players (there is no VORNHIST.DAT)");
        return ReadStatus(read, ExitDone);
    }
    if (!HistoryUsable(history, status)) return status;
    const std::vector<PlayerRecord>& players = history.Players;
    // Indices are sorted instead of records, so each player keeps his own record number in any
    // order.
    std::vector<uint32_t> shown(players.size());
    for (uint32_t i = 0; i < shown.size(); ++i) shown[i] = i;
    std::function<bool(uint32_t, uint32_t)> before;
    // Highest first. The sort is stable, so equal players stay in record order: points 50, 80, 50
    // list as records 2, 1, 3.
    if (order == "points") before = [&](uint32_t a, uint32_t b) { return players[a].Points > players[b].Points; };
    if (order == "wins") before = [&](uint32_t a, uint32_t b) { return players[a].Wins > players[b].Wins; };
    if (order == "name") {
        // The keys are made once for each player, not again at each comparison.
        std::vector<std::string> keys(players.size());
        for (size_t i = 0; i < keys.size(); ++i) keys[i] = UpperCaseName(Shown(players[i].PlayerName));
        std::stable_sort(shown.begin(), shown.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    } else if (before) {
        std::stable_sort(shown.begin(), shown.end(), before);
    }
    SayPlayers(players, shown);
    return ReadStatus(read, ExitDone);
}

namespace {

// The games a player of that name sits in, one line each.
void ShowPlayersGames(const std::string& name) {
    bool any = false;
    for (int slot = 1; slot <= MaxGames; ++slot) {
        const SlotView view = ViewSlot(slot);
        // A damaged game still counts if its names can be read; its problem then stands in place
        // of the state.
        if (view.Status == SlotStatus::Free || !NamesReadable(view)) continue;
        const GameRecord& game = view.Game;
        const int seat = NameIs(game.Player1, name) ? 1 : NameIs(game.Player2, name) ? 2 : 0;
        if (seat == 0) continue;
        // 3 - seat is the opposite seat: 2 for 1, and 1 for 2. Only player 2's seat is tested for
        // being open.
        const std::string other = seat == 1 && game.Player2 == OpenSeat ? "nobody yet" : SeatName(game, 3 - seat);
        std::string line =
            PadLeft(std::to_string(slot), 4) + "  player " + std::to_string(seat) + " against " + other + ": ";
        line += view.Status == SlotStatus::Damaged ? "damaged: " + view.Problem : StateWords(game.State);
        // The title goes out with the first game found, so it is not printed above "Games: none".
        Say(std::string(any ? "" : "Games:\n") + line);
        any = true;
    }
    if (!any) Say("Games: none");
}

}  // namespace

int ShowPlayer(const ToolArguments& arguments) {
    std::string name;
    int status = ExitDone;
    if (!TypedName(arguments.Command, arguments.Operands[0], name, status)) return status;
    const ToolRead read;
    const HistoryView history = ViewHistory();
    if (!HistoryUsable(history, status)) return status;
    const std::vector<uint32_t> found = RecordsNamed(history.Players, name);
    // This ends the command before the games are searched, so a name that stands only in a game
    // file is reported as unknown.
    if (found.empty()) {
        Warn("no player is called " + Shown(name));
        return ExitProblems;
    }
    // Several records can bear the name; each is printed, and the games follow once for all of
    // them.
    for (uint32_t index : found) {
        const PlayerRecord& p = history.Players[index];
        Say("Record " + RecordNumber(index) + ": " + Shown(p.PlayerName));
        Field("Points", std::to_string(p.Points));
        Field("Wins", std::to_string(p.Wins));
        Field("Losses", std::to_string(p.Losses));
        Field("Games played", std::to_string(p.GamesPlayed));
        Field("Forfeits", std::to_string(p.Forfeits));
    }
    ShowPlayersGames(name);
    return ReadStatus(read, ExitDone);
}
