// Packets handed to the mailer through its Binkley-style outbound.
#include <sys/stat.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "league/outbound.h"
#include "support/call.h"

namespace {

// Net and node are four hex digits each: 234 is 00ea and 56 is 0038, giving 00ea0038. The second
// argument is the home zone, so zone 2 gets a directory with its own suffix, and point 42 becomes
// 0000002a under the node's .pnt directory.
TEST(Outbound, FlowFilesAreNamedAsTheMailersLookForThem) {
    struct Case {
        const char* Outbound;
        FtnAddress To;
        const char* Base;
    } cases[] = {
        {"/out", {1, 234, 56, 0}, "/out/00ea0038"},
        {"/out/", {1, 234, 56, 0}, "/out/00ea0038"},
        {"/out", {1, 32767, 32767, 0}, "/out/7fff7fff"},
        {"/out", {1, 234, 56, 7}, "/out/00ea0038.pnt/00000007"},
        {"/out", {2, 5020, 1, 0}, "/out.002/139c0001"},
        {"/out", {2, 5020, 1, 42}, "/out.002/139c0001.pnt/0000002a"},
    };
    for (const Case& c : cases) EXPECT_EQ(FlowFileBase(c.Outbound, 1, c.To), c.Base) << c.Base;
}

class MailerOutbound : public ::testing::Test {
protected:
    ScratchDirectory dir;
    LeagueSettings settings;

    // The relative "out" and dir.Path() + "/out" are the same place, as the scratch directory is
    // the current one during a test. The home address is in zone 1, so mail for zone 1 goes
    // straight into out.
    void SetUp() override {
        ASSERT_EQ(mkdir("out", 0755), 0);
        settings.Outbound = dir.Path() + "/out";
        settings.Address = {1, 234, 56, 0};
    }
};

TEST_F(MailerOutbound, ThePacketIsWrittenWholeAndNamedInTheFlowFile) {
    const FtnAddress hub{1, 234, 1, 0};
    ASSERT_EQ(HandToMailer(settings, hub, "TV0000000A.TVL", "first").Result, Handed::Done);
    // The length is given because the text holds a NUL; a plain literal would stop at "sec" and
    // not show that the packet is written as bytes.
    ASSERT_EQ(HandToMailer(settings, hub, "TV0000000B.TVL", std::string("sec\0nd", 6)).Result, Handed::Done);
    EXPECT_EQ(dir.Read("out/00ea0001.tvp/TV0000000A.TVL"), "first");
    EXPECT_EQ(dir.Read("out/00ea0001.tvp/TV0000000B.TVL"), std::string("sec\0nd", 6));
    EXPECT_EQ(dir.Read("out/00ea0001.flo"),
              "^" + dir.Path() + "/out/00ea0001.tvp/TV0000000A.TVL\n^" + dir.Path() + "/out/00ea0001.tvp/TV0000000B.TVL\n");
    EXPECT_FALSE(dir.Has("out/00ea0001.bsy"));  // the flag is given back
}

// The mailer deletes each file it has sent: a packet for two boards (the member list,
// a game announced to all) must be a file for each, or the second board never gets it.
TEST_F(MailerOutbound, APacketForTwoBoardsIsAFileForEach) {
    ASSERT_EQ(HandToMailer(settings, {1, 234, 2, 0}, "TV00000010.TVL", "to all").Result, Handed::Done);
    ASSERT_EQ(HandToMailer(settings, {1, 234, 3, 0}, "TV00000010.TVL", "to all").Result, Handed::Done);
    EXPECT_EQ(dir.Read("out/00ea0002.flo"), "^" + dir.Path() + "/out/00ea0002.tvp/TV00000010.TVL\n");
    EXPECT_EQ(dir.Read("out/00ea0003.flo"), "^" + dir.Path() + "/out/00ea0003.tvp/TV00000010.TVL\n");
    ASSERT_EQ(unlink("out/00ea0002.tvp/TV00000010.TVL"), 0);  // sent to board 2
    EXPECT_EQ(dir.Read("out/00ea0003.tvp/TV00000010.TVL"), "to all");
}

// Handing over the same name with the same bytes counts as Done, so a caller unsure of an earlier
// attempt can repeat it. Different bytes under that name fail, as FailuresLeaveNoFlowLineAndSayWhy
// shows.
TEST_F(MailerOutbound, ThePacketHandedAgainIsThereOnceAndNamedOnce) {
    const FtnAddress hub{1, 234, 1, 0};
    ASSERT_EQ(HandToMailer(settings, hub, "TV0000000A.TVL", "same").Result, Handed::Done);
    ASSERT_EQ(HandToMailer(settings, hub, "TV0000000A.TVL", "same").Result, Handed::Done);
    EXPECT_EQ(dir.Read("out/00ea0001.flo"), "^" + dir.Path() + "/out/00ea0001.tvp/TV0000000A.TVL\n");
    EXPECT_EQ(dir.Read("out/00ea0001.tvp/TV0000000A.TVL"), "same");
}

TEST_F(MailerOutbound, AnotherZoneAndAPointGetTheirDirectories) {
    settings.Outbound = "out";  // from the current directory: the flow line has the whole path
    // SetUp made only out, so the zone, point and packet directories are created on the way.
    ASSERT_EQ(HandToMailer(settings, {2, 5020, 1, 42}, "TV0000000C.TVL", "zone two").Result, Handed::Done);
    EXPECT_EQ(dir.Read("out.002/139c0001.pnt/0000002a.tvp/TV0000000C.TVL"), "zone two");
    EXPECT_EQ(dir.Read("out.002/139c0001.pnt/0000002a.flo"),
              "^" + dir.Path() + "/out.002/139c0001.pnt/0000002a.tvp/TV0000000C.TVL\n");
}

TEST_F(MailerOutbound, WhileTheMailerIsBusyWithTheBoardNothingChanges) {
    // A .bsy file stands for a mailer at work on this board. Neither packet nor flow line may
    // appear while it is there, and Busy, unlike Failed, tells the caller that a later try can
    // succeed.
    dir.Write("out/00ea0001.bsy", "4711\n");
    dir.Write("out/00ea0001.flo", "^/somewhere/else\n");
    const HandOver handed = HandToMailer(settings, {1, 234, 1, 0}, "TV0000000D.TVL", "later");
    EXPECT_EQ(handed.Result, Handed::Busy);
    EXPECT_FALSE(dir.Has("out/00ea0001.tvp/TV0000000D.TVL"));
    EXPECT_EQ(dir.Read("out/00ea0001.flo"), "^/somewhere/else\n");
    EXPECT_EQ(dir.Read("out/00ea0001.bsy"), "4711\n");  // the mailer's flag stays its own
}

TEST_F(MailerOutbound, FailuresLeaveNoFlowLineAndSayWhy) {
    // A packet of that name already there is never written over, nor named twice.
    ASSERT_EQ(mkdir("out/00ea0001.tvp", 0755), 0);
    dir.Write("out/00ea0001.tvp/TV0000000E.TVL", "older");
    // The flow line must come after the packet is in place: a line written first would have the
    // mailer send the older file under this name.
    HandOver handed = HandToMailer(settings, {1, 234, 1, 0}, "TV0000000E.TVL", "newer");
    EXPECT_EQ(handed.Result, Handed::Failed);
    EXPECT_NE(handed.Problem.find("TV0000000E.TVL: cannot be written"), std::string::npos) << handed.Problem;
    EXPECT_EQ(dir.Read("out/00ea0001.tvp/TV0000000E.TVL"), "older");
    EXPECT_FALSE(dir.Has("out/00ea0001.flo"));
    // The busy flag is given back on failure too; left behind, it would make every later hand-over
    // to this board Busy.
    EXPECT_FALSE(dir.Has("out/00ea0001.bsy"));

    // The outbound itself is not created, unlike the directories below it, so a mistyped setting
    // is reported and does not collect packets that no mailer looks for.
    settings.Outbound = dir.Path() + "/no-such-outbound";
    handed = HandToMailer(settings, {1, 234, 1, 0}, "TV0000000F.TVL", "x");
    EXPECT_EQ(handed.Result, Handed::Failed);
    EXPECT_EQ(handed.Problem, dir.Path() + "/no-such-outbound: the mailer's outbound is not there");
    EXPECT_FALSE(dir.Has("no-such-outbound"));
}

}  // namespace
