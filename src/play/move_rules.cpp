/*
 * Decides which checker moves the dice allow, carries them out and rates the finished game.
 * CanMove tells whether there is anything to enter, MatchingDie tests one entered move, and
 * ApplyMove then changes the board, checking legality only by assertion. CanMove and MatchingDie
 * must follow the same rules, or a player could be asked for a move that is then always refused.
 */
#include "play/move_rules.h"

#include <cassert>

namespace {

// Exactly this die bears a checker off from, or a higher die takes the rearmost checker.
bool BearsOff(Side side, int from, int rear, int die) {
    if (die == 0) return false;
    // With player 1's rearmost checker on point 4, a 6 bears off from 4 but not from 3, while a 3
    // bears off from 3 exactly.
    return PipsToOff(side, from) == die || (die > PipsToOff(side, rear) && from == rear);
}

}  // namespace

bool Blocked(const Board& board, Side side, int point) {
    // A single opposing checker does not block, as it can be hit. Bar cells and OffCode are never
    // blocked.
    return IsPoint(point) && CheckersOn(board, Opponent(side), point) >= 2;
}

int RearPoint(const Board& board, Side side) {
    if (side == Side::Player1) {
        // The scan starts at the bar cell, so a checker waiting there makes AllHome false.
        for (int cell = 25; cell >= 1; --cell)
            if (CheckersOn(board, side, cell) > 0) return cell;
        return 0;
    }
    for (int cell = 0; cell <= 24; ++cell)
        if (CheckersOn(board, side, cell) > 0) return cell;
    return 25;
}

// Testing the rearmost checker is enough, since the others are no farther from off.
bool AllHome(Side side, int rearPoint) { return PipsToOff(side, rearPoint) <= 6; }

bool CanMove(const Board& board, Side side, int dieLeft1, int dieLeft2) {
    // Every checker off, yet asked to move: he bore the last one off in a turn in which he
    // also offered a forfeit, and the opponent played on. No die can move what is not there.
    if (BorneOff(board, side) >= CheckersPerSide) return false;
    const int rear = RearPoint(board, side);
    const int dice[2] = {dieLeft1, dieLeft2};
    if (CheckersOn(board, side, BarCell(side)) > 0) {
        // While a checker is on the bar only entering counts: player 1 with a 3 needs point 22
        // open.
        for (int die : dice)
            if (die > 0 && !Blocked(board, side, EntryPoint(side, die))) return true;
        return false;
    }
    const bool home = AllHome(side, rear);
    for (int die : dice) {
        if (die == 0) continue;
        for (int point = 1; point <= 24; ++point) {
            if (CheckersOn(board, side, point) == 0) continue;
            const int target = side == Side::Player1 ? point - die : point + die;
            // A target beyond the board fails IsPoint and is left to the bearing-off test below.
            if (IsPoint(target) && !Blocked(board, side, target)) return true;
        }
        if (home) {
            // The point a die clears exactly: for a 4, point 4 for player 1 and point 21 for
            // player 2.
            const int exact = side == Side::Player1 ? die : 25 - die;
            if (CheckersOn(board, side, exact) > 0 || die >= PipsToOff(side, rear)) return true;
        }
    }
    return false;
}

int MatchingDie(const Board& board, Side side, int from, int to, int dieLeft1, int dieLeft2) {
    if (CheckersOn(board, side, from) == 0) return 0;
    // Checkers on the bar must come in before any other moves.
    if (from != BarCell(side) && CheckersOn(board, side, BarCell(side)) > 0) return 0;
    if (to == OffCode) {
        const int rear = RearPoint(board, side);
        if (!AllHome(side, rear)) return 0;
        // With player 1's rearmost checker on 4 and dice 6 and 5, bearing it off uses the 5 and
        // keeps the 6.
        if (BearsOff(side, from, rear, dieLeft2)) return 2;
        if (BearsOff(side, from, rear, dieLeft1)) return 1;
        return 0;
    }
    if (!IsPoint(to) || Blocked(board, side, to)) return 0;
    const int distance = Distance(side, from, to);
    // Without the test for 0, a used die would match a move from a point to itself. A backward
    // move has a negative distance and matches nothing.
    if (dieLeft1 != 0 && distance == dieLeft1) return 1;
    if (dieLeft2 != 0 && distance == dieLeft2) return 2;
    return 0;
}

void ApplyMove(Board& board, Side side, int from, int to) {
    assert(CheckersOn(board, side, from) > 0);
    const int own = side == Side::Player1 ? 1 : -1;
    // Bar cells hold positive counts for both sides, unlike points, so one is subtracted whoever
    // moves.
    if (from == BarCell(side))
        board[from] = static_cast<int8_t>(board[from] - 1);
    else
        board[from] = static_cast<int8_t>(board[from] - own);
    if (to == OffCode) return;
    assert(IsPoint(to) && !Blocked(board, side, to));
    if (CheckersOn(board, Opponent(side), to) == 1) {
        const int bar = BarCell(Opponent(side));
        board[bar] = static_cast<int8_t>(board[bar] + 1);
        // Emptied before the own checker is added; otherwise -1 and +1 would cancel and both
        // checkers vanish from the point.
        board[to] = 0;
    }
    board[to] = static_cast<int8_t>(board[to] + own);
}

WinKind KindOfWin(const Board& board, Side winner) {
    const Side loser = Opponent(winner);
    if (BorneOff(board, loser) > 0) return WinKind::Plain;
    if (CheckersOn(board, loser, BarCell(loser)) > 0) return WinKind::Backgammon;
    // Looks for the loser in the winner's home board: points 1-6 if player 1 won, 19-24 if player
    // 2 did.
    for (int point = 1; point <= 24; ++point)
        if (PipsToOff(winner, point) <= 6 && CheckersOn(board, loser, point) > 0) return WinKind::Backgammon;
    return WinKind::Gammon;
}
