#include "play/turn_save.h"

#include <algorithm>
#include <cassert>

#include "door/text.h"
#include "play/move_rules.h"

namespace {

// A double the winner offered in the very turn he won was never the opponent's to answer:
// it is void, and the win counts from the stake and the cube before it.
void VoidOwnDouble(GameRecord& game, Side doubler) {
    if (game.DoublePending != 1) return;
    game.DoublePending = 0;
    game.Wager /= 2;
    game.CubeValue = HalvedCube(game.CubeValue);
    // Only the one who held the cube, or nobody while it stood in the middle, may double.
    game.CubeOwner = game.CubeValue == 0 ? 0 : static_cast<uint8_t>(SideNumber(doubler));
}

}  // namespace

TurnSave SaveOfTurn(const GameRecord& played, const TurnEnd& end) {
    const Side side = end.Mover;
    TurnSave turn;
    turn.Played = played;
    turn.Result = {SideNumber(side), false, false, false};
    GameRecord& saved = turn.Saved;
    saved = played;
    if (end.Forfeiting) {
        saved.State = ForfeitOfferedState(side);
    } else if (BorneOff(played.Board, side) == CheckersPerSide) {
        turn.Won = true;
        VoidOwnDouble(turn.Played, side);
        const WinKind kind = KindOfWin(played.Board, side);
        turn.Result.Gammon = kind == WinKind::Gammon;
        turn.Result.Backgammon = kind == WinKind::Backgammon;
        saved = turn.Played;
        saved.State = WonState(side);
        saved.Wager = StakeWon(turn.Played, turn.Result);
    } else {
        saved.State = ToMoveState(Opponent(side));
    }
    saved.LastRoll = IntToText(std::max(end.Die1, end.Die2)) + IntToText(std::min(end.Die1, end.Die2));
    saved.MoveText = {" ", " ", " ", " "};
    // A turn without a single move made adds nothing.
    if (!end.CannotMove || end.MoveIndex != 1) saved.MoveCount = static_cast<uint16_t>(saved.MoveCount + end.MoveIndex);
    saved.IdleDays = 0;
    return turn;
}

void DoubleStake(GameRecord& game, Side mover) {
    assert(MayDouble(game.CubeOwner, mover) && game.CubeValue < MaxCubeValue);
    game.CubeValue = DoubledCube(game.CubeValue);
    game.CubeOwner = CubeHolder(game.CubeValue, SideNumber(Opponent(mover)));
    game.DoublePending = 1;
    // A sound game's stake has room for every double its cube still has.
    game.Wager *= 2;
}
