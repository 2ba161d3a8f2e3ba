// set-points, rename-player, remove-player: a player's record changed by the sysop, as
// one change of the door's kind under the exclusive lock.
#include "door/error_log.h"
#include "door/text.h"
#include "platform/cp437.h"
#include "records/data_change.h"
#include "records/history.h"
#include "sysop/data.h"
#include "sysop/shown.h"

namespace {

// Ends the change before the reason is said, and hands back ExitProblems so that a command can
// return the call's result directly. An empty why prints nothing.
int Refuse(DataChange& change, const std::string& why) {
    FinishDataChange(change);
    if (!why.empty()) Warn(why);
    return ExitProblems;
}

// The history file and the record the command means, read inside change; false, with
// the change finished and the refusal said, when there is none.
bool FindRecord(DataChange& change, const ToolArguments& arguments, const std::string& name, HistoryView& history,
                uint32_t& index, int& status) {
    // A change that cannot go on is finished here through FinishToolChange, which puts the cause
    // on standard error. Nothing is read from the history file then, and history and index stay as
    // the caller set them.
    if (!ChangeGoesOn(change)) {
        status = FinishToolChange(change) ? ExitDone : ExitProblems;
        return false;
    }
    // The view is taken inside the change, so the index picked from it belongs to the same state
    // of the file that the caller then writes to.
    history = ViewHistory();
    if (HistoryUsable(history, status) && PickRecord(history.Players, name, arguments, index, status)) return true;
    // FinishDataChange and not FinishToolChange: the latter would add "nothing was changed" or a
    // busy line of its own if it failed.
    FinishDataChange(change);
    return false;
}

// Reads the second operand without testing that it is there: the command table asks for exactly
// two for set-points. On failure status holds the exit status to return.
bool PointsOperand(const ToolArguments& arguments, int32_t& points, int& status) {
    const std::string& text = arguments.Operands[1];
    size_t stop = 0;
    // Eleven characters are the length of -2147483648, the longest number in range. The test of
    // the characters keeps out blanks and a plus sign before ParseNumber sees the text.
    if (!text.empty() && text.size() <= 11 && text.find_first_not_of("-0123456789") == std::string::npos &&
        ParseNumber(text, 32, points, stop))
        return true;
    status = WrongUse(arguments.Command, "POINTS is a whole number from -2147483648 to 2147483647");
    return false;
}

// The games still to be played out that seat the name, and the damaged ones that may:
// their slot numbers.
std::vector<int> GamesSeating(const std::string& name) {
    std::vector<int> slots;
    for (int slot = 1; slot <= MaxGames; ++slot) {
        const SlotView view = ViewSlot(slot);
        // A damaged slot whose names cannot be read is passed over, as there is nothing to
        // compare.
        if (view.Status == SlotStatus::Free || !NamesReadable(view)) continue;
        if (!NameIs(view.Game.Player1, name) && !NameIs(view.Game.Player2, name)) continue;
        // The test for a live game is made for sound games alone. A damaged one that names him
        // counts even if it was over, since its state cannot be relied on.
        if (view.Status == SlotStatus::Game && !GameLive(view.Game)) continue;
        slots.push_back(slot);
    }
    return slots;
}

// Joins with commas and a last "and": {3} gives "3", {3, 7} gives "3 and 7", {3, 7, 9} gives "3, 7
// and 9". An empty list gives an empty text.
std::string SlotList(const std::vector<int>& slots) {
    std::string list;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) list += i + 1 == slots.size() ? " and " : ", ";
        list += std::to_string(slots[i]);
    }
    return list;
}

}  // namespace

// Both operands are checked before the change begins, so a mistyped command line opens no change
// at all.
int SetPoints(const ToolArguments& arguments) {
    std::string name;
    int32_t points = 0;
    int status = ExitDone;
    if (!TypedName(arguments.Command, arguments.Operands[0], name, status) ||
        !PointsOperand(arguments, points, status))
        return status;
    DataChange change(ChangeReport::Quiet);
    HistoryView history;
    uint32_t index = 0;
    if (!FindRecord(change, arguments, name, history, index, status)) return status;
    // A copy of the whole record goes back with one field altered, so the wins, losses and the
    // rest stay as they were read.
    PlayerRecord record = history.Players[index];
    const int32_t before = record.Points;
    record.Points = points;
    WritePlayerRecord(change, index, record);
    // The success line and the log entry wait for this: a change that failed must not be reported
    // as made.
    if (!FinishToolChange(change)) return ExitProblems;
    const std::string who = Shown(record.PlayerName);
    Say(who + " (record " + RecordNumber(index) + "): " + std::to_string(before) + " points, now " +
        std::to_string(points));
    // The log gets the name in the files' own bytes without the control bytes, while the terminal
    // line above uses the UTF-8 of Shown.
    LogDataChange(HistoryFileTitle, WithoutControlBytes(record.PlayerName) + "'s points set by the sysop from " +
                                        std::to_string(before) + " to " + std::to_string(points));
    return ExitDone;
}

// Games refer to a player by his name, so the record and the games that seat him are written in
// one change. If one moved without the other, he would lose his seats.
int RenamePlayer(const ToolArguments& arguments) {
    std::string oldName, typedNew;
    int status = ExitDone;
    if (!TypedName(arguments.Command, arguments.Operands[0], oldName, status) ||
        !TypedName(arguments.Command, arguments.Operands[1], typedNew, status))
        return status;
    // As the door stores the name of a caller who calls under it.
    const std::string newName = ProperCase(LowerCase(TrimBlanks(typedNew)));
    // Tested after trimming and not on the typed text, so a NEW made of blanks counts as empty.
    // OpenSeat is refused as a name because it has a meaning of its own in the games.
    if (newName.empty() || newName.size() > NameLength || newName == OpenSeat)
        return WrongUse(arguments.Command, "NEW is a name of 1 to 35 characters");
    DataChange change(ChangeReport::Quiet);
    HistoryView history;
    uint32_t index = 0;
    if (!FindRecord(change, arguments, oldName, history, index, status)) return status;
    // The games are matched against the name as the record holds it, not as it was typed.
    const std::string stored = history.Players[index].PlayerName;
    // The record being renamed may itself answer to newName, as when the name stays the same; a
    // clash is a match at another index.
    for (uint32_t other : RecordsNamed(history.Players, newName))
        if (other != index)
            return Refuse(change, "record " + RecordNumber(other) + " is called " +
                                      Shown(history.Players[other].PlayerName) + " already");
    std::vector<int> renamed;
    std::string damaged;
    // Goes through all slots without the GameLive test that GamesSeating makes, so finished games
    // take the new name too.
    for (int slot = 1; slot <= MaxGames && ChangeGoesOn(change); ++slot) {
        const SlotView view = ViewSlot(slot);
        if (view.Status == SlotStatus::Free || !NamesReadable(view)) continue;
        GameRecord game = view.Game;
        // The seats are tested apart, so a game that names him twice has both changed.
        const bool first = NameIs(game.Player1, stored), second = NameIs(game.Player2, stored);
        if (!first && !second) continue;
        // A turn being saved must find its game as it marked it.
        if (view.Mover != 0)
            return Refuse(change, "a caller is taking a turn in game " + std::to_string(slot) + " of " +
                                      Shown(stored) + " now: try again once it is saved");
        // A damaged game is not rewritten. Its number is kept for the warning at the end, and the
        // rename still counts as done.
        if (view.Status == SlotStatus::Damaged) {
            damaged += (damaged.empty() ? "" : ", ") + std::to_string(slot);
            continue;
        }
        if (first) game.Player1 = newName;
        if (second) game.Player2 = newName;
        WriteGame(change, slot, game);
        renamed.push_back(slot);
    }
    PlayerRecord record = history.Players[index];
    record.PlayerName = newName;
    WritePlayerRecord(change, index, record);
    if (!FinishToolChange(change)) return ExitProblems;
    // One slot gives ", in game 4 too", two give ", in games 4 and 9 too", none gives nothing. The
    // screen line and the log share this text.
    const std::string games = renamed.empty() ? "" : ", in game" + std::string(renamed.size() > 1 ? "s " : " ") +
                                                         SlotList(renamed) + " too";
    Say(Shown(stored) + " (record " + RecordNumber(index) + ") is now " + Shown(newName) + games);
    if (!damaged.empty()) Warn("damaged game " + damaged + " keeps the old name");
    LogDataChange(HistoryFileTitle,
                  WithoutControlBytes(stored) + " renamed " + WithoutControlBytes(newName) + " by the sysop" + games);
    return ExitDone;
}

int RemovePlayerBySysop(const ToolArguments& arguments) {
    std::string name;
    int status = ExitDone;
    if (!TypedName(arguments.Command, arguments.Operands[0], name, status)) return status;
    DataChange change(ChangeReport::Quiet);
    HistoryView history;
    uint32_t index = 0;
    if (!FindRecord(change, arguments, name, history, index, status)) return status;
    // A copy, because the name and points are still needed for the messages after the record is
    // gone.
    const PlayerRecord record = history.Players[index];
    // A second record of his name keeps him in his games.
    if (RecordsNamed(history.Players, record.PlayerName).size() == 1) {
        // A damaged game that names him blocks the removal as well, whatever its state.
        const std::vector<int> games = GamesSeating(record.PlayerName);
        if (!games.empty())
            return Refuse(change, Shown(record.PlayerName) + " sits in game" + (games.size() > 1 ? "s " : " ") +
                                      SlotList(games) + ", still to be played: remove-game first");
    }
    RemovePlayerRecord(change, index);
    if (!FinishToolChange(change)) return ExitProblems;
    Say(Shown(record.PlayerName) + " (record " + RecordNumber(index) + ", " + std::to_string(record.Points) +
        " points) removed");
    LogDataChange(HistoryFileTitle, WithoutControlBytes(record.PlayerName) + " removed by the sysop, with " +
                                        std::to_string(record.Points) + " points");
    return ExitDone;
}
