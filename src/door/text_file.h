// The door's own text files and those of the BBS (drop files, the configuration), read
// whole and never waited on.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

// True when the name is not empty and names a regular file that can be opened for reading.
bool FileExists(std::string_view name);

// The whole of a regular file; no bytes when it cannot be read, or is a FIFO, a device or
// a directory, none of which is ever waited on.
FileResult ReadFileBytes(const std::string& path, std::string& bytes);

// The lines of a text file as DOS programs read them: a line ends at CR LF, LF CR, LF or
// CR, a Ctrl-Z ends the file, a UTF-8 byte-order mark before the first line is no part
// of it, and only the first 255 bytes of a line count. At most maxLines lines are read.
// No lines, and the reason, when the file cannot be read.
FileResult ReadTextLines(const std::string& path, size_t maxLines, std::vector<std::string>& lines);
