// The watcher's protocol: what one side writes, the other reads back, however the
// stream cuts it.
#include "platform/watch_protocol.h"

#include <gtest/gtest.h>

namespace {

// Splits one stream of four frames in two at every 97th byte and drains the buffer after each
// part, so a frame cut in its middle has to wait in the buffer until the rest arrives.
TEST(WatchProtocol, FramesComeBackWholeFromAStreamCutAnywhere) {
    LocalScreen screen;
    // Both bytes wrap at 256, so neighbouring cells differ: cell 37 gets 37 * 7 = 259, stored as
    // 3, beside 37.
    for (int i = 0; i < ScreenCellCount; ++i) screen.Cells[i] = Cell{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i)};
    ScreenPlaceCursor(screen, 79, 24);
    const std::string stream = WatchFrame(WatchKeyFrame, std::string("\x3b\x01", 2)) +
                               WatchFrame('?', "a frame of a later version") +
                               WatchFrame(WatchScreenFrame, ScreenPayload(screen, 2)) +
                               WatchFrame(WatchShellDoneFrame, "");
    for (size_t cut = 0; cut <= stream.size(); cut += 97) {
        std::string buffer = stream.substr(0, cut);
        std::vector<std::pair<char, std::string>> frames;
        char type = 0;
        std::string payload;
        while (TakeWatchFrame(buffer, type, payload)) frames.emplace_back(type, payload);
        buffer += stream.substr(cut);
        while (TakeWatchFrame(buffer, type, payload)) frames.emplace_back(type, payload);
        // Must stop the test here, since the checks below index frames 0 to 3. The unknown '?'
        // frame counts too: it is handed over, not dropped, and the frames after it stay readable.
        ASSERT_EQ(frames.size(), 4u) << cut;
        EXPECT_TRUE(buffer.empty()) << cut;
        EXPECT_EQ(frames[0].second, std::string("\x3b\x01", 2));
        EXPECT_EQ(frames[1].first, '?');
        EXPECT_EQ(frames[3].first, WatchShellDoneFrame);
        LocalScreen shown;
        ASSERT_TRUE(ApplyScreenPayload(frames[2].second, shown)) << cut;
        EXPECT_EQ(shown.Cells, screen.Cells);
        EXPECT_EQ(shown.Column, 79);
        EXPECT_EQ(shown.Row, 24);
        // The count given to ScreenPayload above travels with the cells.
        EXPECT_EQ(shown.Bells, 2);
    }
    LocalScreen untouched;
    // A payload that is too short is refused and leaves the cells as they were.
    EXPECT_FALSE(ApplyScreenPayload("short", untouched));
    EXPECT_EQ(untouched.Cells, LocalScreen{}.Cells);
}

TEST(WatchProtocol, TheGreetingCarriesANodeWhateverItsCallerIsCalled) {
    // Tab separates the greeting's fields and newline ends it, so either one inside a name has to
    // become '?'.
    WatchInfo sent{7, "Ann\tLee\nx", "game 12", -3, "root (process 42)"};
    const std::string line = GreetingLine(sent);
    ASSERT_EQ(line.find('\n'), line.size() - 1);
    WatchInfo read;
    ASSERT_EQ(ReadGreeting(line.substr(0, line.size() - 1), read), 1);
    EXPECT_EQ(read.Node, 7);
    EXPECT_EQ(read.Caller, "Ann?Lee?x");
    EXPECT_EQ(read.Where, "game 12");
    EXPECT_EQ(read.MinutesLeft, -3);
    EXPECT_EQ(read.WatchedBy, "root (process 42)");
    // The result is the version greeted with, even one whose fields are unknown; 0 means no usable
    // greeting, be it missing fields or another protocol.
    EXPECT_EQ(ReadGreeting("TAVORELL-WATCH 2\tsomething new", read), 2);
    EXPECT_EQ(ReadGreeting("TAVORELL-WATCH 1\t7\tAnn", read), 0);
    EXPECT_EQ(ReadGreeting("SSH-2.0-OpenSSH", read), 0);
}

}  // namespace
