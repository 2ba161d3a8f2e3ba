// The local screen's ANSI interpreter over any output stream (an operator's picture, a
// note, a name): the cursor stays on the screen, the stream may arrive in any pieces,
// and what the operator's terminal is sent to show it draws the same cells again.
#include <string_view>

#include "fuzz_support.h"
#include "platform/renderer.h"
#include "platform/screen.h"

namespace {

void CheckScreen(const LocalScreen& screen) {
    FUZZ_CHECK(screen.Column >= 0 && screen.Column < ScreenColumns);
    FUZZ_CHECK(screen.Row >= 0 && screen.Row < ScreenRows);
    FUZZ_CHECK(screen.SavedColumn >= 0 && screen.SavedColumn < ScreenColumns);
    FUZZ_CHECK(screen.SavedRow >= 0 && screen.SavedRow < ScreenRows);
    FUZZ_CHECK(screen.ParamCount >= 0 && screen.ParamCount <= MaxCsiParams);
    FUZZ_CHECK(screen.Foreground < 16 && screen.Background < 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input{{reinterpret_cast<const char*>(data), size}};
    const size_t piece = input.Byte() % 7 + 1;
    const std::string_view stream = input.Rest;

    LocalScreen whole;
    ScreenWrite(whole, stream);
    CheckScreen(whole);

    LocalScreen pieces;
    for (size_t at = 0; at < stream.size(); at += piece) {
        ScreenWrite(pieces, stream.substr(at, piece));
        CheckScreen(pieces);
    }
    FUZZ_CHECK(pieces.Cells == whole.Cells);
    FUZZ_CHECK(pieces.Column == whole.Column && pieces.Row == whole.Row && pieces.Attr == whole.Attr);

    // The operator's terminal, drawn from nothing and then brought up to date after
    // more output, ends up with every cell of the screen.
    for (bool utf8 : {false, true}) {
        LocalScreen screen;
        TerminalView view;
        view.Utf8 = utf8;
        ScreenWrite(screen, stream.substr(0, stream.size() / 2));
        RenderScreen(screen, view);
        ScreenWrite(screen, stream.substr(stream.size() / 2));
        RenderScreen(screen, view);
        FUZZ_CHECK(view.Shown == screen.Cells);
        FUZZ_CHECK(screen.Bells == 0);
    }
    return 0;
}
