/*
 * Reads, compares, writes, creates and deletes the game file of a slot. ReadGame takes the shared
 * lock by itself and sorts a slot into free, damaged or game. The functions that alter files work
 * inside a DataChange instead: they do nothing once it has failed, report their own failures to
 * it, and after a successful file operation add the undo step that reverses it. CheckGameUnchanged
 * links the two sides by reading the slot again within the change.
 */
#include "records/game_files.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "door/text.h"
#include "platform/files.h"
#include "platform/recordfile.h"
#include "platform/wholefile.h"
#include "records/data_lock.h"

int MaxGames = 25;

// Slot 7 gives "VORN7.DAT".
std::string GameFileName(int slot) { return "VORN" + IntToText(slot) + ".DAT"; }

// Replaces the shared Game whatever the status, so a free or damaged slot also loses what Game
// held before.
SlotStatus ReadGame(int slot, std::string* problem) { return ReadGame(slot, Game, problem); }

SlotStatus ReadGame(int slot, GameRecord& game, std::string* problem) {
    // Declared first so that the lookup and the read fall under one lock, held until the function
    // returns.
    DataRead read;
    auto damaged = [&](const std::string& what) {
        if (problem) *problem = what;
        return SlotStatus::Damaged;
    };
    GameRecordBytes bytes{};
    // Starts from a record of zero bytes, so a return before the read succeeds leaves nothing of
    // the caller's earlier game in place.
    game = UnpackGame(bytes);
    DataFileLookup file = LookUpDataFile("", GameFileName(slot));
    if (file.State == DataFileState::Missing) return SlotStatus::Free;
    if (file.State == DataFileState::Damaged) return damaged(file.Problem);
    const FileResult got = ReadRecordAt(file.Path, 0, bytes);
    if (!got) {
        // Can happen because a DataRead that fails to get the lock goes on without it.
        if (got.Error == ENOENT) return SlotStatus::Free;  // deleted since it was looked up
        return damaged(std::string("cannot be read: ") + std::strerror(got.Error));
    }
    game = UnpackGame(bytes);
    // The length is tested before soundness so that a cut-off file is reported as short. In both
    // cases game already holds what could be unpacked.
    if (got.Bytes < static_cast<long long>(GameRecordSize)) return damaged("shorter than a game record");
    if (!GameIsSound(game)) return damaged("not a sound game record");
    return SlotStatus::Game;
}

bool SameGame(const GameRecord& a, const GameRecord& b) {
    // The idle days are made equal on a copy, so two records that differ only in 3 against 4 idle
    // days count as the same game. Comparing the packed forms limits the test to what is stored in
    // the file.
    GameRecord aged = b;
    aged.IdleDays = a.IdleDays;
    return PackGame(a) == PackGame(aged);
}

// Gone and Changed leave the change going, so the caller decides what to do about them; Failed
// means the change has already recorded a failure. In that case now is filled only if the slot was
// read here.
GameCheck CheckGameUnchanged(DataChange& change, int slot, const GameRecord& expected, GameRecord* now) {
    if (!ChangeGoesOn(change)) return GameCheck::Failed;
    GameRecord there;
    std::string problem;
    const SlotStatus status = ReadGame(slot, there, &problem);
    if (now) *now = there;
    switch (status) {
        case SlotStatus::Damaged:
            FailDataChange(change, ChangeFailure::Damaged, GameFileName(slot), problem, 0);
            return GameCheck::Failed;
        case SlotStatus::Free: return GameCheck::Gone;
        case SlotStatus::Game: break;
    }
    return SameGame(there, expected) ? GameCheck::Unchanged : GameCheck::Changed;
}

namespace {

// The slot's one file, ready to be changed: a slot that has become damaged or free since
// it was read fails the change.
bool FindSlotFile(DataChange& change, int slot, DataFileLookup& file, std::vector<uint8_t>& old) {
    const std::string name = GameFileName(slot);
    file = LookUpDataFile("", name);
    if (file.State == DataFileState::Damaged) {
        FailDataChange(change, ChangeFailure::Damaged, name, file.Problem, 0);
        return false;
    }
    if (file.State == DataFileState::Missing) {
        // ReadGame treats a missing file as a free slot, but here a game was expected, so it is a
        // failure.
        FailDataChange(change, ChangeFailure::CannotWrite, name, "the game file has gone", ENOENT);
        return false;
    }
    // The whole file is kept, not just the unpacked record, so that an undo restores its exact
    // bytes.
    if (const FileResult read = ReadWholeFile(file.Path, old); !read) {
        FailDataChange(change, ChangeFailure::Damaged, name, "cannot be read", read.Error);
        return false;
    }
    return true;
}

}  // namespace

bool WriteGame(DataChange& change, int slot, const GameRecord& game) {
    if (!ChangeGoesOn(change)) return false;
    DataFileLookup file;
    std::vector<uint8_t> old;
    if (!FindSlotFile(change, slot, file, old)) return false;
    if (const FileResult written = ReplaceFile(file.Path, PackGame(game), ReplaceMode::Any); !written) {
        FailDataChange(change, ChangeFailure::CannotWrite, GameFileName(slot), "the game could not be written",
                       written.Error);
        return false;
    }
    // Added only after the replacement succeeded, so a failed write adds no undo step. The old
    // bytes are moved out and cannot be used after this.
    AddUndo(change, {UndoStep::Action::PutBack, GameFileName(slot), file.Path, std::move(old), 0});
    return true;
}

bool CreateGameFile(DataChange& change, int slot, const GameRecord& game) {
    if (!ChangeGoesOn(change)) return false;
    const std::string name = GameFileName(slot);
    DataFileLookup file = LookUpDataFile("", name);
    if (file.State == DataFileState::Damaged) {
        FailDataChange(change, ChangeFailure::Damaged, name, file.Problem, 0);
        return false;
    }
    const std::string path = PathForWriting("", name);
    // A slot already taken fails with EEXIST without a try. Replacing it would be wrong twice
    // over, since the undo step below removes the file and would take the earlier game with it.
    const FileResult made = file.State == DataFileState::Present ? StepFailed(EEXIST)
                                                                 : ReplaceFile(path, PackGame(game), ReplaceMode::NewOnly);
    if (!made) {
        FailDataChange(change, ChangeFailure::CannotWrite, name, "the new game could not be made", made.Error);
        return false;
    }
    AddUndo(change, {UndoStep::Action::Remove, name, path, {}, 0});
    return true;
}

bool DeleteGame(DataChange& change, int slot) {
    if (!ChangeGoesOn(change)) return false;
    DataFileLookup file;
    std::vector<uint8_t> old;
    if (!FindSlotFile(change, slot, file, old)) return false;
    if (const FileResult deleted = DeleteFile(file.Path); !deleted) {
        FailDataChange(change, ChangeFailure::CannotWrite, GameFileName(slot), "the game could not be deleted",
                       deleted.Error);
        return false;
    }
    // The same undo as for a write: putting the old bytes back makes the deleted file again.
    AddUndo(change, {UndoStep::Action::PutBack, GameFileName(slot), file.Path, std::move(old), 0});
    return true;
}
