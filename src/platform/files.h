// File names as DOS knows them: letter case carries no meaning. An existing file is found
// whatever the case of its name; a new file gets its name in upper case.
#pragma once
#include <string>
#include <string_view>

// The path of the file called name in directory (empty: the current directory), in
// whatever case it exists, or an empty text when there is none.
std::string FindFile(std::string_view directory, std::string_view name);

// The path to write the file called name to: the existing file, or else the name in
// upper case.
std::string PathForWriting(std::string_view directory, std::string_view name);

std::string UpperCaseName(std::string_view name);
