/*
 * Counts, joins and splits text by plain searches, keeping nothing between calls.
 */
#include "support/text.h"

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Steps on by one place, not by the length of part: "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string TextOfLines(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

std::vector<std::string> SplitAtLineFeeds(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        // Puts at past the end, which closes the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}
