// One rule for every change of the data files (a game created, joined or left, a turn
// saved, a result, a retirement, the maintenance, a change of the sysop's tool):
//   0. the data directory's lock, exclusive (records/data_lock.h), waited for before the
//      change is under way: the wait may end the call, and then nothing has been done;
//   1. the checks, which read but write nothing: what the caller chose is read again
//      inside the lock, since another node may have changed it while he chose;
//   2. the file work, step by step, each step's result checked; the game files first,
//      then the points;
//   3. FinishDataChange: when a step failed, the steps done are undone in reverse order;
//      the lock is given back, and only then is the caller told in one line; the cause
//      is already in the error log.
// The file work shows nothing and waits for nothing, so none of the ends of a call (a
// hang-up, time up, the send limit, a signal) can fall inside it: the screen that
// belongs to the change is written after FinishDataChange.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/data_lock.h"

enum class ChangeFailure : uint8_t {
    None,
    CannotWrite,
    Damaged,
    Busy,  // another node held the lock all the wait long: nothing was tried
};

// What puts back one step that was done.
struct UndoStep {
    enum class Action : uint8_t {
        PutBack,  // Bytes become the whole file at Path again (it was replaced or deleted)
        Remove,   // the file at Path was made by the change
        WriteAt,  // Bytes go back at Offset of the file at Path
        CutTo,    // the file at Path was longer than Offset bytes only because of the change
    };
    Action Do = Action::PutBack;
    std::string File;  // the data file's name, for the log
    std::string Path;
    std::vector<uint8_t> Bytes;
    uint64_t Offset = 0;
};

// Whether FinishDataChange tells the caller of a change that failed, or leaves that to
// the one who made it (TellChangeFailure), who may try again by himself or go on.
enum class ChangeReport : uint8_t { Tell, Quiet };

// The change in progress: takes the lock, then marks it under way from construction to
// FinishDataChange.
struct DataChange {
    // Given whileStuck, the change waits for the lock until it has it (or the call ends),
    // telling the caller once with whileStuck when the wait grows long.
    explicit DataChange(ChangeReport report = ChangeReport::Tell, StuckNotice whileStuck = nullptr);
    ~DataChange();
    DataChange(const DataChange&) = delete;
    DataChange& operator=(const DataChange&) = delete;

    ChangeFailure Failure = ChangeFailure::None;
    std::string FailedFile;  // the data file named to the caller
    std::vector<UndoStep> Undo;
    bool UnderWay = true;
    bool Locked = false;
    ChangeReport Report = ChangeReport::Tell;
};

// True while no step has failed; a step of a failed change does nothing.
inline bool ChangeGoesOn(const DataChange& change) { return change.Failure == ChangeFailure::None; }

// A step or a check failed: the cause goes to the error log, and the change takes no
// further step.
void FailDataChange(DataChange& change, ChangeFailure failure, std::string_view file, std::string_view what,
                    int error);

// Called by a step before or after its file work, whichever lets the undo see the
// file as it was.
void AddUndo(DataChange& change, UndoStep undo);

// Ends the change: undoes it when a step failed, gives the lock back, and only then, no
// longer under way, tells the caller (unless the change is Quiet). True when the change
// was made whole.
bool FinishDataChange(DataChange& change);
// The screen for a finished change that failed: the files busy, or the file it failed
// on; nothing for one made whole.
void TellChangeFailure(const DataChange& change);

