// The history file: finding or adding the caller, the caller's own record, name rules.
#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "door/session.h"
#include "door/text.h"
#include "records/config.h"
#include "game/program.h"
#include "records/history.h"
#include "support/call.h"
#include "support/records.h"

namespace {

// ResetProgramState comes before the assignment to StartingPoints, so 1000 holds whatever the
// reset does to Config. A record made for a new caller is told apart by those 1000 points.
class History : public ::testing::Test {
protected:
    ScratchDirectory dir;
    void SetUp() override {
        ResetProgramState();
        Config.StartingPoints = 1000;
    }
    // Runs the lookup alone, without a whole call. The result is read from CallerRecordIndex and
    // from the file. It resets nothing, so a test can have several callers arrive one after
    // another.
    void Arrive(const std::string& name) {
        Door.UserName = name;
        FindOrCreateCaller();
    }
};

TEST(PlayerRecordLayout, FieldsAtTheirOffsetsLittleEndian) {
    // The values are chosen to show a lost sign or a wrong byte order: 300 is 0x012C and needs two
    // bytes, low byte 2C first. PlayerBytes takes the points second, while the record holds them
    // after the games played.
    PlayerRecord p{"Ann Lee", 3, -2, 300, -123456, 7};
    const std::string expected = PlayerBytes("Ann Lee", -123456, 3, -2, 300, 7);
    PlayerRecordBytes packed = PackPlayer(p);
    EXPECT_EQ(std::string(packed.begin(), packed.end()), expected);
    PlayerRecord back = UnpackPlayer(packed);
    EXPECT_EQ(back.PlayerName, "Ann Lee");
    EXPECT_EQ(back.Losses, -2);
    EXPECT_EQ(back.GamesPlayed, 300);
    EXPECT_EQ(back.Points, -123456);
    EXPECT_EQ(back.Forfeits, 7);
}

TEST(NamesMatchRule, OnlyWordInitialsMayDifferInCase) {
    // With one more letter it has 39 characters, so the x and y added below stand past the 35 that
    // count and cannot tell two names apart.
    const std::string long39 = "Bartholomew Fenwick Smythe Of Tealbury";  // 38
    struct Case {
        std::string First, Second;
        bool Match;
    } cases[] = {
        {"john smith", "John Smith", true},
        {"John Smith", "John Smith", true},
        {"JOHN SMITH", "John Smith", false},
        {"John  Smith", "John Smith", false},
        {"John Smit", "John Smith", false},
        {long39 + "x", long39 + "y", true},  // past the 35 characters a record keeps
        {long39.substr(0, 35), long39, true},
        {"  ann  o'neil-smith 3rd", "  Ann  O'neil-smith 3rd", true},
        {"ann o'neil", "Ann O'Neil", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        // Asked both ways round, since the stored name and the caller's may stand on either side.
        EXPECT_EQ(NamesMatch(c.First, c.Second), c.Match) << c.First << " / " << c.Second;
        EXPECT_EQ(NamesMatch(c.Second, c.First), c.Match) << c.Second << " / " << c.First;
    }
}

TEST(NamesMatchRule, AgreesWithComparingProperCaseForms) {
    // A fixed seed gives the same 5000 pairs on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // A small alphabet makes equal pairs and word edges frequent. The apostrophe and hyphen are
    // there because a letter after them is not a word initial. Names have 0 to 8 characters, so
    // the cut at 35 is left to the table above.
    const std::string alphabet = " aAbZz'-";
    auto name = [&] {
        std::string text(random() % 9, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        return text;
    };
    // Half the pairs are one name with the case of some letters turned.
    auto turned = [&](std::string text) {
        // Flipping bit 0x20 turns 'a' (0x61) into 'A' (0x41) and back. The isalpha test is needed
        // because the same flip would turn a blank (0x20) into a zero byte.
        for (char& c : text)
            if (random() % 2 && std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(c ^ 0x20);
        return text;
    };
    for (int i = 0; i < 5000; ++i) {
        const std::string a = name(), b = i % 2 ? name() : turned(a);
        EXPECT_EQ(NamesMatch(a, b), ProperCase(a) == ProperCase(b)) << "'" << a << "' / '" << b << "'";
    }
}

TEST_F(History, FirstCallerEverCreatesTheFileInUpperCase) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "JOHN SMITH", 60));
    dir.Write("VORN.CFG", "14\r\n1000\r\n500\r\n");
    // A whole call, from the drop file to quitting, with no history file there beforehand. The
    // name arrives in capitals and is stored as John Smith.
    CallResult call = RunCall({"-S"}, {Caller("c"), Caller("q")});
    ASSERT_TRUE(call.Ended);
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("John Smith", 1000));
    EXPECT_EQ(CallerRecordIndex, 0u);
}

TEST_F(History, ReturningCallersAreFoundNewOnesAdded) {
    struct Case {
        std::vector<std::string> Stored;
        std::string Caller;
        uint32_t Index;
        size_t Records;
    } cases[] = {
        {{"Ann Lee", "john smith"}, "John Smith", 1, 2},  // differs only in word-initial case
        {{"JOHN SMITH"}, "John Smith", 1, 2},             // other letters differ: a new player
        {{"John Smith", "Ann Lee", "John Smith"}, "John Smith", 0, 3},  // the first match wins
        {{}, "John Smith", 0, 1},                                         // an empty file
    };
    for (const Case& c : cases) {
        std::string history;
        // The points 0, 7, 14 tell the stored records apart even where two names are the same, so
        // a swapped or rewritten record shows in the comparison below.
        for (size_t i = 0; i < c.Stored.size(); ++i) history += PlayerBytes(c.Stored[i], static_cast<int32_t>(i) * 7);
        dir.Write("VORNHIST.DAT", history);
        Arrive(c.Caller);
        EXPECT_EQ(CallerRecordIndex, c.Index) << c.Caller;
        const std::string after = dir.Read("VORNHIST.DAT");
        // The size must be right before the substr calls below: a start past the end of the string
        // would throw instead of failing the check.
        ASSERT_EQ(after.size(), c.Records * 48);
        EXPECT_EQ(after.substr(0, history.size()), history);  // nobody else's record changed
        if (c.Records > c.Stored.size()) {
            EXPECT_EQ(after.substr(history.size()), PlayerBytes(c.Caller, 1000));
        }
    }
}

TEST_F(History, ExistingFileFoundWhateverTheCaseOfItsName) {
    dir.Write("vornhist.dat", PlayerBytes("Ann Lee", 5));
    Arrive("Bob Stone");
    // On a file system that tells case apart, a second file in capitals would split the players
    // between two histories.
    EXPECT_FALSE(dir.Has("VORNHIST.DAT"));
    EXPECT_EQ(dir.Read("vornhist.dat"), PlayerBytes("Ann Lee", 5) + PlayerBytes("Bob Stone", 1000));
}

TEST_F(History, NamesLongerThanARecordHoldsFindTheirOwnRecord) {
    const std::string name = "Bartholomew Fenwick Smythe Of Tealbury";
    Arrive(name);
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes(name.substr(0, 35), 1000));
    // Stands for a second call by the same player. The file now holds 35 characters of the name
    // and the caller brings 38, so the lookup must compare no more than the record can keep.
    ResetProgramState();
    Config.StartingPoints = 1000;
    Arrive(name);
    EXPECT_EQ(CallerRecordIndex, 0u);
    EXPECT_EQ(dir.Read("VORNHIST.DAT").size(), 48u);  // not added twice
}

TEST_F(History, EveryPlayerPast256IsAddressed) {
    std::string history;
    // Records 0 to 299, so the newcomer becomes number 300. An index cut to one byte would turn
    // 300 into 44 and 299 into 43.
    for (int i = 0; i < 300; ++i) history += PlayerBytes("Player " + std::to_string(i), i);
    dir.Write("VORNHIST.DAT", history);
    Arrive("Ann Lee");
    ASSERT_EQ(CallerRecordIndex, 300u);
    Arrive("Player 299");
    EXPECT_EQ(CallerRecordIndex, 299u);
    Arrive("Ann Lee");
    ASSERT_TRUE(ReadCallerRecord());
    EXPECT_EQ(Player.PlayerName, "Ann Lee");
    // 1000 starting points less 250 leaves the 750 expected at the end of the file.
    Player.Points -= 250;
    DataChange change;
    EXPECT_TRUE(WritePlayerRecord(change, CallerRecordIndex, Player));
    const std::string after = dir.Read("VORNHIST.DAT");
    EXPECT_EQ(after.substr(0, history.size()), history);  // record 44 (300 mod 256) included
    EXPECT_EQ(after.substr(history.size()), PlayerBytes("Ann Lee", 750));
}

TEST_F(History, APieceOfARecordAtTheEndIsNoPlayerAndIsWrittenOver) {
    const std::string whole = PlayerBytes("Ann Lee", 5) + PlayerBytes("Bob Stone", 6);
    // 96 bytes of whole records and 20 more: 116 / 48 gives 2 players. The new record starts at
    // byte 96, covers the 20 stray bytes and ends the file at 144.
    dir.Write("VORNHIST.DAT", whole + std::string(20, '\x7F'));
    Arrive("Cy Young");
    EXPECT_EQ(CallerRecordIndex, 2u);
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), whole + PlayerBytes("Cy Young", 1000));
}

TEST_F(History, ALengthBytePastTheNameIsReadAsTheWholeField) {
    std::string garbled = PlayerBytes("Ann Lee", 5);
    // A length of 200 cannot be true of a 35-byte field. The name is then the whole field, with
    // whatever follows "Ann Lee" in it, and the points behind it still read as 5.
    garbled[0] = static_cast<char>(200);
    dir.Write("VORNHIST.DAT", garbled);
    PlayerRecord record;
    ASSERT_TRUE(ReadPlayerRecord(0, record));
    EXPECT_EQ(record.PlayerName, garbled.substr(1, 35));
    EXPECT_EQ(record.Points, 5);
    Arrive("Ann Lee");  // not the same name any more: added, the garbled record left as it was
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), garbled + PlayerBytes("Ann Lee", 1000));
}

TEST_F(History, TheCallersRecordGoneMeansNoPointsAndNothingWritten) {
    dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 5) + PlayerBytes("Bob Stone", 6));
    Arrive("Bob Stone");
    // Arrive found Bob at index 1, but the file now ends after record 0, so the index held in
    // memory points past the end.
    dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 5));  // cut short under the door
    EXPECT_FALSE(ReadCallerRecord());
    EXPECT_EQ(Player.Points, 0);
    DataChange change;
    EXPECT_FALSE(WritePlayerRecord(change, 3, Player));  // never past the end with a gap
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 5));
}

}  // namespace
