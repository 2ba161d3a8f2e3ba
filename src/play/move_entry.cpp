#include "play/move_entry.h"

#include <string>

#include "door/clock.h"
#include "door/data_problem.h"
#include "door/input.h"
#include "door/output.h"
#include "play/board_screen.h"
#include "play/turn_state.h"
#include "play/notes.h"
#include "play/turn_menu.h"
#include "records/data_change.h"
#include "records/game_files.h"
#include "records/game_record.h"

namespace {

// Keys until one is accepted; the others are ignored without echo.
template <typename Accepts>
char ReadAcceptedKey(Accepts accepts) {
    for (;;) {
        const char key = DoorReadUpperKey();
        if (accepts(key)) return key;
    }
}

int LetterCell(char letter) { return letter - 64; }

// Return, Y or N; Return is the answer the question names in capitals.
char ReadYesNoOrReturn() {
    return ReadAcceptedKey([](char key) { return key == 13 || key == 'Y' || key == 'N'; });
}

// The game as the turn wrote it before the move phase, read again from its file. False
// when the slot no longer holds it: free, damaged (the caller is told), or another game.
bool ReadTurnAgain(int slot) {
    GameRecord again;
    std::string problem;
    switch (ReadGame(slot, again, &problem)) {
        case SlotStatus::Damaged:
            ReportDamagedFile(GameFileName(slot), problem, 0);
            return false;
        case SlotStatus::Free: return false;
        case SlotStatus::Game: break;
    }
    if (again.Player1 != Game.Player1 || again.Player2 != Game.Player2 || again.State != Game.State) return false;
    Game = again;
    Turn.Forfeiting = false;
    return true;
}

}  // namespace

void StartMoves() {
    Turn.MovesMade.clear();
    Turn.DieLeft1 = Turn.Die1;
    Turn.DieLeft2 = Turn.Die2;
    Turn.MovesLeft = Turn.Die1 == Turn.Die2 ? 4 : 2;
    Turn.MoveIndex = 1;
    Turn.CannotMove = false;
}

MovePhase TakeMoves(Side side, int slot) {
    return TakeMoves(side, [slot] { return ReadTurnAgain(slot); });
}

MovePhase TakeMoves(Side side, const std::function<bool()>& readAgain) {
    TurnMenu(side);
    for (;;) {
        if (!CanMove(side)) {
            // Moves already made stand, unconfirmed.
            Turn.CannotMove = true;
            Turn.MovesLeft = 0;
            return MovePhase::Played;
        }
        const CheckerMove move = EnterCheckerMove(side);
        ApplyMove(Game.Board, side, move.FromCell, move.ToCell);
        Turn.MovesMade.emplace_back(move.FromCell, move.ToCell);
        ++Turn.MoveIndex;
        --Turn.MovesLeft;
        DrawMove(move.ToCell, move.FromCell);
        if (BorneOff(Game.Board, side) == CheckersPerSide) Turn.MovesLeft = 0;
        if (Turn.MovesLeft > 0) continue;

        --Turn.MoveIndex;
        ClearPromptLine();
        DoorWriteColor(0, 15, 0, "          Play This Move (Y/n)?", false);
        if (ReadYesNoOrReturn() == 'N') {
            ClearPromptLine();
            DoorWriteColor(0, 14, 0, "   [Sigh] - Very well, try again...              ", true);
            const uint8_t cubeShown = Game.CubeValue, ownerShown = Game.CubeOwner;
            if (!readAgain()) return MovePhase::GameGone;
            // A double taken back with the move must not stay on the board.
            const bool cubeMoved = Game.CubeValue != cubeShown || Game.CubeOwner != ownerShown;
            Game.CubeOwner = CubeHolder(Game.CubeValue, Game.CubeOwner);
            if (cubeMoved) DrawCube();
            DrawPoints();
            StartMoves();
            DrawDice();
            continue;
        }
        ClearPromptLine();
        DoorWriteColor(0, 15, 0, "           Send a Note (y/N)?", false);
        if (ReadYesNoOrReturn() == 'Y') WriteNote();
        return MovePhase::Played;
    }
}

CheckerMove EnterCheckerMove(Side side) {
    for (;;) {
        CheckerMove move;
        ClearPromptLine();
        DoorWriteColor(0, 14, 0, "From: ", false);
        char fromLetter = 0;
        if (CheckersOn(Game.Board, side, BarCell(side)) > 0) {
            // Checkers on the bar must come in first, so there is nothing to ask.
            move.FromCell = BarCell(side);
            DoorWriteColor(7, 1, 0, "BAR", false);
            DoorDelay(side == Side::Player1 ? 1 : 2);
        } else {
            fromLetter = ReadAcceptedKey([](char key) { return key >= 'A' && key <= 'X'; });
            DoorWriteColor(0, 14, 0, std::string(1, fromLetter), false);
            move.FromCell = LetterCell(fromLetter);
            if (CheckersOn(Game.Board, side, move.FromCell) == 0) {
                ShowIllegalMove();
                continue;
            }
        }
        DoorWriteColor(0, 14, 0, "   To: ", false);
        const char toLetter =
            ReadAcceptedKey([fromLetter](char key) { return key >= 'A' && key <= 'Z' && key != fromLetter; });
        DoorWriteColor(0, 15, 0, std::string(1, toLetter), false);
        move.ToCell = toLetter == 'Z' ? OffCode : LetterCell(toLetter);
        const int die = MatchingDie(Game.Board, side, move.FromCell, move.ToCell, Turn.DieLeft1, Turn.DieLeft2);
        if (die == 0) {
            ShowIllegalMove();
            continue;
        }
        move.BearingOff = move.ToCell == OffCode;
        // With doubles the first two moves leave both dice standing, so both keep matching.
        if (Turn.MovesLeft < 3) {
            (die == 1 ? Turn.DieLeft1 : Turn.DieLeft2) = 0;
            ClearDie(die);
        }
        return move;
    }
}

bool CanMove(Side side) { return CanMove(Game.Board, side, Turn.DieLeft1, Turn.DieLeft2); }

void ShowIllegalMove() {
    ClearPromptLine();
    DoorWriteColor(0, 12, 1, "   Illegal Move - Hit a Key & Try Again!", false);
    DoorReadKey();
}
