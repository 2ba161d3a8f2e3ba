/*
 * Feeds byte strings to DecodeKey and checks the key that comes back, the number of bytes it used
 * and whether it asks for more. Its two flags say whether the terminal sends UTF-8 and whether the
 * wait for further bytes has run out. Some tests call it directly, to see a Partial answer before
 * the timeout. The others go through Keys(), which works as a reader of a terminal would: decode
 * at the front, repeat a Partial with the timeout set, drop the bytes used and go on until none
 * are left.
 */
#include "platform/keydecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Every key the bytes make, decoding to the end (the end standing for a timeout).
std::vector<LocalKey> Keys(std::string bytes, bool utf8 = true) {
    std::vector<LocalKey> keys;
    while (!bytes.empty()) {
        KeyDecode d = DecodeKey(bytes, utf8, false);
        if (d.Match == KeyMatch::Partial) d = DecodeKey(bytes, utf8, true);
        // Each step must use at least one byte: with a length of 0 nothing would be erased and the
        // loop would not end.
        EXPECT_GT(d.Length, 0u);
        // A match that is neither Partial nor Complete gives no key, but its bytes are still
        // dropped.
        if (d.Match == KeyMatch::Complete) keys.push_back(d.Key);
        bytes.erase(0, d.Length);
    }
    return keys;
}

TEST(KeyDecoder, FunctionAndCursorKeysOfEveryTerminal) {
    // Scan is the PC's scan code, 59 to 68 for F1 to F10, whichever of its sequences the terminal
    // sends.
    struct Case {
        const char* Bytes;
        uint8_t Scan;
    } cases[] = {
        {"\x1bOP", 59},   {"\x1b[11~", 59}, {"\x1b[[A", 59},  {"\x1bOQ", 60},   {"\x1b[12~", 60}, {"\x1b[[B", 60},
        {"\x1bOR", 61},   {"\x1b[13~", 61}, {"\x1b[[C", 61},  {"\x1bOS", 62},   {"\x1b[14~", 62}, {"\x1b[[D", 62},
        {"\x1b[15~", 63}, {"\x1b[[E", 63},  {"\x1b[17~", 64}, {"\x1b[18~", 65}, {"\x1b[19~", 66}, {"\x1b[20~", 67},
        {"\x1b[21~", 68}, {"\x1b[A", 72},   {"\x1bOA", 72},   {"\x1b[B", 80},   {"\x1b[D", 75},   {"\x1b[C", 77},
        {"\x1b[H", 71},   {"\x1b[1~", 71},  {"\x1b[7~", 71},  {"\x1b[F", 79},   {"\x1b[4~", 79},  {"\x1b[5~", 73},
        {"\x1b[6~", 81},  {"\x1b[2~", 82},  {"\x1b[3~", 83},
    };
    for (const Case& c : cases) {
        std::string bytes = c.Bytes;
        KeyDecode d = DecodeKey(bytes, true, false);
        // Leaving out the first byte keeps a raw ESC from reaching the terminal with the failure
        // message.
        EXPECT_EQ(d.Match, KeyMatch::Complete) << bytes.substr(1);
        EXPECT_TRUE(d.Key.Extended) << bytes.substr(1);
        EXPECT_EQ(d.Key.Code, c.Scan) << bytes.substr(1);
        EXPECT_EQ(d.Length, bytes.size()) << bytes.substr(1);
        // Every shorter start of it waits for more.
        for (size_t n = 1; n < bytes.size(); ++n)
            EXPECT_EQ(DecodeKey(bytes.substr(0, n), true, false).Match, KeyMatch::Partial) << bytes.substr(1, n);
    }
}

TEST(KeyDecoder, LoneEscapeIsAKeyOnlyAfterTheTimeout) {
    EXPECT_EQ(DecodeKey("\x1b", true, false).Match, KeyMatch::Partial);
    KeyDecode d = DecodeKey("\x1b", true, true);
    EXPECT_EQ(d.Match, KeyMatch::Complete);
    EXPECT_EQ(d.Key.Code, 27);
    EXPECT_FALSE(d.Key.Extended);
    // An unfinished sequence at the timeout gives its bytes as typed.
    auto keys = Keys("\x1b[1");
    // ESC, "[" and "1", although the same bytes could have become Home or F1 had more followed.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Code, 27);
    EXPECT_EQ(keys[1].Code, '[');
}

TEST(KeyDecoder, OrdinaryBytes) {
    auto keys = Keys("aZ\r\x7f\b\x1bq");
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys[0].Code, 'a');
    EXPECT_EQ(keys[2].Code, 13);
    EXPECT_EQ(keys[3].Code, 8);  // a terminal's Backspace comes as the PC's 8
    EXPECT_EQ(keys[4].Code, 8);
    EXPECT_EQ(keys[5].Code, 27);  // ESC followed by a letter: two keys
    EXPECT_EQ(keys[6].Code, 'q');
    for (const LocalKey& k : keys) EXPECT_FALSE(k.Extended);
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    // A cursor key with a modifier, the start of a bracketed paste and an unknown letter after ESC
    // O. Each must go up to its final byte, or its tail would appear as typed keys before x, y or
    // w.
    auto keys = Keys("\x1b[1;5Ax\x1b[200~y\x1bOzw");
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Code, 'x');
    EXPECT_EQ(keys[1].Code, 'y');
    EXPECT_EQ(keys[2].Code, 'w');
}

TEST(KeyDecoder, Utf8CharactersComeBackAsTheirCp437Bytes) {
    auto keys = Keys("\xc3\xa9\xe2\x96\x91\xe2\x82\xac!");  // é, light shade, euro sign (not in CP437)
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Code, 0x82);
    EXPECT_EQ(keys[1].Code, 0xB0);
    EXPECT_EQ(keys[2].Code, '!');
    EXPECT_EQ(DecodeKey("\xc3", true, false).Match, KeyMatch::Partial);
    // A terminal that sends CP437 itself: the bytes stand as they are.
    auto raw = Keys("\x82\xb0", false);
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0].Code, 0x82);
}

TEST(KeyDecoder, GarbageAlwaysMakesProgressAndKeysStillDecodeAfterIt) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(42);
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (int i = 0; i < 64; ++i) bytes += static_cast<char>(random() % 3 == 0 ? 27 : random());
        Keys(bytes);  // asserts progress on every step
        // The garbage may end inside a sequence or a character. After the 0x18 and an F1, the
        // plain k must still come out as the last key.
        auto after = Keys(bytes + "\x18\x1bOPk");
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.back().Code, 'k');
    }
}

}  // namespace
