// Files of fixed-size records: each operation opens the file, reads or writes whole
// records at their place, and closes it again at once. None of them ever writes past
// the end of the file's whole records, so a short or damaged file is never made longer
// with gaps, and no other file is touched. Only regular files are opened, and never in
// a way that could block. Where an operation fails, its result says why.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/file_result.h"

// Bytes in the file, or -1 when it cannot be examined.
long long RecordFileSize(const std::string& path);

// Reads the bytes at offset into record; Bytes of the result is the number there were
// (fewer than the record at the end of a short file). Bytes that were not there are set
// to 0.
FileResult ReadRecordAt(const std::string& path, uint64_t offset, std::span<uint8_t> record);

// Writes record at offset into an existing file; never creates the file and never writes
// beyond its end plus this one record. Done when the whole record was written; Bytes of
// the result counts those that reached the file, also when it failed, so that a failed
// write that changed the file is known.
FileResult WriteRecordAt(const std::string& path, uint64_t offset, std::span<const uint8_t> record);

// Creates the file, which must not exist yet, with record as its only content and with
// what the umask leaves of 0666. A file that could not be written whole is removed again.
FileResult CreateRecordFile(const std::string& path, std::span<const uint8_t> record);

// Writes all of bytes at offset of an open file; Bytes of the result counts those that
// reached the file, also when the write fails (a write that takes nothing is a full disk).
FileResult WriteAllAt(int fd, uint64_t offset, std::span<const uint8_t> bytes);

// Cuts the file off after size bytes.
FileResult CutRecordFile(const std::string& path, uint64_t size);
