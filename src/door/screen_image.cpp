#include "door/screen_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "door/commandline.h"
#include "door/error_log.h"
#include "door/output.h"
#include "door/session.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/wholefile.h"

namespace {

constexpr size_t HeaderSize = 4;

struct ScreenImage {
    int Left = 1, Top = 1, Right = 1, Bottom = 1;  // 1-based, inclusive
    std::vector<Cell> Cells;                       // row after row

    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};

bool FitsScreen(int left, int top, int right, int bottom) {
    return left >= 1 && left <= right && right <= ScreenColumns && top >= 1 && top <= bottom &&
           bottom <= ScreenRows;
}

// Only another program can have changed a file the call wrote and holds.
bool Garbled(const std::string& path) {
    LogDataError(path, "the screen image is no longer the one saved; the screen is not put back", 0);
    return false;
}

// The image as it lies in the file, checked: a rectangle of the screen and exactly its
// cells, so that a torn or foreign file is never taken for one.
bool ReadImage(const std::string& path, ScreenImage& image) {
    std::vector<uint8_t> bytes;
    if (const FileResult read = ReadWholeFile(path, bytes); !read) {
        LogDataError(path, "the screen image cannot be read back; the screen is not put back", read.Error);
        return false;
    }
    if (bytes.size() < HeaderSize) return Garbled(path);
    image.Left = bytes[0], image.Top = bytes[1], image.Right = bytes[2], image.Bottom = bytes[3];
    if (!FitsScreen(image.Left, image.Top, image.Right, image.Bottom)) return Garbled(path);
    const size_t cells = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
    if (bytes.size() != HeaderSize + 2 * cells) return Garbled(path);
    image.Cells.resize(cells);
    for (size_t i = 0; i < cells; ++i) image.Cells[i] = Cell{bytes[HeaderSize + 2 * i], bytes[HeaderSize + 2 * i + 1]};
    return true;
}

// The image this call saved under name, read and its file deleted. False when there is
// none to put back: never saved, already put back, or unreadable.
bool TakeImage(std::string_view name, ScreenImage& image) {
    const std::string path = ScreenImagePath(name);
    auto saved = std::find(Door.ImagesSaved.begin(), Door.ImagesSaved.end(), path);
    if (saved == Door.ImagesSaved.end()) return false;
    Door.ImagesSaved.erase(saved);
    const bool read = ReadImage(path, image);
    std::remove(path.c_str());
    return read;
}

void CopyIntoLocalScreen(const ScreenImage& image) {
    LocalScreen& screen = HostScreen();
    for (int row = 0; row < image.Height(); ++row)
        std::copy_n(image.Cells.begin() + row * image.Width(), image.Width(),
                    &ScreenCell(screen, image.Left - 1, image.Top - 1 + row));
}

// A colour as an attribute byte splits it: the foreground with the blink bit kept, and
// the background.
int ForegroundOf(uint8_t attr) { return attr & 0x8F; }
int BackgroundOf(uint8_t attr) { return (attr & 0x70) >> 4; }

// Bytes a terminal acts on instead of showing (NUL shows nothing on a PC screen either):
// sent as blanks, they cannot move the caller's cursor or start a sequence.
char Shown(uint8_t character) {
    switch (character) {
        case 0: case 7: case 8: case 9: case 10: case 13: case 27: return ' ';
        default: return static_cast<char>(character);
    }
}

// Sends one run of cells of one colour. Blanks show only their background, so a run of
// them needs no colour sequence when the background in use is already theirs; any
// other run needs one unless its colour is the one in use.
void SendRun(const std::string& run, uint8_t attr, int& attrInUse) {
    if (run.empty()) return;
    const bool blanks = run.find_first_not_of(' ') == std::string::npos;
    const bool inUse = blanks ? BackgroundOf(attr) == Door.CurrentBackground : attr == attrInUse;
    if (inUse) {
        DoorWrite(run, false);
        return;
    }
    const int foreground = ForegroundOf(attr);
    const int blink = foreground >= 0x80 ? 1 : 0;
    DoorWriteColor(BackgroundOf(attr), foreground - 0x80 * blink, blink, run, false);
    attrInUse = attr;
}

void DrawAgain(const ScreenImage& image) {
    // The background the door last set is the one in use; the whole colour is not known
    // (the door keeps no blink), so the first run of other than blanks sets its colour.
    int attrInUse = -1;
    for (int row = 0; row < image.Height(); ++row) {
        DoorGotoXY(image.Left, image.Top + row);
        std::string run;
        uint8_t runAttr = 0;
        for (int column = 0; column < image.Width(); ++column) {
            const Cell& cell = image.Cells[static_cast<size_t>(row * image.Width() + column)];
            if (!run.empty() && cell.Attr != runAttr) {
                SendRun(run, runAttr, attrInUse);
                run.clear();
            }
            runAttr = cell.Attr;
            run += Shown(cell.Char);
        }
        SendRun(run, runAttr, attrInUse);
    }
}

}  // namespace

std::string ScreenImagePath(std::string_view name) { return JoinPath(DropDirectory(), name); }

void SaveScreenImage(int left, int top, int right, int bottom, std::string_view name) {
    if (!FitsScreen(left, top, right, bottom)) return;
    const std::string path = ScreenImagePath(name);
    std::erase(Door.ImagesSaved, path);
    std::vector<uint8_t> bytes{static_cast<uint8_t>(left), static_cast<uint8_t>(top), static_cast<uint8_t>(right),
                               static_cast<uint8_t>(bottom)};
    const LocalScreen& screen = HostScreen();
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            const Cell& cell = ScreenCell(screen, column - 1, row - 1);
            bytes.push_back(cell.Char);
            bytes.push_back(cell.Attr);
        }
    // A file left by a call that ended in the middle goes first, whatever its modes; the
    // new one appears whole or not at all, so a crash cannot leave a torn image.
    std::remove(path.c_str());
    if (const FileResult written = ReplaceFile(path, bytes, ReplaceMode::Any); written)
        Door.ImagesSaved.push_back(path);
    else
        LogDataError(path, "the screen image cannot be written; the screen will not be put back", written.Error);
}

void RestoreScreenImage(std::string_view name) {
    ScreenImage image;
    if (TakeImage(name, image)) CopyIntoLocalScreen(image);
}

void RepaintScreenImage(std::string_view name) {
    if (Door.LocalMode) {
        RestoreScreenImage(name);
        return;
    }
    ScreenImage image;
    if (!TakeImage(name, image)) return;
    DrawAgain(image);
    // Blanks drawn in another foreground look the same but hold another attribute byte:
    // the operator's screen gets the saved cells exactly.
    CopyIntoLocalScreen(image);
}

void DiscardScreenImages() {
    for (const std::string& path : Door.ImagesSaved) std::remove(path.c_str());
    Door.ImagesSaved.clear();
}
