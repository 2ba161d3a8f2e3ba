#include "league/outbound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/files.h"
#include "platform/wholefile.h"

namespace {

std::string Hex(unsigned value, int digits) {
    char text[9];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

std::string Reason(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Makes the directory when it is not there yet, as the mailers make theirs when needed.
bool EnsureDirectory(const std::string& path, std::string& problem) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
        struct stat st{};
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
        problem = path + ": not a directory";
        return false;
    }
    problem = Reason(path + ": cannot be made", errno);
    return false;
}

// The mailer's busy flag for one board: while it exists, nobody else changes that
// board's flow files. Made with O_EXCL, so that exactly one program holds it.
class BusyFlag {
public:
    explicit BusyFlag(std::string path) : path_(std::move(path)) {
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            held_ = true;
            // The holder's process number, as the mailers write it.
            const std::string pid = std::to_string(getpid()) + "\n";
            [[maybe_unused]] const ssize_t n = write(fd, pid.data(), pid.size());
            close(fd);
        } else {
            error_ = errno;
        }
    }
    ~BusyFlag() {
        if (held_) unlink(path_.c_str());
    }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
    bool Held() const { return held_; }
    int Error() const { return error_; }

private:
    std::string path_;
    bool held_ = false;
    int error_ = 0;
};

bool AppendLine(const std::string& path, const std::string& line, int& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return false;
    }
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

}  // namespace

std::string FlowFileBase(std::string_view outbound, uint16_t ownZone, const FtnAddress& to) {
    std::string directory(outbound);
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    if (to.Zone != ownZone) directory += "." + Hex(to.Zone, 3);
    const std::string node = Hex(to.Net, 4) + Hex(to.Node, 4);
    if (to.Point == 0) return directory + "/" + node;
    return directory + "/" + node + ".pnt/" + Hex(to.Point, 8);
}

HandOver HandToMailer(const LeagueSettings& settings, const FtnAddress& to, std::string_view fileName,
                      std::string_view bytes) {
    HandOver handed;
    // The flow line names the packet by its whole path: the mailer runs elsewhere.
    std::string outbound = settings.Outbound;
    if (outbound.empty() || outbound.front() != '/') {
        char* here = getcwd(nullptr, 0);
        outbound = JoinPath(here ? here : "/", outbound);
        std::free(here);
    }
    const std::string base = FlowFileBase(outbound, settings.Address.Zone, to);
    // The zone's directory and a point's, each made below the one before as needed.
    const std::string zone = FlowFileBase(outbound, settings.Address.Zone, {to.Zone, to.Net, to.Node, 0});
    const std::string zoneDirectory = zone.substr(0, zone.rfind('/'));
    const std::string directory = base.substr(0, base.rfind('/'));
    // The outbound itself is the mailer's: one that is not there is a wrong setting.
    struct stat st{};
    if (stat(outbound.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        handed.Problem = outbound + ": the mailer's outbound is not there";
        return handed;
    }
    if (zoneDirectory != outbound && !EnsureDirectory(zoneDirectory, handed.Problem)) return handed;
    if (directory != zoneDirectory && !EnsureDirectory(directory, handed.Problem)) return handed;

    const BusyFlag busy(base + ".bsy");
    if (!busy.Held()) {
        if (busy.Error() == EEXIST) {
            handed.Result = Handed::Busy;
            return handed;
        }
        handed.Problem = Reason(base + ".bsy: cannot be made", busy.Error());
        return handed;
    }
    // Each board's packets in a directory of its own: a packet for several boards is a
    // file for each, since the mailer deletes each file once it has sent it.
    const std::string own = base + ".tvp";
    if (!EnsureDirectory(own, handed.Problem)) return handed;
    // The packet whole before its flow line: the mailer never finds a line naming a
    // file that is not all there. The same packet handed again (a toss tried once more)
    // is there already, named once.
    const std::string packet = JoinPath(own, fileName);
    const std::string line = "^" + packet + "\n";
    std::vector<uint8_t> there;
    if (ReadWholeFile(packet, there) &&
        std::string_view(reinterpret_cast<const char*>(there.data()), there.size()) == bytes) {
        std::vector<uint8_t> flow;
        const auto named = [&] {
            return std::string_view(reinterpret_cast<const char*>(flow.data()), flow.size()).find(line) !=
                   std::string_view::npos;
        };
        if (ReadWholeFile(base + ".flo", flow) && named()) {
            handed.Result = Handed::Done;
            return handed;
        }
    } else {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        if (const FileResult written = ReplaceFile(packet, std::span(data, bytes.size()), ReplaceMode::NewOnly);
            !written) {
            handed.Problem = Reason(packet + ": cannot be written", written.Error);
            return handed;
        }
    }
    int error = 0;
    if (!AppendLine(base + ".flo", line, error)) {
        [[maybe_unused]] const FileResult removed = DeleteFile(packet);
        handed.Problem = Reason(base + ".flo: cannot be written", error);
        return handed;
    }
    handed.Result = Handed::Done;
    return handed;
}
