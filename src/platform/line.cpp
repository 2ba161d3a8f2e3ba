#include "platform/line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/clock.h"
#include "platform/telnet.h"

namespace {

FakeLineState Fake;

struct LineState {
    bool Open = false;
    bool Stdio = false;
    int InFd = -1;
    int OutFd = -1;
    int OwnFd = -1;  // a device we opened ourselves, closed again at the end
    int HandleFd = -1;  // the BBS's descriptor: closed at the end, never shut down
    bool TermiosSaved = false;
    termios Saved{};
    bool ModemLines = false;
    int SavedOutFlags = -1;  // the flags of a descriptor shared with the BBS, put back at the end
    std::atomic<bool> PeerGone{false};
    int WakePipe[2] = {-1, -1};  // the receiver tells the door's wait that bytes came
    int StopPipe[2] = {-1, -1};  // the door tells the receiver to finish
    // The door asks the receiver: R, it has room again after it was full; D, throw away
    // what the line holds. The receiver answers a D on AckPipe.
    int RequestPipe[2] = {-1, -1};
    int AckPipe[2] = {-1, -1};
    LineReceiver Receiver = nullptr;
    LineRoom Room = nullptr;
    std::atomic<void (*)()> EmptyReceiver{nullptr};  // for a discard the receiver carries out
    std::thread ReceiverThread;
    std::atomic<bool> Receiving{false};  // the receiver runs and answers requests
};

// Whether the door runs as a program of its own, started with the BBS's descriptors.
struct HandedOverState {
    bool Noted = false;
};

// The telnet framing of the line, the same for the real one and the fake.
struct FramingState {
    bool Telnet = false;
    TelnetDecoder Decoder;
    // The second 255 of a pair whose first went out: it goes before anything else, so
    // that the caller's client never takes a lone 255 for the start of a command.
    bool HalfPair = false;
    std::string Wire;  // the bytes of one send as they go on the line
};

constexpr int DrainLimitMs = 2000;
// The receiver answers a discard within a pass of its loop; this only bounds a wait
// for one that cannot answer.
constexpr int DiscardLimitMs = 2000;
// The door's bytes framed in one send: a few screens, and a bounded buffer.
constexpr size_t FramedChunk = 16384;

LineState Line;
FramingState Framing;
HandedOverState HandedOver;

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void CloseLineFds() {
    for (int* fd : {&Line.WakePipe[0], &Line.WakePipe[1], &Line.StopPipe[0], &Line.StopPipe[1], &Line.RequestPipe[0],
                    &Line.RequestPipe[1], &Line.AckPipe[0], &Line.AckPipe[1], &Line.OwnFd})
        CloseFd(*fd);
}

// Empties a non-blocking pipe whose bytes only say that something happened.
void DrainPipe(int fd) {
    char drain[64];
    while (read(fd, drain, sizeof drain) > 0) {
    }
}

// Raw 8-bit bytes both ways, leaving speed, character size, parity and stop bits as
// the BBS set them; and no hang-up when the line is closed.
void MakeRaw(int fd) {
    if (tcgetattr(fd, &Line.Saved) != 0) return;
    Line.TermiosSaved = true;
    termios raw = Line.Saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
}

void RaiseModemLines(int fd) {
    int status = 0;
    Line.ModemLines = ioctl(fd, TIOCMGET, &status) == 0;
    if (Line.ModemLines) {
        int lines = TIOCM_DTR | TIOCM_RTS;
        ioctl(fd, TIOCMBIS, &lines);
    }
}

// Reads the requests waiting for the receiver; true when a discard is among them.
bool TakeRequests() {
    char requests[64];
    bool discard = false;
    for (ssize_t n; (n = read(Line.RequestPipe[0], requests, sizeof requests)) > 0;)
        for (ssize_t i = 0; i < n; ++i) discard = discard || requests[i] == 'D';
    return discard;
}

// Throws away what the operating system holds for the line at this moment, without
// waiting for more. Only the receiver's thread, or the door while there is none, reads
// the line. A telnet line's bytes still go through the decoder, so that a command cut
// by the discard is not taken for keys when its end comes.
void DiscardHeld() {
    if (isatty(Line.InFd)) {
        tcflush(Line.InFd, TCIFLUSH);
        return;
    }
    int held = 0;
    if (ioctl(Line.InFd, FIONREAD, &held) != 0) return;
    unsigned char buffer[4096];
    // No more than is there: a read of bytes that have arrived never blocks.
    while (held > 0) {
        const ssize_t n = read(Line.InFd, buffer, std::min(static_cast<size_t>(held), sizeof buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // an end of file or an error is the receiver's to notice
        if (Framing.Telnet) TelnetDecode(Framing.Decoder, buffer, static_cast<size_t>(n), buffer);
        held -= static_cast<int>(n);
    }
}

void DiscardAll() {
    DiscardHeld();
    if (auto empty = Line.EmptyReceiver.load()) empty();
}

// Plays the part of the receive interrupt: bytes go to the receiver as soon as they
// arrive, but only as many as it has room for; while it is full the line is not read
// at all, so the kernel keeps the rest and holds the caller back. The main thread never
// reads the line while this runs; it asks for a discard instead.
void Receive() {
    unsigned char buffer[256];
    for (;;) {
        // Room only grows behind our back, and a full receiver is woken when it does.
        const size_t room = Line.Room();
        pollfd fds[3] = {{room > 0 ? Line.InFd : -1, POLLIN, 0},
                         {Line.StopPipe[0], POLLIN, 0},
                         {Line.RequestPipe[0], POLLIN, 0}};
        int ready = poll(fds, 3, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || fds[1].revents) return;
        if (fds[2].revents && TakeRequests()) {
            DiscardAll();
            [[maybe_unused]] ssize_t w = write(Line.AckPipe[1], "a", 1);
            continue;  // the room is all there again
        }
        if (!fds[0].revents) continue;
        ssize_t n = read(Line.InFd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            Line.PeerGone = true;  // end of file, EIO or a reset: the other side hung up
        } else {
            size_t count = static_cast<size_t>(n);
            if (Framing.Telnet) count = TelnetDecode(Framing.Decoder, buffer, count, buffer);
            for (size_t i = 0; i < count; ++i) Line.Receiver(buffer[i]);
        }
        [[maybe_unused]] ssize_t w = write(Line.WakePipe[1], "r", 1);
        if (n <= 0) return;
    }
}

void RunReceiver() {
    Receive();
    Line.Receiving = false;
}

bool OpenFds(const std::string& name) {
    if (name == "stdio") {
        Line.Stdio = true;
        Line.InFd = STDIN_FILENO;
        Line.OutFd = STDOUT_FILENO;
        return fcntl(STDIN_FILENO, F_GETFL) != -1 && fcntl(STDOUT_FILENO, F_GETFL) != -1;
    }
    // Not our controlling terminal; and no wait for a carrier while opening.
    Line.OwnFd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    Line.InFd = Line.OutFd = Line.OwnFd;
    return Line.OwnFd >= 0;
}

// Sends must never block: the door watches the clock, the carrier and signals while the
// line is full. The flags of a descriptor the BBS handed over are the BBS's too, and
// are put back at the end.
void MakeOutputNonBlocking() {
    int flags = fcntl(Line.OutFd, F_GETFL);
    if (flags == -1 || (flags & O_NONBLOCK)) return;
    if (Line.OwnFd < 0) Line.SavedOutFlags = flags;
    fcntl(Line.OutFd, F_SETFL, flags | O_NONBLOCK);
}

// The program was started with fd open: one of the door's own descriptors that happens
// to have the number is no caller's line. Every descriptor the door makes is
// close-on-exec, and none that was open across the exec can be, so the flag tells them
// apart without a look at every descriptor as the program starts.
bool WasHandedOver(int fd) {
    if (!HandedOver.Noted) return true;  // a test that runs the door in its own process
    const int flags = fcntl(fd, F_GETFD);
    return flags != -1 && (flags & FD_CLOEXEC) == 0;
}

// A socket with a caller at its other end: not one that waits for connections, and not
// one that never had any.
bool ConnectedSocket(int fd) {
    int listening = 0;
    socklen_t size = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening) return false;
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof peer;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 || errno != ENOTCONN;
}

// A descriptor that can carry a caller: the BBS's socket, a terminal, or a pipe. A
// regular file or /dev/null would take the door's screens and give no keys.
bool UsableHandle(int fd) {
    struct stat status{};
    if (fd < 0 || !WasHandedOver(fd) || fcntl(fd, F_GETFL) == -1 || fstat(fd, &status) != 0) return false;
    if (S_ISSOCK(status.st_mode)) return ConnectedSocket(fd);
    return S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && isatty(fd));
}

// A caller on standard error would get whatever the door or its runtime writes there:
// the line moves to a descriptor of the door's own, and standard error goes nowhere.
// The BBS's descriptor stays as it was in the BBS; only the door's copy changes.
int OffStandardError(int fd) {
    if (fd != STDERR_FILENO) return fd;
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (own < 0 || nowhere < 0 || dup2(nowhere, STDERR_FILENO) < 0) {
        if (own >= 0) close(own);
        if (nowhere >= 0) close(nowhere);
        return -1;
    }
    close(nowhere);
    return own;
}

bool MakeLinePipes() {
    return pipe2(Line.WakePipe, O_CLOEXEC | O_NONBLOCK) == 0 && pipe2(Line.StopPipe, O_CLOEXEC) == 0 &&
           pipe2(Line.RequestPipe, O_CLOEXEC | O_NONBLOCK) == 0 && pipe2(Line.AckPipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

// The line's modes for the door, once its descriptors are known.
void TakeOverLine(LineReceiver receiver, LineRoom room) {
    if (isatty(Line.InFd)) {
        MakeRaw(Line.InFd);
        RaiseModemLines(Line.InFd);
    }
    MakeOutputNonBlocking();
    Line.Receiver = receiver;
    Line.Room = room;
    Line.Open = true;
}

bool OpenFake(const std::string& name, LineReceiver receiver, LineRoom room) {
    Fake.Open = true;
    Fake.Name = name;
    Fake.Receiver = receiver;
    Fake.Room = room;
    return true;
}

// Bytes as they are, to the fake or the descriptor.
LineSendResult SendRaw(const uint8_t* bytes, size_t count, size_t& taken) {
    taken = 0;
    if (Fake.Enabled) {
        if (!Fake.Open) return LineSendResult::Gone;
        const uint32_t now = ReadClockTicks();
        if (now != Fake.TakenTick) {
            Fake.TakenTick = now;
            Fake.TakenInTick = 0;
        }
        taken = Fake.Accepting ? std::min(count, Fake.BytesPerTick - Fake.TakenInTick) : 0;
        if (taken == 0) return LineSendResult::NotReady;
        Fake.TakenInTick += taken;
        Fake.Sent.append(reinterpret_cast<const char*>(bytes), taken);
        Fake.SentTicks.insert(Fake.SentTicks.end(), taken, now);
        return LineSendResult::Sent;
    }
    if (!Line.Open) return LineSendResult::Gone;
    ssize_t n = write(Line.OutFd, bytes, count);
    if (n > 0) {
        taken = static_cast<size_t>(n);
        return LineSendResult::Sent;
    }
    if (n == 0 || errno == EAGAIN || errno == EINTR) return LineSendResult::NotReady;
    Line.PeerGone = true;  // EPIPE, EIO, a reset: nobody is listening any more
    return LineSendResult::Gone;
}

LineSendResult SendFramed(const uint8_t* bytes, size_t count, size_t& taken) {
    taken = 0;
    size_t written = 0;
    if (Framing.HalfPair) {
        const LineSendResult result = SendRaw(&TelnetIac, 1, written);
        if (result != LineSendResult::Sent) return result;
        Framing.HalfPair = false;
    }
    count = std::min(count, FramedChunk);
    Framing.Wire.clear();
    TelnetEncode(bytes, count, Framing.Wire);
    const auto* wire = reinterpret_cast<const uint8_t*>(Framing.Wire.data());
    const LineSendResult result = SendRaw(wire, Framing.Wire.size(), written);
    if (result != LineSendResult::Sent) return result;
    const TelnetWritten done = TelnetTaken(bytes, count, written);
    taken = done.Taken;
    Framing.HalfPair = done.HalfPair;
    return LineSendResult::Sent;
}

// The second half of a pair still owed goes out before the line is given back; a line
// that takes nothing for two seconds has lost its caller anyway.
void FinishHalfPair() {
    size_t written = 0;
    if (Fake.Enabled) {
        if (Framing.HalfPair && Fake.Accepting) Fake.Sent += static_cast<char>(TelnetIac);
    } else {
        for (int waited = 0; Framing.HalfPair && !Line.PeerGone && waited < DrainLimitMs; waited += TickMilliseconds) {
            if (SendRaw(&TelnetIac, 1, written) != LineSendResult::NotReady) break;
            pollfd p{Line.OutFd, POLLOUT, 0};
            poll(&p, 1, TickMilliseconds);
        }
    }
    Framing = FramingState{};
}

// Waits a while for what was sent to leave a terminal line, so that the BBS's next
// bytes do not overtake it; a line that does not drain in time loses the rest.
void DrainBriefly(int fd) {
    for (int waited = 0; waited < DrainLimitMs && !Line.PeerGone; waited += TickMilliseconds) {
        int queued = 0;
        if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
        poll(nullptr, 0, TickMilliseconds);
    }
    tcflush(fd, TCOFLUSH);
}

void ResetLine() {
    Line.Open = Line.Stdio = Line.TermiosSaved = Line.ModemLines = false;
    Line.HandleFd = -1;
    Line.PeerGone = false;
    Line.InFd = Line.OutFd = -1;
    Line.SavedOutFlags = -1;
    Line.Receiver = nullptr;
    Line.Room = nullptr;
}

void DeliverHeld() {
    while (Fake.Open && Fake.Receiver && Fake.Room && !Fake.Held.empty() && Fake.Room() > 0) {
        size_t count = std::min(Fake.Room(), Fake.Held.size());
        std::string bytes = Fake.Held.substr(0, count);
        Fake.Held.erase(0, count);
        auto* data = reinterpret_cast<uint8_t*>(bytes.data());
        if (Framing.Telnet) count = TelnetDecode(Framing.Decoder, data, count, data);
        for (size_t i = 0; i < count; ++i) Fake.Receiver(data[i]);
    }
}

}  // namespace

FakeLineState& FakeLine() { return Fake; }

void LineNoteHandedOver() { HandedOver.Noted = true; }

void FakeLineReceive(const std::string& bytes) {
    if (!Fake.Open || !Fake.Receiver) return;
    Fake.Held += bytes;
    DeliverHeld();
}

bool LineOpen(const std::string& name, LineReceiver receiver, LineRoom room) {
    if (LineIsOpen()) LineClose();
    Framing = FramingState{};
    if (Fake.Enabled) return OpenFake(name, receiver, room);
    if (!MakeLinePipes() || !OpenFds(name)) {
        // Nothing of the line has been changed yet; give back what was taken.
        CloseLineFds();
        ResetLine();
        return false;
    }
    TakeOverLine(receiver, room);
    return true;
}

bool LineOpenHandle(int fd, bool telnet, LineReceiver receiver, LineRoom room) {
    if (LineIsOpen()) LineClose();
    Framing = FramingState{};
    Framing.Telnet = telnet;
    if (Fake.Enabled) return OpenFake("handle " + std::to_string(fd), receiver, room);
    const int lineFd = UsableHandle(fd) ? OffStandardError(fd) : -1;
    if (lineFd < 0 || !MakeLinePipes()) {
        if (lineFd != fd && lineFd >= 0) close(lineFd);
        CloseLineFds();
        ResetLine();
        Framing = FramingState{};
        return false;
    }
    Line.InFd = Line.OutFd = Line.HandleFd = lineFd;
    // Standard input or output as the caller: the operator has no terminal of the door's.
    Line.Stdio = fd == STDIN_FILENO || fd == STDOUT_FILENO;
    // The operator's shell is no party to the call; this changes nothing for the BBS,
    // whose own descriptor has flags of its own.
    fcntl(lineFd, F_SETFD, FD_CLOEXEC);
    TakeOverLine(receiver, room);
    return true;
}

void LineRoomFreed() {
    if (Fake.Enabled) {
        DeliverHeld();
        return;
    }
    if (!Line.Open) return;
    [[maybe_unused]] ssize_t w = write(Line.RequestPipe[1], "R", 1);
}

void LineDiscardInput(void (*emptyReceiver)()) {
    if (Fake.Enabled) {
        if (Framing.Telnet && !Fake.Held.empty()) {
            auto* held = reinterpret_cast<uint8_t*>(Fake.Held.data());
            TelnetDecode(Framing.Decoder, held, Fake.Held.size(), held);
        }
        Fake.Held.clear();
        emptyReceiver();
        return;
    }
    Line.EmptyReceiver = emptyReceiver;
    if (Line.Open && Line.Receiving) {
        DrainPipe(Line.AckPipe[0]);  // a late answer to an earlier request
        [[maybe_unused]] ssize_t w = write(Line.RequestPipe[1], "D", 1);
        for (int waited = 0; waited < DiscardLimitMs; waited += TickMilliseconds) {
            pollfd answer{Line.AckPipe[0], POLLIN, 0};
            if (poll(&answer, 1, TickMilliseconds) > 0) {
                DrainPipe(Line.AckPipe[0]);
                return;
            }
            // A receiver that has ended (its caller hung up) reads nothing more.
            if (!Line.Receiving) break;
        }
        if (Line.Receiving) {
            emptyReceiver();  // what the line holds stays: it cannot be read here meanwhile
            return;
        }
    }
    if (Line.Open) DiscardHeld();
    emptyReceiver();
}

void LineClose() {
    if (Fake.Enabled) {
        if (Fake.Open) FinishHalfPair();
        Fake.Open = false;
        return;
    }
    if (!Line.Open) return;
    [[maybe_unused]] ssize_t w = write(Line.StopPipe[1], "s", 1);
    if (Line.ReceiverThread.joinable()) Line.ReceiverThread.join();
    FinishHalfPair();
    if (Line.TermiosSaved) {
        DrainBriefly(Line.OutFd);
        // The modes as found, except that closing must still not hang the caller up.
        termios restore = Line.Saved;
        restore.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
        tcsetattr(Line.InFd, TCSANOW, &restore);
    }
    if (Line.SavedOutFlags != -1) fcntl(Line.OutFd, F_SETFL, Line.SavedOutFlags);
    // Only our descriptor goes: the connection stays the BBS's (no shutdown), and a
    // standard descriptor stays open for whatever is written to it last.
    if (Line.HandleFd > STDERR_FILENO) close(Line.HandleFd);
    CloseLineFds();
    ResetLine();
}

bool LineIsOpen() { return Fake.Enabled ? Fake.Open : Line.Open; }
bool LineIsStdio() { return !Fake.Enabled && Line.Open && Line.Stdio; }

bool LineUsesStandardError() {
    if (Fake.Enabled || !Line.Open) return false;
    struct stat error{}, line{};
    if (fstat(STDERR_FILENO, &error) != 0) return false;
    for (int fd : {Line.InFd, Line.OutFd}) {
        if (fstat(fd, &line) != 0) continue;
        if (error.st_dev == line.st_dev && error.st_ino == line.st_ino) return true;
        if (S_ISCHR(error.st_mode) && S_ISCHR(line.st_mode) && error.st_rdev == line.st_rdev) return true;
    }
    return false;
}

LineSendResult LineSend(const uint8_t* bytes, size_t count, size_t& taken) {
    return Framing.Telnet ? SendFramed(bytes, count, taken) : SendRaw(bytes, count, taken);
}

bool LineCarrier() {
    if (Fake.Enabled) return Fake.Open && Fake.Carrier;
    if (!Line.Open || Line.PeerGone) return false;
    if (!Line.ModemLines) return true;
    int status = 0;
    if (ioctl(Line.InFd, TIOCMGET, &status) != 0) return true;
    return (status & TIOCM_CD) != 0;
}

bool LineCarrierPolled() { return !Fake.Enabled && Line.Open && Line.ModemLines && !Line.PeerGone; }

bool LineClearToSend() {
    if (Fake.Enabled) return Fake.ClearToSend || ReadClockTicks() >= Fake.RaiseClearToSendAt;
    if (!Line.ModemLines) return true;
    int status = 0;
    if (ioctl(Line.InFd, TIOCMGET, &status) != 0) return true;
    return (status & TIOCM_CTS) != 0;
}

int LineWakeFd() {
    if (Fake.Enabled) return -1;
    // The receiver starts with the door's first wait: the caller's first screen is not
    // held up by starting a thread, and what he types meanwhile waits in the kernel.
    if (Line.Open && !Line.ReceiverThread.joinable()) {
        Line.Receiving = true;
        Line.ReceiverThread = std::thread(RunReceiver);
    }
    return Line.WakePipe[0];
}
int LineSendFd() { return Fake.Enabled || !Line.Open ? -1 : Line.OutFd; }
