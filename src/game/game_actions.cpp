/*
 * Carries out the menu's choices on a game. Each action shows a list, has SelectSlot turn the
 * answer into Turn.SelectedGame, and opens that slot, going on only when Turn.GameLoaded is set.
 * The checks made here on the shared Game and Player serve to answer the caller early; joining and
 * leaving are decided again inside JoinGame and QuitOpenGame, whose refusals go to
 * ShowRefusedChange. Displaying a game writes nothing through those changes.
 */
#include "game/game_actions.h"

#include "door/clock.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "records/game_files.h"
#include "game/game_changes.h"
#include "game/game_lists.h"
#include "records/game_record.h"
#include "game/open_game.h"
#include "game/program.h"
#include "game/random.h"
#include "play/board_screen.h"
#include "records/history.h"
#include "play/turn_state.h"

namespace {

void ShortNotice(const char* message) {
    DoorClearScreen();
    DoorNewLine();
    DoorWriteColor(0, 14, 0, CenterText(message, 78), true);
    DoorDelay(1);
}

}  // namespace

int DrawFirstMover() {
    SeedRandom();
    return RandomFrom1To(2);
}

void JoinOrCreateGame() {
    ReadCallerRecord();
    if (Player.Points < 1) {
        ShortNotice("You have no points to wager");
        return;
    }
    std::string answer = ListOpenGames();
    if (!SelectSlot(answer)) return;
    OpenGame(Turn.SelectedGame);
    if (!Turn.GameLoaded) return;
    const std::string caller = CallerName();
    // This notice does not end the action by itself: a game with a move due is not Open, so the
    // state test further down returns once the caller has pressed a key.
    if (Game.State == Player1ToMove || Game.State == Player2ToMove) {
        DoorClearScreen();
        DoorGotoXY(30, 5);
        DoorWriteColor(0, 14, 0, "Select an OPEN Game!", true);
        DoorWaitReturn();
    }
    if ((Game.Player1 == caller && Game.State == Player1Forfeited) ||
        (Game.Player2 == caller && Game.State == Player2Forfeited)) {
        DoorClearScreen();
        DoorNewLine();
        DoorNewLine();
        DoorWriteColor(0, 14, 0, "     You forfeited the game already loser!", true);
        DoorWaitReturn();
        return;
    }
    // The open list offers a game by its empty seat: a file that says open with somebody
    // in that seat (an old version's, or a hand's) is not taken from him.
    if (Game.Player1 == caller || Game.State != Open || Game.Player2 != OpenSeat) return;
    // Read again, since the first reading dates from before the caller went through the list, and
    // his points may have moved since.
    ReadCallerRecord();
    if (Player.Points < Game.Wager) {
        ShortNotice("You do not have enough points to play");
        return;
    }
    GameRecord joined;
    // Game goes along as the caller saw it, so that JoinGame can tell whether the slot still holds
    // the same game.
    const ChangeOutcome outcome = JoinGame(Turn.SelectedGame, Game, DrawFirstMover(), joined);
    if (outcome != ChangeOutcome::Made) {
        ShowRefusedChange(outcome, Turn.SelectedGame);
        return;
    }
    // The shared Game takes the joined state only now; a refused join leaves it as it was opened.
    Game = joined;
    DoorClearScreen();
    DoorGotoXY(30, 3);
    DoorWriteColor(0, 14, 0, "Initializing Game ... ", true);
    DoorWaitReturn();
}

void DisplayGame() {
    std::string answer = ListActiveGames();
    if (!SelectSlot(answer)) return;
    OpenGame(Turn.SelectedGame);
    if (!Turn.GameLoaded) return;
    switch (Game.State) {
        case Open:
            DoorClearScreen();
            DoorWriteColor(0, 14, 0, "  Game not yet started.", false);
            break;
        case Player1Moving:
        case Player2Moving:
            DoorClearScreen();
            DoorGotoXY(1, 3);
            DoorWriteColor(0, 14, 0, CenterText("Game is currently in Use.", 78), false);
            break;
        // Every state not named above gets the board, a forfeited game included.
        default:
            DoorClearScreen();
            DoorShowFile("Vornbrd.Ans");
            DrawBoardScreen(false);
            break;
    }
    DoorWaitReturn();
}

void LeaveGame() {
    std::string answer = ListYourGames('L');
    if (!SelectSlot(answer)) return;
    OpenGame(Turn.SelectedGame);
    if (!Turn.GameLoaded) return;
    // The slot is read once more before the question, and one that no longer holds a readable game
    // ends the action without a message.
    if (ReadGame(Turn.SelectedGame) != SlotStatus::Game) return;
    DoorClearScreen();
    DoorNewLine();
    DoorNewLine();
    DoorWriteColor(0, 14, 0, "    Are you sure you want to quit (Y/n)?", false);
    // Only N turns back; any other key counts as the yes that (Y/n) offers.
    if (DoorReadUpperKey() == 'N') return;
    GameRecord left;
    // Called whatever the outcome, because Made shows nothing.
    ShowRefusedChange(QuitOpenGame(Turn.SelectedGame, left), Turn.SelectedGame);
}
