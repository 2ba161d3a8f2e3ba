// The operator's key decoder over any bytes a terminal may send: every answer takes
// bytes that are there, a timed-out decode always moves on, and the multi-byte
// characters of a UTF-8 terminal come back as single CP437 keys.
#include <string_view>

#include "fuzz_support.h"
#include "platform/keydecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input{{reinterpret_cast<const char*>(data), size}};
    const bool utf8 = input.Byte() & 1;
    std::string_view bytes = input.Rest;
    while (!bytes.empty()) {
        KeyDecode waiting = DecodeKey(bytes, utf8, false);
        if (waiting.Match != KeyMatch::Partial) {
            FUZZ_CHECK(waiting.Length >= 1 && waiting.Length <= bytes.size());
            // Given more time, a complete answer stays the same.
            KeyDecode late = DecodeKey(bytes, utf8, true);
            FUZZ_CHECK(late.Match == waiting.Match && late.Length == waiting.Length);
            FUZZ_CHECK(late.Key.Code == waiting.Key.Code && late.Key.Extended == waiting.Key.Extended);
        }
        KeyDecode d = DecodeKey(bytes, utf8, true);
        FUZZ_CHECK(d.Match != KeyMatch::Partial);
        FUZZ_CHECK(d.Length >= 1 && d.Length <= bytes.size());
        bytes.remove_prefix(d.Length);
    }
    return 0;
}
