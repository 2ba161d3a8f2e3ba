/*
 * Reads whole files into memory and cuts them into lines. ReadTextLines builds on ReadFileBytes
 * and hands its failure on to the caller, while FileExists opens the file itself to prove that it
 * can be read.
 */
#include "door/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "door/text.h"
#include "platform/files.h"
#include "platform/wholefile.h"

FileResult ReadFileBytes(const std::string& path, std::string& bytes) {
    std::vector<uint8_t> whole;
    const FileResult read = path.empty() ? StepFailed(ENOENT) : ReadWholeFile(path, whole);
    bytes.assign(whole.begin(), whole.end());
    return read;
}

bool FileExists(std::string_view name) {
    if (name.empty()) return false;
    std::string path = FindFile("", name);
    if (path.empty()) return false;
    // O_NONBLOCK lets a FIFO with no writer open at once instead of hanging the door; fstat on the
    // descriptor then turns it down.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

FileResult ReadTextLines(const std::string& path, size_t maxLines, std::vector<std::string>& lines) {
    lines.clear();
    std::string bytes;
    if (const FileResult read = ReadFileBytes(path, bytes); !read) return read;
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a UTF-8 byte-order mark
    std::string line;
    bool open = false;  // a line has begun and not yet ended
    for (; i < bytes.size() && lines.size() < maxLines; ++i) {
        const char c = bytes[i];
        if (c == 26) break;
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            // CR LF and LF CR are one line end each.
            const char other = c == '\r' ? '\n' : '\r';
            if (i + 1 < bytes.size() && bytes[i + 1] == other) ++i;
            continue;
        }
        open = true;
        // Bytes past MaxText are dropped, but reading goes on to the line end, so a 300-byte line
        // stays one line of 255.
        if (line.size() < MaxText) line += c;
    }
    // A last line without a line end counts, also before a Ctrl-Z; a file that finishes with a
    // line end gets no extra empty line.
    if (open && lines.size() < maxLines) lines.push_back(line);
    return {};
}
