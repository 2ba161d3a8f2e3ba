/*
 * Keeps the single Turn record and picks which player name the screens show.
 */
#include "play/turn_state.h"

TurnState Turn;

void ResetTurnState() { Turn = TurnState{}; }

void ClearMenuAction() {
    // The roll, SelectedGame and OnFile stay as they are; ResetTurnState clears those too.
    Turn.GameLoaded = Turn.GameCreated = Turn.Forfeiting = false;
    Turn.ShownNames = {};
}

std::string ShownPlayer(Side side) {
    const std::string& shown = Turn.ShownNames[side == Side::Player1 ? 0 : 1];
    if (!shown.empty()) return shown;
    return side == Side::Player1 ? Game.Player1 : Game.Player2;
}
