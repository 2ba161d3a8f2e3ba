#include "real_line.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "door/comport.h"
#include "fuzz_support.h"
#include "platform/line.h"
#include "platform/telnet.h"

namespace {

// A descriptor number that nothing else of the process uses.
constexpr int HandleFd = 77;

struct CallerEnd {
    LineKind Kind = LineKind::Memory;
    int Peer = -1;
    bool PeerIsPty = false;
    int SavedFds[3] = {-1, -1, -1};  // standard input, output and error while the line has them
    int StopPipe[2] = {-1, -1};      // 's' stops the reader, 'h' hangs up first
    std::thread Reader;
    std::mutex Lock;
    std::string Received;
    bool Telnet = false;
    TelnetDecoder Shadow;  // decodes what the caller sends as the door will
};

CallerEnd End;

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Reads all the door sends, so that it never waits for room on the line.
void ReadPeer() {
    char buffer[4096];
    bool open = true;
    for (;;) {
        pollfd fds[2] = {{open ? End.Peer : -1, POLLIN, 0}, {End.StopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        if (!fds[0].revents) continue;
        const ssize_t n = read(End.Peer, buffer, sizeof buffer);
        if (n <= 0) {
            open = false;  // the caller has gone, or the door closed its end: nothing more comes
            continue;
        }
        std::lock_guard<std::mutex> guard(End.Lock);
        End.Received.append(buffer, static_cast<size_t>(n));
    }
}

void StopReader() {
    if (!End.Reader.joinable()) return;
    [[maybe_unused]] ssize_t n = write(End.StopPipe[1], "s", 1);
    End.Reader.join();
}

void MoveTo(int fd, int number) {
    if (fd != number) {
        dup2(fd, number);
        close(fd);
    }
}

// The door's end of a socket pair at number, the caller's end kept.
void SocketAt(int number) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) FuzzFailure("socketpair", __FILE__, __LINE__);
    // Room for every screen of a call: the door must not find its line full for long.
    const int room = 1 << 20;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    End.Peer = pair[1];
    MoveTo(pair[0], number);
}

void SaveStandard(int fd) { End.SavedFds[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10); }

// What DOOR32.SYS may name that is no caller's line.
void PrepareRefused(uint8_t variant, DropFields& fields) {
    close(HandleFd);
    fields.Handle = std::to_string(HandleFd);
    switch (variant % 7) {
        case 0: break;  // not open at all
        case 1: MoveTo(open("VORN.CFG", O_RDONLY | O_CLOEXEC), HandleFd); break;  // a regular file
        case 2: {  // a socket that listens, at a name of the kernel's choosing
            const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sa_family_t family = AF_UNIX;
            bind(s, reinterpret_cast<const sockaddr*>(&family), sizeof family);
            listen(s, 1);
            MoveTo(s, HandleFd);
            break;
        }
        case 3: MoveTo(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), HandleFd); break;  // never connected
        case 4: fields.Handle = "abc"; break;
        case 5: fields.Handle = ""; break;
        default:  // opened after the descriptors handed over were noted: one of the door's own
            LineNoteHandedOver();
            SocketAt(HandleFd);
            return;
    }
    LineNoteHandedOver();
}

}  // namespace

LineKind LineKindOf(uint8_t choice) {
    switch (choice % 16) {
        case 10: return LineKind::Stdio;
        case 11: return LineKind::Pty;
        case 12: return LineKind::Door32Telnet;
        case 13: return LineKind::Door32Serial;
        case 14: return LineKind::Door32Stderr;
        case 15: return LineKind::Door32Refused;
        default: return LineKind::Memory;
    }
}

LineKind PrepareLine(LineKind kind, uint8_t variant, DropFields& fields) {
    // A machine without ptys (a container without /dev/pts) has the line in memory.
    if (kind == LineKind::Pty) {
        End.Peer = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (End.Peer < 0 || grantpt(End.Peer) != 0 || unlockpt(End.Peer) != 0) {
            CloseFd(End.Peer);
            kind = LineKind::Memory;
        }
    }
    End.Kind = kind;
    End.Telnet = kind == LineKind::Door32Telnet;
    End.Shadow = TelnetDecoder{};
    End.Received.clear();
    const bool door32 = kind >= LineKind::Door32Telnet;
    if (door32) fields.Kind = DropKind::Door32Sys;
    // A line named by its port: DOOR32.SYS names descriptors only.
    if (!door32 && kind != LineKind::Memory && fields.Kind == DropKind::Door32Sys) fields.Kind = DropKind::DoorSys;
    fields.CommType = kind == LineKind::Door32Telnet ? 2 : 1;
    switch (kind) {
        case LineKind::Memory: return kind;
        case LineKind::Stdio:
            SaveStandard(STDIN_FILENO);
            SaveStandard(STDOUT_FILENO);
            SocketAt(STDIN_FILENO);
            dup2(STDIN_FILENO, STDOUT_FILENO);
            break;
        case LineKind::Pty: {
            End.PeerIsPty = true;
            for (const char* port : {"TAVORELL_COM1", "TAVORELL_COM2", "TAVORELL_COM3", "TAVORELL_COM4"})
                setenv(port, ptsname(End.Peer), 1);
            break;
        }
        case LineKind::Door32Telnet:
        case LineKind::Door32Serial:
            SocketAt(HandleFd);
            fields.Handle = (variant & 1 ? " " : "") + std::to_string(HandleFd);
            LineNoteHandedOver();
            break;
        case LineKind::Door32Stderr:
            SaveStandard(STDERR_FILENO);
            SocketAt(STDERR_FILENO);
            fields.Handle = "2";
            LineNoteHandedOver();
            break;
        case LineKind::Door32Refused: PrepareRefused(variant, fields); return kind;
    }
    if (pipe2(End.StopPipe, O_CLOEXEC) != 0) FuzzFailure("pipe", __FILE__, __LINE__);
    End.Reader = std::thread(ReadPeer);
    return kind;
}

void StartLineReceiver() {
    if (End.Kind != LineKind::Memory) LineWakeFd();
}

void CallerSends(std::string_view bytes) {
    if (End.Peer < 0 || bytes.empty()) return;
    size_t expected = bytes.size();
    if (End.Telnet) {
        std::string copy(bytes);
        auto* data = reinterpret_cast<uint8_t*>(copy.data());
        expected = TelnetDecode(End.Shadow, data, copy.size(), data);
    }
    ReceiveRing& ring = ComRing();
    auto head = [&ring] {
        std::lock_guard<std::mutex> guard(ring.Lock);
        return ring.Head;
    };
    const uint16_t before = head();
    for (size_t done = 0; done < bytes.size();) {
        const char* from = bytes.data() + done;
        const size_t left = bytes.size() - done;
        const ssize_t n = End.PeerIsPty ? write(End.Peer, from, left) : send(End.Peer, from, left, MSG_NOSIGNAL);
        if (n <= 0) return;  // the door has gone from the line
        done += static_cast<size_t>(n);
    }
    // The receiver takes them on its own thread; a full ring takes the rest later.
    auto full = [&ring] {
        std::lock_guard<std::mutex> guard(ring.Lock);
        return ring.Count == ring.Size;
    };
    for (int waited = 0; waited < 2000; waited += 2) {
        if (full() || (expected < RxBufferSize &&
                       static_cast<size_t>((head() + RxBufferSize - before) % RxBufferSize) >= expected))
            return;
        poll(nullptr, 0, 2);
    }
}

void CallerHangsUp() {
    if (!End.PeerIsPty) {
        if (End.Peer >= 0) shutdown(End.Peer, SHUT_RDWR);
        return;
    }
    // A pty's caller goes when its master side closes; nothing reads it any more then.
    StopReader();
    CloseFd(End.Peer);
}

std::string CallerReceived() {
    std::lock_guard<std::mutex> guard(End.Lock);
    return End.Received;
}

void FinishLine() {
    StopReader();
    CloseFd(End.StopPipe[0]);
    CloseFd(End.StopPipe[1]);
    CloseFd(End.Peer);
    End.PeerIsPty = false;
    for (int fd = 0; fd < 3; ++fd) {
        if (End.SavedFds[fd] < 0) continue;
        dup2(End.SavedFds[fd], fd);
        CloseFd(End.SavedFds[fd]);
    }
    close(HandleFd);
    for (const char* port : {"TAVORELL_COM1", "TAVORELL_COM2", "TAVORELL_COM3", "TAVORELL_COM4"}) unsetenv(port);
    End.Kind = LineKind::Memory;
}
