// The league's games as this board's callers change them: each change one DataChange
// under the data directory's lock, made only while this board's copy of the game is
// still as the caller saw it (a packet taken meanwhile, or the caller on another node,
// may have changed it), with its packet put in the outbox in the same change and handed
// to the mailer after it.
#pragma once
#include <cstdint>
#include <string>

#include "game/game_changes.h"
#include "league/game_flow.h"
#include "league/keys.h"
#include "league/league_config.h"

// This call's league: whether the board plays in one, its settings and its keys.
struct LeagueCall {
    bool On = false;
    LeagueSettings Settings;
    BoardKeys Keys;
};
extern LeagueCall League;

// At the start of a call: LEAGUE.CFG and the board's key read (the league stays off for
// the call when either cannot be used, and the error log says why), and what the mailer
// brought taken into the games.
void StartLeagueCall();

// Seconds since 1970, UTC, as packets carry them.
uint64_t LeagueNow();

// The caller's new game at wager, announced; made gets it.
ChangeOutcome CreateLeagueGame(int32_t wager, LeagueGame& made);
// The caller joins the announced game shown; his stake is paid now, and given back if the
// creator's board refuses him.
ChangeOutcome JoinLeagueGame(const LeagueGame& shown, LeagueGame& joined);
// The caller's open game taken back: his stake returned, every board told.
ChangeOutcome WithdrawLeagueGame(const LeagueGame& shown);
// The caller's turn (played on before, saved by the door as save).
ChangeOutcome SaveLeagueTurn(const LeagueGame& before, const LeagueTurn& turn, const TurnSave& save);
// The caller's answer that ends the game: DoubleAnswer (refused) or ForfeitAnswer (accepted).
ChangeOutcome AnswerLeagueGame(const LeagueGame& before, PacketKind answer);
// An ended game the caller has seen: this board has done with it.
ChangeOutcome ForgetLeagueGame(const LeagueGame& seen);

// The caller plays in a league game that is not over: a join on its way, an open game,
// or one being played.
bool CallerInLiveLeagueGame();
