// Files of fixed-size records: each operation opens the file, reads or writes whole
// records at their place, and closes it again at once. None of them ever writes past
// the end of the file's whole records, so a short or damaged file is never made longer
// with gaps, and no other file is touched. Only regular files are opened, and never in
// a way that could block. Where an operation fails, errno says why.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Bytes in the file, or -1 when it cannot be examined.
long long RecordFileSize(const std::string& path);

// Reads the bytes at offset into record; the result is the number of bytes there were
// (fewer than the record at the end of a short file, -1 when the file cannot be read).
// Bytes that were not there are set to 0.
long long ReadRecordAt(const std::string& path, uint64_t offset, std::span<uint8_t> record);

// Writes record at offset into an existing file; never creates the file and never writes
// beyond its end plus this one record. True when the whole record was written; written,
// when given, gets the bytes that reached the file, so that a failed write that changed
// the file is known.
bool WriteRecordAt(const std::string& path, uint64_t offset, std::span<const uint8_t> record,
                   size_t* written = nullptr);

// Creates the file, which must not exist yet, with record as its only content and with
// what the umask leaves of 0666. A file that could not be written whole is removed again.
bool CreateRecordFile(const std::string& path, std::span<const uint8_t> record);

// Writes all of bytes at offset of an open file; done counts the bytes that reached the
// file, also when the write fails (errno then says why; a write that takes nothing is a
// full disk).
bool WriteAllAt(int fd, uint64_t offset, std::span<const uint8_t> bytes, size_t& done);

// Cuts the file off after size bytes.
bool CutRecordFile(const std::string& path, uint64_t size);
