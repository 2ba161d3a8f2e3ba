/*
 * Checks the door's text helpers: reading numbers, padding and centering, changing case, writing
 * the date, trimming, and reading files as bytes or lines. The pure helpers are run on literal
 * inputs and need no setup. The date test swaps in a manual clock and must put the real one back,
 * while the file tests each work on files made for them in their own scratch directory.
 */
#include "door/text.h"
#include "door/text_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/call.h"

namespace {

// Text that fails gives 0, so a caller can't tell it from a real zero. Leading blanks are skipped,
// but a leading tab or trailing blank fails. Decimal past the 32-bit range gives 0, while eight
// hex digits wrap: $FFFFFFFF is -1.
TEST(NumberRule, WholeTextMustBeOneNumber) {
    struct Case {
        const char* Text;
        int32_t Value;
    } cases[] = {
        {"5", 5},          {"  5", 5},     {"5 ", 0},    {"", 0},           {"-1", -1},      {"+7", 7},
        {"$FF", 255},      {"$ff", 255},   {"$", 0},     {"12x", 0},        {"x12", 0},      {"-", 0},
        {"2147483647", 2147483647},        {"2147483648", 0},               {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1}, {"1 2", 0},     {"0005", 5},  {"\t5", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberValue(c.Text), c.Value) << '"' << c.Text << '"';
}

// Unlike NumberValue, this keeps the digits read so far. A digit that would pass 32767 also stops
// it: 40000 gives 4000.
TEST(TextHelpers, TextToIntReadsWhatComesBeforeABadCharacter) {
    struct Case {
        const char* Text;
        int16_t Value;
    } cases[] = {{"25", 25}, {"2a", 2}, {"abc", 0}, {"", 0}, {"7X", 7}, {"07", 7}, {"X7", 0}, {" 12 ", 12},
                 {"-5", -5}, {"32767", 32767}, {"40000", 4000}, {"$1F", 31}};
    for (const Case& c : cases) EXPECT_EQ(TextToInt(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST(TextHelpers, WidthsAndCase) {
    EXPECT_EQ(PadRight("Security: 100", 16), "Security: 100   ");
    EXPECT_EQ(PadRight("twenty characters!!!", 16), "twenty character");
    // 78 / 2 - 18 / 2 - 1 = 29 blanks on the left, and none are added on the right.
    EXPECT_EQ(CenterText(std::string(18, 'x'), 78), std::string(29, ' ') + std::string(18, 'x'));
    std::string longer(90, 'y');
    // The count of blanks is negative here, which adds none; the text isn't cut, as PadRight would
    // do.
    EXPECT_EQ(CenterText(longer, 78), longer);
    EXPECT_EQ(CenterText("ab", 4), "ab");  // n = 2 - 1 - 1 = 0: no blank
    EXPECT_EQ(RepeatChar(0, 'x'), "");
    EXPECT_EQ(RepeatChar(3, '\xCD'), "\xCD\xCD\xCD");
    EXPECT_EQ(ProperCase("john  smith"), "John  Smith");
    // Only first letters are raised; capitals inside a word stay.
    EXPECT_EQ(ProperCase("mAry smith"), "MAry Smith");
    EXPECT_EQ(ProperCase(" x"), " X");
    EXPECT_EQ(LowerCase("JOHN \x8E"), "john \x8E");
    EXPECT_EQ(IntToText(-42), "-42");
    EXPECT_EQ(IntToText(0), "0");
}

TEST(TextHelpers, TodayTextFromTheClock) {
    UseManualClock({2000, 1, 1, 0, 0, 0, 0});
    EXPECT_EQ(TodayText(), "01/01/00");
    UseManualClock({1995, 3, 7, 23, 59, 59, 0});
    EXPECT_EQ(TodayText(), "03/07/95");
    // 18 ticks of 1/18.2 s fall just short of a second, so it takes 19.
    AdvanceManualClock(19);  // a second later it is the next day
    EXPECT_EQ(TodayText(), "03/08/95");
    UseRealClock();
}

TEST(TextHelpers, FileExistsWhateverTheCaseAndNeverCreates) {
    ScratchDirectory dir;
    dir.Write("Vornhist.Dat", "x");
    EXPECT_TRUE(FileExists("VORNHIST.DAT"));
    EXPECT_TRUE(FileExists("vornhist.dat"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("MAINT.DAT"));
    EXPECT_FALSE(dir.Has("MAINT.DAT"));
    EXPECT_FALSE(FileExists("../etc/passwd"));
}

// The first count lines of the file at path, as the door reads them.
std::vector<std::string> FirstLines(const std::string& path, size_t count) {
    std::vector<std::string> lines;
    // EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value.
    EXPECT_TRUE(ReadTextLines(path, count, lines)) << path;
    return lines;
}

TEST(TextHelpers, TextLinesEndAtAnyLineEndAndCtrlZ) {
    ScratchDirectory dir;
    dir.Write("a", "one\r\ntwo\nthree\rfour");
    EXPECT_EQ(FirstLines("a", 10), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(FirstLines("a", 2), (std::vector<std::string>{"one", "two"}));
    // Ctrl-Z ends the text, so the junk is dropped, but the empty line before it counts.
    dir.Write("b", "x\r\n\r\n\x1ajunk\r\n");
    EXPECT_EQ(FirstLines("b", 10), (std::vector<std::string>{"x", ""}));
    dir.Write("c", std::string(300, 'z') + "\n");
    auto lines = FirstLines("c", 10);
    ASSERT_EQ(lines.size(), 1u);
    // The 45 characters past 255 are lost; they don't become a second line.
    EXPECT_EQ(lines[0].size(), 255u);
    // LF CR is one line end, as CR LF is; a byte-order mark is not part of the first line.
    dir.Write("d", "\xEF\xBB\xBF" "one\n\rtwo\n\r\n\rfour\n\r");
    EXPECT_EQ(FirstLines("d", 10), (std::vector<std::string>{"one", "two", "", "four"}));
    // Filled beforehand to show that a failed read empties the caller's list.
    std::vector<std::string> none{"stale"};
    EXPECT_FALSE(ReadTextLines("missing", 10, none));
    EXPECT_TRUE(none.empty());
}

TEST(TextHelpers, FilesThatAreNoFilesAreNeverWaitedOn) {
    ScratchDirectory dir;
    ASSERT_EQ(mkfifo("FIFO.CFG", 0644), 0);
    ASSERT_EQ(mkdir("DIR.CFG", 0755), 0);
    std::string bytes = "stale";
    EXPECT_FALSE(ReadFileBytes("FIFO.CFG", bytes));  // no writer: opening it normally would hang
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(ReadFileBytes("DIR.CFG", bytes));
    EXPECT_FALSE(FileExists("FIFO.CFG"));
    EXPECT_FALSE(FileExists("DIR.CFG"));
    std::vector<std::string> lines;
    EXPECT_FALSE(ReadTextLines("FIFO.CFG", 8, lines));
}

// Blanks inside stay. NumberValue would give 0 for the untrimmed "60" because of what follows it.
TEST(TextHelpers, TrimBlanksTakesBlanksAndTabsOffBothEnds) {
    EXPECT_EQ(TrimBlanks(" \t 60 \t"), "60");
    EXPECT_EQ(TrimBlanks("John Smith   "), "John Smith");
    EXPECT_EQ(TrimBlanks("  "), "");
    EXPECT_EQ(TrimBlanks("a b"), "a b");
}

}  // namespace
