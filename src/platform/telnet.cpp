#include "platform/telnet.h"

#include <cstring>

namespace {

constexpr uint8_t Se = 240;
constexpr uint8_t Sb = 250;
constexpr uint8_t Will = 251;
constexpr uint8_t Dont = 254;
constexpr uint8_t Cr = 13;
constexpr uint8_t Lf = 10;
constexpr uint8_t Nul = 0;

// The state after the byte that follows an IAC outside a subnegotiation; emits the byte
// when it is the second of a doubled 255.
TelnetState AfterCommand(uint8_t byte, uint8_t* out, size_t& produced) {
    if (byte == TelnetIac) {
        out[produced++] = TelnetIac;
        return TelnetState::Data;
    }
    if (byte >= Will && byte <= Dont) return TelnetState::Option;
    if (byte == Sb) return TelnetState::Sub;
    return TelnetState::Data;  // NOP, GA, AYT, a stray SE ...: two bytes, both dropped
}

}  // namespace

size_t TelnetDecode(TelnetDecoder& decoder, const uint8_t* in, size_t count, uint8_t* out) {
    size_t produced = 0;
    TelnetState state = decoder.State;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = in[i];
        switch (state) {
            case TelnetState::AfterCr:
                state = TelnetState::Data;
                if (byte == Nul || byte == Lf) break;  // the caller's Enter was the CR
                [[fallthrough]];
            case TelnetState::Data:
                if (byte == TelnetIac) {
                    state = TelnetState::Command;
                } else {
                    out[produced++] = byte;
                    if (byte == Cr) state = TelnetState::AfterCr;
                }
                break;
            case TelnetState::Command: state = AfterCommand(byte, out, produced); break;
            case TelnetState::Option: state = TelnetState::Data; break;
            case TelnetState::Sub:
                if (byte == TelnetIac) state = TelnetState::SubCommand;
                break;
            case TelnetState::SubCommand:
                // IAC IAC is a 255 of the subnegotiation's own data. Any other command
                // ends it as SE would: a client that never sends the SE must not lose
                // every key after it.
                if (byte == TelnetIac)
                    state = TelnetState::Sub;
                else if (byte == Se)
                    state = TelnetState::Data;
                else
                    state = AfterCommand(byte, out, produced);
                break;
        }
    }
    decoder.State = state;
    return produced;
}

void TelnetEncode(const uint8_t* bytes, size_t count, std::string& wire) {
    const uint8_t* end = bytes + count;
    while (bytes < end) {
        const auto* iac = static_cast<const uint8_t*>(std::memchr(bytes, TelnetIac, static_cast<size_t>(end - bytes)));
        const uint8_t* stop = iac ? iac + 1 : end;
        wire.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(stop - bytes));
        if (iac) wire += static_cast<char>(TelnetIac);
        bytes = stop;
    }
}

TelnetWritten TelnetTaken(const uint8_t* bytes, size_t count, size_t written) {
    TelnetWritten result;
    size_t wire = 0;
    while (result.Taken < count && wire < written) {
        const size_t width = bytes[result.Taken] == TelnetIac ? 2 : 1;
        result.HalfPair = wire + width > written;
        wire += width;
        ++result.Taken;
    }
    return result;
}
