#include "door/comport.h"

#include <cstdlib>
#include <string>

#include "door/caller_charset.h"
#include "door/clock.h"
#include "door/commandline.h"
#include "door/error_report.h"
#include "door/input.h"
#include "door/session.h"
#include "platform/host.h"
#include "platform/line.h"

namespace {
ReceiveRing Ring;
// The caller's keys between the ring and the door, and the translation of what is
// sent: both on the program's own thread.
CallerKeys Keys;
Utf8Sending Sending;

void ResetRing() {
    std::lock_guard<std::mutex> guard(Ring.Lock);
    Ring.RxBuffer.fill(' ');
    Ring.Size = RxBufferSize;
    Ring.Count = 0;
    Ring.Head = 1;
    Ring.Tail = 1;
    Keys = CallerKeys{};
    Sending = Utf8Sending{};
}

uint16_t Advance(uint16_t position) { return position == RxBufferSize ? 1 : static_cast<uint16_t>(position + 1); }

// Decoded keys not yet read count as bytes still in the ring.
bool AllRead() { return !ComDataReady() && Keys.Keys.empty(); }

// Bytes from the ring until a key is ready: the ring, not the keys, holds what the door
// has not come to yet, and a full ring holds the caller back.
void TakeBytesForAKey() {
    while (Keys.Keys.empty() && ComDataReady()) TakeCallerByte(Keys, ComReadByte(), ReadTicks());
    ReleaseHeldKeys(Keys, ReadTicks());
}

// A line 2 that is no descriptor's number is shown as written, in quotes, so that an
// empty one shows too.
std::string HandleShown() {
    return Door.ComHandle >= 0 ? std::to_string(Door.ComHandle) : "\"" + Door.ComHandleText + "\"";
}

// Called by the line's receiver, which alone fills the ring, at the moment it has thrown
// away what the line held: no byte it takes later is lost with these.
void EmptyRing() {
    std::lock_guard<std::mutex> guard(Ring.Lock);
    Ring.Head = Ring.Tail;
    Ring.Count = 0;
}
}  // namespace

ReceiveRing& ComRing() { return Ring; }

int ComPortNumber() {
    switch (Door.ComBase) {
        case 0x3F8: return 1;
        case 0x2F8: return 2;
        case 0x3E8: return 3;
        case 0x2E8: return 4;
        default: return Door.ComIndex + 1;
    }
}

std::string ComLineName() {
    std::string variable = "TAVORELL_COM" + std::to_string(ComPortNumber());
    const char* name = std::getenv(variable.c_str());
    // Linux BBSes hand a native door its caller on standard input and output.
    return name && *name ? name : "stdio";
}

void ComOpen() {
    ResetRing();
    HostOnLineIdleCheck(AllRead);
    if (Door.ComByHandle) {
        if (Door.ComHandle < 0 || !LineOpenHandle(Door.ComHandle, Door.ComTelnet, ComReceive, ComRoom))
            ReportDoorError(10, "DOOR32.SYS (handle " + HandleShown() + ")");
        return;
    }
    std::string name = ComLineName();
    if (!LineOpen(name, ComReceive, ComRoom)) ReportDoorError(10, name);
}

void ComClose() { LineClose(); }

void ComReceive(uint8_t byte) {
    std::lock_guard<std::mutex> guard(Ring.Lock);
    if (Ring.Count >= Ring.Size) return;  // full: the byte is dropped
    Ring.RxBuffer[Ring.Head - 1] = byte;
    Ring.Head = Advance(Ring.Head);
    ++Ring.Count;
}

size_t ComRoom() {
    std::lock_guard<std::mutex> guard(Ring.Lock);
    return static_cast<size_t>(Ring.Size - Ring.Count);
}

bool ComDataReady() {
    std::lock_guard<std::mutex> guard(Ring.Lock);
    return Ring.Count > 0;
}

uint8_t ComReadByte() {
    bool wasFull = false;
    uint8_t byte = 0;
    {
        std::lock_guard<std::mutex> guard(Ring.Lock);
        if (Ring.Count == 0) return 0;
        wasFull = Ring.Count == Ring.Size;
        byte = Ring.RxBuffer[Ring.Tail - 1];
        Ring.Tail = Advance(Ring.Tail);
        --Ring.Count;
    }
    // A full ring stops the receiver; only the first byte taken out has to wake it.
    if (wasFull) LineRoomFreed();
    return byte;
}

void ComFlush() {
    bool wasFull = false;
    {
        std::lock_guard<std::mutex> guard(Ring.Lock);
        wasFull = Ring.Count == Ring.Size;
        Ring.Head = Ring.Tail;
        Ring.Count = 0;
    }
    DropCallerKeys(Keys);
    if (wasFull) LineRoomFreed();
}

void ComDiscardInput() {
    LineDiscardInput(EmptyRing);
    DropCallerKeys(Keys);
}

void ComSetCallerKeys(bool utf8, bool cursorReports) {
    Keys.Utf8 = utf8;
    Keys.CursorReports = cursorReports;
}

bool ComKeyWaiting() {
    TakeBytesForAKey();
    return !Keys.Keys.empty();
}

uint8_t ComReadKey() {
    if (!ComKeyWaiting()) return 0;
    const uint8_t key = Keys.Keys.front();
    Keys.Keys.pop_front();
    return key;
}

bool ComCursorReported(int& column) {
    while (ComDataReady()) TakeCallerByte(Keys, ComReadByte(), ReadTicks());
    column = Keys.ReportedColumn;
    return Keys.Reported;
}

bool ComCarrier() {
    // A local call has no carrier to lose, but the operator's terminal going away ends
    // it the same way.
    if (Door.LocalMode) return !HostConsoleGone();
    if (!Door.WatchCarrier) return true;
    return LineCarrier() && !HostHangupSignalled();
}

namespace {

// The caller has gone in the middle of a send: the call ends, or, inside a change of the
// data files, the send gives up and the end waits for the change to be complete.
void LoseCallerInSend() {
    if (!HoldEndDuringChange(Door.LostCallerHandler)) DoorEndCallBy(Door.LostCallerHandler);
}

// The bytes as they go on the line.
void SendOnLine(std::string_view bytes) {
    if (Door.HeldEnd) return;  // the caller has gone; the end waits for a change
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t done = 0;
    uint32_t start = ReadTicks();
    while (done < bytes.size()) {
        const bool clear = !Door.CtsHandshake || LineClearToSend();
        size_t taken = 0;
        LineSendResult result = clear ? LineSend(data + done, bytes.size() - done, taken) : LineSendResult::NotReady;
        if (result == LineSendResult::Sent) {
            done += taken;
            start = ReadTicks();  // the 60 seconds are for a line that takes nothing
            // A caller who keeps up never lets the door wait, and the waits are where
            // signals are acted on; a long send must not keep them waiting.
            if (HostCheckSignals() && !Door.Ending && !ComCarrier()) return LoseCallerInSend();
            continue;
        }
        // Once the call is ending, what the line will not take at once is dropped.
        if (Door.Ending) return;
        if (!ComCarrier()) return LoseCallerInSend();
        if (result == LineSendResult::Gone) return;  // carrier not watched: nobody to send to
        if (TimeElapsed(start, 60)) return LoseCallerInSend();
        // Room on the line says nothing about CTS, which only the clock can bring.
        if (clear)
            HostWaitToSend();
        else
            HostWait();
    }
}

}  // namespace

void ComSend(uint8_t byte) { ComSendBlock(std::string_view(reinterpret_cast<const char*>(&byte), 1)); }

void ComSendBlock(std::string_view bytes) {
    if (!Door.CallerUtf8) {
        SendOnLine(bytes);
        return;
    }
    std::string translated;
    TranslateForUtf8(Sending, bytes, translated);
    SendOnLine(translated);
}
