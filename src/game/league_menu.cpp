/*
 * Runs the league menu and its screens. A choice usually filters the stored games into a list,
 * shows it with numbers, turns the typed number into a pointer into that list, and passes the game
 * as shown to the league change functions, which check that it is still current. Taking a turn
 * copies the game into the shared Game and Turn, where the board drawing and move entry find it,
 * and sends the finished turn back to be saved. Outcomes other than success mostly end in
 * ShowLeagueRefusal. The league's settings must be loaded before the menu opens.
 */
#include "game/league_menu.h"

#include <string>
#include <vector>

#include "door/clock.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "platform/cp437.h"
#include "game/game_lists.h"
#include "game/league_changes.h"
#include "game/open_game.h"
#include "game/program.h"
#include "game/take_turn.h"
#include "game/turn_check.h"
#include "league/hall_of_fame.h"
#include "league/league_games.h"
#include "door/error_log.h"
#include "league/members.h"
#include "play/board_screen.h"
#include "play/move_entry.h"
#include "play/notes.h"
#include "play/turn_state.h"
#include "records/history.h"

namespace {

// Used both to draw the menu and to decide which keys are accepted. A new entry also needs its
// case in LeagueMenu, or its key merely redraws the menu.
constexpr MenuEntry LeagueEntries[] = {
    {11, 'J', " - Join/Create a league game"}, {12, 'T', " - Take your Turn"},
    {13, 'D', " - Display Game."},             {14, 'W', " - Withdraw your open game"},
    {15, 'H', " - League Hall of Fame."},      {16, 'I', " - Instructions."},
    {18, 'Q', " - Back to the Main Menu"},
};

constexpr int RowsPerPage = 15;

void DrawLeagueMenu() {
    DoorClearScreen();
    DoorGotoXY(1, 2);
    DoorWriteColor(0, 14, 0, CenterText("League Play - " + WithoutControlBytes(League.Settings.League), 78), true);
    DoorGotoXY(1, 4);
    DoorWriteColor(0, 15, 0, CenterText("Against the callers of the league's other boards", 78), true);
    DoorGotoXY(5, 7);
    DoorWriteColor(0, 12, 0, RepeatChar(71, '\xCD'), true);
    DoorGotoXY(34, 9);
    DoorWriteColor(1, 15, 0, "League Menu", true);
    DoorWriteColor(0, 0, 0, " ", false);
    for (const MenuEntry& entry : LeagueEntries) DrawMenuEntry(entry);
}

// Keys outside the menu are ignored without a message, so the result is one of the keys in
// LeagueEntries.
char ReadLeagueKey() {
    for (;;) {
        const char key = DoorReadUpperKey();
        for (const MenuEntry& entry : LeagueEntries)
            if (entry.Key == key) return key;
    }
}

void Notice(int foreground, const std::string& message) {
    DoorClearScreen();
    DoorGotoXY(1, 3);
    DoorWriteColor(0, foreground, 0, CenterText(message, 78), true);
    // The wait matters: the menu clears the screen when it is drawn again and would wipe the
    // message at once.
    DoorWaitReturn();
}

// The caller is this board's player of the game.
bool CallersGame(const LeagueGame& game) {
    // With side 0 the choice below would fall to player 2 and could match a caller who merely has
    // the same name as a player elsewhere.
    if (game.LocalSide == 0) return false;
    const std::string& local = game.LocalSide == 1 ? game.Game.Player1 : game.Game.Player2;
    return local == CallerName();
}

// "Ann Lee@Sillwick BBS", or "<OPEN>" for the seat nobody has taken.
std::string SeatShown(const LeagueGame& game, Side side) {
    // The mark for an empty seat is not a name and must not get a board's name attached. Only the
    // second seat can be open, as the creator sits in the first.
    if (side == Side::Player2 && game.Game.Player2 == OpenSeat) return "<OPEN>";
    return LeaguePlayerName(game, side);
}

// A numbered list of games, a page at a time. The answer: Q, N (where offered), or the
// game's number as typed.
std::string ChooseFrom(const char* title, const std::vector<LeagueGame>& games, const char* empty,
                       const char* prompt, void (*writeRow)(const LeagueGame&, int number, int row)) {
    DoorClearScreen();
    DoorWriteColor(0, 15, 0, CenterText(title, 78), true);
    DoorNewLine();
    int row = 0;
    for (size_t i = 0; i < games.size(); ++i) {
        // Tested before a row is written, not after, so a list of exactly 15 games goes straight
        // to the final prompt and the sixteenth game brings up the question.
        if (row == RowsPerPage) {
            DoorNewLine();
            DoorWriteColor(0, 14, 0, std::string(prompt) + " <C>ontinue: ", false);
            const std::string answer = DoorReadLine(' ', true, 2, 0, 14, 0);
            // Any answer but C leaves the list, so a number may also name a game on a page not yet
            // shown.
            if (answer != "C") return answer.empty() ? "Q" : answer;
            DoorClearScreen();
            DoorWriteColor(0, 15, 0, CenterText(title, 78), true);
            DoorNewLine();
            row = 0;
        }
        ++row;
        DoorGotoXY(3, row + 3);
        writeRow(games[i], static_cast<int>(i) + 1, row + 3);
    }
    DoorNewLine();
    // An empty list still goes on to the prompt, because N for a new game has to work there too.
    if (games.empty() && empty != nullptr) {
        DoorWriteColor(0, 15, 0, CenterText(empty, 78), true);
        DoorNewLine();
    }
    DoorWriteColor(0, 14, 0, std::string(prompt) + ": ", false);
    const std::string answer = DoorReadLine(' ', true, 2, 0, 14, 0);
    return answer.empty() ? "Q" : answer;
}

// The game of a number typed, or nothing (told when it is no number of the list).
const LeagueGame* Chosen(const std::string& answer, const std::vector<LeagueGame>& games) {
    if (answer == "Q") return nullptr;
    const int number = TextToInt(answer);
    // The lower bound is tested first, so zero or a negative number never reaches the unsigned
    // conversion. An answer of 3 gives games[2]. The pointer looks into the caller's vector, which
    // must stay alive and unchanged while it is used.
    if (number >= 1 && static_cast<size_t>(number) <= games.size()) return &games[static_cast<size_t>(number) - 1];
    DoorClearScreen();
    DoorGotoXY(1, 3);
    DoorWriteColor(0, 12, 1, CenterText("Invalid Value!", 78), true);
    DoorWaitReturn();
    return nullptr;
}

void WriteOpenRow(const LeagueGame& game, int number, int row) {
    DoorWriteColor(0, 15, 0, (number < 10 ? " " : "") + IntToText(number) + " - ", false);
    // Control bytes are taken out because the name may come from another board and goes straight
    // to the caller's terminal.
    DoorWriteColor(0, 14, 0, WithoutControlBytes(LeaguePlayerName(game, Side::Player1)), false);
    DoorWriteColor(0, 12, 0, " vs ", false);
    // An open game is marked as the caller's own without checking, because the lists that use this
    // row admit open games only when they are his. Announced games get the plain <OPEN>.
    if (game.Phase == LeaguePhase::Joining)
        DoorWriteColor(0, 15, 0, WithoutControlBytes(game.Game.Player2) + " <JOINING>", false);
    else
        DoorWriteColor(0, 15, 0, game.Phase == LeaguePhase::Open ? "<OPEN> (yours)" : "<OPEN>", false);
    DoorGotoXY(67, row);
    DoorWriteColor(1, 15, 0, "Wager:", false);
    DoorWriteColor(0, 14, 0, "  " + IntToText(game.Game.Wager), true);
}

void WriteGameRowOf(const LeagueGame& game, int number, int row) {
    // A game that has not begun has no turn to show, so it gets the open row instead of one with
    // state tags.
    if (game.Phase == LeaguePhase::Open || game.Phase == LeaguePhase::Joining) {
        WriteOpenRow(game, number, row);
        return;
    }
    // WriteGameRow prints the number itself; only the padding for a single digit is added here.
    DoorWriteColor(0, 0, 0, number < 10 ? " " : "", false);
    WriteGameRow(game.Game, number, row, SeatShown(game, Side::Player1), SeatShown(game, Side::Player2));
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. The result is
// a snapshot: a game may change while the caller reads the list, which is why the change functions
// compare the copy again.
std::vector<LeagueGame> GamesWhere(bool (*keep)(const LeagueGame&)) {
    std::vector<LeagueGame> kept;
    for (LeagueGame& game : ListLeagueGames())
        if (keep(game)) kept.push_back(std::move(game));
    return kept;
}

// A failed change shows nothing here. The default covers a game that is gone as well as one that
// has changed.
void ShowLeagueRefusal(ChangeOutcome outcome) {
    switch (outcome) {
        case ChangeOutcome::Made:
        case ChangeOutcome::Failed: return;
        case ChangeOutcome::TooFewPoints: ShowRefusedChange(outcome, 0); return;
        case ChangeOutcome::HasOpponent: Notice(14, "Somebody has joined that game already."); return;
        case ChangeOutcome::NoLongerOpen: Notice(14, "That game is no longer open."); return;
        default: Notice(14, "That game has just changed - look again."); return;
    }
}

void CreateLeague() {
    const int32_t wager = AskWager();
    // A wager of zero means no game is to be made.
    if (wager == 0) return;
    LeagueGame made;
    const ChangeOutcome outcome = CreateLeagueGame(wager, made);
    if (outcome != ChangeOutcome::Made) {
        ShowLeagueRefusal(outcome);
        return;
    }
    Notice(15, "Your game is announced to every board of the league.");
}

void JoinOrCreateLeague() {
    // Read afresh, so the test uses the points on record now. Both joining and creating need at
    // least one point, so this comes before the list.
    ReadCallerRecord();
    if (Player.Points < 1) {
        Notice(14, "You have no points to wager");
        return;
    }
    // Besides the games to be joined, the caller sees his own open game and a join he has under
    // way. They are listed for information and turned down below when chosen.
    const std::vector<LeagueGame> open = GamesWhere([](const LeagueGame& g) {
        return g.Phase == LeaguePhase::Announced || ((g.Phase == LeaguePhase::Open || g.Phase == LeaguePhase::Joining) &&
                                                     CallersGame(g));
    });
    const std::string answer = ChooseFrom("Open League Games", open, "No open league games - start one!",
                                          "  Join Game[1..99], <N>ew Game, <Q>uit?", WriteOpenRow);
    // Has to come before Chosen, which would treat N as a wrong number.
    if (answer == "N") {
        CreateLeague();
        return;
    }
    const LeagueGame* chosen = Chosen(answer, open);
    if (!chosen) return;
    if (chosen->Phase != LeaguePhase::Announced) {
        Notice(14, chosen->Phase == LeaguePhase::Open ? "That is your own game!" : "Your join is on its way already.");
        return;
    }
    // Time has passed in the list, so the points are read again. This check gives an early
    // message; JoinLeagueGame tests the payment once more inside its change.
    ReadCallerRecord();
    if (Player.Points < chosen->Game.Wager) {
        Notice(14, "You do not have enough points to play");
        return;
    }
    LeagueGame joined;
    const ChangeOutcome outcome = JoinLeagueGame(*chosen, joined);
    if (outcome != ChangeOutcome::Made) {
        ShowLeagueRefusal(outcome);
        return;
    }
    Notice(15, "Your join is on its way to " + WithoutControlBytes(chosen->CreatorBoardName) + ".");
}

void WithdrawLeague() {
    // A game leaves the Open phase once it has an opponent, so it no longer appears here.
    const std::vector<LeagueGame> mine =
        GamesWhere([](const LeagueGame& g) { return g.Phase == LeaguePhase::Open && CallersGame(g); });
    const std::string answer = ChooseFrom("Your Open League Games", mine, "You have no open league game.",
                                          "  Withdraw Which Game[1..99, <Q>uit ]?", WriteOpenRow);
    const LeagueGame* chosen = Chosen(answer, mine);
    if (!chosen) return;
    DoorClearScreen();
    DoorNewLine();
    DoorNewLine();
    DoorWriteColor(0, 14, 0, "    Are you sure you want to withdraw it (Y/n)?", false);
    // Any key but N counts as yes.
    if (DoorReadUpperKey() == 'N') return;
    // Somebody may have joined while the question was on the screen; the answer is then
    // HasOpponent and the game stays.
    const ChangeOutcome outcome = WithdrawLeagueGame(*chosen);
    if (outcome == ChangeOutcome::Made)
        Notice(15, "Your game is withdrawn and your wager returned.");
    else
        ShowLeagueRefusal(outcome);
}

void DisplayLeague() {
    // Lists every game being played that this board holds, not just the caller's own.
    const std::vector<LeagueGame> games = GamesWhere([](const LeagueGame& g) { return g.Phase == LeaguePhase::Playing; });
    const std::string answer = ChooseFrom("Current League Games", games, "No league games underway.",
                                          "  Display Which Game[1..99, <Q>uit ]?", WriteGameRowOf);
    const LeagueGame* chosen = Chosen(answer, games);
    if (!chosen) return;
    // The board drawing works from the shared Game and Turn, so both are filled before it runs,
    // replacing what they held.
    Game = chosen->Game;
    Turn.ShownNames = {LeaguePlayerName(*chosen, Side::Player1), LeaguePlayerName(*chosen, Side::Player2)};
    DoorClearScreen();
    DoorShowFile("Vornbrd.Ans");
    DrawBoardScreen(false);
    DoorWaitReturn();
}

// The turn of a league game, as a local game's turn runs, with this board's copy of it
// in place of a slot's file.
void PlayLeagueTurn(const LeagueGame& copy) {
    // TakeLeagueTurn passes only the caller's own games, so side 0 does not occur and anything but
    // 1 means player 2.
    const Side side = copy.LocalSide == 1 ? Side::Player1 : Side::Player2;
    Game = copy.Game;
    // Keeps the game as it was stored, before the answers and moves below alter Game.
    Turn.OnFile = Game;
    Turn.CallerIsPlayer1 = side == Side::Player1;
    // Turn outlives a single turn, so a forfeit offered in an earlier one has to be cleared.
    Turn.Forfeiting = false;
    Turn.ShownNames = {LeaguePlayerName(copy, Side::Player1), LeaguePlayerName(copy, Side::Player2)};
    // Tested ahead of the other phases, since an ended game would otherwise get the notice about
    // waiting for an answer.
    if (copy.Phase == LeaguePhase::Ended) {
        // Seeing the end is what this board has waited for: it then has done with the game.
        ShowWhyNoTurnFor(Game, side);
        ForgetLeagueGame(copy);
        return;
    }
    // The list leaves out announced and open games, so what is caught here is a join that has not
    // been answered.
    if (copy.Phase != LeaguePhase::Playing) {
        Notice(14, "The game starts when " + WithoutControlBytes(copy.CreatorBoardName) + " answers your join.");
        return;
    }
    if (ShowWhyNoTurnFor(Game, side)) return;
    if (!Game.Note[0].empty()) {
        ShowNote(side);
        DoorClearScreen();
    }
    LeagueTurn turn;
    // The answer is set to refused beforehand, because accepting ends the game with a packet of
    // its own and returns. A refusal has no packet and travels with the turn.
    if (Game.State == ForfeitOfferedState(Opponent(side))) {
        turn.Answer = LeagueTurn::ForfeitRefused;
        if (AskForfeitAccepted()) {
            ShowLeagueRefusal(AnswerLeagueGame(copy, PacketKind::ForfeitAnswer));
            return;
        }
    }
    // The same pattern as the forfeit: taking the double goes along with the turn, while declining
    // it ends the game here.
    if (Game.DoublePending == 1) {
        turn.Answer = LeagueTurn::DoubleTaken;
        if (!AskDoubleTaken()) {
            const ChangeOutcome outcome = AnswerLeagueGame(copy, PacketKind::DoubleAnswer);
            if (outcome == ChangeOutcome::Made)
                ShowMatchLost();
            else
                ShowLeagueRefusal(outcome);
            return;
        }
        // The offer is settled. Cleared so that a 1 found after the moves can only be a double
        // offered in this turn.
        Game.DoublePending = 0;
    }
    // The dice come from the league game itself and may not be known yet. Leaving here stores
    // nothing, so a question answered above is asked again next time.
    const std::optional<Dice> dice = LeagueRoll(copy);
    if (!dice) {
        Notice(14, "Your dice are still on their way from the other board.");
        return;
    }
    DoorShowFile("Vornbrd.ans");
    Turn.Die1 = static_cast<uint8_t>(dice->Die1);
    Turn.Die2 = static_cast<uint8_t>(dice->Die2);
    StartMoves();
    RequireBoardPicture();
    Game.CubeOwner = CubeHolder(Game.CubeValue, Game.CubeOwner);
    DrawBoardScreen(true);
    Game.State = MovingState(side);
    // Taking the move back starts the move phase again from here, as long as the copy
    // is still the one the turn began with.
    const GameRecord atMoves = Game;
    // Holds references to copy and atMoves, so it must not be kept beyond this function.
    const auto readAgain = [&copy, &atMoves] {
        LeagueGame now;
        if (ReadLeagueGame(copy.Id, now) != LeagueGameStatus::Game || PackLeagueGame(now) != PackLeagueGame(copy))
            return false;
        Game = atMoves;
        // The caller may have offered to forfeit before taking the move back, and that offer goes
        // with it.
        Turn.Forfeiting = false;
        return true;
    };
    if (TakeMoves(side, readAgain) == MovePhase::GameGone) {
        Notice(14, "That game has just changed - look again.");
        return;
    }
    // A turn without a possible move is still saved below, since the opponent can go on only after
    // it.
    if (Turn.CannotMove) {
        ClearPromptLine();
        DoorWriteColor(0, 12, 1, "You Cannot Move! - Press a Key", true);
        DoorReadKey();
    }
    // The turn is described twice: save is the outcome as worked out here, turn lists the caller's
    // actions. SaveLeagueTurn checks one against the other and stores nothing if they disagree.
    const TurnSave save = TurnToSave();
    turn.Doubled = Game.DoublePending == 1;
    turn.Forfeiting = Turn.Forfeiting;
    turn.Note = Game.Note;
    // The moves go over in the order they were played.
    for (const auto& [from, to] : Turn.MovesMade) turn.Moves.push_back({from, to});
    const ChangeOutcome outcome = SaveLeagueTurn(copy, turn, save);
    if (outcome != ChangeOutcome::Made) {
        ShowLeagueRefusal(outcome);
        return;
    }
    // Game takes the saved record only after the change was made, so the closing screen shows what
    // is stored.
    Game = save.Saved;
    ShowTurnSaved(save);
}

void TakeLeagueTurn() {
    // Ended games stay in this list until the caller has looked at them, which is when
    // PlayLeagueTurn drops them.
    const std::vector<LeagueGame> mine = GamesWhere(
        [](const LeagueGame& g) { return g.Phase != LeaguePhase::Announced && g.Phase != LeaguePhase::Open && CallersGame(g); });
    const std::string answer = ChooseFrom("Your League Games", mine, "No league games joined - join or start one!",
                                          "  Play Which Game[1..99, <Q>uit ]?", WriteGameRowOf);
    const LeagueGame* chosen = Chosen(answer, mine);
    if (chosen) PlayLeagueTurn(*chosen);
}

void ShowLeagueTable() {
    const HeldLeagueTable held = ReadHeldLeagueTable(League.Settings);
    DoorClearScreen();
    DoorGotoXY(1, 2);
    DoorWriteColor(0, 14, 0, CenterText("League Hall of Fame", 78), true);
    DoorNewLine();
    // A missing, unreadable or empty table looks the same to the caller; the log records the
    // unreadable one.
    if (!held.Present || !held.Problem.empty() || held.Table.Rows.empty()) {
        if (!held.Problem.empty()) LogProblem("league: " + held.Problem);
        DoorWriteColor(0, 15, 0, CenterText("No league game has been decided yet.", 78), true);
        DoorWaitReturn();
        return;
    }
    DoorWriteColor(0, 15, 0, LeagueTableHeading(), true);
    int place = 0;
    for (const LeagueStanding& row : held.Table.Rows) {
        // Counts and numbers at once: places 1 to 15 are printed, and place 16 ends the loop
        // before its line is written.
        if (++place > 15) break;
        DoorWriteColor(0, 11, 0, LeagueTableLine(place, row), true);
    }
    DoorWaitReturn();
}

void ShowLeagueInstructions() {
    const HeldMemberList held = ReadHeldMemberList(League.Settings);
    // With no usable member list, the default of an empty one is shown, so the text below has a
    // number of days either way.
    const int idleDays = held.Present && held.Problem.empty() ? held.List.IdleDays : MemberList{}.IdleDays;
    static const char* const Lines[] = {
        "In a league game you play a caller of another board of the league. Your",
        "opponent is shown with his board's name: Ann Lee@Sillwick BBS.",
        "",
        "The turns travel between the boards with the boards' mail, so your",
        "opponent's answer may take a day or more. Your wager is paid here when you",
        "create or join a game; if another caller was first to join it, your wager",
        "comes back. The double and the forfeit work as in the games of this board.",
        "",
        "The dice of a league game are drawn by both boards together: neither board",
        "alone can choose or foresee a roll.",
    };
    DoorClearScreen();
    DoorGotoXY(1, 2);
    DoorWriteColor(0, 14, 0, CenterText("League Play", 78), true);
    DoorNewLine();
    for (const char* line : Lines) DoorWriteColor(0, 15, 0, std::string("   ") + line, true);
    DoorNewLine();
    DoorWriteColor(0, 12, 0,
                   "   A player whose board stays silent for " + IntToText(idleDays) +
                       " days on his move loses the game",
                   true);
    DoorWriteColor(0, 12, 0, "   at the wager it stands at.", true);
    DoorWaitReturn();
}

}  // namespace

bool LeagueMenuShown() { return League.On; }

void WriteLeagueTables() {
    if (!League.On) return;
    const HeldLeagueTable held = ReadHeldLeagueTable(League.Settings);
    // When the held table is missing or unreadable, nothing is written and earlier table files
    // stay as they are.
    if (held.Present && held.Problem.empty()) WriteLeagueTableFiles(League.Settings, held.Table);
}

void LeagueMenu() {
    // Every choice except Q comes back here, and the menu is drawn again over whatever its screen
    // left behind.
    for (;;) {
        ClearMenuAction();
        DrawLeagueMenu();
        switch (ReadLeagueKey()) {
            case 'Q': return;
            case 'J': JoinOrCreateLeague(); break;
            case 'T': TakeLeagueTurn(); break;
            case 'D': DisplayLeague(); break;
            case 'W': WithdrawLeague(); break;
            case 'I': ShowLeagueInstructions(); break;
            case 'H': ShowLeagueTable(); break;
            default: break;
        }
    }
}
