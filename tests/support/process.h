// The real door, build/tavorell, started in a child process with a pty for the test to
// hold: either as its terminal (standard input, output and error), or as a device the
// door opens itself while its standard output and error go to a pipe.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <string>
#include <utility>
#include <vector>

class ScratchDirectory;

struct DoorProcess {
    int Master = -1;     // the test's end of the pty: the caller, or the operator
    int Slave = -1;      // kept open so the pty's modes can be read after the door ends
    int OutputPipe = -1; // standard output and error when the pty is not the terminal
    pid_t Child = -1;
    termios Before{};    // the pty's modes before the door started
    std::string Output;  // what arrived on the master
    std::string Piped;   // what arrived on the pipe
    bool MasterUnread = false;  // nobody reads the master: an operator who walked away

    ~DoorProcess();
    // Reads until the screen the output draws shows text, or the seconds run out.
    bool ReadUntil(const std::string& text, double seconds = 5);
    // Reads whatever comes for the given seconds.
    void Drain(double seconds);
    bool Shows(const std::string& text) const;
    void Type(const std::string& bytes);
    // The exit status, or -1 when the door had to be killed after the seconds.
    int Wait(double seconds = 5);
    bool Running();
    void HangUp();  // the test's end of the pty goes away
    void Resize(unsigned short columns, unsigned short rows);  // as a terminal window is
    std::string SlaveName() const;
    // Processor time the door has used so far (all its threads), in seconds.
    double CpuSeconds() const;
    // Nobody reads the master from now on, and the pty is full to its last byte.
    void Stall();
};

struct DoorStart {
    std::string Directory;
    std::vector<std::string> Arguments;
    std::vector<std::pair<std::string, std::string>> Environment = {};
    bool PtyIsTerminal = true;  // false: the door's stdio is /dev/null in and a pipe out
    std::string PtyVariable = {};  // an environment variable that gets the pty's device name
    uid_t RunAs = 0;  // not 0: the door runs as this user, in the group of the same number
    // Nobody reads the pty: it is full before the door starts and stays full.
    bool PtyStalled = false;
    // Every terminal in the door looks like a modem that holds clear-to-send down, so
    // that nothing sent ever drains (a library loaded into the door).
    bool StuckModem = false;
    unsigned short Columns = 80, Rows = 25;  // the pty's size
    std::string Program = {};     // another program than the door (the watcher), same setting
    std::string StderrFile = {};  // standard error to this file instead of the pty
    // A descriptor of the test's that the door inherits as descriptor HandleNumber, as a
    // BBS hands a door its caller's connection; -1 for none.
    int Handle = -1;
    // The pty's slave is that inherited descriptor instead: a serial line handed over
    // (with PtyIsTerminal false).
    bool PtyIsHandle = false;
    int HandleNumber = 20;
    std::vector<gid_t> Groups = {};  // with RunAs: the user's further groups
    int Umask = -1;                  // not -1: the door's umask
};

// Starts the door.
void StartDoor(DoorProcess& door, DoorStart start);
// Ann Lee's call on a pty line named by TAVORELL_COM1 (her DOOR.SYS written in dir), taken
// through the display choice to the main menu; false when the menu never showed.
bool StartAnnAtTheMenu(DoorProcess& door, const ScratchDirectory& dir);
// Each step's keys typed (none for an empty step), then read until its text shows; a
// fatal failure naming the text that did not show within the seconds.
void Play(DoorProcess& door, const std::vector<std::pair<std::string, std::string>>& steps, double seconds = 5);

// Ann Lee calls on COM1 to her game with Bob Stone in slot 1, her move, with the roll 6
// and 5 kept from a turn given back before, so that the real door plays a known roll.
void LayOutAnnsTurn(const ScratchDirectory& dir);

// The door's one way out: it ended by itself with exit code 0.
bool ExitedWithZero(int status);
// 10:00 UTC of a day, as seconds of the UTC calendar (a moment to start faketime at).
long long TenInTheMorning(int year, int month, int day);

// The library faketime preloads, from the Debian package the build installs; empty when
// it is not installed.
std::string FaketimeLibrary();
// The environment that runs the door under faketime from the moment given as seconds of
// the UTC calendar, its clocks going speed times as fast as real time.
std::vector<std::pair<std::string, std::string>> FaketimeEnvironment(const std::string& library, long long at,
                                                                      int speed);
