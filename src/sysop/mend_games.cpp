// remove-game N and unstick N: a game removed with its stakes given back, and a game
// left in use given back to its mover. Each is one change of the door's kind: the game
// read again inside the exclusive lock, the game file first, then the points, all undone
// when a step fails.
#include <array>

#include "door/error_log.h"
#include "platform/cp437.h"
#include "records/data_change.h"
#include "records/history.h"
#include "sysop/data.h"
#include "sysop/shown.h"

namespace {

// The points named with --refund, for player 1 and player 2.
bool RefundOption(const ToolArguments& arguments, bool& given, std::array<int32_t, 2>& amounts, int& status) {
    const auto option = arguments.Options.find("refund");
    given = option != arguments.Options.end();
    if (!given) return true;
    const std::string& text = option->second;
    const size_t comma = text.find(',');
    auto amount = [](const std::string& part, int32_t& value) {
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        value = std::stoi(part);
        return true;
    };
    if (comma != std::string::npos && amount(text.substr(0, comma), amounts[0]) &&
        amount(text.substr(comma + 1), amounts[1]))
        return true;
    status = WrongUse(arguments.Command, "--refund takes two amounts of points, P1,P2 (0,0 for none)");
    return false;
}

std::string Points(int64_t amount) { return std::to_string(amount) + (amount == 1 ? " point" : " points"); }

// A refusal found inside the change: the change is finished (nothing was done) and the
// reason said.
int Refuse(DataChange& change, const std::string& why) {
    FinishDataChange(change);
    Warn(why);
    return ExitProblems;
}

std::string TurnTaken(int slot, pid_t mover) {
    return "a caller is taking his turn in game " + std::to_string(slot) + " now (process " + std::to_string(mover) +
           " holds its mark): try again once he has saved it";
}

// The step that gives amount back to record index; after gets the record as written.
bool GiveBack(DataChange& change, uint32_t index, int32_t amount, PlayerRecord& after) {
    if (!ReadPlayerRecord(index, after)) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, "a player's record is not whole", 0);
        return false;
    }
    after.Points = AddPoints(after.Points, amount);
    return WritePlayerRecord(change, index, after);
}

struct Refund {
    std::string Name;  // as the file has it; empty for a seat nobody can be named for
    int32_t Amount = 0;
    bool NoRecord = false;
    int32_t Now = 0;  // his points after it
};

}  // namespace

int RemoveGameBySysop(const ToolArguments& arguments) {
    int slot = 0, status = ExitDone;
    bool given = false;
    std::array<int32_t, 2> amounts{};
    if (!SlotOperand(arguments, slot, status) || !RefundOption(arguments, given, amounts, status)) return status;
    const std::string file = GameFileName(slot);
    DataChange change(ChangeReport::Quiet);
    if (!ChangeGoesOn(change)) return FinishToolChange(change) ? ExitDone : ExitProblems;
    const SlotView view = ViewSlot(slot);
    const GameRecord& game = view.Game;
    if (view.Status == SlotStatus::Free) return Refuse(change, "game " + std::to_string(slot) + ": the slot is free");
    if (view.FileUnusable)
        return Refuse(change, file + ": " + view.Problem + ": this is no file the tool can remove; mend it by hand");
    if (view.Mover != 0) return Refuse(change, TurnTaken(slot, view.Mover));
    const bool damaged = view.Status == SlotStatus::Damaged;
    if (damaged && !given) {
        Say(file + ": damaged: " + view.Problem);
        if (view.BytesRead > 0) ShowGameFields(view, false);
        return Refuse(change, "whose stakes it holds cannot be told: give --refund P1,P2, the points to give back "
                              "to player 1 and player 2 (0,0 for none)");
    }
    std::array<Refund, 2> refunds;
    refunds[0].Name = NameReadable(view, 1) ? game.Player1 : "";
    refunds[1].Name = NameReadable(view, 2) && game.Player2 != OpenSeat ? game.Player2 : "";
    // A game won was settled when it was won; its stakes are in the winner's points.
    const bool settled = !damaged && !GameLive(game);
    for (size_t seat = 0; seat < 2; ++seat) {
        refunds[seat].Amount = given ? amounts[seat] : settled || refunds[seat].Name.empty() ? 0 : StakeAtStart(game);
        if (refunds[seat].Amount > 0 && refunds[seat].Name.empty())
            return Refuse(change, "nobody can be named for player " + std::to_string(seat + 1) + " of game " +
                                      std::to_string(slot) + ": give him nothing back");
    }
    DeleteGame(change, slot);
    uint32_t indices[2] = {NoPlayer, NoPlayer};
    FindPlayers(change, refunds[0].Name, refunds[1].Name, indices[0], indices[1]);
    for (size_t seat = 0; seat < 2; ++seat) {
        Refund& refund = refunds[seat];
        if (refund.Amount == 0) continue;
        refund.NoRecord = indices[seat] == NoPlayer;
        PlayerRecord after;
        if (!refund.NoRecord && GiveBack(change, indices[seat], refund.Amount, after)) refund.Now = after.Points;
    }
    if (!FinishToolChange(change)) return ExitProblems;
    Say("Game " + std::to_string(slot) + " removed" +
        (damaged ? std::string(" (damaged)") : " (" + StateWords(game.State) + ")"));
    std::string logged;
    for (const Refund& refund : refunds) {
        if (refund.Amount == 0) continue;
        const std::string who = Shown(refund.Name);
        if (refund.NoRecord) {
            Say(who + " has no record: nothing given back to him");
            continue;
        }
        Say(who + ": " + Points(refund.Amount) + " back, now " + std::to_string(refund.Now));
        logged += (logged.empty() ? "; " : ", ") + Points(refund.Amount) + " back to " + WithoutControlBytes(refund.Name);
    }
    if (logged.empty()) Say(settled ? "nothing given back: the game was settled when it was won" : "nothing given back");
    LogDataChange(file, "removed by the sysop" + (logged.empty() ? "; nothing given back" : logged));
    return ExitDone;
}

int UnstickGame(const ToolArguments& arguments) {
    int slot = 0, status = ExitDone;
    if (!SlotOperand(arguments, slot, status)) return status;
    const std::string file = GameFileName(slot);
    DataChange change(ChangeReport::Quiet);
    if (!ChangeGoesOn(change)) return FinishToolChange(change) ? ExitDone : ExitProblems;
    const SlotView view = ViewSlot(slot);
    GameRecord game = view.Game;
    if (view.Status == SlotStatus::Free) return Refuse(change, "game " + std::to_string(slot) + ": the slot is free");
    if (view.Status == SlotStatus::Damaged)
        return Refuse(change, file + ": damaged: " + view.Problem + ": it cannot be played; see check");
    if (game.State != Player1Moving && game.State != Player2Moving)
        return Refuse(change, "game " + std::to_string(slot) + " is not in use (" + StateWords(game.State) +
                                  "): nothing to do");
    if (view.Mover != 0) return Refuse(change, TurnTaken(slot, view.Mover));
    // The marked record holds the board from before the move and the roll of the turn;
    // the move texts stay, so that the door plays that roll.
    const int mover = game.State == Player1Moving ? 1 : 2;
    game.State = mover == 1 ? Player1ToMove : Player2ToMove;
    WriteGame(change, slot, game);
    if (!FinishToolChange(change)) return ExitProblems;
    uint8_t die1 = 0, die2 = 0;
    const bool kept = ReadKeptRoll(game, die1, die2);
    const std::string roll = std::to_string(die1) + " and " + std::to_string(die2);
    Say("Game " + std::to_string(slot) + ": player " + std::to_string(mover) + " (" +
        Shown(mover == 1 ? game.Player1 : game.Player2) + ") to move again, " +
        (kept ? "with the roll he was given: " + roll : "with a new roll (the file keeps none)"));
    LogDataChange(file, "given back to player " + std::to_string(mover) + " by the sysop, " +
                            (kept ? "with the kept roll " + roll : "with a new roll"));
    return ExitDone;
}
