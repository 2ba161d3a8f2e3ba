// What the watcher and a door send each other on a node's socket: frames taken from a
// stream cut anywhere, greetings read and written back, screens applied, and node
// socket names. A frame that is read comes back the same when written; a greeting that
// is read and written again reads back as it was written (its control bytes made plain).
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/screen.h"
#include "platform/watch_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input{{reinterpret_cast<const char*>(data), size}};
    const size_t cut = input.Byte();
    const std::string_view bytes = input.Rest;

    // The stream in two reads: what is taken is what whole frames held.
    std::string buffer(bytes.substr(0, cut));
    std::string again;
    char type = 0;
    std::string payload;
    auto drain = [&] {
        while (TakeWatchFrame(buffer, type, payload)) {
            again += WatchFrame(type, payload);
            LocalScreen screen;
            const LocalScreen before = screen;
            if (!ApplyScreenPayload(payload, screen)) FUZZ_CHECK(screen.Cells == before.Cells);
        }
    };
    drain();
    buffer.append(bytes.substr(std::min(cut, bytes.size())));
    drain();
    FUZZ_CHECK(again + buffer == bytes);

    std::string lines(bytes), line;
    while (TakeLine(lines, line)) {
        WatchInfo info;
        if (ReadGreeting(line, info) == 1) {
            const std::string written = GreetingLine(info);
            FUZZ_CHECK(!written.empty() && written.back() == '\n');
            WatchInfo back;
            FUZZ_CHECK(ReadGreeting(std::string_view(written).substr(0, written.size() - 1), back) == 1);
            FUZZ_CHECK(GreetingLine(back) == written);
        }
        const int node = NodeOfSocketName(line);
        if (node >= 0) FUZZ_CHECK(NodeOfSocketName(NodeSocketName(node)) == node);
    }
    return 0;
}
