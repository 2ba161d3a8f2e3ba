/*
 * Carries out what callers do to league games. Each function opens a DataChange, puts the game
 * copy, the points and the outgoing packets into it, and closes it through Finish, on refusals as
 * well. The variable refused starts as Made and keeps that value unless a check finds a reason to
 * stop. Functions that act on an existing game go through CopyUnchanged first and work on the copy
 * it reads, not on the one the caller was shown. All of them use the settings and keys in League,
 * so StartLeagueCall has to come first.
 */
#include "game/league_changes.h"

#include <ctime>

#include "door/error_log.h"
#include "league/league_games.h"
#include "league/members.h"
#include "league/toss.h"
#include "records/data_change.h"
#include "records/game_results.h"
#include "records/history.h"

LeagueCall League;

namespace {

// Closes the change before anything is sent, so no packet leaves for a change that was refused or
// failed. A failed change gives Failed whatever refused holds; a change that closes well with
// GameGone in refused gives GameGone.
ChangeOutcome Finish(DataChange& change, ChangeOutcome refused) {
    const bool made = FinishDataChange(change);
    if (made && refused == ChangeOutcome::Made) {
        // Without a usable member list nothing is sent now, but the change still counts as made.
        const HeldMemberList held = ReadHeldMemberList(League.Settings);
        // What the mailer cannot take now waits in the outbox for the next call or toss.
        if (held.Problem.empty()) SendQueuedPackets(League.Settings, held.List);
    }
    return made ? refused : ChangeOutcome::Failed;
}

// The copy read again inside the change: it must be as the caller saw it.
bool CopyUnchanged(DataChange& change, const LeagueGame& expected, LeagueGame& now, ChangeOutcome& refused) {
    if (!ChangeGoesOn(change)) return false;
    std::string problem;
    switch (ReadLeagueGame(expected.Id, now, &problem)) {
        case LeagueGameStatus::Game: break;
        case LeagueGameStatus::Damaged:
            // Damage fails the whole change and leaves refused alone, unlike a missing game, which
            // is an ordinary refusal.
            FailDataChange(change, ChangeFailure::Damaged, LeagueGameFileName(expected.Id), problem, 0);
            return false;
        default: refused = ChangeOutcome::GameGone; return false;
    }
    // Comparing the packed forms catches a difference in any stored field, without a list of
    // fields to keep up to date here.
    if (PackLeagueGame(now) == PackLeagueGame(expected)) return true;
    refused = ChangeOutcome::GameChanged;
    return false;
}

bool Queue(DataChange& change, const Packet& packet) { return QueuePacket(change, SealPacket(packet, League.Keys)); }

}  // namespace

uint64_t LeagueNow() { return static_cast<uint64_t>(std::time(nullptr)); }

void StartLeagueCall() {
    // Starts from an empty League, so every early return below leaves play off with no settings or
    // keys from before.
    League = LeagueCall{};
    const LeagueConfigRead read = ReadLeagueConfig("");
    // No configuration means the board is in no league, which is not an error and is not logged.
    if (!read.Present) return;
    if (!read.Problem.empty()) {
        LogProblem("league: LEAGUE.CFG: " + read.Problem + "; no league play this call");
        return;
    }
    // The library has to be started before its functions are used, so this comes ahead of the
    // keys.
    if (!SodiumReady()) {
        LogProblem("league: the cryptography library cannot start; no league play this call");
        return;
    }
    const KeyFileRead key = ReadSecretKeyFile(read.Settings.KeyFile);
    if (!key.Problem.empty()) {
        LogProblem("league: " + key.Problem + "; no league play this call");
        return;
    }
    League.On = true;
    League.Settings = read.Settings;
    League.Keys = key.Keys;
    // Quietly: a packet kept aside is in the error log, and the rest waits for the next
    // toss (a busy mailer, say).
    const TossReport quiet;
    // Sorting the mailer's files comes before the import, so that packets which arrived since the
    // last call reach the games now.
    TossInbound(League.Settings, quiet);
    ImportGamePackets(League.Settings, League.Keys, LeagueNow(), quiet);
}

ChangeOutcome CreateLeagueGame(int32_t wager, LeagueGame& made) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    // When the caller cannot pay, nothing is written and made keeps its old contents.
    if (CallerCanPay(change, wager, refused)) {
        made = NewLeagueGame(League.Settings, CallerName(), wager, NewLeagueGameId(League.Settings.Board));
        const Packet announcement = AnnouncePacket(made, League.Settings, LeagueNow());
        WriteLeagueGame(change, made);
        // Widened before the minus sign, so the negation cannot overflow 32 bits.
        WriteCallerPoints(change, -int64_t{wager});
        Queue(change, announcement);
    }
    return Finish(change, refused);
}

ChangeOutcome JoinLeagueGame(const LeagueGame& shown, LeagueGame& joined) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    LeagueGame now;
    if (CopyUnchanged(change, shown, now, refused) && now.Phase != LeaguePhase::Announced)
        refused = ChangeOutcome::NoLongerOpen;
    // For somebody trying to join, a game that is gone or changed is simply not to be had, so the
    // three cases become one answer.
    if (refused == ChangeOutcome::GameGone || refused == ChangeOutcome::GameChanged) refused = ChangeOutcome::NoLongerOpen;
    if (CallerCanPay(change, now.Game.Wager, refused)) {
        joined = now;
        const Packet join = JoinPacket(joined, League.Settings, CallerName(), LeagueNow());
        WriteLeagueGame(change, joined);
        WriteCallerPoints(change, -int64_t{joined.Game.Wager});
        Queue(change, join);
    }
    return Finish(change, refused);
}

ChangeOutcome WithdrawLeagueGame(const LeagueGame& shown) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    LeagueGame now;
    if (CopyUnchanged(change, shown, now, refused)) {
        if (now.Phase != LeaguePhase::Open) {
            refused = ChangeOutcome::HasOpponent;
        } else {
            const Packet withdrawal = WithdrawPacket(now, League.Settings, LeagueNow());
            EndLeagueGame(change, now.Id);
            // The stored copy has ended, but now still holds the creator's name and stake in
            // memory. A wager of 50 gives 50 points back to player 1.
            RefundStake(change, now.Game.Player1, now.Game.Wager);
            Queue(change, withdrawal);
        }
    }
    return Finish(change, refused);
}

ChangeOutcome SaveLeagueTurn(const LeagueGame& before, const LeagueTurn& turn, const TurnSave& save) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    LeagueGame now;
    if (CopyUnchanged(change, before, now, refused)) {
        // This comes before the write below: now has just been found equal to the stored copy, so
        // the turn has to be worked into it first.
        const std::optional<Packet> packet = TurnPacket(now, League.Settings, turn, save, LeagueNow());
        if (!packet) {
            // The two boards would part: nothing is saved, and the log says so.
            FailDataChange(change, ChangeFailure::Damaged, LeagueGameFileName(now.Id),
                           "the turn is not the one the league's rules make of it", 0);
        } else {
            // The winner has seen his win: this board has done with the game.
            if (save.Won)
                EndLeagueGame(change, now.Id);
            else
                WriteLeagueGame(change, now);
            Queue(change, *packet);
            // A winning turn queues two packets, the turn itself and then the report of the
            // result.
            if (save.Won) {
                RecordGameResult(change, save.Played, save.Result, nullptr, now.LocalSide);
                Queue(change, ResultReport(now, League.Settings, save.Played, save.Result, LeagueNow()));
            }
        }
    }
    return Finish(change, refused);
}

ChangeOutcome AnswerLeagueGame(const LeagueGame& before, PacketKind answer) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    LeagueGame now;
    if (CopyUnchanged(change, before, now, refused)) {
        GameRecord ended;
        GameResult result;
        // Fills ended and result as well; they are used only when a packet comes back.
        const std::optional<Packet> packet = AnswerPacket(now, League.Settings, answer, LeagueNow(), ended, result);
        if (!packet) {
            refused = ChangeOutcome::GameChanged;
        } else {
            EndLeagueGame(change, now.Id);
            RecordGameResult(change, ended, result, nullptr, now.LocalSide);
            Queue(change, *packet);
            // Refusing a double loses the game, so only the answer goes out; when the answer makes
            // this board's player the winner, the report follows it.
            if (result.WinningSide == now.LocalSide)
                Queue(change, ResultReport(now, League.Settings, ended, result, LeagueNow()));
        }
    }
    return Finish(change, refused);
}

ChangeOutcome ForgetLeagueGame(const LeagueGame& seen) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    LeagueGame now;
    // No packet is queued: dropping a finished game concerns this board alone.
    if (CopyUnchanged(change, seen, now, refused)) EndLeagueGame(change, now.Id);
    return Finish(change, refused);
}

bool CallerInLiveLeagueGame() {
    if (!League.On) return false;
    std::vector<std::string> problems;
    const std::string caller = CallerName();
    for (const LeagueGame& game : ListLeagueGames(&problems)) {
        // Side 0 means nobody of this board plays in the game, so its names are not compared.
        if (game.LocalSide == 0 || game.Phase == LeaguePhase::Ended) continue;
        if ((game.LocalSide == 1 ? game.Game.Player1 : game.Game.Player2) == caller) return true;
    }
    // A copy that cannot be read may be his: he is not retired on a guess.
    return !problems.empty();
}
