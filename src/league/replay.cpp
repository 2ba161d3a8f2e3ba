/*
 * Plays a turn's moves one by one on a copy of the board, so each is judged by the position the
 * earlier ones left. The first check to fail ends the run with Problem set and After still at its
 * default. Callers must look at Problem before using After.
 */
#include "league/replay.h"

#include "play/move_rules.h"

namespace {

bool IsCell(int cell) { return cell >= 0 && cell <= 25; }

std::string MoveShown(size_t index) { return "move " + std::to_string(index + 1) + ": "; }

}  // namespace

TurnReplay ReplayTurn(const Board& before, Side side, int die1, int die2, const std::vector<PlayedMove>& moves) {
    TurnReplay replay;
    if (die1 < 1 || die1 > 6 || die2 < 1 || die2 > 6) {
        replay.Problem = "no roll of two dice";
        return replay;
    }
    Board board = before;
    // As a caller's turn runs: a double gives four moves, and its two dice stand for the
    // first two of them.
    int left1 = die1, left2 = die2;
    int movesLeft = die1 == die2 ? 4 : 2;
    for (size_t i = 0; i < moves.size(); ++i) {
        const PlayedMove& move = moves[i];
        if (movesLeft == 0) {
            replay.Problem = MoveShown(i) + "more moves than the roll gives";
            return replay;
        }
        if (!CanMove(board, side, left1, left2)) {
            replay.Problem = MoveShown(i) + "the roll allowed no further move";
            return replay;
        }
        if (!IsCell(move.From) || (!IsPoint(move.To) && move.To != OffCode) || move.From == move.To) {
            replay.Problem = MoveShown(i) + "no such move";
            return replay;
        }
        // Checkers on the bar come in first; a point must hold one of the side's own.
        const int bar = BarCell(side);
        if ((CheckersOn(board, side, bar) > 0 && move.From != bar) || CheckersOn(board, side, move.From) == 0) {
            replay.Problem = MoveShown(i) + "no checker of the mover's to move from there";
            return replay;
        }
        const int die = MatchingDie(board, side, move.From, move.To, left1, left2);
        if (die == 0) {
            replay.Problem = MoveShown(i) + "no die left for it";
            return replay;
        }
        // A double spends no die on its first two moves: with 4-4, movesLeft is 4, then 3, and
        // both dice stay; at 2 and 1 each move zeroes one. Any other roll starts at 2, so each
        // move spends its die.
        if (movesLeft < 3) (die == 1 ? left1 : left2) = 0;
        ApplyMove(board, side, move.From, move.To);
        --movesLeft;
        // With the last checker off, the rest of the roll lapses: a further move is refused, and
        // the check below asks for none.
        if (BorneOff(board, side) == CheckersPerSide) movesLeft = 0;
    }
    // An empty list of moves passes only when the roll allowed none.
    if (movesLeft > 0 && CanMove(board, side, left1, left2)) {
        replay.Problem = "a move the roll allowed was not made";
        return replay;
    }
    replay.After = board;
    return replay;
}
