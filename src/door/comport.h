// The caller's line as the door uses it: a 1024-byte receive ring that a receiver fills
// while the program runs, a send that waits for the line, and the carrier.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

constexpr uint16_t RxBufferSize = 1024;

// Positions run from 1 to 1024, as the ring's users count them.
struct ReceiveRing {
    std::array<uint8_t, RxBufferSize> RxBuffer{};
    uint16_t Size = RxBufferSize;
    uint16_t Count = 0;
    uint16_t Head = 1;  // where the next received byte goes
    uint16_t Tail = 1;  // where the next byte is taken from
    std::mutex Lock;    // the receiver runs on its own thread
};

ReceiveRing& ComRing();

// The line for the port: TAVORELL_COMn names it (a device path, or "stdio"), n from
// the port's base address, else from its index; standard input and output when unset.
int ComPortNumber();
std::string ComLineName();

void ComOpen();
void ComClose();
void ComSend(uint8_t byte);
// Sends the bytes in order, in as few writes as the line allows; waits like ComSend
// whenever the line takes nothing. For a UTF-8 caller (Door.CallerUtf8) the CP437 bytes
// are translated on the way.
void ComSendBlock(std::string_view bytes);
void ComReceive(uint8_t byte);
// How many more bytes the ring can take.
size_t ComRoom();
bool ComDataReady();
uint8_t ComReadByte();
void ComFlush();
// Everything the caller has sent that the door has not read, the ring and what the
// line still holds, is dropped; what he sends from now on is kept.
void ComDiscardInput();
bool ComCarrier();

// The caller's keys, read from the ring: one CP437 byte a key. For a UTF-8 caller a
// character typed comes as its CP437 byte; after the character set's probe its answer
// is taken out and kept. ComFlush and ComDiscardInput drop the keys not yet read too.
void ComSetCallerKeys(bool utf8, bool cursorReports);
bool ComKeyWaiting();
uint8_t ComReadKey();  // 0 when none is waiting
// Takes in every byte that has come and tells whether the terminal has answered the
// probe, with the column its cursor stood in.
bool ComCursorReported(int& column);
