#include "platform/line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/clock.h"

namespace {

FakeLineState Fake;

struct LineState {
    bool Open = false;
    bool Stdio = false;
    int InFd = -1;
    int OutFd = -1;
    int OwnFd = -1;  // a device we opened ourselves, closed again at the end
    bool TermiosSaved = false;
    termios Saved{};
    bool ModemLines = false;
    std::atomic<bool> PeerGone{false};
    int WakePipe[2] = {-1, -1};  // the receiver tells the door's wait that bytes came
    int StopPipe[2] = {-1, -1};  // the door tells the receiver to finish
    LineReceiver Receiver = nullptr;
    std::thread ReceiverThread;
};

LineState Line;

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void CloseLineFds() {
    for (int* fd : {&Line.WakePipe[0], &Line.WakePipe[1], &Line.StopPipe[0], &Line.StopPipe[1], &Line.OwnFd})
        CloseFd(*fd);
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

// Plays the part of the receive interrupt: every byte goes to the receiver as soon as
// it arrives; the main thread never reads the line.
void Receive() {
    pollfd fds[2] = {{Line.InFd, POLLIN, 0}, {Line.StopPipe[0], POLLIN, 0}};
    unsigned char buffer[256];
    for (;;) {
        int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || fds[1].revents) return;
        if (!fds[0].revents) continue;
        ssize_t n = read(Line.InFd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            Line.PeerGone = true;  // end of file or EIO: the other side hung up
        } else {
            for (ssize_t i = 0; i < n; ++i) Line.Receiver(buffer[i]);
        }
        [[maybe_unused]] ssize_t w = write(Line.WakePipe[1], "r", 1);
        if (n <= 0) return;
    }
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

void ResetLine() {
    Line.Open = Line.Stdio = Line.TermiosSaved = Line.ModemLines = false;
    Line.PeerGone = false;
    Line.InFd = Line.OutFd = -1;
    Line.Receiver = nullptr;
}

}  // namespace

FakeLineState& FakeLine() { return Fake; }

void FakeLineReceive(const std::string& bytes) {
    if (!Fake.Open || !Fake.Receiver) return;
    for (char c : bytes) Fake.Receiver(static_cast<uint8_t>(c));
}

bool LineOpen(const std::string& name, LineReceiver receiver) {
    if (Fake.Enabled) {
        Fake.Open = true;
        Fake.Name = name;
        Fake.Receiver = receiver;
        return true;
    }
    if (Line.Open) LineClose();
    bool pipes = pipe2(Line.WakePipe, O_CLOEXEC | O_NONBLOCK) == 0 && pipe2(Line.StopPipe, O_CLOEXEC) == 0;
    if (!pipes || !OpenFds(name)) {
        // Nothing of the line has been changed yet; give back what was taken.
        CloseLineFds();
        ResetLine();
        return false;
    }
    if (isatty(Line.InFd)) {
        MakeRaw(Line.InFd);
        RaiseModemLines(Line.InFd);
    }
    Line.Receiver = receiver;
    Line.Open = true;
    Line.ReceiverThread = std::thread(Receive);
    return true;
}

void LineClose() {
    if (Fake.Enabled) {
        Fake.Open = false;
        return;
    }
    if (!Line.Open) return;
    [[maybe_unused]] ssize_t w = write(Line.StopPipe[1], "s", 1);
    if (Line.ReceiverThread.joinable()) Line.ReceiverThread.join();
    if (Line.TermiosSaved) {
        // The modes as found, except that closing must still not hang the caller up.
        termios restore = Line.Saved;
        restore.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
        tcsetattr(Line.InFd, TCSADRAIN, &restore);
    }
    CloseLineFds();
    ResetLine();
}

bool LineIsOpen() { return Fake.Enabled ? Fake.Open : Line.Open; }
bool LineIsStdio() { return !Fake.Enabled && Line.Open && Line.Stdio; }

LineSendResult LineSend(uint8_t byte) {
    if (Fake.Enabled) {
        if (!Fake.Open) return LineSendResult::Gone;
        if (!Fake.Accepting) return LineSendResult::NotReady;
        Fake.Sent += static_cast<char>(byte);
        Fake.SentTicks.push_back(ReadClockTicks());
        return LineSendResult::Sent;
    }
    if (!Line.Open) return LineSendResult::Gone;
    pollfd p{Line.OutFd, POLLOUT, 0};
    if (poll(&p, 1, 0) < 0) return LineSendResult::NotReady;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        Line.PeerGone = true;
        return LineSendResult::Gone;
    }
    if (!(p.revents & POLLOUT)) return LineSendResult::NotReady;
    ssize_t n = write(Line.OutFd, &byte, 1);
    if (n == 1) return LineSendResult::Sent;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return LineSendResult::NotReady;
    Line.PeerGone = true;  // EPIPE, EIO: nobody is listening any more
    return LineSendResult::Gone;
}

bool LineCarrier() {
    if (Fake.Enabled) return Fake.Open && Fake.Carrier;
    if (!Line.Open || Line.PeerGone) return false;
    if (!Line.ModemLines) return true;
    int status = 0;
    if (ioctl(Line.InFd, TIOCMGET, &status) != 0) return true;
    return (status & TIOCM_CD) != 0;
}

bool LineClearToSend() {
    if (Fake.Enabled) return Fake.ClearToSend || ReadClockTicks() >= Fake.RaiseClearToSendAt;
    if (!Line.ModemLines) return true;
    int status = 0;
    if (ioctl(Line.InFd, TIOCMGET, &status) != 0) return true;
    return (status & TIOCM_CTS) != 0;
}

int LineWakeFd() { return Fake.Enabled ? -1 : Line.WakePipe[0]; }
int LineSendFd() { return Fake.Enabled || !Line.Open ? -1 : Line.OutFd; }
