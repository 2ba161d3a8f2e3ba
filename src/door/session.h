// The one record that holds the door's whole state for the length of a call.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Procedure = void (*)();

void DoNothing();

// Display modes the caller can choose.
enum DisplayModeValue : uint8_t { AsciiDisplay = 1, MonoAnsiDisplay = 2, ColorAnsiDisplay = 3 };

struct DoorSession {
    // The caller and the BBS
    std::string UserName;         // at most 39, proper case
    std::string UserLocation;     // at most 35
    std::string UserDescription;  // at most 255: name, city and speed
    std::string SysopName;        // at most 40
    std::string BbsName;          // at most 35
    uint16_t SecurityLevel = 0;
    int16_t TimeLimit = 0;        // minutes, counted from the start time
    int16_t StartHour = 0, StartMinute = 0, StartSecond = 0, StartHundredth = 0;
    uint32_t StartTicks = 0;      // the door's clock at the start time
    uint32_t BaudRate = 0;        // 0 for the local console
    uint16_t NodeNumber = 0;
    std::string ProgramTitle;     // at most 35
    std::string ProgramVersion;   // at most 5
    std::string ErrorLogName;

    // Port and mode
    bool LocalMode = true;
    bool StripBell = false;
    bool CtsHandshake = false;
    bool WatchCarrier = true;
    uint16_t ComIndex = 0;
    uint16_t ComBase = 0x3F8;
    uint8_t ComIrq = 4;
    bool PortOverride = false;
    // DOOR32.SYS: the caller's line is a descriptor the BBS left open for the door,
    // ComHandle, with telnet framing on it when ComTelnet; no port is opened by name.
    bool ComByHandle = false;
    int32_t ComHandle = -1;       // -1 when the drop file names no descriptor
    std::string ComHandleText;    // what it named instead, for the error report
    bool ComTelnet = false;
    // The caller's terminal speaks UTF-8: what goes down the line is translated from
    // CP437 there, and what comes up is read back as CP437. The name of his character set
    // ("UTF-8", "CP437") is shown on the operator's status row; empty on a local call.
    bool CallerUtf8 = false;
    std::string CallerCharsetName;

    // Screen and keys
    uint8_t DisplayMode = AsciiDisplay;
    std::string DisplayModeName;  // at most 30
    uint8_t TextRows = 25;
    uint8_t WindowColumn = 1, WindowRow = 1;
    uint8_t SavedColumn = 1, SavedRow = 1;
    uint8_t CurrentForeground = 0, CurrentBackground = 0;
    bool LocalBold = false, LocalBlink = false;
    std::string StatusLine1, StatusLine2;                // at most 80
    std::string DrawnStatusLine1, DrawnStatusLine2;      // at most 80
    uint8_t StatusForeground = 0, StatusBackground = 0;
    // Paths of the screen images this call has saved and not yet put back: only these
    // are ever painted, never a file left by another call or node.
    std::vector<std::string> ImagesSaved;
    bool ExtendedKey = false;
    bool SysopKeysEnabled = false;
    std::array<Procedure, 10> FunctionKeyHandler{DoNothing, DoNothing, DoNothing, DoNothing, DoNothing,
                                                 DoNothing, DoNothing, DoNothing, DoNothing, DoNothing};  // F1..F10
    Procedure StatusLineHandler = DoNothing;
    Procedure TimeUpHandler = nullptr;
    Procedure LostCallerHandler = nullptr;
    // The game's last word at an end of the call that the door makes (a hang-up, time
    // up, inactivity, a signal): what the game does at its own farewell and must not
    // miss (the tables for the BBS). Run once, and only within the end's few seconds.
    Procedure EndOfCallHandler = nullptr;
    // Where the caller is ("menu", "game 7"), for the operator's list of nodes; the game
    // installs it.
    std::string (*CallerWhereabouts)() = nullptr;

    // The end of the call has begun: what cannot reach the caller at once is dropped,
    // so that a farewell over a dead line cannot call the farewell again.
    bool Ending = false;

    // Changes of the data files under way. None may be cut in half, so nothing that ends
    // the call can run while this is above 0: the file work of a change shows nothing
    // and waits for nothing. An end that a send finds meanwhile (the caller gone) is
    // held here and taken once the change is complete.
    int DataChangesUnderWay = 0;
    Procedure HeldEnd = nullptr;
};

extern DoorSession Door;

// A text cut to a field's declared maximum.
std::string Cut(std::string text, size_t maximum);
