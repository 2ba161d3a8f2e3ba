// Text the tests lay out as files and pick apart from what the door wrote.
#pragma once
#include <string>
#include <vector>

// The lines as a file holds them, each closed by end.
std::string TextOfLines(const std::vector<std::string>& lines, const std::string& end = "\r\n");
