// Whether the caller may take a turn in the game just read, and if not, why.
#pragma once
#include <cstdint>

// Decides by the game's state and the caller's seat; a refusal is shown with a Return to
// wait for. The loser of a won game is shown his loss, which frees the slot.
bool TurnCheck();

// For a game found changed when the turn went on: the refusal the turn check would give
// on it now, without its deletion of a lost game. False, showing nothing, when it would
// allow a turn.
struct GameRecord;
bool ShowWhyNoTurn(const GameRecord& game);

// The same for the caller seated as side (a game of another board, where the seat is
// this board's and not told by the name): false, showing nothing, when it is his turn.
enum class Side : uint8_t;
bool ShowWhyNoTurnFor(const GameRecord& game, Side side);
