/*
 * Plays the caller at the other end of the door's descriptor: it gathers the bytes received and
 * judges them by the screen they would draw. ReadUntil alternates that check with short reads
 * until the text shows or time runs out.
 */
#include "support/caller_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "support/call.h"

void CallerConnection::Close() {
    if (Fd >= 0) close(Fd);
    Fd = -1;
}

bool CallerConnection::ReadSome(int timeoutMs) {
    pollfd p{Fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(Fd, buffer, sizeof buffer);
    if (n <= 0) {
        // At end of file poll returns at once, so the sleep stands in for the wait.
        usleep(static_cast<useconds_t>(timeoutMs) * 1000);
        return false;
    }
    Received.append(buffer, static_cast<size_t>(n));
    return true;
}

bool CallerConnection::ReadUntil(const std::string& text, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!RowsShow(text)) {
        if (Clock::now() > end) return false;
        ReadSome(50);
    }
    return true;
}

// Redraws from the first byte each time, so an escape sequence split between two reads still comes
// out whole.
bool CallerConnection::RowsShow(const std::string& text) const { return ScreenShows(CallerView(Received), text); }

void CallerConnection::Type(const std::string& bytes) const {
    ASSERT_EQ(write(Fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void Connect(CallerConnection& caller, DoorStart& start) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    caller.Fd = ends[0];
    start.Handle = ends[1];
    start.PtyIsTerminal = false;
}
