// A seam for tests in the file layer: a chosen step of the file operations fails with a
// chosen error, as a full disk or a read-only file system would make it fail, so that
// every failing step and what undoes it can be tried without such a disk. Nothing sets
// it but a test; the door itself never does.
#pragma once
#include <cstdint>

enum class FileStep : uint8_t { Create, Write, Sync, Rename, Delete, Read };

// The step fails with error the next time it is taken after it has succeeded skip more
// times.
void FailFileStep(FileStep step, int error, int skip = 0);
void ClearFileFaults();

// Asked by the file layer before each step: true, with errno set to the chosen error,
// when this one is to fail.
bool FileStepFails(FileStep step);
