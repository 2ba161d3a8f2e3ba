#include "platform/renderer.h"

#include <gtest/gtest.h>

namespace {

TEST(Renderer, FirstRenderDrawsEverythingThenOnlyWhatChanged) {
    LocalScreen screen;
    TerminalView view;
    view.Utf8 = true;
    std::string first = RenderScreen(screen, view);
    EXPECT_EQ(first.substr(0, 8), "\x1b[0m\x1b[2J");
    EXPECT_GT(first.size(), 2000u);
    EXPECT_EQ(RenderScreen(screen, view), "");  // nothing changed, nothing sent

    ScreenWrite(screen, "\x1b[5;10H\x1b[0;33;44;1mHi");
    std::string change = RenderScreen(screen, view);
    EXPECT_EQ(change, "\x1b[5;10H\x1b[0;93;44mHi\x1b[0m");  // the cursor already stands after it
    EXPECT_EQ(RenderScreen(screen, view), "");

    ScreenPlaceCursor(screen, 0, 0);
    EXPECT_EQ(RenderScreen(screen, view), "\x1b[1;1H");
}

TEST(Renderer, GlyphsAsUtf8OrCp437) {
    LocalScreen screen;
    TerminalView utf8;
    RenderScreen(screen, utf8);
    TerminalView cp437;
    cp437.Utf8 = false;
    RenderScreen(screen, cp437);
    ScreenWrite(screen, "\xc9\xcd\x01\x1b[0;31;40;5m\xb3");
    EXPECT_EQ(RenderScreen(screen, utf8), "\x1b[0;37;40m\xe2\x95\x94\xe2\x95\x90\xe2\x98\xba\x1b[0;31;40;5m\xe2\x94\x82\x1b[0m");
    EXPECT_EQ(RenderScreen(screen, cp437), "\x1b[0;37;40m\xc9\xcd \x1b[0;31;40;5m\xb3\x1b[0m");
}

TEST(Renderer, BellSoundsOnceAndRedrawOnRequest) {
    LocalScreen screen;
    TerminalView view;
    RenderScreen(screen, view);
    ScreenWrite(screen, "\a\a");
    EXPECT_EQ(RenderScreen(screen, view), "\a");
    EXPECT_EQ(RenderScreen(screen, view), "");
    view.Valid = false;
    EXPECT_GT(RenderScreen(screen, view).size(), 2000u);
}

// A cell may hold any byte (a watcher draws the cells a door sends): one that is a
// control code is drawn as its PC glyph or a blank, never sent to the terminal to act on.
TEST(Renderer, ControlCodesInCellsAreNeverSent) {
    for (bool utf8 : {true, false}) {
        LocalScreen screen;
        for (int i = 0; i < ScreenCellCount; ++i) {
            const int code = i % 33;
            screen.Cells[i] = Cell{static_cast<uint8_t>(code == 32 ? 127 : code), 0x07};
        }
        TerminalView view;
        view.Utf8 = utf8;
        const std::string out = RenderScreen(screen, view);
        for (size_t at = 0; at < out.size(); ++at) {
            const unsigned char byte = static_cast<unsigned char>(out[at]);
            if (byte == 0x1b) {
                EXPECT_EQ(out.compare(at, 2, "\x1b["), 0) << utf8 << " at " << at;  // the renderer's own
                continue;
            }
            EXPECT_TRUE(byte >= 32 && byte != 127) << utf8 << ": byte " << static_cast<int>(byte) << " at " << at;
        }
        if (utf8) {
            EXPECT_NE(out.find("\xe2\x86\x90"), std::string::npos);  // ESC's arrow
            EXPECT_NE(out.find("\xe2\x8c\x82"), std::string::npos);  // and 127's house
        } else {
            EXPECT_NE(out.find("\x1b[0;37;40m" + std::string(33, ' ')), std::string::npos);
        }
    }
}

}  // namespace
