#include <cstdio>
#include <exception>

#include "door/commandline.h"
#include "game/program.h"
#include "platform/host.h"

int main(int argc, char** argv) {
    ProgramArguments.assign(argv + 1, argv + argc);
    HostStart();
    try {
        ProgramMain();
    } catch (const ProgramEnd&) {
    } catch (const std::exception& error) {
        HostRestore();
        std::fprintf(stderr, "tavorell: %s\n", error.what());
    } catch (...) {
        HostRestore();
    }
    return 0;
}
