/*
 * Checks how the lines of VORN.CFG become settings and what the error log says when a line or the
 * whole file is unusable. The value tests go through ExpectConfig, which has Read load one text in
 * a scratch directory and compares the eight results. The log test calls ReadConfiguration itself
 * under a fixed clock and compares the whole log. Settings, clock and file faults outlive a single
 * case, so they are set anew or cleared around each one.
 */
#include "records/config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/clock.h"
#include "platform/filefaults.h"
#include "support/call.h"

namespace {

// The fields stand in the order of the file's lines, and Read fills them by position, so a change
// of order must be made in both places and in the tables.
struct Expected {
    int MaxIdleDays, StartingPoints, MaxWager, P1Fg, P1Bg, P2Fg, P2Bg, Board;
};

Expected Read(const std::string* content) {
    ScratchDirectory dir;
    // A null pointer means no file at all, which is a different case from an empty one.
    if (content) dir.Write("vorn.cfg", *content);
    // The settings are global, so the last case's values must go first. The default colours
    // follow, since clearing afterwards would wipe them.
    Config = Configuration{};
    SetDefaultColours();
    ReadConfiguration();
    return {Config.MaxIdleDays, Config.StartingPoints, Config.MaxWager, Config.Player1Foreground,
            Config.Player1Background, Config.Player2Foreground, Config.Player2Background, Config.BoardBackground};
}

void ExpectConfig(const std::string* content, Expected e) {
    Expected got = Read(content);
    std::string what = content ? *content : "(no file)";
    EXPECT_EQ(got.MaxIdleDays, e.MaxIdleDays) << what;
    EXPECT_EQ(got.StartingPoints, e.StartingPoints) << what;
    EXPECT_EQ(got.MaxWager, e.MaxWager) << what;
    EXPECT_EQ(got.P1Fg, e.P1Fg) << what;
    EXPECT_EQ(got.P1Bg, e.P1Bg) << what;
    EXPECT_EQ(got.P2Fg, e.P2Fg) << what;
    EXPECT_EQ(got.P2Bg, e.P2Bg) << what;
    EXPECT_EQ(got.Board, e.Board) << what;
}

TEST(Configuration, EachLineByTheNumberRule) {
    // Blanks around a number are allowed, other text after it makes it 0, and $10 is hexadecimal
    // 16. The idle days keep only the low byte: 300 - 256 = 44. A colour out of range leaves the
    // default: foreground 16 gives 12, background 8 gives 7. But 256 wraps to 0, which is a valid
    // colour and is taken.
    struct Case {
        std::string Content;
        Expected Values;
    } cases[] = {
        {"5\r\n1000\r\n100\r\n12\r\n7\r\n14\r\n1\r\n7\r\n", {5, 1000, 100, 12, 7, 14, 1, 7}},
        {"  5\n2\n3\n4\n5\n6\n3\n2\n", {5, 2, 3, 4, 5, 6, 3, 2}},
        {"5 \n\n-50\n16\n8\n256\n8\n9\n", {5, 0, -50, 12, 7, 0, 1, 7}},
        {"\t7\t\n1000 \n 100\n4\n1\n2\n3\n4\n", {7, 1000, 100, 4, 1, 2, 3, 4}},
        {"5\n1000 ; points\n+100\n4\n1\n2\n3\n4\n", {5, 0, 100, 4, 1, 2, 3, 4}},
        {"300\n$10\n1x\n-1\n-1\n-1\n-1\n-1\n", {44, 16, 0, 12, 7, 14, 1, 7}},
        {"3\n500\n50\n", {3, 500, 50, 0, 0, 0, 0, 0}},  // three lines: the colours all read as 0
        {"1\n2\n3\n4\n5\n6\n7\n1\n99\n", {1, 2, 3, 4, 5, 6, 7, 1}},  // lines after the eighth are never read
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) ExpectConfig(&c.Content, c.Values);
}

// The colours are 0 here too: a missing line counts as 0, a valid colour, and so replaces the
// default.
TEST(Configuration, MissingFileGivesZeroForEveryValue) { ExpectConfig(nullptr, {0, 0, 0, 0, 0, 0, 0, 0}); }

// New players would start without points: the operator must learn why from the log, and
// from which line.
TEST(Configuration, WhatCountsAsZeroIsLogged) {
    // This must match the time set on the manual clock below; no name follows the node because no
    // caller is known yet.
    const std::string stamp = "12/16/26 10:00:00 node 0: ";
    struct Case {
        const char* What;
        void (*Make)(ScratchDirectory&);
        std::string Log;
    } cases[] = {
        {"no file", [](ScratchDirectory&) {}, stamp + "VORN.CFG: not found; every setting counts as 0\n"},
        {"text after a number", [](ScratchDirectory& d) { d.Write("VORN.CFG", "5\n1000 ; points\n100\n"); },
         stamp + "VORN.CFG: line 2 (\"1000 ; points\") is no number; it counts as 0\n"},
        {"two bad lines, a control byte shown as none",
         [](ScratchDirectory& d) { d.Write("vorn.cfg", "x\n1000\n1\x1b[2J\n"); },
         stamp + "VORN.CFG: line 1 (\"x\") is no number; it counts as 0\n" + stamp +
             "VORN.CFG: line 3 (\"1[2J\") is no number; it counts as 0\n"},
        {"blanks and empty lines are no problem", [](ScratchDirectory& d) { d.Write("VORN.CFG", "5 \n\n 100\t\n"); },
         ""},
        {"a directory", [](ScratchDirectory&) { std::filesystem::create_directory("VORN.CFG"); },
         stamp + "VORN.CFG: a directory, not a file; every setting counts as 0\n"},
        {"a read error",
         [](ScratchDirectory& d) {
             d.Write("VORN.CFG", "5\n");
             // With no reads to skip, the first one fails although the file is there and its
             // content is good.
             FailFileStep(FileStep::Read, EIO, 0);
         },
         stamp + "VORN.CFG: cannot be read; every setting counts as 0: Input/output error\n"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        UseManualClock({2026, 12, 16, 10, 0, 0, 0});
        c.Make(dir);
        ReadConfiguration();
        ClearFileFaults();
        // A missing log counts as empty text, which is what the case with only blanks expects.
        // Comparing the full text also catches a surplus line.
        EXPECT_EQ(dir.Has("VORNERR.LOG") ? dir.Read("VORNERR.LOG") : "", c.Log) << c.What;
    }
    UseRealClock();
}

}  // namespace
