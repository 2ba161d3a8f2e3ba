/*
 * Prints the slot lists page by page and hands back what the caller typed. Each list walks the
 * slots from 1 to MaxGames, reads a slot's record, places the cursor with StartRow, writes the row
 * and then lets PageFull decide whether to stop and ask. When the slots run out, CloseList asks
 * the last question. The row count in ListPage ties these steps together, so every StartRow must
 * be followed by one row and one PageFull.
 */
#include "game/game_lists.h"

#include "door/clock.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "platform/cp437.h"
#include "records/game_files.h"
#include "play/board_screen.h"
#include "records/game_record.h"

namespace {

constexpr int RowsPerPage = 10;

struct Tag {
    const char* Text;
    int Background, Foreground, Blink;
};

constexpr Tag NoTag{"", 0, 15, 0};
constexpr Tag TurnTag{"<TURN>", 1, 14, 0};
constexpr Tag WonTag{"<WON!>", 1, 15, 1};
constexpr Tag LoserTag{"[LOSER]", 0, 12, 1};
constexpr Tag ForfeitTag{"[FORFEIT]", 2, 0, 0};
constexpr Tag PlayingTag{"<PLAYING>", 0, 15, 1};

// Tags of player 1 and player 2 by State, 1..9; index 0 is for no state.
constexpr Tag Tags[10][2] = {
    {NoTag, NoTag},                                                // -
    {TurnTag, NoTag},      {NoTag, TurnTag},                       // to move
    {WonTag, LoserTag},    {LoserTag, WonTag},                     // won
    {NoTag, NoTag},                                                // open
    {ForfeitTag, TurnTag}, {TurnTag, ForfeitTag},                  // forfeited
    {PlayingTag, NoTag},   {NoTag, PlayingTag},                    // moving
};

struct ListPage {
    const char* Title;
    const char* PagedPrompt;
    int Count = 1;  // rows of the page so far, plus one
};

void StartList(const ListPage& page) {
    DoorClearScreen();
    DoorWriteColor(0, 15, 0, CenterText(page.Title, 78), true);
    DoorNewLine();
}

// Enter on an empty line counts as Q, so the lists have a single answer for leaving.
std::string ReadAnswer() {
    std::string answer = DoorReadLine(' ', true, 2, 0, 14, 0);
    return answer.empty() ? "Q" : answer;
}

void StartRow(ListPage& page) {
    ++page.Count;
    DoorGotoXY(3, page.Count + 3);
}

// After a row: a full page asks whether to go on. True with the caller's answer in
// result when the list ends here.
bool PageFull(ListPage& page, std::string& result) {
    // Count runs one ahead of the rows written, so after the tenth row it is 11, and 11 - 1
    // reaches RowsPerPage.
    if (page.Count - 1 < RowsPerPage) return false;
    DoorNewLine();
    DoorWriteColor(0, 14, 0, page.PagedPrompt, false);
    std::string answer = ReadAnswer();
    // Anything but C ends the list, so a slot number can be typed without paging to the end.
    if (answer != "C") {
        result = answer;
        return true;
    }
    DoorClearScreen();
    page.Count = 1;
    DoorGotoXY(3, 2);
    DoorWriteColor(0, 15, 0, CenterText(page.Title, 78), true);
    return false;
}

// An empty list answers Q by itself; the delay leaves its message on the screen before the caller
// of this function draws over it.
std::string CloseList(bool empty, const char* emptyMessage, const char* prompt) {
    DoorNewLine();
    if (empty) {
        DoorWriteColor(0, 15, 0, CenterText(emptyMessage, 78), true);
        DoorDelay(1);
        return "Q";
    }
    DoorWriteColor(0, 14, 0, prompt, false);
    return ReadAnswer();
}

// Pads 7 to the width of 17, so the rows line up.
void BlankBeforeOneDigit(int slot) {
    if (slot < 10) DoorWriteColor(0, 0, 0, " ", false);
}

}  // namespace

void WriteGameRow(const GameRecord& game, int slot, int row, const std::string& player1, const std::string& player2) {
    // A state above 9 has no entry in Tags and would index past its end; it is shown without tags.
    // State 3, for example, gives <WON!> to player 1 and [LOSER] to player 2.
    const int state = game.State <= 9 ? game.State : 0;
    const Tag& first = Tags[state][0];
    const Tag& second = Tags[state][1];
    DoorWriteColor(0, 15, 0, IntToText(slot) + " - ", false);
    DoorWriteColor(first.Background, first.Foreground, first.Blink,
                   ShownName(player1) + "  " + first.Text, false);
    DoorWriteColor(0, 15, 0, " vs ", false);
    DoorWriteColor(second.Background, second.Foreground, second.Blink,
                   ShownName(player2) + " " + second.Text + "  ", false);
    // The names vary in length, so the wager jumps to a fixed column. That jump needs the screen
    // line, which is why row must be the line the cursor is already on.
    DoorGotoXY(67, row);
    DoorWriteColor(1, 15, 0, "Wager:", false);
    DoorWriteColor(0, 14, 0, "  " + IntToText(game.Wager), true);
}

std::string ListOpenGames() {
    ListPage page{"Current Open Games", "  Join Game[1..25, <Q>uit, <C>ontinue ]?: "};
    StartList(page);
    bool joinable = false;
    std::string result;
    for (int slot = 1; slot <= MaxGames; ++slot) {
        StartRow(page);
        // No slot is skipped in this list: every one gets a row, and joinable only decides how the
        // list closes.
        BlankBeforeOneDigit(slot);
        DoorWriteColor(0, 15, 0, IntToText(slot) + " - ", false);
        GameRecord game;
        const SlotStatus status = ReadGame(slot, game);
        if (status == SlotStatus::Free) {
            DoorWriteColor(0, 15, 0, "[Available]", true);
            joinable = true;
        } else if (status == SlotStatus::Game && game.Player2 == OpenSeat) {
            DoorWriteColor(0, 14, 0, WithoutControlBytes(game.Player1), false);
            DoorWriteColor(0, 12, 0, " vs ", false);
            DoorWriteColor(0, 15, 0, "<OPEN>", true);
            joinable = true;
        } else {
            // A damaged slot is held too: it can be neither joined nor created over.
            DoorWriteColor(0, 15, 0, "[In-Use]", true);
        }
        if (PageFull(page, result)) return result;
    }
    return CloseList(!joinable, "All Allowable Games Joined - Try Again Later", "  Join Game[1..25, <Q>uit ]?: ");
}

std::string ListActiveGames() {
    ListPage page{"Current Active Games", "  Display Which Game[1..25, <Q>uit, <C>ontinue ]?: "};
    StartList(page);
    bool anyFile = false;
    std::string result;
    for (int slot = 1; slot <= MaxGames; ++slot) {
        GameRecord game;
        const SlotStatus status = ReadGame(slot, game);
        if (status == SlotStatus::Free) continue;
        // Set before the next test, so a damaged or open game counts too: the list then closes
        // with its prompt instead of the empty message.
        anyFile = true;
        if (status == SlotStatus::Damaged || game.State == Open) continue;
        StartRow(page);
        BlankBeforeOneDigit(slot);
        WriteGameRow(game, slot, page.Count + 3, game.Player1, game.Player2);
        if (PageFull(page, result)) return result;
    }
    return CloseList(!anyFile, "No Games Underway - Start One!", "  Display Which Game [1..25, <Q>uit ]?: ");
}

std::string ListYourGames(char mode) {
    ListPage page{"Your Current Active Games", mode == 'T' ? "  Play Which Game[1..25, <Q>uit, <C>ontinue ]?: "
                                                           : "  Quit Which Game[1..25, <Q>uit, <C>ontinue ]?: "};
    StartList(page);
    bool any = false;
    std::string result;
    for (int slot = 1; slot <= MaxGames; ++slot) {
        GameRecord game;
        // The status is tested first, so the record is looked at only when the slot held a
        // readable game.
        if (ReadGame(slot, game) != SlotStatus::Game || !CallerTakesPart(game)) continue;
        any = true;
        StartRow(page);
        WriteGameRow(game, slot, page.Count + 3, game.Player1, game.Player2);
        if (PageFull(page, result)) return result;
    }
    return CloseList(!any, "No Games Joined - Join or Start One!", "  Play Which Game [1..25, <Q>uit ]?: ");
}
