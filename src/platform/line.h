// The caller's line as the operating system offers it: a serial device, a pty, the
// standard input and output the BBS handed over, or a descriptor it left open for the
// door (a telnet socket). Nothing here waits, except closing, which gives the line's
// output at most two seconds to drain, and a discard, which waits for the receiver.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using LineReceiver = void (*)(uint8_t byte);
// How many more bytes the receiver can take now.
using LineRoom = size_t (*)();

enum class LineSendResult : uint8_t { Sent, NotReady, Gone };

// Opens the line called name ("stdio", or a device path); from the door's first wait on
// (LineWakeFd) the bytes that arrive go to receiver, never more than room allows: the rest stays with the
// operating system, whose flow control holds the caller back. False when it cannot be
// opened.
bool LineOpen(const std::string& name, LineReceiver receiver, LineRoom room);
// Notes that the door runs as a program the BBS started: from then on only a descriptor
// it was started with can be the one a BBS left open for the door.
void LineNoteHandedOver();
// Takes the descriptor the BBS left open for the door as the line (it is never opened
// by name), with telnet framing both ways when telnet is set. False when it is not one
// the program was started with, or not an open socket with a caller at its other end,
// terminal or pipe. A caller on standard error moves to a descriptor of the door's own,
// and standard error goes to /dev/null, so that nothing written there reaches him.
bool LineOpenHandle(int fd, bool telnet, LineReceiver receiver, LineRoom room);
// The receiver has room again after it was full.
void LineRoomFreed();
// Throws away what the caller sent that the door has not taken: what the operating
// system holds for the line now (read without waiting, or flushed on a terminal) and,
// through emptyReceiver, what the receiver holds. Both go at one moment, on the
// receiver's thread when it runs, so that no byte that comes later is lost; the wait
// for it is bounded. A telnet command cut at that moment stays whole.
void LineDiscardInput(void (*emptyReceiver)());
// Puts back the modes the line had, without hanging up the caller.
void LineClose();
bool LineIsOpen();
// True when the line is standard input and output (the operator's terminal is not ours).
bool LineIsStdio();
// True when standard error is the caller's line too (a BBS that hands a door its caller on
// all three): nothing meant for the operator may be written there.
bool LineUsesStandardError();

// Hands the line as many of the bytes as it takes at once (Sent, with taken above 0);
// NotReady when it takes none now. On a telnet line taken counts the door's bytes, not
// the doubled 255s that went for them.
LineSendResult LineSend(const uint8_t* bytes, size_t count, size_t& taken);
// Carrier detect, or for a line without modem lines: the other side still there.
bool LineCarrier();
// A serial line's carrier comes as no event: a wait looks at it this often. Every other
// line's end wakes the wait itself (the receiver's wake, a hang-up signal).
constexpr int CarrierLookMilliseconds = 1000;
bool LineCarrierPolled();
// Clear to send; a line without modem lines has it up.
bool LineClearToSend();
// A descriptor that becomes readable when bytes have arrived, or -1. Bytes are taken
// from the line from the first call on (the door's first wait).
int LineWakeFd();
// The descriptor to wait on for room to send, or -1.
int LineSendFd();

// A line that lives in memory, for tests: what the door sends collects in Sent; the
// test sets the modem lines and hands in received bytes.
struct FakeLineState {
    bool Enabled = false;  // LineOpen opens the fake instead of a device
    bool Open = false;
    std::string Name;
    std::string Sent;
    std::vector<uint32_t> SentTicks;  // the clock's tick at each byte of Sent
    bool Carrier = true;
    bool ClearToSend = true;
    uint32_t RaiseClearToSendAt = UINT32_MAX;  // the clock tick at which CTS comes up by itself
    bool Accepting = true;  // false: the line takes no byte (a blocked port)
    size_t BytesPerTick = SIZE_MAX;  // a slow line takes at most this many bytes a clock tick
    uint32_t TakenTick = 0;          // the tick of the last send, and how much it has taken
    size_t TakenInTick = 0;
    std::string Held;  // received bytes the receiver has had no room for yet
    LineReceiver Receiver = nullptr;
    LineRoom Room = nullptr;
};

FakeLineState& FakeLine();
void FakeLineReceive(const std::string& bytes);
