// Text the tests lay out as files and pick apart from what the door wrote.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// How often part stands in text, overlapping places counted.
size_t Count(const std::string& text, const std::string& part);
// The lines as a file holds them, each closed by end.
std::string TextOfLines(const std::vector<std::string>& lines, const std::string& end = "\r\n");
// The lines of a text whose lines end in a line feed; a last line without one counts too.
std::vector<std::string> SplitAtLineFeeds(const std::string& text);
