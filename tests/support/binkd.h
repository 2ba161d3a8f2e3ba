// A FidoNet-style mailer for the league's tests: binkd from Debian, one for each board on
// a loopback port, its outbound and inbound the ones the board's LEAGUE.CFG names. The
// tests start and stop these processes themselves.
#pragma once
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

constexpr const char* Binkd = "/usr/sbin/binkd";


// A loopback port nobody listens on just now.
inline int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        return -1;
    }
    close(fd);
    return ntohs(address.sin_port);
}

struct MailBoard {
    std::string Directory;
    std::string Address;
    int Port = 0;
};

// A board's binkd.conf: its outbound and inbound are the ones its LEAGUE.CFG names, and
// it knows the other boards by address, port and session password.
inline void WriteBinkdConfig(const MailBoard& board, const std::vector<const MailBoard*>& others) {
    std::ofstream(board.Directory + "/binkd.conf")
        << "domain fidonet " << board.Directory << "/out 1\n"
        << "address " << board.Address << "@fidonet\n"
        << "sysname \"league test\"\nlocation \"loopback\"\nsysop \"sysop\"\nnodeinfo 115200,TCP,BINKP\n"
        << "iport " << board.Port << "\n"
        << "inbound " << board.Directory << "/in\n"
        << "inbound-nonsecure " << board.Directory << "/unsecure\n"
        << "temp-inbound " << board.Directory << "/tmp\n"
        << "log " << board.Directory << "/binkd.log\nloglevel 4\n"
        << "pid-file " << board.Directory << "/binkd.pid\n"
        ;
    std::ofstream nodes(board.Directory + "/binkd.conf", std::ios::app);
    for (const MailBoard* other : others)
        nodes << "node " << other->Address << "@fidonet 127.0.0.1:" << other->Port << " league-secret\n";
}

inline void WriteLeagueConfig(const MailBoard& board, int number, const std::string& hubKey) {
    std::ofstream(board.Directory + "/LEAGUE.CFG")
        << "League = Loopback League\nBoard = " << number << "\nBoardName = Board " << number
        << "\nAddress = " << board.Address << "\nHub = 1:234/1\nHubBoard = 1\nHubKey = " << hubKey
        << "\nOutbound = out\nInbound = in\nKeyFile = league.key\n";
}

// A binkd that answers calls until the test ends.
class BinkdServer {
public:
    explicit BinkdServer(const std::string& config) {
        pid_ = fork();
        if (pid_ == 0) {
            execl(Binkd, Binkd, "-s", "-q", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~BinkdServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    BinkdServer(const BinkdServer&) = delete;
    BinkdServer& operator=(const BinkdServer&) = delete;

private:
    pid_t pid_ = -1;
};

// One poll of the other board, as a mail session the BBS's event starts: what each has
// for the other goes both ways.
inline int SessionsDone(const MailBoard& board, const std::string& other) {
    std::ifstream log(board.Directory + "/binkd.log");
    const std::string text{std::istreambuf_iterator<char>(log), {}};
    int done = 0;
    for (size_t at = text.find("done (to " + other); at != std::string::npos; at = text.find("done (to " + other, at + 1))
        ++done;
    return done;
}

inline bool Poll(const MailBoard& board, const std::string& other) {
    const int before = SessionsDone(board, other);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string command = "timeout 30 " + std::string(Binkd) + " -q -p -P " + other + " " +
                                    board.Directory + "/binkd.conf >/dev/null 2>&1";
        // The server may not listen yet the first time.
        if (std::system(command.c_str()) == 0 && SessionsDone(board, other) > before) return true;
        usleep(100000);
    }
    return false;
}

