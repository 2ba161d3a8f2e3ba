/*
 * Makes the changes that join, create, play, end or remove a game, so that the game file and the
 * players' points move together. Each function opens one DataChange, reads the slot again inside
 * it, and issues its writes only if the game is still what the caller acted on. Two things are
 * tracked side by side: refused, which starts as Made and takes the reason when a rule says no,
 * and the change itself, which holds failures of lock or file. Finish must close every path, as it
 * joins the two into the outcome returned.
 */
#include "game/game_changes.h"

#include <string>

#include "door/clock.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "play/board_screen.h"
#include "records/data_change.h"
#include "records/game_files.h"
#include "records/history.h"

namespace {

// A change that fails to finish outranks any refusal; otherwise refused is returned as it stands,
// and that is still Made when no rule objected.
ChangeOutcome Finish(DataChange& change, ChangeOutcome refused) {
    return FinishDataChange(change) ? refused : ChangeOutcome::Failed;
}

// The game of a turn against what the turn expects: gone or changed refuses the change.
bool TurnGameUnchanged(DataChange& change, int slot, const GameRecord& expected, ChangeOutcome& refused,
                       GameRecord* now) {
    // Failed sets no reason in refused: that answer comes from the change, through Finish. The
    // false returned keeps the caller from writing.
    switch (CheckGameUnchanged(change, slot, expected, now)) {
        case GameCheck::Unchanged: return true;
        case GameCheck::Gone: refused = ChangeOutcome::GameGone; break;
        case GameCheck::Changed: refused = ChangeOutcome::GameChanged; break;
        case GameCheck::Failed: break;
    }
    return false;
}

// The busy line where the turn's prompts stand, over the board, while the save waits.
void ShowSaveWaiting() {
    // Runs as the waiting callback of SaveGameTurn's change, so it clears just the prompt line and
    // leaves the board standing.
    ClearPromptLine();
    DoorWriteColor(0, 12, 1, "The game files are busy - Try again later!", false);
}

void ShowSlotMessage(int slot, const std::string& rest) {
    DoorClearScreen();
    DoorGotoXY(25, 3);
    DoorWriteColor(0, 14, 0, "Game " + IntToText(slot) + " " + rest, true);
    DoorWaitReturn();
}

}  // namespace

// The first reason wins: with refused already set, the points are not looked at and the earlier
// outcome stays.
bool CallerCanPay(DataChange& change, int32_t stake, ChangeOutcome& refused) {
    if (refused != ChangeOutcome::Made || !ChangeGoesOn(change)) return false;
    const bool found = ReadCallerRecord(change);
    // Asked again after the read, because the read itself can fail the change, and a failed read
    // must not pass for too few points.
    if (!ChangeGoesOn(change)) return false;
    // Points equal to the stake are enough: 50 points cover a stake of 50 and leave 0.
    if (found && Player.Points >= stake) return true;
    refused = ChangeOutcome::TooFewPoints;
    return false;
}

ChangeOutcome CreateGame(int slot, const GameRecord& game) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    if (ChangeGoesOn(change)) {
        GameRecord there;
        std::string problem;
        switch (ReadGame(slot, there, &problem)) {
            case SlotStatus::Game: refused = ChangeOutcome::SlotTaken; break;
            // A damaged file is not a free slot. Failing the change here keeps the new game from
            // being written over it.
            case SlotStatus::Damaged:
                FailDataChange(change, ChangeFailure::Damaged, GameFileName(slot), problem, 0);
                break;
            case SlotStatus::Free: break;
        }
    }
    if (CallerCanPay(change, game.Wager, refused)) {
        CreateGameFile(change, slot, game);
        // Widened to 64 bits before the minus, so that negating cannot overflow. The amount is a
        // difference: a wager of 50 passes -50, and QuitOpenGame passes the wager unnegated to
        // give it back.
        WriteCallerPoints(change, -int64_t{game.Wager});
    }
    return Finish(change, refused);
}

ChangeOutcome JoinGame(int slot, const GameRecord& chosen, int firstMover, GameRecord& joined) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    GameRecord now;
    const GameCheck check = CheckGameUnchanged(change, slot, chosen, &now);
    // Gone or changed comes to the same for a joiner: the seat he was shown can no longer be had.
    if (check == GameCheck::Gone || check == GameCheck::Changed) refused = ChangeOutcome::NoLongerOpen;
    if (CallerCanPay(change, now.Wager, refused)) {
        // joined is filled from the slot's own record, and only once the stake is covered; after a
        // refusal it is untouched.
        joined = now;
        joined.Player2 = CallerName();
        joined.State = firstMover == 1 ? Player1ToMove : Player2ToMove;
        WriteGame(change, slot, joined);
        WriteCallerPoints(change, -int64_t{joined.Wager});
    }
    return Finish(change, refused);
}

ChangeOutcome QuitOpenGame(int slot, GameRecord& left) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    GameRecord now;
    std::string problem;
    if (ChangeGoesOn(change)) {
        // There is no earlier record to compare with here, so the seat and the owner are tested
        // directly. The seat comes first: a game that has been joined answers HasOpponent, whoever
        // asks.
        switch (ReadGame(slot, now, &problem)) {
            case SlotStatus::Free: refused = ChangeOutcome::NoLongerOpen; break;
            case SlotStatus::Damaged:
                FailDataChange(change, ChangeFailure::Damaged, GameFileName(slot), problem, 0);
                break;
            case SlotStatus::Game:
                // Somebody may have joined while the caller was asked to be sure.
                if (now.Player2 != OpenSeat)
                    refused = ChangeOutcome::HasOpponent;
                else if (now.Player1 != CallerName())
                    refused = ChangeOutcome::NotAPlayer;
                break;
        }
    }
    // Both tests are needed: a damaged file fails the change but leaves refused at Made.
    if (refused == ChangeOutcome::Made && ChangeGoesOn(change)) {
        ReadCallerRecord(change);
        DeleteGame(change, slot);
        // The stake the game holds now is the one he paid for it.
        WriteCallerPoints(change, now.Wager);
        left = now;
    }
    return Finish(change, refused);
}

// Compare and write share one change, so two nodes opening the same turn cannot both get it: the
// second finds the game already marked as moving, which is not its onFile, and gets GameChanged.
ChangeOutcome MarkGameMoving(int slot, const GameRecord& onFile, const GameRecord& moving, GameRecord& now) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    if (TurnGameUnchanged(change, slot, onFile, refused, &now)) WriteGame(change, slot, moving);
    return Finish(change, refused);
}

// The three records have separate work: marked is what the slot must still hold, saved is what
// replaces it, and played is what the result is counted from. A null result means the game goes on
// and no player's record is settled.
ChangeOutcome SaveGameTurn(int slot, const GameRecord& marked, const GameRecord& played, const GameRecord& saved,
                           const GameResult* result, Settlement* settled) {
    DataChange change(ChangeReport::Tell, ShowSaveWaiting);
    ChangeOutcome refused = ChangeOutcome::Made;
    if (TurnGameUnchanged(change, slot, marked, refused, nullptr)) {
        WriteGame(change, slot, saved);
        if (result) RecordGameResult(change, played, *result, settled);
    }
    return Finish(change, refused);
}

ChangeOutcome EndGame(int slot, const GameRecord& onFile, const GameRecord& ended, const GameResult& result,
                      Settlement* settled, GameRecord* now) {
    DataChange change;
    ChangeOutcome refused = ChangeOutcome::Made;
    // The slot is compared with onFile, not ended, because ended may carry another stake than the
    // file and would then never match.
    if (TurnGameUnchanged(change, slot, onFile, refused, now)) {
        DeleteGame(change, slot);
        RecordGameResult(change, ended, result, settled);
    }
    return Finish(change, refused);
}

ChangeOutcome RemoveLostGame(int slot, const GameRecord& onFile) {
    DataChange change;
    // Gone or changed, the loss stands all the same: it was settled when it was won.
    if (CheckGameUnchanged(change, slot, onFile) == GameCheck::Unchanged) DeleteGame(change, slot);
    // Made is passed outright, so the caller gets either Made or Failed and never a refusal.
    return Finish(change, ChangeOutcome::Made);
}

void ShowRefusedChange(ChangeOutcome outcome, int slot) {
    switch (outcome) {
        case ChangeOutcome::Made:
        case ChangeOutcome::Failed: return;
        case ChangeOutcome::SlotTaken: ShowSlotMessage(slot, "was just taken"); return;
        case ChangeOutcome::NoLongerOpen: ShowSlotMessage(slot, "is no longer open"); return;
        case ChangeOutcome::GameGone: ShowSlotMessage(slot, "is no longer there"); return;
        case ChangeOutcome::GameChanged: ShowSlotMessage(slot, "has just changed"); return;
        // This notice goes away after a short delay, while the other refusals wait for the caller
        // to press a key.
        case ChangeOutcome::TooFewPoints:
            DoorClearScreen();
            DoorNewLine();
            DoorWriteColor(0, 14, 0, CenterText("You do not have enough points to play", 78), true);
            DoorDelay(1);
            return;
        case ChangeOutcome::HasOpponent:
            DoorClearScreen();
            DoorNewLine();
            DoorNewLine();
            DoorWriteColor(0, 14, 0, CenterText("Your opponent would be very upset!", 78), false);
            DoorWaitReturn();
            return;
        case ChangeOutcome::NotAPlayer:
            DoorClearScreen();
            DoorGotoXY(25, 3);
            DoorWriteColor(0, 12, 1, "You are not a player in this match!", true);
            DoorWaitReturn();
            return;
    }
}
