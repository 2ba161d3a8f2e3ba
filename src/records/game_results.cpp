/*
 * Moves points and win, loss and forfeit counts in the history file when a game is settled or a
 * stake refunded, and removes a caller left without points. RecordGameResult and RefundStake are
 * steps inside a change their caller opened: they find players by name, then SettlePlayer reads,
 * alters and writes a record. RetireBankruptCaller opens and finishes a change of its own, working
 * through the shared Player and CallerRecordIndex.
 */
#include "records/game_results.h"

#include <algorithm>
#include <string>

#include "door/session.h"
#include "records/game_files.h"
#include "records/history.h"

namespace {

// The count stays at 32767 rather than wrapping to a negative number.
int16_t OneMore(int16_t count) { return count == INT16_MAX ? count : static_cast<int16_t>(count + 1); }

// Works in 64 bits so that the multiplied wager cannot overflow. The flags multiply: a wager of
// 100 with both set counts as 600.
int64_t CountedStake(int32_t wager, const GameResult& result) {
    int64_t stake = wager;
    if (result.Gammon) stake *= 2;
    if (result.Backgammon) stake *= 3;
    return stake;
}

// Reads record index, lets settle change it, and writes it back: a step of the change.
template <typename Settle>
bool SettlePlayer(DataChange& change, uint32_t index, Settle settle) {
    if (!ChangeGoesOn(change)) return false;
    if (index == NoPlayer) return true;
    PlayerRecord record;
    int error = 0;
    if (!ReadPlayerRecord(index, record, &error)) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle,
                       error != 0 ? "a player's record cannot be read" : "a player's record is not whole", error);
        return false;
    }
    settle(record);
    return WritePlayerRecord(change, index, record);
}

// The caller takes part in a game that is still to be played: one of its players is
// to move, or it waits for its second player. A damaged slot may be such a game too.
bool InLiveGame() {
    for (int slot = 1; slot <= MaxGames; ++slot) {
        // A local record, so that the search leaves the current Game as it is.
        GameRecord game;
        const SlotStatus status = ReadGame(slot, game);
        if (status == SlotStatus::Damaged) return true;
        if (status != SlotStatus::Game) continue;
        if (!NamesMatch(Door.UserName, game.Player1) && !NamesMatch(Door.UserName, game.Player2)) continue;
        if (game.State < Player1Won || game.State == Open) return true;
    }
    return false;
}

}  // namespace

// With the cube at 0 the cap is 8388607, so a backgammon at 5000000 gives that and not 15000000.
// RecordGameResult moves the uncapped stake and needs the original wager: given one already raised
// here, it would multiply twice.
int32_t StakeWon(const GameRecord& game, const GameResult& result) {
    return static_cast<int32_t>(std::min<int64_t>(CountedStake(game.Wager, result), MaxWagerFor(game)));
}

bool RecordGameResult(DataChange& change, const GameRecord& game, const GameResult& result, Settlement* settled,
                      int onlySide) {
    uint32_t first = NoPlayer, second = NoPlayer;
    if (!FindPlayers(change, game.Player1, game.Player2, first, second)) return false;
    // NoPlayer makes SettlePlayer succeed without touching a record, so that side's amount in
    // moved stays 0.
    if (onlySide == 1) second = NoPlayer;
    if (onlySide == 2) first = NoPlayer;
    const bool firstWon = result.WinningSide == 1;
    const int64_t stake = CountedStake(game.Wager, result);
    const uint32_t winnerIndex = firstWon ? first : second, loserIndex = firstWon ? second : first;
    Settlement moved;
    // A gammon at 100 credits 200 + 100 and debits 200. The results of both calls can be ignored:
    // after a failure SettlePlayer does nothing more, and ChangeGoesOn below tells of it.
    SettlePlayer(change, winnerIndex, [&](PlayerRecord& winner) {
        const int32_t before = winner.Points;
        winner.Wins = OneMore(winner.Wins);
        winner.GamesPlayed = OneMore(winner.GamesPlayed);
        winner.Points = AddPoints(winner.Points, stake + game.Wager);
        moved.Credited = int64_t{winner.Points} - before;
    });
    SettlePlayer(change, loserIndex, [&](PlayerRecord& loser) {
        const int32_t before = loser.Points;
        loser.Losses = OneMore(loser.Losses);
        loser.GamesPlayed = OneMore(loser.GamesPlayed);
        loser.Points = AddPoints(loser.Points, -stake);
        if (result.Forfeit) loser.Forfeits = OneMore(loser.Forfeits);
        moved.Debited = before - int64_t{loser.Points};
    });
    if (!ChangeGoesOn(change)) return false;
    if (settled) *settled = moved;
    return true;
}

bool RefundStake(DataChange& change, std::string_view name, int32_t stake) {
    // FindPlayers looks for two names, so the same one is passed twice and the second index
    // dropped.
    uint32_t index = NoPlayer, same = NoPlayer;
    if (!FindPlayers(change, name, name, index, same)) return false;
    return SettlePlayer(change, index, [&](PlayerRecord& player) { player.Points = AddPoints(player.Points, stake); });
}

bool RetireBankruptCaller(int32_t* removedPoints, bool (*inOtherLiveGame)()) {
    // A look without the exclusive lock first: nearly every caller leaves with points,
    // and needs no change.
    if (!ReadCallerRecord() || Player.Points > 0) return false;
    DataChange change;
    bool removed = false;
    // Reading again also renews CallerRecordIndex, since removing another record closes up the
    // file and shifts the numbers after it. The search through the games comes last, only for a
    // caller still without points.
    if (ReadCallerRecord(change) && Player.Points <= 0 && !InLiveGame() && !(inOtherLiveGame && inOtherLiveGame())) {
        removed = RemovePlayerRecord(change, CallerRecordIndex);
        if (removed && removedPoints) *removedPoints = Player.Points;
    }
    // The change is finished even when nothing was removed. A removal counts only if finishing
    // succeeds too, so removedPoints means something only when this gives true.
    return FinishDataChange(change) && removed;
}
