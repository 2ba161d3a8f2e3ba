// How a watcher (tavorell-watch) and a running door speak over the node's socket.
//
// Version 1. The door greets every client it accepts with one line,
//   "TAVORELL-WATCH 1" TAB node TAB caller TAB where TAB minutes left TAB watched by LF
// (watched by is empty while nobody watches), or refuses it with "REFUSED " and the
// reason, LF, and closes. A client that wants the screen sends "ATTACH" LF; the door
// answers "ATTACHED" LF, or "BUSY " and who watches, LF, and closes. From then on both
// send frames: a type byte, the payload's length (16 bits, little-endian), the payload.
//   door to watcher  'S' the local screen: its 2000 cells row after row, each its
//                        character and attribute byte; the cursor's column and row
//                        (0-based); the bells rung since the frame before.
//                    'H' run the operator's shell; the payload is the line to show above it.
//   watcher to door  'K' a key of the operator: its code, then 1 for an extended key
//                        (the code is a scan code) or 0.
//                    'D' the shell has ended.
// A frame of a type the receiver does not know is passed over, so that a later version
// can add some without breaking this one.
//
// The screen goes as cells, not as terminal bytes: each watcher draws it with the same
// renderer as the door's own terminal, for its own terminal (UTF-8 or CP437, its size,
// a full redraw after a stall), and the door needs to know nothing about it. Keys come
// decoded for the same reason: the escape timeout and the character set are those of
// the watcher's terminal, and the watcher itself must see Ctrl-] to detach.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/screen.h"

constexpr int WatchVersion = 1;

constexpr char WatchScreenFrame = 'S';
constexpr char WatchShellFrame = 'H';
constexpr char WatchKeyFrame = 'K';
constexpr char WatchShellDoneFrame = 'D';

// What a watcher's list shows of a node.
struct WatchInfo {
    int Node = 0;
    std::string Caller;  // code page 437, as the door keeps it
    std::string Where;   // "menu" or "game 7"
    int MinutesLeft = 0;
    std::string WatchedBy;  // empty while nobody watches
};

std::string GreetingLine(const WatchInfo& info);
// The version a greeting line (without its LF) speaks, 0 when it is none; for version
// 1, info is filled from it.
int ReadGreeting(std::string_view line, WatchInfo& info);

// The first line of buffer, taken out without its LF; false while there is none whole.
bool TakeLine(std::string& buffer, std::string& line);

std::string WatchFrame(char type, std::string_view payload);
// The first frame of buffer, taken out; false while there is none whole.
bool TakeWatchFrame(std::string& buffer, char& type, std::string& payload);

std::string ScreenPayload(const LocalScreen& screen, int bells);
// Puts a screen frame's cells, cursor and bells into screen; false for a payload of
// the wrong size, which changes nothing.
bool ApplyScreenPayload(std::string_view payload, LocalScreen& screen);

// ---- Reaching a node's socket ----

// NODE<n>.SOCK, in the data directory.
std::string NodeSocketName(int node);
// The n of a name NodeSocketName gives; -1 for any other name.
int NodeOfSocketName(std::string_view name);

enum class NodeSocketState {
    Connected,     // something listens there and took the connection into its queue
    Missing,       // no file of that name
    Stale,         // a socket nobody listens on any more (its door is gone)
    NotAnswering,  // its listener's queue is full: a door that is stopped or hangs
    SymbolicLink,  // never followed: the name could lead anywhere
    NotASocket,
    Unreachable,   // any other error, in Error (the socket's mode keeps us out, say)
};

struct NodeSocketProbe {
    NodeSocketState State = NodeSocketState::Missing;
    int Fd = -1;     // Connected: the connection, non-blocking; the caller closes it
    uid_t Owner = 0; // who owns the name (SymbolicLink, NotASocket, and a socket)
    dev_t Device = 0;  // what the name stood for when it was looked at
    ino_t Inode = 0;
    uid_t PeerUid = 0;  // Connected: the listener, as the kernel saw it when it listened
    pid_t PeerPid = 0;
    int Error = 0;
};

// Connects to the socket at path, never following a symbolic link in its last part
// and never waiting on the process that listens there: a connect that would have to
// wait is NotAnswering at once. Nothing is sent.
NodeSocketProbe ProbeNodeSocket(const std::string& path);
