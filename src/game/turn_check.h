// Whether the caller may take a turn in the game just read, and if not, why.
#pragma once

// Decides by the game's state and the caller's seat; a refusal is shown with a Return to
// wait for. The loser of a won game is shown his loss, which frees the slot.
bool TurnCheck();

// For a game found changed when the turn went on: the refusal the turn check would give
// on it now, without its deletion of a lost game. False, showing nothing, when it would
// allow a turn.
struct GameRecord;
bool ShowWhyNoTurn(const GameRecord& game);
