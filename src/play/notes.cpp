/*
 * Lets a player type a note into Game.Note and shows the opponent's note with a chance to answer
 * it. Both functions work on the game in memory. The note on show stays there until WriteNote,
 * called for a reply, overwrites it line by line, or until the reader declines and it is emptied.
 */
#include "play/notes.h"

#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "door/screen_image.h"
#include "platform/cp437.h"
#include "records/game_record.h"
#include "play/turn_state.h"

namespace {

// The board, or the note being answered, with the status rows left out.
constexpr const char* CoveredScreen = "Screen.Ans";
constexpr int NoteLines = 3;

}  // namespace

void WriteNote() {
    // Must come before the clear: the repaint at the end draws from this image.
    SaveScreenImage(1, 1, 79, 23, CoveredScreen);
    DoorClearScreen();
    DoorWriteColor(0, 0, 0, " ", false);
    DoorWriteColor(0, 14, 0, "   Enter your text [3 Lines Maximum, Blank Line To Send.]:", true);
    bool ended = false;
    for (int i = 0; i < NoteLines; ++i) {
        // After a blank line the rest is left empty, so nothing of an older note remains.
        if (ended) {
            Game.Note[i].clear();
            continue;
        }
        Game.Note[i] = DoorReadLine(' ', false, static_cast<int>(NoteLength), 0, 11, 0);
        DoorNewLine();
        // With "hello" and then a blank line, i = 1 sets ended and i = 2 is only cleared.
        ended = Game.Note[i].empty();
    }
    DoorClearScreen();
    RepaintScreenImage(CoveredScreen);
}

void ShowNote(Side side) {
    DoorClearScreen();
    // side is the reader, so the sender is the other player.
    const std::string sender = ShownPlayer(Opponent(side));
    DoorNewLine();
    DoorNewLine();
    DoorWriteColor(0, 15, 0, "From: " + WithoutControlBytes(sender), true);
    DoorNewLine();
    DoorWriteColor(0, 12, 0, std::string(71, '\xCD'), true);
    DoorNewLine();
    for (const std::string& line : Game.Note)
        if (!line.empty()) DoorWriteColor(0, 15, 0, WithoutControlBytes(line), true);
    DoorNewLine();
    DoorWriteColor(0, 11, 0, "Reply Now?", false);
    const char key = static_cast<char>(DoorReadKey());
    if (key == 'y' || key == 'Y')
        WriteNote();
    else
        Game.Note = {"", "", ""};
    DoorWaitReturn();
}
