// Loaded into the door with LD_PRELOAD: every terminal becomes a modem that holds the
// carrier and keeps clear-to-send down. Its output queue never empties, so a wait for
// it to drain lasts for ever, as it does on a real port whose modem has stalled.
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdarg>

namespace {

using IoctlCall = int (*)(int, unsigned long, ...);

IoctlCall RealIoctl() {
    static IoctlCall real = reinterpret_cast<IoctlCall>(dlsym(RTLD_NEXT, "ioctl"));
    return real;
}

using TcsetattrCall = int (*)(int, int, const termios*);

[[noreturn]] void StallForever() {
    for (;;) pause();
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (isatty(fd)) {
        switch (request) {
            case TIOCMGET:
                *static_cast<int*>(argument) = TIOCM_CD | TIOCM_DSR | TIOCM_DTR | TIOCM_RTS;
                return 0;
            case TIOCMBIS:
            case TIOCMBIC:
            case TIOCMSET:
                return 0;
            case TIOCOUTQ:
                *static_cast<int*>(argument) = 1;  // the byte the modem will not take
                return 0;
            case TCSBRK:  // tcdrain
                StallForever();
            default:
                break;
        }
    }
    return RealIoctl()(fd, request, argument);
}

extern "C" int tcdrain(int fd) {
    if (isatty(fd)) StallForever();
    return 0;
}

extern "C" int tcsetattr(int fd, int action, const termios* modes) noexcept {
    static TcsetattrCall real = reinterpret_cast<TcsetattrCall>(dlsym(RTLD_NEXT, "tcsetattr"));
    if (action != TCSANOW && isatty(fd)) StallForever();
    return real(fd, action, modes);
}
