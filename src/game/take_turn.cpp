#include "game/take_turn.h"

#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "game/game_lists.h"
#include "game/open_game.h"
#include "game/program.h"
#include "game/random.h"
#include "game/turn_check.h"
#include "play/board_screen.h"
#include "play/turn_state.h"
#include "play/move_entry.h"
#include "play/notes.h"
#include "play/turn_save.h"
#include "game/game_changes.h"
#include "platform/dirlock.h"
#include "records/game_record.h"
#include "records/game_results.h"

namespace {

Side CallerSide() { return Turn.CallerIsPlayer1 ? Side::Player1 : Side::Player2; }

// A change of the turn refused: the game went, or is no longer as the turn found it
// (the same caller played it on another node, say).
void TellTurnRefused(ChangeOutcome outcome, const GameRecord& now) {
    if (outcome == ChangeOutcome::GameChanged && ShowWhyNoTurn(now)) return;
    ShowRefusedChange(outcome, Turn.SelectedGame);
}

// The game of the slot deleted and settled, as one change. False when it could not be
// made (the caller has been told).
bool EndTurnGame(const GameRecord& ended, const GameResult& result) {
    GameRecord now;
    const ChangeOutcome outcome = EndGame(Turn.SelectedGame, Turn.OnFile, ended, result, nullptr, &now);
    if (outcome == ChangeOutcome::Made) return true;
    TellTurnRefused(outcome, now);
    return false;
}

// The opponent forfeited in his last turn; any key but Y plays on. True when the turn
// goes on.
bool AnswerForfeit(Side side) {
    if (!AskForfeitAccepted()) return true;
    EndTurnGame(Game, {SideNumber(side), true, false, false});
    return false;
}

// The opponent doubled in his last turn; any key but N accepts. True when the turn goes on.
bool AnswerDouble(Side side) {
    if (AskDoubleTaken()) {
        Game.DoublePending = 0;  // reaches the file with the moving state
        return true;
    }
    // Refused, the double never was: the game is lost at the stake before it.
    GameRecord refused = Game;
    refused.Wager = Game.Wager / 2;
    if (!EndTurnGame(refused, {SideNumber(Opponent(side)), false, false, false})) return false;
    Game = refused;
    ShowMatchLost();
    return false;
}

// The game file marked as being moved, before the dice are drawn: a caller who hangs up
// on a roll he dislikes finds the game in use, not waiting for another roll.
// The state is written only when the game is still as the turn check found it.
bool MarkMoving(Side side) {
    GameRecord moving = Game;
    moving.State = MovingState(side);
    moving.MoveText[0] = KeptRollText(Turn.Die1, Turn.Die2);
    GameRecord now;
    const ChangeOutcome outcome = MarkGameMoving(Turn.SelectedGame, Turn.OnFile, moving, now);
    if (outcome != ChangeOutcome::Made) {
        TellTurnRefused(outcome, now);
        return false;
    }
    Turn.OnFile = moving;
    Game.MoveText = moving.MoveText;
    return true;
}

// The turn marked in progress in the lock file (platform/dirlock.h) from construction
// until the turn ends, however it ends. A mark that cannot be had changes nothing else.
struct TurnInProgress {
    explicit TurnInProgress(int slot) { MarkTurnInProgress(slot); }
    TurnInProgress(const TurnInProgress&) = delete;
    TurnInProgress& operator=(const TurnInProgress&) = delete;
    ~TurnInProgress() { EndTurnInProgress(); }
};

const char* WinMessage(const GameResult& result) {
    if (result.Gammon) return "You Gammoned!! - Press a Key ";
    if (result.Backgammon) return "You Backgammoned!!! - Press a Key";
    return "You WON The Match! - Press a Key";
}

}  // namespace

bool AskForfeitAccepted() {
    DoorClearScreen();
    DoorNewLine();
    DoorNewLine();
    DoorWriteColor(0, 14, 0, "     Your opponent forfeited the game, Accept (y/N)?", true);
    if (DoorReadUpperKey() == 'Y') return true;
    DoorNewLine();
    DoorWriteColor(0, 15, 0, "     You decide to continue punishing your opponent.", true);
    DoorWaitReturn();
    return false;
}

bool AskDoubleTaken() {
    DoorClearScreen();
    DoorNewLine();
    DoorNewLine();
    DoorWriteColor(0, 15, 0, CenterText("Your opponent DOUBLED! - Accept(Y/n)? (No = Forfeit):", 78), false);
    return DoorReadUpperKey() != 'N';
}

void ShowMatchLost() {
    DoorClearScreen();
    DoorGotoXY(1, 5);
    DoorWriteColor(0, 15, 0, CenterText("You lose the match!", 78), true);
    DoorWaitReturn();
}

void TakeTurn() {
    const std::string answer = ListYourGames('T');
    if (!SelectSlot(answer)) return;
    OpenGame(Turn.SelectedGame);
    if (Turn.GameCreated || !Turn.GameLoaded) return;
    Turn.OnFile = Game;
    if (!TurnCheck()) return;
    const Side side = CallerSide();
    if (!Game.Note[0].empty()) {
        ShowNote(side);
        DoorClearScreen();
    }
    if (Game.State == ForfeitOfferedState(Opponent(side)) && !AnswerForfeit(side)) return;
    if (Game.DoublePending == 1 && !AnswerDouble(side)) return;
    DoorShowFile("Vornbrd.ans");
    RollDice();
    StartMoves();
    RequireBoardPicture();
    // Marked before the game is: whoever sees the game in use sees the turn under way.
    const TurnInProgress mark(Turn.SelectedGame);
    if (!MarkMoving(side)) return;
    // A cube at its top stands in the middle whoever the file says holds it, and is saved so.
    Game.CubeOwner = CubeHolder(Game.CubeValue, Game.CubeOwner);
    // Drawn with the state the turn began with, whose marker shows the mover.
    DrawBoardScreen(true);
    Game.State = MovingState(side);
    if (TakeMoves(side, Turn.SelectedGame) == MovePhase::GameGone) return;
    if (Turn.CannotMove) {
        ClearPromptLine();
        DoorWriteColor(0, 12, 1, "You Cannot Move! - Press a Key", true);
        DoorReadKey();
    }
    SaveTurn();
}

void RollDice() {
    // A turn given back to its mover keeps the roll he saw.
    if (ReadKeptRoll(Game, Turn.Die1, Turn.Die2)) return;
    SeedRandom();
    Turn.Die1 = static_cast<uint8_t>(RandomFrom1To(6));
    Turn.Die2 = static_cast<uint8_t>(RandomFrom1To(6));
}

TurnSave TurnToSave() {
    return SaveOfTurn(Game, {CallerSide(), Turn.Die1, Turn.Die2, Turn.MoveIndex, Turn.CannotMove, Turn.Forfeiting});
}

void SaveTurn() {
    const TurnSave turn = TurnToSave();
    // On disk before the caller is told: an end of the call at one of the keys below
    // loses nothing. The file must still hold the game as this turn marked it.
    const ChangeOutcome outcome =
        SaveGameTurn(Turn.SelectedGame, Turn.OnFile, turn.Played, turn.Saved, turn.Won ? &turn.Result : nullptr);
    EndTurnInProgress();
    if (outcome != ChangeOutcome::Made) {
        ShowRefusedChange(outcome, Turn.SelectedGame);
        return;
    }
    Turn.OnFile = turn.Saved;
    Game = turn.Saved;
    ShowTurnSaved(turn);
}

void ShowTurnSaved(const TurnSave& turn) {
    ClearPromptLine();
    DoorWriteColor(0, 14, 0, "Your Turn Is Saved...", false);
    DoorWriteColor(0, 15, 0, "Press a Key.", true);
    DoorReadKey();
    if (!turn.Won) return;
    ClearPromptLine();
    DoorWriteColor(0, 15, 1, WinMessage(turn.Result), true);
    DoorReadKey();
}
