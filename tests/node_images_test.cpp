// Two nodes of one BBS run the real door at the same time from one data directory, each
// with its own drop file directory, and both callers write a note at once: each screen
// image stays beside its own node's drop file, and each caller gets his own board back.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/call.h"
#include "support/process.h"
#include "support/records.h"

namespace {

namespace fs = std::filesystem;

// The characters of an image's cells, without their attributes.
std::string CharactersOf(const std::string& image) {
    std::string characters;
    for (size_t at = 4; at < image.size(); at += 2) characters += image[at];
    return characters;
}

struct Node {
    std::string Caller, Slot, Opponent;
};

TEST(NodeImages, TwoNotesAtOnceEachPutBackItsOwnBoard) {
    ScratchDirectory dir;
    const Node nodes[2] = {{"Ann Lee", "1", "Bob Stone"}, {"Cy Young", "2", "Dee Park"}};
    dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
    dir.Write("VORNBRD.ANS", "the board picture");
    dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 90) +
                                  PlayerBytes("Cy Young", 90) + PlayerBytes("Dee Park", 90));
    DoorProcess doors[2];
    for (int n = 0; n < 2; ++n) {
        const std::string node = "node" + std::to_string(n + 1);
        fs::create_directory(dir.Path() + "/" + node);
        dir.Write(node + "/DOOR.SYS", DoorSys("COM1:", nodes[n].Caller, 60));
        dir.Write("VORN" + nodes[n].Slot + ".DAT", RunningGame(nodes[n].Caller, nodes[n].Opponent, 1));
        StartDoor(doors[n], {dir.Path(), {"-S"}, {{"TAVORELL_DROPDIR", dir.Path() + "/" + node}}});
    }
    for (int n = 0; n < 2; ++n) {
        DoorProcess& door = doors[n];
        ASSERT_TRUE(door.ReadUntil("Choice: "));
        door.Type("c");
        ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
        door.Type("t");
        ASSERT_TRUE(door.ReadUntil("Play Which Game"));
        door.Type(nodes[n].Slot + "\r");
        ASSERT_TRUE(door.ReadUntil("[N]ote"));
        door.Type("n");
        ASSERT_TRUE(door.ReadUntil("Enter your text"));
    }

    // Both callers are typing their notes now.
    EXPECT_FALSE(dir.Has("Screen.Ans"));
    for (int n = 0; n < 2; ++n) {
        const std::string image = dir.Read("node" + std::to_string(n + 1) + "/Screen.Ans");
        EXPECT_EQ(image.size(), 3638u);
        EXPECT_NE(CharactersOf(image).find(nodes[n].Opponent), std::string::npos);
        EXPECT_EQ(CharactersOf(image).find(nodes[1 - n].Opponent), std::string::npos);
    }
    for (int n = 0; n < 2; ++n) {
        doors[n].Type("Hello\r");
        doors[n].Type("\r");
    }
    for (int n = 0; n < 2; ++n) {
        DoorProcess& door = doors[n];
        ASSERT_TRUE(door.ReadUntil("From: "));
        EXPECT_TRUE(door.Shows(nodes[n].Opponent));
        EXPECT_FALSE(door.Shows(nodes[1 - n].Opponent));
        EXPECT_FALSE(door.Shows("Enter your text"));
        EXPECT_FALSE(dir.Has("node" + std::to_string(n + 1) + "/Screen.Ans"));
        door.HangUp();
    }
    for (DoorProcess& door : doors) {
        const int status = door.Wait();
        EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

}  // namespace
