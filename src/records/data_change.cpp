/*
 * Makes a group of file steps succeed or be taken back together. Each step done leaves an entry in
 * Undo, and the first failure recorded in the change stops the steps after it, since they test
 * ChangeGoesOn first. FinishDataChange reads that same failure to choose between keeping the work
 * and running Undo.
 */
#include "records/data_change.h"

#include <exception>
#include <string>

#include "door/data_problem.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "records/data_lock.h"
#include "door/error_log.h"
#include "platform/recordfile.h"
#include "platform/wholefile.h"

namespace {

FileResult TakeBack(const UndoStep& undo) {
    switch (undo.Do) {
        case UndoStep::Action::PutBack: return ReplaceFile(undo.Path, undo.Bytes, ReplaceMode::Any);
        case UndoStep::Action::Remove: return DeleteFile(undo.Path);
        case UndoStep::Action::WriteAt: return WriteRecordAt(undo.Path, undo.Offset, undo.Bytes);
        case UndoStep::Action::CutTo: return CutRecordFile(undo.Path, undo.Offset);
    }
    // Reached only when Do holds none of the listed actions; the error makes TakeBackAll log the
    // step.
    return StepFailed(EINVAL);
}

void TakeBackAll(DataChange& change) {
    // Last step first: if one file went from A to B to C, the undo steps hold A and then B, and
    // only the reverse order ends at A. A step that cannot be undone is logged and the rest still
    // run.
    for (auto undo = change.Undo.rbegin(); undo != change.Undo.rend(); ++undo)
        if (const FileResult back = TakeBack(*undo); !back)
            LogDataError(undo->File, "could not be put back as it was", back.Error);
    change.Undo.clear();
}

void EndUnderWay(DataChange& change) {
    // Each flag is cleared as it is acted on, so the destructor running after FinishDataChange
    // neither releases the lock nor lowers the count a second time.
    if (change.Locked) {
        change.Locked = false;
        ReleaseDataLock();
    }
    if (!change.UnderWay) return;
    change.UnderWay = false;
    --Door.DataChangesUnderWay;
}

}  // namespace

DataChange::DataChange(ChangeReport report, StuckNotice whileStuck) : Report(report) {
    int why = 0;
    switch (WaitForDataLock(LockMode::Exclusive, whileStuck, &why)) {
        case LockWait::Held: Locked = true; break;
        case LockWait::Busy:
            Failure = ChangeFailure::Busy;
            FailedFile = LockFileTitle;
            break;
        case LockWait::Unusable:
            // No change is ever made without the lock.
            FailDataChange(*this, ChangeFailure::CannotWrite, LockFileTitle, "the lock file cannot be used", why);
            break;
    }
    // Counted even when the lock was not had: DataRead sees the count without a lock and does not
    // wait again.
    ++Door.DataChangesUnderWay;
}

// A change the program's end cuts short (a fault: no change waits or ends the call) is
// taken back rather than left half made.
DataChange::~DataChange() {
    if (UnderWay && std::uncaught_exceptions() > 0) TakeBackAll(*this);
    EndUnderWay(*this);
}

void FailDataChange(DataChange& change, ChangeFailure failure, std::string_view file, std::string_view what,
                    int error) {
    // The first failure is kept; later ones neither replace it nor reach the log.
    if (!ChangeGoesOn(change)) return;
    change.Failure = failure;
    change.FailedFile = file;
    LogDataError(file, what, error);
}

void AddUndo(DataChange& change, UndoStep undo) { change.Undo.push_back(std::move(undo)); }

bool FinishDataChange(DataChange& change) {
    const bool whole = ChangeGoesOn(change);
    // Runs while the lock is still held, so other nodes waiting for it do not get in before the
    // files are back.
    if (!whole) TakeBackAll(change);
    change.Undo.clear();
    EndUnderWay(change);
    TakeHeldEnd();
    if (change.Report == ChangeReport::Tell) TellChangeFailure(change);
    return whole;
}

void TellChangeFailure(const DataChange& change) {
    if (change.Failure == ChangeFailure::Busy)
        ShowFilesBusy();
    else if (!ChangeGoesOn(change))
        ShowDataFileError(change.FailedFile, change.Failure == ChangeFailure::Damaged ? "DAMAGED" : "cannot be written");
}
