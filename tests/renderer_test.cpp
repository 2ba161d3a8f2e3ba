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

}  // namespace
