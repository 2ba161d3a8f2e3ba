#include "platform/line.h"

#include "platform/clock.h"

namespace {
FakeLineState Fake;
}

FakeLineState& FakeLine() { return Fake; }

void FakeLineReceive(const std::string& bytes) {
    if (!Fake.Open || !Fake.Receiver) return;
    for (char c : bytes) Fake.Receiver(static_cast<uint8_t>(c));
}

bool LineOpen(const std::string& name, LineReceiver receiver) {
    if (!Fake.Enabled) return false;
    Fake.Open = true;
    Fake.Name = name;
    Fake.Receiver = receiver;
    return true;
}

void LineClose() { Fake.Open = false; }
bool LineIsOpen() { return Fake.Open; }
bool LineIsStdio() { return false; }

LineSendResult LineSend(uint8_t byte) {
    if (!Fake.Open) return LineSendResult::Gone;
    if (!Fake.Accepting) return LineSendResult::NotReady;
    Fake.Sent += static_cast<char>(byte);
    Fake.SentTicks.push_back(ReadClockTicks());
    return LineSendResult::Sent;
}

bool LineCarrier() { return Fake.Open && Fake.Carrier; }
bool LineClearToSend() { return Fake.ClearToSend || ReadClockTicks() >= Fake.RaiseClearToSendAt; }
int LineWakeFd() { return -1; }
int LineSendFd() { return -1; }
