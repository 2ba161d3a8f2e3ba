#include "game/game_actions.h"

#include "door/clock.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "records/data_change.h"
#include "records/game_files.h"
#include "game/game_lists.h"
#include "records/game_record.h"
#include "game/open_game.h"
#include "game/program.h"
#include "game/random.h"
#include "play/board_screen.h"
#include "records/history.h"

namespace {

void ShortNotice(const char* message) {
    DoorClearScreen();
    DoorNewLine();
    DoorWriteColor(0, 14, 0, CenterText(message, 78), true);
    DoorDelay(1);
}

char UpperKey() {
    char key = static_cast<char>(DoorReadKey());
    return key >= 'a' && key <= 'z' ? static_cast<char>(key - 32) : key;
}

// The join's file work: the game as it is now, with the caller in the open seat and the
// first mover drawn, then the stake. A game that is no longer open is left as it is.
bool JoinOpenGame(int slot) {
    std::string problem;
    const SlotStatus status = ReadGame(slot, &problem);
    if (status == SlotStatus::Game && (Game.State != Open || Game.Player2 != OpenSeat)) return false;
    GameRecord joined = Game;
    joined.Player2 = CallerName();
    joined.State = DrawFirstMover() == 1 ? Player1ToMove : Player2ToMove;
    {
        DataChange change;
        if (status == SlotStatus::Damaged)
            FailDataChange(change, ChangeFailure::Damaged, GameFileName(slot), problem, 0);
        ReadCallerRecord(change);
        WriteGame(change, slot, joined);
        WriteCallerPoints(change, -int64_t{joined.Wager});
        if (!FinishDataChange(change)) return false;
    }
    Game = joined;
    return true;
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
    if (answer == "Q" || !ValidateSlot(answer)) return;
    OpenGame(SelectedGame);
    if (!GameLoaded) return;
    const std::string caller = CallerName();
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
    if (Game.Player1 == caller || Game.State != Open) return;
    ReadCallerRecord();
    if (Player.Points < Game.Wager) {
        ShortNotice("You do not have enough points to play");
        return;
    }
    if (!JoinOpenGame(SelectedGame)) return;
    DoorClearScreen();
    DoorGotoXY(30, 3);
    DoorWriteColor(0, 14, 0, "Initializing Game ... ", true);
    DoorWaitReturn();
}

void DisplayGame() {
    std::string answer = ListActiveGames();
    if (answer == "Q" || !ValidateSlot(answer)) return;
    OpenGame(SelectedGame);
    if (!GameLoaded) return;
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
    if (answer == "Q" || !ValidateSlot(answer)) return;
    OpenGame(SelectedGame);
    if (!GameLoaded) return;
    if (ReadGame(SelectedGame) != SlotStatus::Game) return;
    DoorClearScreen();
    DoorNewLine();
    DoorNewLine();
    DoorWriteColor(0, 14, 0, "    Are you sure you want to quit (Y/n)?", false);
    if (UpperKey() == 'N') return;
    // Read again after the wait: somebody may have joined the game meanwhile.
    if (ReadGame(SelectedGame) != SlotStatus::Game) return;
    if (Game.Player2 != OpenSeat) {
        DoorClearScreen();
        DoorNewLine();
        DoorNewLine();
        DoorWriteColor(0, 14, 0, CenterText("Your opponent would be very upset!", 78), false);
        DoorWaitReturn();
        return;
    }
    if (Game.Player1 != CallerName()) {
        DoorClearScreen();
        DoorGotoXY(25, 3);
        DoorWriteColor(0, 12, 1, "You are not a player in this match!", true);
        DoorWaitReturn();
        return;
    }
    DataChange change;
    ReadCallerRecord(change);
    DeleteGame(change, SelectedGame);
    WriteCallerPoints(change, Game.Wager);
    FinishDataChange(change);
}
