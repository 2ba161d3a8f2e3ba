// League games between boards that each keep their own copy and see only the other's
// packets: a whole game played through them, its ends, and packets that must change
// nothing.
#include "league/game_flow.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>

#include "support/random_turn.h"

namespace {

LeagueSettings BoardSettings(uint16_t board, const char* name) {
    LeagueSettings settings;
    settings.League = "Test League";
    settings.Board = board;
    settings.BoardName = name;
    settings.HubBoard = 3;
    return settings;
}

constexpr uint64_t Now = 1'797'000'000;

// Three boards: 1 makes the game, 2 joins it, 3 only sees it announced. Packets go where
// they are addressed (0: every board but the sender) and are taken in the order sent.
struct League {
    std::map<uint16_t, LeagueSettings> Settings = {
        {1, BoardSettings(1, "Sillwick BBS")}, {2, BoardSettings(2, "Harbour")}, {3, BoardSettings(3, "Third")}};
    // An empty optional is a board that holds no game: it has not heard the announcement yet, or
    // it dropped the game once that was taken or withdrawn.
    std::map<uint16_t, std::optional<LeagueGame>> Copy;
    // One entry for each packet a board Applied, oldest first, so back() is what the latest one
    // brought about. Held, Seen and Refused packets add nothing.
    std::map<uint16_t, std::vector<LeagueEffects>> Effects;
    std::deque<Packet> Mail;
    std::vector<Packet> Reports;  // results for the hub's Hall of Fame

    // Results are kept out of Mail, so DeliverAll never hands them to TakeGamePacket; a test reads
    // them from Reports instead.
    void Post(const Packet& packet) {
        if (packet.Kind == PacketKind::Result)
            Reports.push_back(packet);
        else
            Mail.push_back(packet);
    }

    // Only an Applied packet has consequences: its replies go into the mail, the copy is dropped
    // if the effects ask for it, and the effects are kept for the test. For any other outcome the
    // effects are thrown away.
    LeagueTake Deliver(const Packet& packet, uint16_t to) {
        LeagueEffects effects;
        const LeagueTake take = TakeGamePacket(Copy[to], packet, Settings[to], Now, effects);
        if (take.Outcome == TakeOutcome::Applied) {
            for (const Packet& out : effects.Send) Post(out);
            if (effects.Forget) Copy[to].reset();
            Effects[to].push_back(effects);
        }
        return take;
    }

    // Every packet in the mail taken by every board it is for; each must be Applied.
    void DeliverAll() {
        // Taking a packet may post more, so the loop runs until the exchange comes to rest: a join
        // taken by board 1 queues the start packet, and that is delivered before this returns.
        while (!Mail.empty()) {
            const Packet packet = Mail.front();
            Mail.pop_front();
            for (uint16_t board = 1; board <= 3; ++board) {
                // A packet from board 1 to 0 goes to boards 2 and 3, one from 1 to 2 only to 2.
                // The sender is skipped because its own copy is brought up to date before the mail
                // is delivered.
                if (board == packet.Sender || (packet.Recipient != 0 && packet.Recipient != board)) continue;
                const LeagueTake take = Deliver(packet, board);
                // A failed ASSERT returns from DeliverAll only: the rest of the mail stays queued
                // and the calling test goes on to its next line.
                ASSERT_EQ(take.Outcome, TakeOutcome::Applied) << "board " << board << ": " << take.Problem;
            }
        }
    }

    // Needs a game in the copy, as dereferencing an empty optional is undefined; check Copy first
    // where a board may have dropped it.
    LeagueGame& Of(uint16_t board) { return *Copy[board]; }

    // Board 1's caller creates, board 2's joins; everything delivered.
    void Start(int32_t wager = 10) {
        // The announcement skips its sender, so board 1's copy is set by hand. It must be there
        // before the join arrives, or the join would be answered with a refusal and not with the
        // start.
        LeagueGame game = NewLeagueGame(Settings[1], "Ann Lee", wager, NewLeagueGameId(1));
        Post(AnnouncePacket(game, Settings[1], Now));
        Copy[1] = game;
        DeliverAll();
        ASSERT_TRUE(Copy[2] && Copy[3]);
        Post(JoinPacket(Of(2), Settings[2], "Bob Ray", Now));
        DeliverAll();
    }

    uint16_t BoardToAct() const {
        // Board 1's copy speaks for both, which holds only once the mail is delivered. Anything
        // but player 1 is read as board 2, so ask only while the game is being played.
        const LeagueGame& game = *Copy.at(1);
        return PlayerToAct(game.Game.State) == 1 ? 1 : 2;
    }

    // The board's caller plays a turn: the packet, and the game as his board saved it.
    Packet PlayTurn(uint16_t board, std::mt19937& random, bool doubling = false, bool forfeiting = false) {
        // A reference, because TurnPacket moves this very copy on to the position after the turn;
        // the other board gets there by taking the packet.
        LeagueGame& game = Of(board);
        const Side mover = game.LocalSide == 1 ? Side::Player1 : Side::Player2;
        // The dice come from the league game and not from random, which only chooses how they are
        // played.
        const std::optional<Dice> dice = LeagueRoll(game);
        EXPECT_TRUE(dice);
        LeagueTurn turn;
        // A pending offer is answered inside the turn with the reply that keeps the game going.
        // The replies that end it go through AnswerPacket instead.
        if (game.Game.DoublePending == 1) turn.Answer = LeagueTurn::DoubleTaken;
        if (game.Game.State == ForfeitOfferedState(Opponent(mover))) turn.Answer = LeagueTurn::ForfeitRefused;
        turn.Doubled = doubling;
        turn.Forfeiting = forfeiting;
        turn.Note = {"Hello from " + Settings[board].BoardName, "", ""};
        // RandomTurn works on a copy of the board, so the saved position is still the one before
        // the turn when PlayLeagueTurn plays the chosen moves from it.
        Board board_ = game.Game.Board;
        turn.Moves = RandomTurn(board_, mover, dice->Die1, dice->Die2, random);
        const PlayedLeagueTurn played = PlayLeagueTurn(game.Game, mover, *dice, turn);
        EXPECT_EQ(played.Problem, "");
        const std::optional<Packet> packet = TurnPacket(game, Settings[board], turn, played.Save, Now);
        EXPECT_TRUE(packet);
        return packet.value_or(Packet{});
    }
};

// Holds only with the mail delivered, since a queued turn has changed its sender's copy alone. Of
// the chain only NextDraw is compared: other parts, such as TheirCommitment, are seen from each
// board's own side.
void ExpectSameGame(League& league) {
    EXPECT_EQ(PackGame(league.Of(1).Game), PackGame(league.Of(2).Game));
    EXPECT_EQ(league.Of(1).Chain.NextDraw, league.Of(2).Chain.NextDraw);
}

TEST(LeagueGame, TwoBoardsPlayAWholeGameThroughPacketsAndEndWithTheSameResult) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        League league;
        league.Start(10);
        ASSERT_TRUE(league.Copy[1] && league.Copy[2]) << seed;
        EXPECT_FALSE(league.Copy[3]) << "the taken game leaves the other boards' lists";
        EXPECT_EQ(league.Of(1).Phase, LeaguePhase::Playing);
        EXPECT_EQ(league.Of(2).Phase, LeaguePhase::Playing);
        EXPECT_EQ(league.Of(1).FirstMover, league.Of(2).FirstMover);
        EXPECT_EQ(league.Of(2).Game.Player2, "Bob Ray");
        EXPECT_EQ(LeaguePlayerName(league.Of(2), Side::Player1), "Ann Lee@Sillwick BBS");
        ExpectSameGame(league);
        int turns = 0;
        bool doubled = false;
        // The cap turns a game that never ends into a failed check of the phase below, not a test
        // that hangs.
        while (league.Of(1).Phase == LeaguePhase::Playing && turns < 500) {
            const uint16_t mover = league.BoardToAct();
            // Each player doubles once, early, and the other takes it.
            const Side side = mover == 1 ? Side::Player1 : Side::Player2;
            // MayDouble is asked first because a turn that doubles without the right to is
            // refused.
            const bool doubling = (turns == 4 || turns == 5) && MayDouble(league.Of(mover).Game.CubeOwner, side);
            doubled = doubled || doubling;
            league.Post(league.PlayTurn(mover, random, doubling));
            league.DeliverAll();
            ExpectSameGame(league);
            ++turns;
        }
        ASSERT_EQ(league.Of(1).Phase, LeaguePhase::Ended) << seed;
        ASSERT_EQ(league.Of(2).Phase, LeaguePhase::Ended) << seed;
        // Without this, a game in which nobody could double on turns 4 and 5 would pass and leave
        // the cube untried.
        EXPECT_TRUE(doubled) << seed;
        EXPECT_GE(league.Of(1).Game.CubeValue, 2) << seed;
        // The board that took the winning turn settles its player: the same result, the
        // same game, as the winner's board saved it.
        const GameRecord& saved = league.Of(1).Game;
        const int winner = saved.State == Player1Won ? 1 : 2;
        const uint16_t loserBoard = winner == 1 ? 2 : 1;
        ASSERT_FALSE(league.Effects[loserBoard].empty());
        // The winning turn was the last packet this board Applied, so its newest effects are the
        // settlement.
        const LeagueEffects& ended = league.Effects[loserBoard].back();
        EXPECT_TRUE(ended.Settle);
        EXPECT_EQ(ended.Result.WinningSide, winner);
        // Wager already includes the doubles, so the stake won equals it with no further
        // multiplying by the cube.
        EXPECT_EQ(StakeWon(ended.Ended, ended.Result), saved.Wager);
    }
}

// Both endings share one body: the first turn offers a double or a forfeit, and AnswerPacket on
// the other side closes the game. The answerer gets ended and result when it makes the packet, the
// offerer when it takes it, and the two must agree.
TEST(LeagueGame, ADoubleRefusedOrAForfeitAcceptedEndsTheGameOnBothBoardsAlike) {
    for (const PacketKind answer : {PacketKind::DoubleAnswer, PacketKind::ForfeitAnswer}) {
        std::mt19937 random(7);
        League league;
        league.Start(12);
        const uint16_t offerer = league.BoardToAct();
        const uint16_t answerer = offerer == 1 ? 2 : 1;
        const bool doubling = answer == PacketKind::DoubleAnswer;
        league.Post(league.PlayTurn(offerer, random, doubling, !doubling));
        league.DeliverAll();
        ExpectSameGame(league);
        GameRecord ended;
        GameResult result;
        // The wrong answer for what is pending is no answer at all.
        const PacketKind wrong = doubling ? PacketKind::ForfeitAnswer : PacketKind::DoubleAnswer;
        // Tried while the offer is still pending. It must leave the copy alone too, as the right
        // answer is made from the same copy next.
        EXPECT_FALSE(AnswerPacket(league.Of(answerer), league.Settings[answerer], wrong, Now, ended, result));
        const std::optional<Packet> packet =
            AnswerPacket(league.Of(answerer), league.Settings[answerer], answer, Now, ended, result);
        ASSERT_TRUE(packet);
        league.Post(*packet);
        league.DeliverAll();
        const LeagueEffects& seen = league.Effects[offerer].back();
        ASSERT_TRUE(seen.Settle);
        EXPECT_EQ(seen.Result.WinningSide, result.WinningSide);
        EXPECT_EQ(seen.Result.Forfeit, !doubling);
        EXPECT_EQ(PackGame(seen.Ended), PackGame(ended));
        // A refused double loses the stake before it; a forfeit the stake at hand.
        EXPECT_EQ(ended.Wager, 12);
        const int answererSide = league.Of(answerer).LocalSide;
        // Sides are 1 and 2, so 3 - side is the other one: when player 2 refuses the double, 3 - 2
        // = 1 wins. Accepting a forfeit makes the answerer the winner.
        EXPECT_EQ(result.WinningSide, doubling ? 3 - answererSide : answererSide);
        ExpectSameGame(league);
        EXPECT_EQ(league.Of(1).Phase, LeaguePhase::Ended);
        // The board whose player won by the other's refusal reports the win to the hub;
        // an accepted forfeit is reported by the answerer's own board, as it sends it.
        ASSERT_EQ(league.Reports.size(), doubling ? 1u : 0u);
        if (doubling) {
            ReportedResult reported;
            ASSERT_EQ(ReadResultReport(league.Reports[0], reported), "");
            EXPECT_EQ(reported.Winner, result.WinningSide);
            EXPECT_EQ(reported.Stake, 12);
            EXPECT_EQ(reported.Player[0], "Ann Lee@Sillwick BBS");
            EXPECT_EQ(reported.Player[1], "Bob Ray@Harbour");
            // Only the winner's board may report it.
            Packet forged = league.Reports[0];
            // The offerer won, so this names the loser's board as the sender. The body is
            // unchanged, which leaves the sender as the only ground for refusal.
            forged.Sender = offerer == 1 ? 2 : 1;
            EXPECT_NE(ReadResultReport(forged, reported), "");
        }
    }
}

// Every packet here bears the same time, so the test shows who may claim and what a claim settles,
// not the counting of idle days.
TEST(LeagueGame, ABoardSilentPastTheIdleLimitLosesAtTheStakeAtHand) {
    std::mt19937 random(9);
    League league;
    league.Start(10);
    // A turn and a double: the stake at hand is 20, and the doubler's opponent to answer.
    const uint16_t doubler = league.BoardToAct();
    const uint16_t silent = doubler == 1 ? 2 : 1;
    league.Post(league.PlayTurn(doubler, random, true));
    league.DeliverAll();
    GameRecord ended;
    GameResult result;
    EXPECT_FALSE(ClaimPacket(league.Of(silent), league.Settings[silent], Now, ended, result))
        << "a board cannot claim a game that waits on its own player";
    // The silent board's turn, made but lost in the mail, crosses the claim.
    LeagueGame silentCopy = league.Of(silent);
    // PlayTurn moves the silent board's copy on, so the one saved above is put back afterwards.
    // The board then meets the claim as if it had not moved, while this packet is held aside,
    // unposted.
    const Packet late = league.PlayTurn(silent, random);
    league.Copy[silent] = silentCopy;
    const std::optional<Packet> claim =
        ClaimPacket(league.Of(doubler), league.Settings[doubler], Now, ended, result);
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->Kind, PacketKind::Claim);
    EXPECT_EQ(result.WinningSide, league.Of(doubler).LocalSide);
    EXPECT_TRUE(result.Forfeit);
    // The double is unanswered, yet the claim settles at 20, twice the starting 10; a refused
    // double would have settled at 10.
    EXPECT_EQ(ended.Wager, 20);
    league.Post(*claim);
    league.DeliverAll();
    const LeagueEffects& seen = league.Effects[silent].back();
    ASSERT_TRUE(seen.Settle);
    EXPECT_EQ(seen.Result.WinningSide, result.WinningSide);
    EXPECT_EQ(PackGame(seen.Ended), PackGame(ended));
    ExpectSameGame(league);
    EXPECT_EQ(league.Of(silent).Phase, LeaguePhase::Ended);
    EXPECT_EQ(league.Deliver(late, doubler).Outcome, TakeOutcome::Seen) << "the late turn comes after the end";
}

TEST(LeagueGame, AResendRequestAsksForThePacketAfterTheLastOneTaken) {
    League league;
    league.Start();
    const Packet ask = ResendRequest(league.Of(2), league.Settings[2], Now);
    EXPECT_EQ(ask.Recipient, 1);
    // The request is not one of the game's numbered packets, so it carries 0 and takes no place in
    // the sequence it asks about.
    EXPECT_EQ(ask.Number, 0u);
    EXPECT_EQ(ResendFrom(ask), league.Of(2).Taken + 1);
    // Start leaves the mail empty, so a default packet is read here: one that is no resend request
    // gives 0.
    EXPECT_EQ(ResendFrom(league.Mail.empty() ? Packet{} : league.Mail.front()), 0u);
}

TEST(LeagueGame, APacketThatIsWrongChangesNothingAndOneSeenBeforeIsPassedOver) {
    std::mt19937 random(3);
    League league;
    league.Start();
    const uint16_t mover = league.BoardToAct(), other = mover == 1 ? 2 : 1;
    const Packet honest = league.PlayTurn(mover, random);
    const LeagueGameBytes before = PackLeagueGame(league.Of(other));
    // If the board last took number n, the honest packet is n + 1: adding one gives n + 2, held
    // because of the gap, and taking one off gives n, already seen. In the body, size() - 33 steps
    // back over the last 32 bytes to the byte just before them.
    struct Case {
        const char* What;
        std::function<void(Packet&)> Spoil;
        TakeOutcome Outcome;
    } cases[] = {
        {"a number two ahead: held", [](Packet& p) { p.Number += 1; }, TakeOutcome::Held},
        {"a number taken before: passed over", [](Packet& p) { p.Number -= 1; }, TakeOutcome::Seen},
        {"from a board that does not play", [](Packet& p) { p.Sender = 3; }, TakeOutcome::Refused},
        {"a revealed half changed", [](Packet& p) { p.Body[1] ^= 1; }, TakeOutcome::Refused},
        {"a checker move changed", [](Packet& p) { p.Body[p.Body.size() - 33] ^= 3; }, TakeOutcome::Refused},
        {"the game's digest changed", [](Packet& p) { p.Body.back() ^= 1; }, TakeOutcome::Refused},
        {"cut short", [](Packet& p) { p.Body.pop_back(); }, TakeOutcome::Refused},
        {"a byte too many", [](Packet& p) { p.Body.push_back(0); }, TakeOutcome::Refused},
        {"a double by whoever may not", [](Packet& p) {
             // answer, doubled, forfeiting follow the chain's flags and halves
             const size_t halves = static_cast<size_t>(__builtin_popcount(static_cast<uint8_t>(p.Body[0])));
             // Each set flag bit stands for one half of 32 bytes. With two halves the answer is
             // byte 1 + 64 = 65 and doubled is byte 66.
             p.Body[1 + 32 * halves + 1] = 1;
         },
         TakeOutcome::Refused},
        {"a turn answering a double never offered", [](Packet& p) {
             const size_t halves = static_cast<size_t>(__builtin_popcount(static_cast<uint8_t>(p.Body[0])));
             p.Body[1 + 32 * halves] = LeagueTurn::DoubleTaken;
         },
         TakeOutcome::Refused},
        {"a kind no game has", [](Packet& p) { p.Kind = PacketKind::Note; }, TakeOutcome::Refused},
    };
    for (const Case& c : cases) {
        Packet spoiled = honest;
        c.Spoil(spoiled);
        const LeagueTake take = league.Deliver(spoiled, other);
        EXPECT_EQ(take.Outcome, c.Outcome) << c.What << ": " << take.Problem;
        if (c.Outcome == TakeOutcome::Refused) {
            EXPECT_NE(take.Problem, "") << c.What;
        }
        // Checked after every case, so a change is pinned to the packet that made it. It covers
        // the held packet too: the copy does not store it.
        EXPECT_EQ(PackLeagueGame(league.Of(other)), before) << c.What;
    }
    // The honest one is taken, once.
    EXPECT_EQ(league.Deliver(honest, other).Outcome, TakeOutcome::Applied);
    const LeagueGameBytes after = PackLeagueGame(league.Of(other));
    EXPECT_EQ(league.Deliver(honest, other).Outcome, TakeOutcome::Seen);
    EXPECT_EQ(PackLeagueGame(league.Of(other)), after);
    ExpectSameGame(league);
}

TEST(LeagueGame, TheSecondBoardToJoinIsRefusedAndGetsItsStakeBackOnce) {
    League league;
    // Built by hand, because Start would have board 2's join answered before board 3 could send
    // its own.
    LeagueGame game = NewLeagueGame(league.Settings[1], "Ann Lee", 25, NewLeagueGameId(1));
    league.Post(AnnouncePacket(game, league.Settings[1], Now));
    league.Copy[1] = game;
    league.DeliverAll();
    // Boards 2 and 3 join at once; board 2's join comes first.
    const Packet join2 = JoinPacket(league.Of(2), league.Settings[2], "Bob Ray", Now);
    const Packet join3 = JoinPacket(league.Of(3), league.Settings[3], "Cy Doe", Now);
    ASSERT_EQ(league.Deliver(join2, 1).Outcome, TakeOutcome::Applied);
    // Applied although this join loses: it is a proper packet, and board 1 deals with it by
    // sending a refusal.
    ASSERT_EQ(league.Deliver(join3, 1).Outcome, TakeOutcome::Applied);
    ASSERT_EQ(league.Mail.size(), 2u);  // the start to all, the refusal to board 3
    // Copied out and delivered one by one, so that the test decides in which order board 3 gets
    // the two.
    const Packet start = league.Mail[0], refusal = league.Mail[1];
    EXPECT_EQ(start.Kind, PacketKind::Start);
    EXPECT_EQ(refusal.Kind, PacketKind::Refuse);
    EXPECT_EQ(refusal.Recipient, 3);
    // Board 3 hears of the start first: its caller's stake comes back, and the refusal
    // after it changes nothing more.
    ASSERT_EQ(league.Deliver(start, 3).Outcome, TakeOutcome::Applied);
    EXPECT_EQ(league.Effects[3].back().Refund, 25);
    EXPECT_EQ(league.Effects[3].back().RefundTo, "Cy Doe");
    EXPECT_FALSE(league.Copy[3]);
    EXPECT_EQ(league.Deliver(refusal, 3).Outcome, TakeOutcome::Seen);
    EXPECT_EQ(league.Effects[3].size(), 2u);  // the announcement's and the start's
    ASSERT_EQ(league.Deliver(start, 2).Outcome, TakeOutcome::Applied);
    EXPECT_EQ(league.Of(2).Phase, LeaguePhase::Playing);
    EXPECT_EQ(league.Effects[2].back().Refund, 0);
    // A join sent again is passed over, not refused: it is the taken one.
    EXPECT_EQ(league.Deliver(join2, 1).Outcome, TakeOutcome::Seen);
}

TEST(LeagueGame, AWithdrawnGameLeavesEveryListAndRefundsAJoinOnTheWay) {
    League league;
    LeagueGame game = NewLeagueGame(league.Settings[1], "Ann Lee", 5, NewLeagueGameId(1));
    league.Post(AnnouncePacket(game, league.Settings[1], Now));
    league.Copy[1] = game;
    league.DeliverAll();
    // Board 2's copy now holds its caller's join although board 1 has not seen the packet, so the
    // withdrawal has a stake of 5 to give back.
    const Packet join = JoinPacket(league.Of(2), league.Settings[2], "Bob Ray", Now);
    league.Post(WithdrawPacket(league.Of(1), league.Settings[1], Now));
    league.DeliverAll();
    EXPECT_FALSE(league.Copy[2]);
    EXPECT_FALSE(league.Copy[3]);
    EXPECT_EQ(league.Effects[2].back().Refund, 5);
    // The join that crossed the withdrawal is refused; the refusal finds nothing to undo.
    league.Copy[1].reset();  // the creator's board has done with the game
    // A join for a game this board no longer holds is still answered, so that the joiner is not
    // left waiting.
    ASSERT_EQ(league.Deliver(join, 1).Outcome, TakeOutcome::Applied);
    ASSERT_EQ(league.Mail.size(), 1u);
    EXPECT_EQ(league.Mail[0].Kind, PacketKind::Refuse);
}

TEST(LeagueGame, AnAnnouncementMustBeItsCreatorsOwn) {
    League league;
    // The id is made for board 2 while the announcement comes from board 1, and a board may
    // announce only under an id of its own.
    LeagueGame game = NewLeagueGame(league.Settings[1], "Ann Lee", 5, NewLeagueGameId(2));
    const Packet forged = AnnouncePacket(game, league.Settings[1], Now);
    EXPECT_EQ(league.Deliver(forged, 2).Outcome, TakeOutcome::Refused);
    LeagueGame zero = NewLeagueGame(league.Settings[1], "Ann Lee", 0, NewLeagueGameId(1));
    EXPECT_EQ(league.Deliver(AnnouncePacket(zero, league.Settings[1], Now), 2).Outcome, TakeOutcome::Refused);
    // ESC [2J clears the screen of an ANSI terminal, so a name holding it would act on the
    // terminal of whoever is shown the game.
    LeagueGame control = NewLeagueGame(league.Settings[1], "Ann\x1b[2J", 5, NewLeagueGameId(1));
    EXPECT_EQ(league.Deliver(AnnouncePacket(control, league.Settings[1], Now), 2).Outcome, TakeOutcome::Refused);
    EXPECT_FALSE(league.Copy[2]);
}

TEST(LeagueGameFile, ACopyReadBackIsTheSameAndADamagedOneIsNamed) {
    std::mt19937 random(11);
    League league;
    league.Start();
    league.Post(league.PlayTurn(league.BoardToAct(), random));
    league.DeliverAll();
    for (uint16_t board : {1, 2}) {
        const LeagueGameBytes bytes = PackLeagueGame(league.Of(board));
        LeagueGame read;
        ASSERT_EQ(UnpackLeagueGame(bytes, read), "");
        EXPECT_EQ(PackLeagueGame(read), bytes);
        // A field that packing left out would be missing from both byte strings above, so this one
        // is compared with the live game as well.
        EXPECT_EQ(read.Chain.TheirCommitment.has_value(), league.Of(board).Chain.TheirCommitment.has_value());
    }
    const LeagueGameBytes good = PackLeagueGame(league.Of(2));
    struct Case {
        const char* What;
        size_t At;
        uint8_t Value;
    } cases[] = {
        {"the magic", LeagueMagicAt, 'X'},
        {"the version", LeagueVersionAt, 2},
        {"the phase", LeaguePhaseAt, 9},
        {"a player 3", LeagueLocalSideAt, 3},
        {"a chain flag of 2", LeagueChainAt + 37, 2},
        {"a game state of 12", StateAt, 12},
        {"a board's name with a control byte", LeagueCreatorNameAt + 1, 7},
    };
    for (const Case& c : cases) {
        LeagueGameBytes bad = good;
        bad[c.At] = c.Value;
        LeagueGame read;
        // The 99 is a marker: still there after a refusal, it shows that no half-read game was
        // written into the target.
        read.Id = 99;
        EXPECT_NE(UnpackLeagueGame(bad, read), "") << c.What;
        EXPECT_EQ(read.Id, 99u) << c.What;
    }
    LeagueGame read;
    EXPECT_NE(UnpackLeagueGame(std::span<const uint8_t>(good.data(), good.size() - 1), read), "");
}

}  // namespace
