/*
 * Holds one pending fault per file step; arming a step replaces its fault, and queries count it
 * down until it fires once.
 */
#include "platform/filefaults.h"

#include <cerrno>

namespace {

// Must cover every FileStep value, since the step indexes Faults unchecked.
constexpr int StepCount = 6;

struct Fault {
    int Error = 0;  // 0: the step does not fail
    int Skip = 0;
};

Fault Faults[StepCount];

}  // namespace

void FailFileStep(FileStep step, int error, int skip) { Faults[static_cast<int>(step)] = {error, skip}; }

void ClearFileFaults() {
    for (Fault& fault : Faults) fault = {};
}

bool FileStepFails(FileStep step) {
    Fault& fault = Faults[static_cast<int>(step)];
    if (fault.Error == 0) return false;
    // With Skip 2, two queries pass and the third fails.
    if (fault.Skip > 0) {
        --fault.Skip;
        return false;
    }
    errno = fault.Error;
    fault = {};
    return true;
}
