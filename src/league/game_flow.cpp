/*
 * Carries a league game between two boards by numbered packets: it builds the packets this board
 * sends and applies those that come in. The creator's copy goes from Open to Playing to Ended, the
 * other board's from Announced through Joining to Playing and Ended. Incoming packets pass through
 * TakeGamePacket, which checks sender and number, runs the matching Take function on a copy, and
 * hands back the new game and its effects only if the packet was applied. Both boards replay each
 * turn with PlayLeagueTurn and compare digests, so their records cannot drift apart unnoticed. The
 * caller carries out the LeagueEffects: refunds, settlements, packets to send.
 */
#include "league/game_flow.h"

#include <sodium.h>

#include "league/keys.h"
#include "play/move_rules.h"

namespace {

// What a packet carries of the rolls: a byte of flags, then each half that is there.
constexpr uint8_t HasReveal = 1, HasCommit = 2, HasAnswer = 4;

void WriteChain(BodyWriter& body, const ChainMessage& message) {
    // An announcement carries only a commitment, so its flags are 2; a join carries a commitment
    // and an answer, 2 + 4 = 6; a start carries only an answer, 4.
    body.U8(static_cast<uint8_t>((message.Reveal ? HasReveal : 0) | (message.Commit ? HasCommit : 0) |
                                 (message.Answer ? HasAnswer : 0)));
    // The halves go out in the order reveal, commit, answer, which has to stay the order of fields
    // in ReadChain: the bytes themselves do not say which half is which.
    for (const auto* half : {&message.Reveal, &message.Commit, &message.Answer})
        if (*half) body.Fixed(**half);
}

ChainMessage ReadChain(BodyReader& body) {
    ChainMessage message;
    const uint8_t flags = body.U8();
    // A flag bit outside the three, such as 8, marks the body as failed, since nothing here knows
    // what bytes would follow it.
    if ((flags & ~(HasReveal | HasCommit | HasAnswer)) != 0) body.Failed = true;
    const std::array<std::pair<uint8_t, std::optional<std::array<uint8_t, 32>>*>, 3> fields = {
        {{HasReveal, &message.Reveal}, {HasCommit, &message.Commit}, {HasAnswer, &message.Answer}}};
    for (const auto& [flag, half] : fields) {
        if ((flags & flag) == 0) continue;
        std::array<uint8_t, 32> bytes{};
        body.Fixed(bytes);
        *half = bytes;
    }
    return message;
}

// Names and notes from another board: none of the bytes a screen would take as control.
bool Printable(const std::string& text) {
    // The cast makes bytes from 128 up count as 128 to 255. Where char is signed they would
    // otherwise be negative, fall below 32 and be refused as control characters.
    for (const char c : text)
        if (static_cast<uint8_t>(c) < 32 || c == 127) return false;
    return true;
}

bool PlayerName(const std::string& name) { return !name.empty() && name != OpenSeat && Printable(name); }

// Both boards hash the packed bytes of the record, so the digests agree only if PackGame gives the
// same bytes on both. TurnPacket sends this digest and TakeTurn compares it with its own.
std::array<uint8_t, 32> GameDigest(const GameRecord& game) {
    SodiumReady();
    const GameRecordBytes bytes = PackGame(game);
    std::array<uint8_t, 32> digest{};
    crypto_generichash(digest.data(), digest.size(), bytes.data(), bytes.size(), nullptr, 0);
    return digest;
}

// Counts the packet in the game's own numbers: the first one a board sends in a game is 1, the
// next 2. Because it changes Sent and LastSent, callers that may still fail run it on a copy or
// only after their last check, so that no number is used up without a packet. A recipient of 0 is
// used where the packet concerns more than one board: the announcement, the start and the
// withdrawal.
Packet GamePacket(LeagueGame& game, const LeagueSettings& settings, PacketKind kind, uint16_t to, uint64_t now) {
    Packet packet;
    packet.Kind = kind;
    packet.Sender = settings.Board;
    packet.Recipient = to;
    packet.League = settings.League;
    packet.GameId = game.Id;
    packet.Number = ++game.Sent;
    packet.Created = now;
    game.LastSent = now;
    return packet;
}

// A packet outside the game's numbers (0): a refusal, a result, a request to send again.
Packet OutsidePacket(PacketKind kind, const LeagueSettings& settings, uint16_t to, uint64_t id, uint64_t now) {
    Packet packet;
    packet.Kind = kind;
    packet.Sender = settings.Board;
    packet.Recipient = to;
    packet.League = settings.League;
    packet.GameId = id;
    packet.Number = 0;
    packet.Created = now;
    return packet;
}

LeagueTake Refused(std::string problem) { return {TakeOutcome::Refused, std::move(problem)}; }

// Anything but 1 counts as player 2. Callers write 3 - LocalSide for the other board's player,
// which turns 1 into 2 and 2 into 1.
Side SideOf(uint8_t number) { return number == 1 ? Side::Player1 : Side::Player2; }

// The game's end on this board: its player settled from ended by result. The copy keeps
// the game won, with the stake as the result counts it, as a won local game does.
void SettleEnd(LeagueGame& game, const GameRecord& ended, const GameResult& result, LeagueEffects& effects) {
    // The effects keep ended with its stake as played, while the game's own copy gets the stake
    // won. Whoever computes the winnings later must start from effects.Ended, or StakeWon would be
    // applied twice.
    effects.Settle = true;
    effects.Ended = ended;
    effects.Result = result;
    game.Game = ended;
    game.Game.State = WonState(SideOf(static_cast<uint8_t>(result.WinningSide)));
    game.Game.Wager = StakeWon(ended, result);
    game.Phase = LeaguePhase::Ended;
}

// --- The packets of a game, one function each. Each works on the copies it is given and
// says why it refuses.

LeagueTake TakeAnnounce(std::optional<LeagueGame>& game, const Packet& packet) {
    // A game already known is left as it is, so a second copy of the announcement cannot reset a
    // game that has moved on.
    if (game) return {TakeOutcome::Seen, {}};
    if (packet.Number != 1) return Refused("an announcement numbered " + std::to_string(packet.Number));
    // NewLeagueGameId puts the creating board's number in the top 16 bits of the id, so the id
    // itself shows who may announce the game. For board 7, GameId >> 48 is 7.
    if (packet.GameId >> 48 != packet.Sender) return Refused("a game announced in another board's name");
    BodyReader body{packet.Body};
    LeagueGame made;
    made.Id = packet.GameId;
    made.CreatorBoard = packet.Sender;
    const std::string creator = body.Text(NameLength);
    const auto wager = static_cast<int32_t>(body.U32());
    made.CreatorBoardName = body.Text(BoardNameMost);
    body.Fixed(made.FirstCommit);
    const ChainMessage chain = ReadChain(body);
    if (!body.AtEnd()) return Refused("no announcement of a game");
    if (!PlayerName(creator) || !IsBoardName(made.CreatorBoardName))
        return Refused("a name no caller or board may have");
    made.Game = NewGameRecord(creator, wager);
    // The stake travels unsigned, so a body holding 0xFFFFFFFF reads as -1 and is turned away here
    // with 0 and the rest below 1.
    if (wager < 1 || !GameIsSound(made.Game)) return Refused("a stake no game may carry");
    if (!chain.Commit || chain.Reveal || chain.Answer) return Refused("an announcement without its first commitment");
    made.Chain = StartRollChain();
    std::optional<Dice> none;
    if (const std::string broken = TakeChainMessage(made.Chain, chain, made.Id, none); !broken.empty())
        return Refused(broken);
    made.Phase = LeaguePhase::Announced;
    // The announcement was the creator's number 1, so the next packet this board applies from
    // there is number 2, a start or a withdrawal.
    made.Taken = 1;
    game = std::move(made);
    return {TakeOutcome::Applied, {}};
}

// The creator's board: the first valid join takes the seat; any other is refused with a
// packet, so that the board that sent it gives its caller's stake back.
LeagueTake TakeJoin(LeagueGame& game, const Packet& packet, const LeagueSettings& settings, uint64_t now,
                    LeagueEffects& effects) {
    if (game.LocalSide != 1) return Refused("a join of a game this board did not make");
    const auto refuse = [&](RefuseReason reason) {
        // Outside the game's numbers: the refused board has none of them.
        Packet refusal = OutsidePacket(PacketKind::Refuse, settings, packet.Sender, game.Id, now);
        BodyWriter body;
        body.U8(static_cast<uint8_t>(reason));
        refusal.Body = body.Bytes;
        effects.Send.push_back(refusal);
        // Applied, though the game stays the same: TakeGamePacket passes effects on only for an
        // applied packet, and the refusal has to be sent.
        return LeagueTake{TakeOutcome::Applied, {}};
    };
    if (game.Phase != LeaguePhase::Open) {
        // The join that won the seat may arrive twice. Its second copy must count as seen, because
        // a refusal would go to the very board that is playing.
        if (packet.Sender == game.JoinerBoard && packet.Number <= game.Taken) return {TakeOutcome::Seen, {}};
        return refuse(game.Phase == LeaguePhase::Ended && game.JoinerBoard == 0 ? RefuseReason::Withdrawn
                                                                               : RefuseReason::Taken);
    }
    if (packet.Number != 1) return Refused("a join numbered " + std::to_string(packet.Number));
    BodyReader body{packet.Body};
    const std::string joiner = body.Text(NameLength);
    const int32_t wager = static_cast<int32_t>(body.U32());
    const std::string boardName = body.Text(BoardNameMost);
    DrawHalf firstAnswer{};
    body.Fixed(firstAnswer);
    const ChainMessage chain = ReadChain(body);
    if (!body.AtEnd()) return Refused("no join of a game");
    if (!PlayerName(joiner) || !IsBoardName(boardName)) return Refused("a name no caller or board may have");
    // A well-formed join that does not fit the game gets a refusal packet, so the caller there has
    // the stake returned. The checks above return Refused instead, and no packet goes out for
    // them.
    if (wager != game.Game.Wager || !chain.Commit || !chain.Answer || chain.Reveal)
        return refuse(RefuseReason::NotAsAnnounced);
    LeagueGame next = game;
    std::optional<Dice> none;
    if (const std::string broken = TakeChainMessage(next.Chain, chain, next.Id, none); !broken.empty())
        return Refused(broken);
    next.JoinerBoard = packet.Sender;
    next.JoinerBoardName = boardName;
    next.FirstAnswer = firstAnswer;
    // The creator's half was fixed by FirstCommit before this answer existed, so neither board
    // could steer the result. The start packet shows the half, and TakeStart then computes the
    // same first mover from the same inputs.
    next.FirstMover = static_cast<uint8_t>(FirstMover(next.Id, next.FirstHalf, firstAnswer));
    next.Game.Player2 = joiner;
    next.Game.State = ToMoveState(SideOf(next.FirstMover));
    next.Phase = LeaguePhase::Playing;
    // The join was the other board's number 1, so its first turn has to be number 2.
    next.Taken = 1;
    next.LastHeard = now;
    Packet start = GamePacket(next, settings, PacketKind::Start, 0, now);
    BodyWriter out;
    // The start goes out with recipient 0, so the body names the board that got the seat. A board
    // that finds another number here drops the game, and returns its caller's stake if it had a
    // join waiting.
    out.U16(next.JoinerBoard);
    out.Text(joiner);
    out.Text(boardName);
    out.Fixed(next.FirstHalf);
    WriteChain(out, NextChainMessage(next.Chain));
    start.Body = out.Bytes;
    effects.Send.push_back(start);
    game = std::move(next);
    return {TakeOutcome::Applied, {}};
}

// Ends the wait of a joining board one way or the other. If the start names this board, the
// creator's half is checked, the first mover worked out and play begins; if it names another, or
// this board has no join waiting, the game is forgotten. The game is replaced only after the last
// check, so a refused start leaves the join waiting.
LeagueTake TakeStart(LeagueGame& game, const Packet& packet, const LeagueSettings& settings, uint64_t now,
                     LeagueEffects& effects) {
    BodyReader body{packet.Body};
    const uint16_t joinerBoard = body.U16();
    const std::string joiner = body.Text(NameLength);
    const std::string boardName = body.Text(BoardNameMost);
    DrawHalf firstHalf{};
    body.Fixed(firstHalf);
    const ChainMessage chain = ReadChain(body);
    if (!body.AtEnd()) return Refused("no start of a game");
    if (joinerBoard != settings.Board || game.Phase != LeaguePhase::Joining) {
        // Another board's caller has the seat: a join of this board's is refused with it.
        if (game.Phase == LeaguePhase::Joining) {
            effects.Refund = game.Game.Wager;
            effects.RefundTo = game.Game.Player2;
        }
        effects.Forget = true;
        return {TakeOutcome::Applied, {}};
    }
    if (joiner != game.Game.Player2 || boardName != settings.BoardName)
        return Refused("the game was started with another player than the one who joined");
    // Without this check the creator could pick a half after seeing FirstAnswer, and with it who
    // moves first.
    if (!RevealMatches(game.FirstCommit, firstHalf)) return Refused("the first move's half is not the one committed to");
    if (!chain.Answer || chain.Commit || chain.Reveal) return Refused("a start without its answer to the first roll");
    LeagueGame next = game;
    std::optional<Dice> none;
    if (const std::string broken = TakeChainMessage(next.Chain, chain, next.Id, none); !broken.empty())
        return Refused(broken);
    next.FirstHalf = firstHalf;
    next.FirstMover = static_cast<uint8_t>(FirstMover(next.Id, firstHalf, next.FirstAnswer));
    next.Game.State = ToMoveState(SideOf(next.FirstMover));
    next.Phase = LeaguePhase::Playing;
    next.LastHeard = now;
    game = std::move(next);
    return {TakeOutcome::Applied, {}};
}

// A refusal has no number in the game, so TakeGamePacket cannot tell a repeated one by counting.
// The phase does it instead: once the join is no longer waiting, no second refund can come from
// here.
LeagueTake TakeRefuse(LeagueGame& game, const LeagueSettings& settings, LeagueEffects& effects) {
    // Only a join still waiting is refused; a refusal that comes after the game started
    // for this board (or after it was refused once) changes nothing.
    if (game.Phase != LeaguePhase::Joining || game.JoinerBoard != settings.Board) return {TakeOutcome::Seen, {}};
    effects.Refund = game.Game.Wager;
    effects.RefundTo = game.Game.Player2;
    effects.Forget = true;
    return {TakeOutcome::Applied, {}};
}

// On a board that had only listed the game this just forgets it. On one whose caller had joined,
// the stake goes back to that caller first, since the join will never be answered by a start.
LeagueTake TakeWithdraw(LeagueGame& game, const Packet& packet, LeagueEffects& effects) {
    if (!packet.Body.empty()) return Refused("no withdrawal of a game");
    if (game.Phase != LeaguePhase::Announced && game.Phase != LeaguePhase::Joining)
        return Refused("a withdrawal of a game that has started");
    if (game.Phase == LeaguePhase::Joining) {
        effects.Refund = game.Game.Wager;
        effects.RefundTo = game.Game.Player2;
    }
    effects.Forget = true;
    return {TakeOutcome::Applied, {}};
}

// Applies a turn of the other board's player without trusting the outcome it states. The roll
// comes from the chain, PlayLeagueTurn replays the moves under the rules, and the resulting record
// must hash to the digest sent. Everything happens on next, so a turn refused at any step leaves
// game as it was.
LeagueTake TakeTurn(LeagueGame& game, const Packet& packet, uint64_t now, LeagueEffects& effects) {
    const Side mover = SideOf(static_cast<uint8_t>(3 - game.LocalSide));
    if (game.Phase != LeaguePhase::Playing || PlayerToAct(game.Game.State) != SideNumber(mover))
        return Refused("a turn of a player whose turn it is not");
    BodyReader body{packet.Body};
    const ChainMessage chain = ReadChain(body);
    LeagueTurn turn;
    turn.Answer = body.U8();
    const uint8_t doubled = body.U8(), forfeiting = body.U8();
    for (std::string& line : turn.Note) line = body.Text(NoteLength);
    const uint8_t count = body.U8();
    // A turn has at most four moves, those of a double. The loop stops at four whatever count
    // says, and a larger count is refused below together with anything left over in the body.
    for (uint8_t i = 0; i < count && i < 4; ++i) {
        const int from = body.U8(), to = body.U8();
        turn.Moves.push_back({from, to});
    }
    std::array<uint8_t, 32> digest{};
    body.Fixed(digest);
    if (!body.AtEnd() || count > 4 || doubled > 1 || forfeiting > 1 || turn.Answer > 2) return Refused("no turn");
    turn.Doubled = doubled == 1;
    turn.Forfeiting = forfeiting == 1;
    for (const std::string& line : turn.Note)
        if (!Printable(line)) return Refused("a note with control characters");
    LeagueGame next = game;
    std::optional<Dice> dice;
    if (const std::string broken = TakeChainMessage(next.Chain, chain, next.Id, dice); !broken.empty())
        return Refused(broken);
    // The dice are settled by the halves both boards gave, so the packet never states them. A turn
    // whose chain message completes no roll leaves nothing to replay the moves with.
    if (!dice) return Refused("a turn that shows no roll");
    const PlayedLeagueTurn played = PlayLeagueTurn(game.Game, mover, *dice, turn);
    if (!played.Problem.empty()) return Refused(played.Problem);
    if (GameDigest(played.Save.Saved) != digest)
        return Refused("the game after the turn is not the one this board makes of it");
    next.LastHeard = now;
    // SettleEnd has to come before the record is stored: it writes its own version into next.Game,
    // which the saved one then replaces, while the phase it sets to Ended stays.
    if (played.Save.Won) SettleEnd(next, played.Save.Played, played.Save.Result, effects);
    // The game as the mover's board saved it, which the digest has shown to be this one.
    next.Game = played.Save.Saved;
    game = std::move(next);
    return {TakeOutcome::Applied, {}};
}

// The other board claims the game: this board's player stayed silent past the idle
// limit (in the other board's reckoning, which stands: a turn of his that crossed the
// claim in the mail comes too late).
LeagueTake TakeClaim(LeagueGame& game, const Packet& packet, uint64_t now, LeagueEffects& effects) {
    if (game.Phase != LeaguePhase::Playing) return Refused("a claim of a game that is not being played");
    BodyReader body{packet.Body};
    const auto stake = static_cast<int32_t>(body.U32());
    if (!body.AtEnd()) return Refused("no claim");
    if (stake < 1 || stake > MaxWagerFor(game.Game)) return Refused("a claim at a stake the game cannot carry");
    const Side claimant = SideOf(static_cast<uint8_t>(3 - game.LocalSide));
    GameRecord ended = game.Game;
    // The claimant's stake counts, not this board's. If this player doubled from 100 to 200 in a
    // turn the claimant had not yet received, the claim says 100 and both boards settle at 100.
    ended.Wager = stake;
    ended.DoublePending = 0;
    LeagueGame next = game;
    next.LastHeard = now;
    // The result is marked the same way as an accepted forfeit, here in favour of the claimant.
    SettleEnd(next, ended, {SideNumber(claimant), true, false, false}, effects);
    game = std::move(next);
    return {TakeOutcome::Applied, {}};
}

// The other board's caller ended the game by an answer: a double refused, a forfeit
// accepted. The same rules as the door's own answers.
LeagueTake TakeAnswer(LeagueGame& game, const Packet& packet, uint64_t now, LeagueEffects& effects) {
    // The player who answers is the other board's, and the record must show that it is his turn to
    // act; an answer sent out of turn is refused before its kind is looked at.
    const Side answerer = SideOf(static_cast<uint8_t>(3 - game.LocalSide));
    if (game.Phase != LeaguePhase::Playing || PlayerToAct(game.Game.State) != SideNumber(answerer))
        return Refused("an answer of a player who has nothing to answer");
    if (!packet.Body.empty()) return Refused("no answer");
    GameRecord ended = game.Game;
    GameResult result;
    if (packet.Kind == PacketKind::DoubleAnswer) {
        if (game.Game.DoublePending != 1) return Refused("a double refused that was never offered");
        // The offer had already doubled the stake in the record, so a refused double goes back to
        // half: offered at 200, the game is lost at 100. AnswerPacket does the same sum on the
        // other board.
        ended.Wager = game.Game.Wager / 2;
        result = {SideNumber(Opponent(answerer)), false, false, false};
    } else {
        if (game.Game.State != ForfeitOfferedState(Opponent(answerer)))
            return Refused("a forfeit accepted that was never offered");
        result = {SideNumber(answerer), true, false, false};
    }
    LeagueGame next = game;
    next.LastHeard = now;
    SettleEnd(next, ended, result, effects);
    game = std::move(next);
    return {TakeOutcome::Applied, {}};
}

}  // namespace

// Makes an id that is unique in practice without asking any other board: the board's number in the
// top 16 bits, random bits below. TakeAnnounce, TakeGamePacket and ReadResultReport read the board
// back with a shift by 48.
uint64_t NewLeagueGameId(uint16_t board) {
    SodiumReady();
    uint64_t low = 0;
    // The low 48 bits random, never all zero: an id of 0 means no game.
    while (low == 0) {
        randombytes_buf(&low, sizeof low);
        low &= (uint64_t{1} << 48) - 1;
    }
    // The board number is widened before the shift; as a 16-bit value it would be promoted only to
    // int, and a shift by 48 would then be undefined.
    return uint64_t{board} << 48 | low;
}

// Sets up the creator's copy. FirstHalf has to stay on this board until the start packet, since
// only its commitment is announced; whoever knew it early could choose an answer that decides the
// first mover.
LeagueGame NewLeagueGame(const LeagueSettings& settings, const std::string& creator, int32_t wager, uint64_t id) {
    LeagueGame game;
    game.Id = id;
    game.Phase = LeaguePhase::Open;
    game.LocalSide = 1;
    game.CreatorBoard = settings.Board;
    game.CreatorBoardName = settings.BoardName;
    game.Game = NewGameRecord(creator, wager);
    game.FirstHalf = NewDrawHalf();
    game.FirstCommit = CommitTo(game.FirstHalf);
    game.Chain = StartRollChain();
    return game;
}

// Writes the fields in just the order TakeAnnounce reads them, and must be the game's first
// packet, because an announcement with a number other than 1 is refused.
Packet AnnouncePacket(LeagueGame& game, const LeagueSettings& settings, uint64_t now) {
    Packet packet = GamePacket(game, settings, PacketKind::Create, 0, now);
    BodyWriter body;
    body.Text(game.Game.Player1);
    body.U32(static_cast<uint32_t>(game.Game.Wager));
    body.Text(game.CreatorBoardName);
    body.Fixed(game.FirstCommit);
    WriteChain(body, NextChainMessage(game.Chain));
    packet.Body = body.Bytes;
    return packet;
}

// Changes the game in place: it becomes this board's as player 2 and waits in Joining. FirstAnswer
// is sent in the clear and also kept, because TakeStart needs it to work out the first mover. The
// stake sent is the announced one, which TakeJoin compares with its own.
Packet JoinPacket(LeagueGame& game, const LeagueSettings& settings, const std::string& joiner, uint64_t now) {
    game.Phase = LeaguePhase::Joining;
    game.LocalSide = 2;
    game.JoinerBoard = settings.Board;
    game.JoinerBoardName = settings.BoardName;
    game.Game.Player2 = joiner;
    game.FirstAnswer = NewDrawHalf();
    Packet packet = GamePacket(game, settings, PacketKind::Join, game.CreatorBoard, now);
    BodyWriter body;
    body.Text(joiner);
    body.U32(static_cast<uint32_t>(game.Game.Wager));
    body.Text(settings.BoardName);
    body.Fixed(game.FirstAnswer);
    WriteChain(body, NextChainMessage(game.Chain));
    packet.Body = body.Bytes;
    return packet;
}

// The body stays empty, as TakeWithdraw demands. The game is kept as Ended with no joiner, which
// is how TakeJoin knows to answer a late join with Withdrawn and not Taken.
Packet WithdrawPacket(LeagueGame& game, const LeagueSettings& settings, uint64_t now) {
    game.Phase = LeaguePhase::Ended;
    return GamePacket(game, settings, PacketKind::Withdraw, 0, now);
}

// Takes the roll from a copy of the chain, so asking again gives the same dice and the game is not
// changed. TurnPacket is what takes the roll from the chain that is kept.
std::optional<Dice> LeagueRoll(const LeagueGame& game) {
    RollChain chain = game.Chain;
    return TakeOwnRoll(chain, game.Id);
}

// Replays one whole turn from the record before it: the answer to a pending offer, a double, the
// moves, then the save. The mover's board runs it in TurnPacket and the other in TakeTurn, so its
// result may depend on nothing but the arguments. On a broken rule it returns early with Problem
// set and Save not filled in.
PlayedLeagueTurn PlayLeagueTurn(const GameRecord& before, Side mover, Dice dice, const LeagueTurn& turn) {
    PlayedLeagueTurn result;
    GameRecord played = before;
    // The answer to what the opponent left pending, as the turn's first screens take it.
    const bool doublePending = before.DoublePending == 1;
    const bool forfeitPending = before.State == ForfeitOfferedState(Opponent(mover));
    // A turn played at all means the game went on, so a pending double must have been taken and a
    // pending forfeit refused. The answers that end the game instead travel in packets of their
    // own.
    const uint8_t expected = doublePending    ? LeagueTurn::DoubleTaken
                             : forfeitPending ? LeagueTurn::ForfeitRefused
                                              : LeagueTurn::Nothing;
    if (turn.Answer != expected) {
        result.Problem = "the turn does not answer what the opponent left pending";
        return result;
    }
    played.DoublePending = 0;
    // The cube's holder is brought up to date first, because MayDouble just below judges by it.
    played.CubeOwner = CubeHolder(played.CubeValue, played.CubeOwner);
    played.Note = turn.Note;
    if (turn.Doubled) {
        if (!MayDouble(played.CubeOwner, mover) || played.CubeValue >= MaxCubeValue) {
            result.Problem = "a double by a player who may not double";
            return result;
        }
        DoubleStake(played, mover);
    }
    played.State = MovingState(mover);
    const TurnReplay replay = ReplayTurn(played.Board, mover, dice.Die1, dice.Die2, turn.Moves);
    if (!replay.Problem.empty()) {
        result.Problem = replay.Problem;
        return result;
    }
    played.Board = replay.After;
    // The move phase's own count: one past the moves made when it stopped for want of a
    // legal move, the moves made when it ran its course or the last checker went off.
    const size_t full = dice.Die1 == dice.Die2 ? 4 : 2;
    // With a roll of 3-5 and one move made, full is 2 and checkers remain, so cannotMove is true
    // and moveIndex is 1 + 1 = 2. With 4-4 and four moves it is false and the index 4. If the last
    // checker goes off on the first move of 6-1, it is false and the index 1.
    const bool cannotMove = turn.Moves.size() < full && BorneOff(played.Board, mover) != CheckersPerSide;
    const int moveIndex = static_cast<int>(turn.Moves.size()) + (cannotMove ? 1 : 0);
    result.Save = SaveOfTurn(played, {mover, static_cast<uint8_t>(dice.Die1), static_cast<uint8_t>(dice.Die2),
                                      moveIndex, cannotMove, turn.Forfeiting});
    return result;
}

// Turns a turn just played on this board into its packet, or returns nothing and leaves game
// untouched if the league's rules do not lead to the same save. The board that receives it makes
// the same comparison by digest, so a mismatch is caught here before a packet number is spent.
std::optional<Packet> TurnPacket(LeagueGame& game, const LeagueSettings& settings, const LeagueTurn& turn,
                                 const TurnSave& save, uint64_t now) {
    const Side mover = SideOf(game.LocalSide);
    const std::optional<Dice> dice = LeagueRoll(game);
    if (game.Phase != LeaguePhase::Playing || !dice) return std::nullopt;
    const PlayedLeagueTurn played = PlayLeagueTurn(game.Game, mover, *dice, turn);
    if (!played.Problem.empty() || PackGame(played.Save.Saved) != PackGame(save.Saved)) return std::nullopt;
    LeagueGame next = game;
    // LeagueRoll above only looked at the roll; this takes it from the chain that will be kept,
    // before NextChainMessage makes the message for the packet.
    TakeOwnRoll(next.Chain, next.Id);
    Packet packet = GamePacket(next, settings, PacketKind::Turn, OtherBoard(next), now);
    BodyWriter body;
    WriteChain(body, NextChainMessage(next.Chain));
    body.U8(turn.Answer);
    body.U8(turn.Doubled ? 1 : 0);
    body.U8(turn.Forfeiting ? 1 : 0);
    for (const std::string& line : turn.Note) body.Text(line);
    body.U8(static_cast<uint8_t>(turn.Moves.size()));
    for (const PlayedMove& move : turn.Moves) {
        body.U8(static_cast<uint8_t>(move.From));
        body.U8(static_cast<uint8_t>(move.To));
    }
    body.Fixed(GameDigest(save.Saved));
    packet.Body = body.Bytes;
    next.Game = save.Saved;
    // Only the phase is set for a won game, as the caller already has the finished turn in save.
    if (save.Won) next.Phase = LeaguePhase::Ended;
    game = std::move(next);
    return packet;
}

// Ends the game by this board's answer, under the same conditions TakeAnswer checks on the other
// side. ended can be overwritten even when nothing is returned, so the caller may use it and
// result only if there is a packet. The packet has no body: its kind and the record say
// everything.
std::optional<Packet> AnswerPacket(LeagueGame& game, const LeagueSettings& settings, PacketKind answer,
                                   uint64_t now, GameRecord& ended, GameResult& result) {
    const Side answerer = SideOf(game.LocalSide);
    if (game.Phase != LeaguePhase::Playing || PlayerToAct(game.Game.State) != SideNumber(answerer))
        return std::nullopt;
    ended = game.Game;
    if (answer == PacketKind::DoubleAnswer && game.Game.DoublePending == 1) {
        ended.Wager = game.Game.Wager / 2;
        result = {SideNumber(Opponent(answerer)), false, false, false};
    } else if (answer == PacketKind::ForfeitAnswer && game.Game.State == ForfeitOfferedState(Opponent(answerer))) {
        result = {SideNumber(answerer), true, false, false};
    } else {
        return std::nullopt;
    }
    Packet packet = GamePacket(game, settings, answer, OtherBoard(game), now);
    // These effects are dropped because the caller gets the same facts through ended and result.
    LeagueEffects unused;
    SettleEnd(game, ended, result, unused);
    return packet;
}

// Sorts an incoming packet into applied, seen, held or refused. Joins and refusals are judged by
// phase; other packets of a known game must come from one of its two boards and in unbroken order.
// The Take functions get copies of the game and its effects, and both are handed over together at
// the end, so a packet that is not applied changes neither.
LeagueTake TakeGamePacket(std::optional<LeagueGame>& game, const Packet& packet, const LeagueSettings& settings,
                          uint64_t now, LeagueEffects& effects) {
    if (packet.GameId == 0) return Refused("a game packet about no game");
    if (packet.Kind == PacketKind::Create) return TakeAnnounce(game, packet);
    if (!game) {
        // A game taken or withdrawn before its announcement came: its id is kept as ended,
        // so that the announcement, when it comes, lists nothing.
        if (packet.Kind == PacketKind::Start || packet.Kind == PacketKind::Withdraw) {
            effects = {};
            effects.Forget = true;
            return {TakeOutcome::Applied, {}};
        }
        if (packet.Kind == PacketKind::Refuse) return {TakeOutcome::Seen, {}};
        if (packet.Kind != PacketKind::Join) return Refused("a packet of a game this board does not have");
        if (packet.GameId >> 48 != settings.Board) return Refused("a join of a game this board did not make");
        // A join of a game this board no longer has is refused, so the joining board gives
        // its caller's stake back.
        LeagueGame gone;
        gone.Id = packet.GameId;
        gone.LocalSide = 1;
        gone.Phase = LeaguePhase::Ended;
        return TakeJoin(gone, packet, settings, now, effects);
    }
    LeagueGame next = *game;
    LeagueEffects made;
    LeagueTake take;
    if (packet.Kind == PacketKind::Join) {
        take = TakeJoin(next, packet, settings, now, made);
    } else if (packet.Kind == PacketKind::Refuse) {
        if (packet.Sender != next.CreatorBoard) return Refused("a refusal from a board that did not make the game");
        take = TakeRefuse(next, settings, made);
    } else {
        const bool fromCreator = packet.Sender == next.CreatorBoard;
        // JoinerBoard is 0 until somebody has the seat, so a sender of 0 must not be allowed to
        // match it.
        if (!fromCreator && (next.JoinerBoard == 0 || packet.Sender != next.JoinerBoard))
            return Refused("a packet from a board that does not play the game");
        if (packet.Number <= next.Taken) return {TakeOutcome::Seen, {}};
        // The game is over here (a claim crossed a turn in the mail, say): what comes
        // after its end comes too late, and changes nothing.
        if (next.Phase == LeaguePhase::Ended) return {TakeOutcome::Seen, {}};
        // With Taken at 3, packet 3 is a repeat and counts as seen, 4 is applied, and 5 is held
        // until 4 has come. ResendRequest asks for what is lacking.
        if (packet.Number > next.Taken + 1) return {TakeOutcome::Held, {}};
        switch (packet.Kind) {
            case PacketKind::Start:
                take = fromCreator ? TakeStart(next, packet, settings, now, made) : Refused("a start from the joiner");
                break;
            case PacketKind::Withdraw:
                take = fromCreator ? TakeWithdraw(next, packet, made) : Refused("a withdrawal from the joiner");
                break;
            case PacketKind::Turn: take = TakeTurn(next, packet, now, made); break;
            case PacketKind::DoubleAnswer:
            case PacketKind::ForfeitAnswer: take = TakeAnswer(next, packet, now, made); break;
            case PacketKind::Claim: take = TakeClaim(next, packet, now, made); break;
            default: return Refused("a packet of a kind no game has");
        }
        // The number moves on only when the packet was applied, so after a refused packet the same
        // number is still the one expected.
        if (take.Outcome == TakeOutcome::Applied) next.Taken = packet.Number;
    }
    if (take.Outcome != TakeOutcome::Applied) return take;
    // A win of this board's player goes to the hub's Hall of Fame.
    if (made.Settle && made.Result.WinningSide == next.LocalSide)
        made.Send.push_back(ResultReport(next, settings, made.Ended, made.Result, now));
    game = std::move(next);
    effects = std::move(made);
    return take;
}

// A waiting join always depends on the creator's board. In play it depends on whose turn it is:
// with LocalSide 1 this board waits while player 2 is to act. An open game with no joiner waits on
// nobody in particular and gives false.
bool WaitsOnOtherBoard(const LeagueGame& game) {
    if (game.Phase == LeaguePhase::Joining) return true;
    return game.Phase == LeaguePhase::Playing && PlayerToAct(game.Game.State) == 3 - game.LocalSide;
}

// Claims the game for this board's player because the other one stays silent. It checks only that
// the other player is to act; now is just stamped on the packet, so the caller decides when the
// idle limit has passed. As in AnswerPacket, ended and result count only when a packet is
// returned.
std::optional<Packet> ClaimPacket(LeagueGame& game, const LeagueSettings& settings, uint64_t now,
                                  GameRecord& ended, GameResult& result) {
    // WaitsOnOtherBoard is also true for a waiting join, which has no play to claim yet, so the
    // phase is tested as well.
    if (game.Phase != LeaguePhase::Playing || !WaitsOnOtherBoard(game)) return std::nullopt;
    ended = game.Game;
    ended.DoublePending = 0;
    result = {game.LocalSide, true, false, false};
    Packet packet = GamePacket(game, settings, PacketKind::Claim, OtherBoard(game), now);
    BodyWriter body;
    // The stake goes along because the other board may already have a later turn in its record;
    // TakeClaim settles at this figure.
    body.U32(static_cast<uint32_t>(ended.Wager));
    packet.Body = body.Bytes;
    LeagueEffects unused;
    SettleEnd(game, ended, result, unused);
    return packet;
}

// Sends the stake won, not the stake played for, so ended must be the record before SettleEnd put
// the winnings into it. The flags are a sum: a gammon gives 1, a backgammon 2, a forfeit 4.
Packet ResultReport(const LeagueGame& game, const LeagueSettings& settings, const GameRecord& ended,
                    const GameResult& result, uint64_t now) {
    Packet packet = OutsidePacket(PacketKind::Result, settings, settings.HubBoard, game.Id, now);
    BodyWriter body;
    body.Text(ended.Player1);
    body.Text(game.CreatorBoardName);
    body.Text(ended.Player2);
    body.Text(game.JoinerBoardName);
    body.U8(static_cast<uint8_t>(result.WinningSide));
    body.U32(static_cast<uint32_t>(StakeWon(ended, result)));
    body.U8(static_cast<uint8_t>((result.Gammon ? 1 : 0) | (result.Backgammon ? 2 : 0) | (result.Forfeit ? 4 : 0)));
    packet.Body = body.Bytes;
    return packet;
}

std::string ReadResultReport(const Packet& packet, ReportedResult& result) {
    if (packet.Kind != PacketKind::Result || packet.Number != 0 || packet.GameId == 0) return "no result";
    BodyReader body{packet.Body};
    ReportedResult read;
    std::string names[4];
    for (std::string& name : names) name = body.Text(NameLength);
    read.Winner = body.U8();
    read.Stake = static_cast<int32_t>(body.U32());
    const uint8_t flags = body.U8();
    // The highest sum of the three flags is 1 + 2 + 4 = 7, so a larger value has a bit that means
    // nothing here.
    if (!body.AtEnd() || flags > 7 || (read.Winner != 1 && read.Winner != 2) || read.Stake < 1) return "no result";
    if (!PlayerName(names[0]) || !PlayerName(names[2]) || !IsBoardName(names[1]) || !IsBoardName(names[3]))
        return "a result with a name no caller or board may have";
    read.Gammon = (flags & 1) != 0;
    read.Backgammon = (flags & 2) != 0;
    read.Forfeit = (flags & 4) != 0;
    read.Player[0] = names[0] + "@" + names[1];
    read.Player[1] = names[2] + "@" + names[3];
    // Only the winner's board reports: the creator's board for player 1.
    const uint16_t creator = static_cast<uint16_t>(packet.GameId >> 48);
    // The two comparisons must agree. For a game made by board 7, a win of player 1 has to come
    // from board 7, and a win of player 2 must not.
    if ((read.Winner == 1) != (packet.Sender == creator)) return "a result reported by the loser's board";
    // Written only after the last check, so the caller's result is unchanged whenever a problem is
    // returned.
    result = std::move(read);
    return {};
}

// Asks for the packets after the last one applied: with Taken at 4 it asks from 5. The request
// itself has number 0, so it neither fills nor opens a gap in the game's numbers.
Packet ResendRequest(const LeagueGame& game, const LeagueSettings& settings, uint64_t now) {
    Packet packet = OutsidePacket(PacketKind::Resend, settings, OtherBoard(game), game.Id, now);
    BodyWriter body;
    body.U32(game.Taken + 1);
    packet.Body = body.Bytes;
    return packet;
}

// Gives the number to send again from, or 0 for a packet that is no proper request. As a game's
// packets are numbered from 1, 0 cannot be mistaken for one of them.
uint32_t ResendFrom(const Packet& packet) {
    if (packet.Kind != PacketKind::Resend || packet.GameId == 0) return 0;
    BodyReader body{packet.Body};
    const uint32_t from = body.U32();
    return body.AtEnd() ? from : 0;
}
