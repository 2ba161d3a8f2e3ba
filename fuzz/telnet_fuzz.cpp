// The telnet framing of a caller's socket. Any bytes a client may send decode to the same
// keys wherever the reads are cut; keys framed as a client frames them (a 255 doubled,
// Enter as CR NUL or CR LF, commands and subnegotiations between any two) come out as
// typed; and a send cut anywhere counts the door's bytes right.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/telnet.h"

namespace {

// A small generator seeded by the input: which cuts and which framing, reproducibly.
struct Choices {
    uint32_t State;
    uint32_t Next(uint32_t below) {
        State = State * 1664525u + 1013904223u;
        return (State >> 8) % below;
    }
};

const uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// Decodes wire in reads of random sizes.
std::string DecodeInPieces(std::string_view wire, Choices& choices) {
    TelnetDecoder decoder;
    std::string keys;
    std::vector<uint8_t> out;
    while (!wire.empty()) {
        const size_t n = 1 + choices.Next(static_cast<uint32_t>(wire.size()));
        out.resize(n);
        const size_t produced = TelnetDecode(decoder, Bytes(wire), n, out.data());
        FUZZ_CHECK(produced <= n);
        keys.append(reinterpret_cast<const char*>(out.data()), produced);
        wire.remove_prefix(n);
    }
    return keys;
}

std::string Decode(std::string_view wire) {
    TelnetDecoder decoder;
    std::string keys(wire);
    auto* data = reinterpret_cast<uint8_t*>(keys.data());
    keys.resize(TelnetDecode(decoder, data, keys.size(), data));  // in place, as the receiver does
    return keys;
}

// What a client puts on the line for these keys.
std::string Frame(std::string_view keys, Choices& choices) {
    static const std::string Commands[] = {
        "\xFF\xF1",  // NOP
        // Options, with 255 and 0 among them.
        "\xFF\xFB\x01", "\xFF\xFC\x03", "\xFF\xFD\xFF", std::string("\xFF\xFE\x00", 3),
        std::string("\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0", 9),  // window size
        "\xFF\xFA\x18\xFF\xFF\x0D\xFF\xF0",  // a 255 and a CR inside
        "\xFF\xFA\x20\x01\xFF\xF1",  // ended by another command
    };
    std::string wire;
    for (char key : keys) {
        if (choices.Next(4) == 0) wire += Commands[choices.Next(std::size(Commands))];
        if (key == '\xFF')
            wire += "\xFF\xFF";
        else if (key == '\r')
            wire += choices.Next(2) ? std::string("\r\0", 2) : std::string("\r\n");
        else
            wire += key;
    }
    return wire;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input{{reinterpret_cast<const char*>(data), size}};
    Choices choices{input.Byte() * 2654435761u + 1};
    const std::string_view bytes = input.Rest;

    const std::string whole = Decode(bytes);
    FUZZ_CHECK(whole.size() <= bytes.size());
    FUZZ_CHECK(DecodeInPieces(bytes, choices) == whole);

    FUZZ_CHECK(DecodeInPieces(Frame(bytes, choices), choices) == bytes);

    std::string wire;
    TelnetEncode(Bytes(bytes), bytes.size(), wire);
    std::string undoubled;
    for (size_t i = 0; i < wire.size(); ++i) {
        undoubled += wire[i];
        if (wire[i] == '\xFF') FUZZ_CHECK(i + 1 < wire.size() && wire[++i] == '\xFF');
    }
    FUZZ_CHECK(undoubled == bytes);
    if (!wire.empty()) {
        const size_t written = 1 + choices.Next(static_cast<uint32_t>(wire.size()));
        const TelnetWritten done = TelnetTaken(Bytes(bytes), bytes.size(), written);
        std::string sent;
        TelnetEncode(Bytes(bytes), done.Taken, sent);
        FUZZ_CHECK(done.Taken >= 1);
        FUZZ_CHECK(sent.size() == written + (done.HalfPair ? 1 : 0));
        FUZZ_CHECK(!done.HalfPair || bytes[done.Taken - 1] == '\xFF');
    }
    return 0;
}
