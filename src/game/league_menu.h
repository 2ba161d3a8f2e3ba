// League games in the door: a menu of their own, reached from the main menu's key B,
// which is there only when the board plays in a league. Its lists, wager, board, turn,
// cube, forfeit and notes are the local games' own; the player of another board is
// shown as "Name@Board".
#pragma once

bool LeagueMenuShown();
void LeagueMenu();
// LEAGUE.ANS and LEAGUE.ASC for the BBS, from the league's Hall of Fame, at every end of
// a call on a board in a league.
void WriteLeagueTables();
