// The main menu's actions on games: join or create (J), display (D) and leave (L).
#pragma once

void JoinOrCreateGame();
void DisplayGame();
void LeaveGame();

// Who moves first in a game just joined: 1 or 2, each as likely.
int DrawFirstMover();
