/*
 * Reads one menu key before the checker moves and carries out the double, forfeit offer or note it
 * stands for. The menu ends after one action, even when a double is refused or the question is
 * answered with no. The offers share the prompt line: Asked puts the question and Tell shows a
 * result, while the outcome itself goes into Game or Turn.
 */
#include "play/turn_menu.h"

#include "door/clock.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "play/board_screen.h"
#include "play/move_entry.h"
#include "play/notes.h"
#include "play/turn_save.h"
#include "records/game_record.h"
#include "play/turn_state.h"

namespace {

// A message on the prompt line, left there for two seconds.
void Tell(int foreground, int blink, const std::string& message) {
    ClearPromptLine();
    DoorWriteColor(0, foreground, blink, message, true);
    DoorDelay(2);
}

// A question on the prompt line; true for Y, and any other key is no.
bool Asked(const std::string& question) {
    ClearPromptLine();
    DoorWriteColor(0, 14, 0, question, false);
    return DoorReadUpperKey() == 'Y';
}

}  // namespace

void TurnMenu(Side side) {
    ClearPromptLine();
    DoorWriteColor(0, 14, 0, "[M]ove - [D]ouble - [F]orfeit - [N]ote", false);
    for (;;) {
        switch (DoorReadUpperKey()) {
            case 'M': return;
            case 'D': OfferDouble(side); return;
            case 'F': OfferForfeit(); return;
            case 'N': WriteNote(); return;
            // Leaves the switch only, so an unknown key is ignored and the loop reads the next
            // one.
            default: break;
        }
    }
}

void OfferDouble(Side side) {
    if (!MayDouble(Game.CubeOwner, side)) {
        Tell(12, 1, "You do not own the cube!");
        return;
    }
    if (!Asked("Double the Wager?")) return;
    if (Game.CubeValue >= MaxCubeValue) {
        Tell(14, 0, "Game Doubled to Maximum Already");
        return;
    }
    // DoubleStake asserts both ownership and a cube below its maximum, so the two checks above
    // must stay ahead of it.
    DoubleStake(Game, side);
    ClearPromptLine();
    DoorWriteColor(0, 14, 0, "Wager Doubled to " + IntToText(Game.Wager), true);
    DrawCube();
    DoorDelay(2);
}

void OfferForfeit() {
    if (!Asked("Really Forfeit?")) return;
    Turn.Forfeiting = true;
    Tell(15, 0, "In case Opponent doesn't accept make your move.");
}
