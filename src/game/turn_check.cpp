/*
 * Decides whether the caller may move in a game by looking up its state and his seat in one table,
 * and shows the reason when he may not. VerdictOn finds the seat by name, RefusalFor turns the
 * verdict into a line of text, and ShowRefusal waits until it is read. TurnCheck works on the
 * shared Game and records the seat in Turn; the two ShowWhyNoTurn functions work on a record
 * passed to them and change neither.
 */
#include "game/turn_check.h"

#include <cstdint>

#include "door/input.h"
#include "door/output.h"
#include "game/open_game.h"
#include "game/game_changes.h"
#include "records/game_record.h"
#include "play/turn_state.h"


namespace {

enum class Verdict : uint8_t { Allowed, NotAPlayer, OpponentsMove, AlreadyWon, Lost, TakesTwo, Player1Taking, Player2Taking };

// By State 1..9, for the caller as player 1 and as player 2; index 0 is no state.
constexpr Verdict Verdicts[10][2] = {
    {Verdict::TakesTwo, Verdict::TakesTwo},
    {Verdict::Allowed, Verdict::OpponentsMove},            // Player1ToMove
    {Verdict::OpponentsMove, Verdict::Allowed},            // Player2ToMove
    {Verdict::AlreadyWon, Verdict::Lost},                  // Player1Won
    {Verdict::Lost, Verdict::AlreadyWon},                  // Player2Won
    {Verdict::TakesTwo, Verdict::TakesTwo},                // Open
    {Verdict::OpponentsMove, Verdict::Allowed},            // Player1Forfeited
    {Verdict::Allowed, Verdict::OpponentsMove},            // Player2Forfeited
    {Verdict::Player1Taking, Verdict::Player1Taking},      // Player1Moving
    {Verdict::Player2Taking, Verdict::Player2Taking},      // Player2Moving
};

struct Refusal {
    const char* Text;
    int Foreground, Blink;
};

Refusal RefusalFor(Verdict verdict) {
    switch (verdict) {
        case Verdict::OpponentsMove: return {"It is still your opponent's Move", 14, 0};
        case Verdict::AlreadyWon: return {"You have already won this match!", 15, 0};
        case Verdict::Lost: return {"This match is over...You have lost.", 11, 0};
        case Verdict::TakesTwo: return {"     It takes 2 to play!!!", 15, 0};
        case Verdict::Player1Taking: return {"     Player 1 taking move.", 14, 0};
        case Verdict::Player2Taking: return {"     Player 2 taking move.", 14, 0};
        // NotAPlayer leaves the switch for the text below. Allowed only completes the switch, as
        // the functions here return before asking for its text.
        case Verdict::NotAPlayer:
        case Verdict::Allowed: break;
    }
    return {"You are not a player in this match!", 12, 1};
}

void ShowRefusal(const Refusal& refusal) {
    DoorClearScreen();
    DoorGotoXY(25, 3);
    DoorWriteColor(0, refusal.Foreground, refusal.Blink, refusal.Text, true);
    DoorWaitReturn();
}

Verdict VerdictOn(const GameRecord& game, bool& player1, bool& player2) {
    const std::string caller = CallerName();
    player1 = game.Player1 == caller;
    player2 = game.Player2 == caller;
    if (!player1 && !player2) return Verdict::NotAPlayer;
    // A state above 9 takes row 0 and so reads as a game that lacks a player. State 6 with the
    // caller as player 2 gives Verdicts[6][1], Allowed: he has a forfeit to answer. A name in both
    // seats counts as player 1.
    return Verdicts[game.State <= 9 ? game.State : 0][player1 ? 0 : 1];
}

}  // namespace

bool ShowWhyNoTurn(const GameRecord& game) {
    bool player1 = false, player2 = false;
    const Verdict verdict = VerdictOn(game, player1, player2);
    if (verdict == Verdict::Allowed) return false;
    ShowRefusal(RefusalFor(verdict));
    return true;
}

bool ShowWhyNoTurnFor(const GameRecord& game, Side side) {
    // The seat is given, so no name is compared and NotAPlayer cannot come up.
    const Verdict verdict = Verdicts[game.State <= 9 ? game.State : 0][side == Side::Player1 ? 0 : 1];
    if (verdict == Verdict::Allowed) return false;
    ShowRefusal(RefusalFor(verdict));
    return true;
}

bool TurnCheck() {
    bool player2 = false;
    // CallerIsPlayer1 is filled in here, and the rest of the turn takes the caller's side from it.
    const Verdict verdict = VerdictOn(Game, Turn.CallerIsPlayer1, player2);
    if (verdict == Verdict::Allowed) return true;
    // Seeing the loss is what frees the slot; the loss is shown once the game is gone.
    if (verdict == Verdict::Lost && RemoveLostGame(Turn.SelectedGame, Game) == ChangeOutcome::Failed) return false;
    // A loss gets here unless its removal ended in Failed, so with another outcome the caller is
    // still told he lost.
    ShowRefusal(RefusalFor(verdict));
    return false;
}
