// What a finished game does to its players' records, and the removal of a caller who
// has lost all his points.
#pragma once
#include <cstdint>
#include <string_view>

#include "records/data_change.h"
#include "records/game_record.h"

// How a game ended.
struct GameResult {
    int WinningSide = 1;     // 1: the game's Player1 won, 2: its Player2
    bool Forfeit = false;    // the loser gave the game up: a forfeit counts against him
    bool Gammon = false;     // the stake counts twice
    bool Backgammon = false; // the stake counts three times
};

// The game's stake as the result counts it: doubled for a gammon, tripled for a
// backgammon. A won game keeps it in its file, held to the most a game record with its
// cube may carry, so that the lists show what was won and the loser can still read it.
int32_t StakeWon(const GameRecord& game, const GameResult& result);

// The points a result moved, as it found the players' records.
struct Settlement {
    int64_t Credited = 0;  // to the winner
    int64_t Debited = 0;   // from the loser
};

// The steps of a change that settle game: the winner gets his stake back and the stake
// as counted, the loser pays the stake as counted once more (he paid his own stake when
// he joined); both have one more game played, the winner a win, the loser a loss and,
// for a forfeit, a forfeit. A player with no record in the history file is passed over:
// the other is still settled. settled, when given, gets what was moved.
// onlySide, when 1 or 2, settles that player alone: a game between boards, whose other
// player's points are his own board's.
bool RecordGameResult(DataChange& change, const GameRecord& game, const GameResult& result,
                      Settlement* settled = nullptr, int onlySide = 0);

// The step that gives the named player his stake back: a game that never began for him.
// A player with no record in the history file is passed over.
bool RefundStake(DataChange& change, std::string_view name, int32_t stake);

// At the end of a visit: a caller with no points left who plays in no live game (one
// to be moved or waiting for its second player) leaves the history file. The record is
// found by name, and the points and the games are looked at again, inside the change
// that removes it: another node may have paid him, or seated him in a game, meanwhile.
// removedPoints, when given, gets the points of a record removed. True when it was.
// inOtherLiveGame, when given, tells of live games kept elsewhere than the slots (the
// league's), looked at inside the same change.
bool RetireBankruptCaller(int32_t* removedPoints = nullptr, bool (*inOtherLiveGame)() = nullptr);
