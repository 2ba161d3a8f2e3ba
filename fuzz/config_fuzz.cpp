// VORN.CFG as an operator's editor, another program or a damaged disk may leave it:
// every value read by the number rule, every colour within its range.
#include "fuzz_support.h"
#include "records/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFreshScratchDirectory();
    WriteScratchFile("VORN.CFG", {reinterpret_cast<const char*>(data), size});
    Config = Configuration{};
    SetDefaultColours();
    ReadConfiguration();
    FUZZ_CHECK(Config.Player1Foreground <= 15 && Config.Player2Foreground <= 15);
    FUZZ_CHECK(Config.Player1Background <= 7 && Config.Player2Background <= 7 && Config.BoardBackground <= 7);
    return 0;
}
