#include "play/turn_state.h"

TurnState Turn;

void ResetTurnState() { Turn = TurnState{}; }

void ClearMenuAction() { Turn.GameLoaded = Turn.GameCreated = Turn.Forfeiting = false; }
