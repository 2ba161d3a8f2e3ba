/*
 * Turns greetings, frames, screens and socket names into bytes and back, and connects to a node's
 * socket without waiting for its listener. A receiver appends what it reads to a string; TakeLine
 * and then TakeWatchFrame cut whole messages off its front and leave an incomplete tail for the
 * next read. ScreenPayload and ApplyScreenPayload mirror each other byte for byte, so a change to
 * one needs the same change in the other. ProbeNodeSocket first pins the file behind a name, then
 * judges and connects to that file.
 */
#include "platform/watch_protocol.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

constexpr std::string_view GreetingWord = "TAVORELL-WATCH ";
// Two bytes a cell, then column, row and bells: 2000 cells make 4003 bytes, well within a frame's
// 16-bit length.
constexpr size_t ScreenPayloadSize = 2 * ScreenCellCount + 3;

// A field must not end itself or the line early.
std::string Field(std::string_view text) {
    std::string field(text);
    // Tab and LF fall below 32 and become '?'. Without the unsigned cast, code page 437 letters
    // from 128 up could count as negative and be lost too.
    for (char& c : field)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return field;
}

// Reads leading digits and ignores what follows, so "12x" gives 12; text with no number, or one
// too large for an int, gives 0.
int Number(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The fields are views into line, which must outlive them. There is at least one even for an empty
// line, and a trailing tab yields a last empty field, which is how an empty watched by still
// arrives.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

std::string GreetingLine(const WatchInfo& info) {
    return std::string(GreetingWord) + std::to_string(WatchVersion) + "\t" + std::to_string(info.Node) + "\t" +
           Field(info.Caller) + "\t" + Field(info.Where) + "\t" + std::to_string(info.MinutesLeft) + "\t" +
           Field(info.WatchedBy) + "\n";
}

int ReadGreeting(std::string_view line, WatchInfo& info) {
    if (line.substr(0, GreetingWord.size()) != GreetingWord) return 0;
    const std::vector<std::string_view> fields = Split(line.substr(GreetingWord.size()));
    const int version = Number(fields[0]);
    // Checked before the fields are counted, since another version may lay them out differently;
    // info stays untouched.
    if (version != WatchVersion) return version;
    if (fields.size() < 6) return 0;
    info.Node = Number(fields[1]);
    info.Caller = fields[2];
    info.Where = fields[3];
    info.MinutesLeft = Number(fields[4]);
    info.WatchedBy = fields[5];
    return version;
}

bool TakeLine(std::string& buffer, std::string& line) {
    const size_t end = buffer.find('\n');
    if (end == std::string::npos) return false;
    line = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    return true;
}

std::string WatchFrame(char type, std::string_view payload) {
    const size_t size = std::min(payload.size(), size_t{0xFFFF});
    // Low byte first: a length of 4003 (0x0FA3) goes out as A3 0F.
    std::string frame{type, static_cast<char>(size & 0xFF), static_cast<char>(size >> 8)};
    frame.append(payload.substr(0, size));
    return frame;
}

bool TakeWatchFrame(std::string& buffer, char& type, std::string& payload) {
    if (buffer.size() < 3) return false;
    // Through uint8_t, or a length byte such as A3 could be sign-extended and set the high bits of
    // size.
    const size_t size = static_cast<uint8_t>(buffer[1]) | static_cast<size_t>(static_cast<uint8_t>(buffer[2])) << 8;
    if (buffer.size() < 3 + size) return false;
    type = buffer[0];
    payload = buffer.substr(3, size);
    buffer.erase(0, 3 + size);
    return true;
}

std::string ScreenPayload(const LocalScreen& screen, int bells) {
    std::string payload;
    payload.reserve(ScreenPayloadSize);
    for (const Cell& cell : screen.Cells) {
        payload += static_cast<char>(cell.Char);
        payload += static_cast<char>(cell.Attr);
    }
    payload += static_cast<char>(screen.Column);
    payload += static_cast<char>(screen.Row);
    // A count over 255 is sent as 255; cut to its low byte, 256 would arrive as no bells.
    payload += static_cast<char>(std::clamp(bells, 0, 255));
    return payload;
}

bool ApplyScreenPayload(std::string_view payload, LocalScreen& screen) {
    if (payload.size() != ScreenPayloadSize) return false;
    for (int i = 0; i < ScreenCellCount; ++i)
        screen.Cells[i] = Cell{static_cast<uint8_t>(payload[2 * i]), static_cast<uint8_t>(payload[2 * i + 1])};
    ScreenPlaceCursor(screen, static_cast<uint8_t>(payload[2 * ScreenCellCount]),
                      static_cast<uint8_t>(payload[2 * ScreenCellCount + 1]));
    // Added, not assigned: a frame carries just the bells since the one before.
    screen.Bells += static_cast<uint8_t>(payload[2 * ScreenCellCount + 2]);
    return true;
}

std::string NodeSocketName(int node) { return "NODE" + std::to_string(node) + ".SOCK"; }

int NodeOfSocketName(std::string_view name) {
    constexpr std::string_view Prefix = "NODE", Suffix = ".SOCK";
    if (name.size() <= Prefix.size() + Suffix.size() || name.substr(0, Prefix.size()) != Prefix ||
        name.substr(name.size() - Suffix.size()) != Suffix)
        return -1;
    const std::string_view digits = name.substr(Prefix.size(), name.size() - Prefix.size() - Suffix.size());
    // Five digits at most keep the number within an int.
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    const int node = Number(digits);
    return NodeSocketName(node) == name ? node : -1;  // NODE01.SOCK is no door's
}

namespace {

bool SetAddress(sockaddr_un& address, const std::string& path) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path exactly is refused too, as the zero byte after it must fit.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Connects to the socket that the descriptor (opened O_PATH) stands for. Through /proc
// the name cannot be swapped between our look at it and the connect; without /proc the
// name itself is all there is, and the listener's credentials must do.
int ConnectTo(int socketFd, int pathFd, const std::string& path) {
    const std::string viaProc = "/proc/self/fd/" + std::to_string(pathFd);
    struct stat proc{};
    sockaddr_un address{};
    if (!SetAddress(address, lstat(viaProc.c_str(), &proc) == 0 ? viaProc : path)) return ENAMETOOLONG;
    while (connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

NodeSocketProbe ProbeNodeSocket(const std::string& path) {
    NodeSocketProbe probe;
    // O_PATH yields a handle on a socket file, which a plain open refuses; with O_NOFOLLOW a
    // symbolic link is itself opened, so its type can be reported below.
    const int pathFd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (pathFd < 0) {
        probe.Error = errno;
        probe.State = errno == ENOENT ? NodeSocketState::Missing : NodeSocketState::Unreachable;
        return probe;
    }
    struct stat found{};
    if (fstat(pathFd, &found) != 0) {
        probe.Error = errno;
        probe.State = NodeSocketState::Unreachable;
    } else if (!S_ISSOCK(found.st_mode)) {
        probe.Owner = found.st_uid;
        probe.State = S_ISLNK(found.st_mode) ? NodeSocketState::SymbolicLink : NodeSocketState::NotASocket;
    } else {
        probe.Owner = found.st_uid;
        // With the inode, this lets a caller check later that the name still means the same file
        // before removing it.
        probe.Device = found.st_dev;
        probe.Inode = found.st_ino;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        probe.Error = fd < 0 ? errno : ConnectTo(fd, pathFd, path);
        ucred peer{};
        socklen_t size = sizeof peer;
        if (probe.Error == 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) probe.Error = errno;
        if (probe.Error == 0) {
            probe.State = NodeSocketState::Connected;
            probe.Fd = fd;
            probe.PeerUid = peer.uid;
            probe.PeerPid = peer.pid;
        } else {
            // The error is already saved in probe, so close may change errno.
            if (fd >= 0) close(fd);
            if (probe.Error == ECONNREFUSED)
                probe.State = NodeSocketState::Stale;
            // A non-blocking AF_UNIX connect is done or refused at once: one that would
            // have to wait has found a listener that takes nothing from its queue.
            else if (probe.Error == EAGAIN || probe.Error == EINPROGRESS)
                probe.State = NodeSocketState::NotAnswering;
            else
                probe.State = NodeSocketState::Unreachable;
        }
    }
    // Kept open until here because the /proc path used by the connect goes through it.
    close(pathFd);
    return probe;
}
