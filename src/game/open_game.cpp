/*
 * Takes a typed slot number through to a game in memory. SelectSlot checks the answer and keeps it
 * in Turn.SelectedGame; OpenGame then reads the slot and, when it is free, goes on through
 * AskWager and InitialiseGame to make a new game there. The outcome is left in Turn, not returned:
 * GameLoaded for a game ready in Game, GameCreated for one made just now.
 */
#include "game/open_game.h"

#include <string>

#include "door/data_problem.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "records/config.h"
#include "records/data_change.h"
#include "records/game_files.h"
#include "records/game_record.h"
#include "game/game_changes.h"
#include "game/program.h"
#include "play/move_entry.h"
#include "records/history.h"
#include "play/turn_state.h"


namespace {

char ReadYesOrNo() {
    for (;;) {
        const char key = DoorReadUpperKey();
        if (key == 'Y' || key == 'N') return key;
    }
}

// Waits for Return because AskWager clears the screen before it asks again, which would wipe the
// message unread.
void WagerRefused(int foreground, const std::string& message) {
    DoorNewLine();
    DoorNewLine();
    DoorWriteColor(0, foreground, 0, CenterText(message, 78), true);
    DoorWaitReturn();
}

}  // namespace

int32_t AskWager() {
    ReadCallerRecord();
    for (;;) {
        DoorClearScreen();
        DoorNewLine();
        DoorNewLine();
        DoorWriteColor(0, 14, 0, "    Wager for this game? ", false);
        std::string entry = DoorReadLine(' ', true, 4, 0, 14, 0);
        if (entry.empty()) return 0;
        const int32_t wager = TextToInt(entry);
        // A failed test does not stop the later ones, so one entry can be refused twice: with a
        // MaxWager of 500 and 200 points, 600 is over both limits. A typed 0 fails the first test,
        // so a result of 0 can only come from an empty entry.
        bool passed = true;
        if (wager < 1) {
            WagerRefused(15, "You cannot bet less then 1!");
            passed = false;
        }
        if (wager > Config.MaxWager) {
            WagerRefused(12, "Invalid Wager, Maximum is " + IntToText(Config.MaxWager));
            passed = false;
        }
        if (wager > Player.Points) {
            WagerRefused(12, "You only have " + IntToText(Player.Points) + "!");
            passed = false;
        }
        if (passed) return wager;
    }
}

bool ValidateSlot(std::string_view text) {
    const int slot = TextToInt(text);
    if (slot >= 1 && slot <= MaxGames) return true;
    DoorClearScreen();
    DoorGotoXY(1, 3);
    DoorWriteColor(0, 12, 1, CenterText("Invalid Value!", 78), true);
    DoorWaitReturn();
    return false;
}

bool SelectSlot(std::string_view answer) {
    // Q is tested first, so leaving the list does not bring up the Invalid Value screen.
    if (answer == "Q" || !ValidateSlot(answer)) return false;
    Turn.SelectedGame = TextToInt(answer);
    return true;
}

void OpenGame(int slot) {
    // Cleared first, so that a damaged file, a declined offer or an empty wager returns with no
    // game loaded.
    Turn.Forfeiting = false;
    Turn.GameLoaded = false;
    std::string problem;
    switch (ReadGame(slot, &problem)) {
        case SlotStatus::Game: Turn.GameLoaded = true; return;
        case SlotStatus::Damaged:
            // Left alone for the operator, who finds the cause in the log.
            ReportDamagedFile(GameFileName(slot), problem, 0);
            return;
        case SlotStatus::Free: break;
    }
    DoorClearScreen();
    DoorGotoXY(15, 3);
    DoorWriteColor(0, 12, 0, "Non-Existant Game Selected", false);
    DoorWriteColor(0, 15, 0, " -  ", false);
    DoorWriteColor(0, 14, 0, "Create Game? (y/N)", true);
    if (ReadYesOrNo() == 'N') return;
    const int32_t wager = AskWager();
    if (wager == 0) return;
    if (InitialiseGame(slot, wager)) Turn.GameLoaded = true;
}

GameRecord NewGame(int32_t wager) { return NewGameRecord(CallerName(), wager); }

bool InitialiseGame(int slot, int32_t wager) {
    const GameRecord game = NewGame(wager);
    const ChangeOutcome outcome = CreateGame(slot, game);
    if (outcome != ChangeOutcome::Made) {
        ShowRefusedChange(outcome, slot);
        return false;
    }
    // Game is replaced only once the change is made, so a refusal leaves the record in memory as
    // it was.
    Turn.GameCreated = true;
    Game = game;
    DoorClearScreen();
    DoorGotoXY(30, 3);
    DoorWriteColor(0, 15, 0, "Game ", false);
    DoorWriteColor(0, 14, 0, IntToText(slot), false);
    DoorWriteColor(0, 15, 0, " Initialized!", true);
    DoorWaitReturn();
    return true;
}
