#include "door/comport.h"

#include <cstdlib>
#include <string>

#include "door/clock.h"
#include "door/commandline.h"
#include "door/session.h"
#include "platform/host.h"
#include "platform/line.h"

namespace {
ReceiveRing Ring;

void ResetRing() {
    std::lock_guard<std::mutex> guard(Ring.Lock);
    Ring.RxBuffer.fill(' ');
    Ring.Size = RxBufferSize;
    Ring.Count = 0;
    Ring.Head = 1;
    Ring.Tail = 1;
}

uint16_t Advance(uint16_t position) { return position == RxBufferSize ? 1 : static_cast<uint16_t>(position + 1); }

bool RingEmpty() { return !ComDataReady(); }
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
    HostOnLineIdleCheck(RingEmpty);
    std::string name = ComLineName();
    if (!LineOpen(name, ComReceive)) ReportDoorError(10, name);
}

void ComClose() { LineClose(); }

void ComReceive(uint8_t byte) {
    std::lock_guard<std::mutex> guard(Ring.Lock);
    if (Ring.Count >= Ring.Size) return;  // full: the byte is dropped
    Ring.RxBuffer[Ring.Head - 1] = byte;
    Ring.Head = Advance(Ring.Head);
    ++Ring.Count;
}

bool ComDataReady() {
    std::lock_guard<std::mutex> guard(Ring.Lock);
    return Ring.Count > 0;
}

uint8_t ComReadByte() {
    std::lock_guard<std::mutex> guard(Ring.Lock);
    if (Ring.Count == 0) return 0;
    uint8_t byte = Ring.RxBuffer[Ring.Tail - 1];
    Ring.Tail = Advance(Ring.Tail);
    --Ring.Count;
    return byte;
}

void ComFlush() {
    std::lock_guard<std::mutex> guard(Ring.Lock);
    Ring.Head = Ring.Tail;
    Ring.Count = 0;
}

bool ComCarrier() {
    // A local call has no carrier to lose, but the operator's terminal going away ends
    // it the same way.
    if (Door.LocalMode) return !HostConsoleGone();
    if (!Door.WatchCarrier) return true;
    return LineCarrier() && !HostHangupSignalled();
}

void ComSend(uint8_t byte) {
    const uint32_t start = ReadTicks();
    for (;;) {
        LineSendResult result = LineSendResult::NotReady;
        if (!Door.CtsHandshake || LineClearToSend()) result = LineSend(byte);
        if (result == LineSendResult::Sent) return;
        // Once the call is ending, a byte the line will not take at once is dropped.
        if (Door.Ending) return;
        if (!ComCarrier()) {
            Door.LostCallerHandler();
            return;
        }
        if (result == LineSendResult::Gone) return;  // carrier not watched: nobody to send to
        if (TimeElapsed(start, 60)) {
            Door.LostCallerHandler();
            return;
        }
        HostWaitToSend();
    }
}
