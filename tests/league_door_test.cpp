// League games through whole calls of the door on two boards.
#include "support/league_boards.h"

namespace {

using LeagueDoor = TwoLeagueBoards;
namespace fs = std::filesystem;

TEST_F(LeagueDoor, TwoCallersOfTwoBoardsCreateJoinAndPlayAGameThroughTheMail) {
    // Ann creates a game at 10 on board 1.
    CallResult call = CallOn(1, "Ann Lee", {"B", "J", "N", "\r", "10\r", "\r", "Q"});
    EXPECT_NE(call.Sent.find("League games (other BBSes)."), std::string::npos);
    EXPECT_NE(call.Sent.find("Your game is announced to every board of the league."), std::string::npos);
    LeagueGame ann = OnlyGame(1);
    EXPECT_EQ(ann.Phase, LeaguePhase::Open);
    EXPECT_EQ(Points(1), 90);
    ASSERT_EQ(Carry(1, 2), 1);

    // Bob sees it on board 2 as Ann Lee@Sillwick BBS and joins.
    call = CallOn(2, "Bob Stone", {"B", "J", "#", "1\r", "\r", "Q"});
    ASSERT_FALSE(call.Snapshots.empty());
    EXPECT_TRUE(ScreenShows(call.Snapshots[0], "Ann Lee@Sillwick BBS vs <OPEN>")) << RowText(call.Snapshots[0], 4);
    EXPECT_EQ(OnlyGame(2).Phase, LeaguePhase::Joining);
    EXPECT_EQ(Points(2), 90);
    ASSERT_EQ(Carry(2, 1), 1);

    // Ann's next call takes the join and starts the game; Bob's takes the start.
    CallOn(1, "Ann Lee", {});
    ASSERT_EQ(Carry(1, 2), 1);
    CallOn(2, "Bob Stone", {});
    ann = OnlyGame(1);
    LeagueGame bob = OnlyGame(2);
    ASSERT_EQ(ann.Phase, LeaguePhase::Playing);
    ASSERT_EQ(bob.Phase, LeaguePhase::Playing);
    EXPECT_EQ(PackGame(ann.Game), PackGame(bob.Game));
    EXPECT_EQ(LeaguePlayerName(ann, Side::Player2), "Bob Stone@Harbour");

    // Turns until the game ends, the mail carried after each; the first to move doubles
    // in his second turn.
    std::mt19937 random(5);
    int turns = 0;
    while (ann.Phase == LeaguePhase::Playing && turns < 400) {
        const uint16_t mover = PlayerToAct(ann.Game.State) == 1 ? 1 : 2;
        const LeagueGame& copy = mover == 1 ? ann : bob;
        const bool doubling = turns == 2 && MayDouble(copy.Game.CubeOwner, mover == 1 ? Side::Player1 : Side::Player2);
        call = CallOn(mover, mover == 1 ? "Ann Lee" : "Bob Stone", TurnKeys(copy, random, doubling));
        ASSERT_NE(call.Sent.find("Your Turn Is Saved..."), std::string::npos) << "turn " << turns;
        // A winning turn of board 2's also reports the win to the hub, board 1.
        const bool won = Games(mover).empty();
        ASSERT_EQ(Carry(mover, mover == 1 ? 2 : 1), won && mover == 2 ? 2 : 1) << "turn " << turns;
        // The other board takes the turn at its next call's start.
        CallOn(mover == 1 ? 2 : 1, mover == 1 ? "Bob Stone" : "Ann Lee", {});
        const std::vector<LeagueGame> a = Games(1), b = Games(2);
        if (a.empty() || b.empty()) break;  // the winner's board has done with it
        ann = a[0];
        bob = b[0];
        ASSERT_EQ(PackGame(ann.Game), PackGame(bob.Game)) << "turn " << turns;
        if (turns == 2) {
            EXPECT_EQ(ann.Game.CubeValue, doubling ? 2 : 0);
        }
        ++turns;
    }
    // One board has done with the game (its player won), the other shows the end until
    // its player has seen it.
    const std::vector<LeagueGame> a = Games(1), b = Games(2);
    ASSERT_EQ(a.size() + b.size(), 1u) << turns;
    const uint16_t loser = a.empty() ? 2 : 1;
    const LeagueGame ended = a.empty() ? b[0] : a[0];
    EXPECT_EQ(ended.Phase, LeaguePhase::Ended);
    // The stake as the game stood (10, doubled with the cube) and as the win counts it
    // (twice that for a gammon): the winner gets both, the loser pays what the win counts,
    // each on his own board, as a local game settles them.
    const int32_t played = 10 * (ended.Game.CubeValue == 0 ? 1 : ended.Game.CubeValue);
    const int32_t counted = ended.Game.Wager;
    EXPECT_GE(counted, played);
    EXPECT_EQ(Points(loser == 1 ? 2 : 1), 90 + played + counted);
    EXPECT_EQ(Points(loser), 90 - counted);
    EXPECT_EQ(ended.Game.CubeValue, 2);
    call = CallOn(loser, loser == 1 ? "Ann Lee" : "Bob Stone", {"B", "T", "1", "\r", "\r", "Q"});
    EXPECT_NE(call.Sent.find("This match is over...You have lost."), std::string::npos);
    EXPECT_TRUE(Games(loser).empty());
    EXPECT_EQ(Read(Dir(loser) + "/LEAGUE.GAM/" + LeagueGameFileName(ended.Id)), "");
}

// Ann withdraws her open game while Bob's join is on its way: her wager comes back at
// once; her board refuses the join, and his comes back when the withdrawal reaches his
// board, once, though the refusal follows it.
TEST_F(LeagueDoor, AJoinThatCrossesAWithdrawalIsRefusedAndItsWagerComesBackOnce) {
    CallOn(1, "Ann Lee", {"B", "J", "N", "\r", "10\r", "\r", "Q"});
    ASSERT_EQ(Carry(1, 2), 1);
    CallOn(2, "Bob Stone", {"B", "J", "1\r", "\r", "Q"});
    EXPECT_EQ(Points(2), 90);
    const CallResult call = CallOn(1, "Ann Lee", {"B", "W", "1\r", "y", "\r", "Q"});
    EXPECT_NE(call.Sent.find("Your game is withdrawn and your wager returned."), std::string::npos);
    EXPECT_EQ(Points(1), 100);
    EXPECT_TRUE(Games(1).empty());
    ASSERT_EQ(Carry(2, 1), 1);   // the join
    CallOn(1, "Ann Lee", {});    // refused at the start of her next call
    ASSERT_EQ(Carry(1, 2), 2);   // the withdrawal and the refusal
    CallOn(2, "Bob Stone", {});
    EXPECT_EQ(Points(2), 100);
    EXPECT_TRUE(Games(2).empty());
    EXPECT_FALSE(fs::exists(Dir(2) + "/LEAGUE.BAD"));
}

// Bob offers to forfeit in his turn; Ann accepts at the start of hers: she wins the
// stake, each board settles its own player, and nothing more is to be played.
TEST_F(LeagueDoor, AForfeitOfferedInATurnAndAcceptedEndsTheGameOnBothBoards) {
    CallOn(1, "Ann Lee", {"B", "J", "N", "\r", "10\r", "\r", "Q"});
    ASSERT_EQ(Carry(1, 2), 1);
    CallOn(2, "Bob Stone", {"B", "J", "1\r", "\r", "Q"});
    ASSERT_EQ(Carry(2, 1), 1);
    CallOn(1, "Ann Lee", {});
    ASSERT_EQ(Carry(1, 2), 1);
    CallOn(2, "Bob Stone", {});
    std::mt19937 random(8);
    if (PlayerToAct(OnlyGame(1).Game.State) == 1) {
        CallOn(1, "Ann Lee", TurnKeys(OnlyGame(1), random));
        ASSERT_EQ(Carry(1, 2), 1);
        CallOn(2, "Bob Stone", {});
    }
    CallOn(2, "Bob Stone", TurnKeys(OnlyGame(2), random, false, true));
    ASSERT_EQ(Carry(2, 1), 1);
    EXPECT_EQ(OnlyGame(2).Game.State, Player2Forfeited);
    const CallResult call = CallOn(1, "Ann Lee", {"B", "T", "1", "\r", "y", "Q"});
    EXPECT_NE(call.Sent.find("Your opponent forfeited the game, Accept (y/N)?"), std::string::npos);
    EXPECT_TRUE(Games(1).empty());  // she has seen her win
    EXPECT_EQ(Points(1), 110);
    ASSERT_EQ(Carry(1, 2), 1);  // the answer (the hub's own report stays with it)
    CallOn(2, "Bob Stone", {});
    const LeagueGame ended = OnlyGame(2);
    EXPECT_EQ(ended.Phase, LeaguePhase::Ended);
    EXPECT_EQ(ended.Game.State, Player1Won);
    EXPECT_EQ(Points(2), 80);
    EXPECT_EQ(Player(2).Forfeits, 1);
    EXPECT_EQ(Player(2).Losses, 1);
    EXPECT_EQ(Player(1).Wins, 1);
}

TEST_F(LeagueDoor, WithoutLeagueCfgTheMainMenuHasNoLeagueKey) {
    fs::remove(Dir(1) + "/LEAGUE.CFG");
    const CallResult call = CallOn(1, "Ann Lee", {"B"});
    EXPECT_EQ(call.Sent.find("League games"), std::string::npos);
    EXPECT_EQ(call.Sent.find("League Menu"), std::string::npos);
}

}  // namespace
