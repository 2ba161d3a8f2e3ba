/*
 * Runs one caller's visit from start-up to goodbye. ProgramMain prepares the door, reads the
 * configuration, turns away callers without ANSI, finds the caller's record and does the daily
 * maintenance before it enters MainMenu; that loop hands each key to its action until Q, and
 * Farewell then closes the visit. Door holds the handlers called back during the call, and Turn
 * tells where the caller is. The table files are written in Farewell, or by the end-of-call
 * handler when the call ends earlier.
 */
#include "game/program.h"

#include <string>

#include "door/chat.h"
#include "door/clock.h"
#include "door/error_log.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "door/shell.h"
#include "door/startup.h"
#include "door/status.h"
#include "door/text.h"
#include "door/text_file.h"
#include "records/config.h"
#include "records/data_lock.h"
#include "game/game_actions.h"
#include "game/league_changes.h"
#include "game/league_menu.h"
#include "records/game_record.h"
#include "game/open_game.h"
#include "game/random.h"
#include "game/take_turn.h"
#include "game/turn_check.h"
#include "platform/host.h"
#include "play/board_screen.h"
#include "play/turn_state.h"
#include "play/move_entry.h"
#include "records/game_files.h"
#include "records/game_results.h"
#include "records/history.h"
#include "records/leftovers.h"
#include "game/daily_maintenance.h"
#include "records/maintenance.h"
#include "records/statistics.h"


namespace {

const char* const ReleaseDate = "15 January 1993";

// Both the drawing and the key test run over this table, so an entry added here also needs a case
// in MainMenu, or its key only redraws the menu. Row 18 is left free for LeagueEntry.
constexpr MenuEntry MenuEntries[] = {
    {11, 'J', " - Join/Create a game"}, {12, 'T', " - Take your Turn"}, {13, 'D', " - Display Game."},
    {14, 'I', " - Instructions."},      {15, 'H', " - Hall of Fame."},  {16, 'S', " - Statistics."},
    {17, 'L', " - Leave Game."},        {19, 'Q', " - Quit to BBS"},
};
// Only on a board that plays in a league, between Leave and Quit.
constexpr MenuEntry LeagueEntry{18, 'B', " - League games (other BBSes)."};

void DrawMainMenu() {
    DoorClearScreen();
    DoorGotoXY(1, 2);
    DoorWriteColor(0, 14, 0, CenterText("Tavorell-SN, Version " + Door.ProgramVersion + " " + ReleaseDate, 78), true);
    DoorGotoXY(5, 7);
    DoorWriteColor(0, 12, 0, RepeatChar(71, '\xCD'), true);
    DoorGotoXY(36, 9);
    DoorWriteColor(1, 15, 0, "Main Menu", true);
    DoorWriteColor(0, 0, 0, " ", false);
    for (const MenuEntry& entry : MenuEntries) {
        if (entry.Row == 19 && LeagueMenuShown()) DrawMenuEntry(LeagueEntry);
        DrawMenuEntry(entry);
    }
}

char ReadMenuKey() {
    for (;;) {
        const char key = DoorReadUpperKey();
        for (const MenuEntry& entry : MenuEntries)
            if (entry.Key == key) return key;
        // Without a league, B is passed over like an unknown key, so MainMenu does not see it.
        if (key == LeagueEntry.Key && LeagueMenuShown()) return key;
    }
}

// Where the operator's list of nodes says the caller is.
std::string CallerWhereabouts() {
    // Both tests are needed: a slot that was chosen but whose game did not load still counts as
    // the menu.
    if (Turn.GameLoaded && Turn.SelectedGame > 0) return "game " + std::to_string(Turn.SelectedGame);
    return "menu";
}

// The four table files, as every visit leaves them for the BBS.
void WriteTables() {
    ShowStatistics(false);
    ShowStandings(false);
    WriteLeagueTables();
}

std::string StatusLine1Text() {
    // A description of up to 44 characters is padded to that width and the separator takes 3, so
    // the title starts at column 48; Cut holds the line to 80 columns.
    return Cut(PadRight(Door.UserDescription, 44) + " \xB3 " + Door.ProgramTitle + " " + Door.ProgramVersion, 80);
}

}  // namespace

void DrawMenuEntry(const MenuEntry& entry) {
    DoorGotoXY(28, entry.Row);
    DoorWriteColor(0, 14, 0, "[", false);
    DoorWriteColor(0, entry.Key == 'Q' ? 12 : 15, 0, std::string(1, entry.Key), false);
    DoorWriteColor(0, 14, 0, "]", false);
    DoorWriteColor(0, 15, 0, entry.Text, true);
}

void ProgramMain() {
    DoorInit();
    SetDefaultColours();
    Door.ProgramTitle = "Tavorell - SN";
    Door.ProgramVersion = "1.70";
    DoorStartup();
    Door.FunctionKeyHandler[0] = DoorShell;
    Door.FunctionKeyHandler[1] = DoorChat;
    Door.SysopKeysEnabled = true;
    Door.CallerWhereabouts = CallerWhereabouts;
    ReadConfiguration();
    RemoveLeftTemporaryFiles();
    DoorSelectDisplay();
    Door.StatusLineHandler = UpdateStatusLine;
    Door.StatusLine1 = StatusLine1Text();
    UpdateStatusLine();
    // This way out comes before WriteTables is installed as the end-of-call handler, so a caller
    // turned away here does not rewrite the tables.
    if (Door.DisplayMode == AsciiDisplay) {
        DoorClearScreen();
        DoorWriteColor(0, 7, 0, "This game requires ANSI graphics, sorry.", false);
        DoorDelay(2);
        DoorShutdown();
        EndProgram();
    }
    // However the call ends from here on, the tables show what it changed.
    Door.EndOfCallHandler = WriteTables;
    DoorClearScreen();
    // ValidateSlot takes slots 1 to MaxGames, so this must be set before the menu can ask for one.
    MaxGames = 25;
    // Without his record the caller could neither pay nor be paid.
    if (!FindOrCreateCaller()) {
        DoorShutdown();
        EndProgram();
    }
    CheckDailyMaintenance();
    StartLeagueCall();
    MainMenu();
    Farewell();
}

void MainMenu() {
    for (;;) {
        ClearMenuAction();
        DrawMainMenu();
        switch (ReadMenuKey()) {
            case 'Q': return;
            case 'J': JoinOrCreateGame(); break;
            case 'D': DisplayGame(); break;
            case 'I': ShowInstructions(); break;
            case 'L': LeaveGame(); break;
            case 'T': TakeTurn(); break;
            case 'B': LeagueMenu(); break;
            // The wait keeps the table on screen, since the next round of the loop clears it.
            case 'H':
                ShowStandings(true);
                DoorWaitReturn();
                break;
            case 'S':
                ShowStatistics(true);
                DoorWaitReturn();
                break;
            default: break;
        }
    }
}

void ShowInstructions() {
    if (FileExists("VORNINST.ANS")) {
        DoorShowFile("VORNINST.ANS");
    } else {
        LogProblem("VORNINST.ANS: the instructions are not in the data directory");
        DoorClearScreen();
        DoorGotoXY(15, 3);
        DoorWriteColor(0, 12, 1, "ERROR - VORNINST.ANS MISSING - Inform SysOp!", true);
    }
    DoorWaitReturn();
}

void Farewell() {
    // Done before the tables are written, so that they show its result.
    RetireBankruptCaller(nullptr, CallerInLiveLeagueGame);
    WriteTables();
    // The tables are written by now; with the handler gone, the shutdown below cannot write them a
    // second time.
    Door.EndOfCallHandler = nullptr;
    DoorClearScreen();
    DoorGotoXY(10, 5);
    DoorWriteColor(0, 14, 0, " I hope you enjoyed your stay, ", false);
    DoorWriteColor(0, 15, 0, Door.UserName, true);
    DoorGotoXY(10, 7);
    DoorWriteColor(0, 9, 0, " Now returning to -  ", false);
    DoorWriteColor(0, 14, 0, Door.BbsName, true);
    DoorDelay(2);
    DoorShutdown();
    EndProgram();
}

void ResetProgramState() {
    Door = DoorSession{};
    Config = Configuration{};
    // The same 25 that ProgramMain sets, so a test can check slots without running the start-up.
    MaxGames = 25;
    Game = GameRecord{};
    CallerRecordIndex = 0;
    Player = PlayerRecord{};
    ResetTurnState();
    ResetDataLockState();
    ResetRandom();
    League = LeagueCall{};
}
