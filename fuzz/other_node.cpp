#include "other_node.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "lock_witness.h"
#include "platform/dirlock.h"
#include "records/game_record.h"
#include "records/player_record.h"

namespace {

constexpr off_t LockByte = 0, LineByte = 1;

struct OtherNodeState {
    // This process's own open file description of the lock file, for the whole call:
    // closing any descriptor of the file would drop every record lock the door holds.
    int Fd = -1;
    bool Holding = false;
    bool Marking = false;  // a turn of its own
    pid_t Child = 0;   // the second process, holding the lock until told
    int GoPipe[2] = {-1, -1};
};

OtherNodeState Other;

struct flock Region(short type, off_t byte) {
    struct flock region{};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = byte;
    region.l_len = 1;
    return region;
}

// Only system calls from here to its end: the child of a process with threads may not
// allocate.
[[noreturn]] void RunChild(short type, off_t byte, int ready, int go, int parentsEnds[2]) {
    // The parent's ends: the go pipe's writer must be the parent's alone, or it never ends.
    close(parentsEnds[0]);
    close(parentsEnds[1]);
    const int fd = open(LockFileTitle, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct flock region = Region(type, byte);
    const char answer = fd >= 0 && fcntl(fd, F_SETLK, &region) == 0 ? 'L' : 'F';
    [[maybe_unused]] ssize_t n = write(ready, &answer, 1);
    char ignored;
    n = read(go, &ignored, 1);  // until the parent says so, or goes
    _exit(0);
}

void StartChild(short type, off_t byte) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(Other.GoPipe, O_CLOEXEC) != 0) FuzzFailure("pipe", __FILE__, __LINE__);
    const pid_t child = fork();
    int parentsEnds[2] = {ready[0], Other.GoPipe[1]};
    if (child == 0) RunChild(type, byte, ready[1], Other.GoPipe[0], parentsEnds);
    close(ready[1]);
    close(Other.GoPipe[0]);
    Other.GoPipe[0] = -1;
    Other.Child = child;
    // The child answers once it holds the lock or could not have it (the door stands in
    // the line, say): the door goes on only then.
    pollfd answer{ready[0], POLLIN, 0};
    poll(&answer, 1, 5000);
    close(ready[0]);
}

void StopChild() {
    if (Other.Child <= 0) return;
    close(Other.GoPipe[1]);
    Other.GoPipe[1] = -1;
    int status = 0;
    waitpid(Other.Child, &status, 0);
    Other.Child = 0;
}

bool ReadFile(const std::string& name, std::string& bytes) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bytes.clear();
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
    close(fd);
    return true;
}

// As a node writes a game file: whole, through a temporary file renamed over it.
void ReplaceGameFile(const std::string& name, const GameRecord& game) {
    const GameRecordBytes bytes = PackGame(game);
    WriteScratchFile(".other.tmp", std::string(bytes.begin(), bytes.end()));
    rename(".other.tmp", name.c_str());
}

std::string GameFileName(int slot) { return "VORN" + std::to_string(slot) + ".DAT"; }

// The first game file of the slots that is sound and whose state passes want.
template <typename Want>
int FirstGame(GameRecord& game, Want want) {
    for (int slot = 1; slot <= 25; ++slot) {
        std::string bytes;
        if (!ReadFile(GameFileName(slot), bytes) || bytes.size() != GameRecordSize) continue;
        GameRecordBytes record{};
        std::copy(bytes.begin(), bytes.end(), record.begin());
        game = UnpackGame(record);
        if (GameIsSound(game) && want(game)) return slot;
    }
    return 0;
}

// The stake back to the player of that name, in his record, as a node that leaves a game.
void PayBack(const std::string& name, int32_t stake) {
    std::string history;
    if (!ReadFile("VORNHIST.DAT", history)) return;
    for (size_t at = 0; at + PlayerRecordSize <= history.size(); at += PlayerRecordSize) {
        PlayerRecordBytes record{};
        std::copy_n(history.begin() + static_cast<long>(at), PlayerRecordSize, record.begin());
        PlayerRecord player = UnpackPlayer(record);
        if (!NamesMatch(player.PlayerName, name)) continue;
        player.Points = static_cast<int32_t>(std::clamp<int64_t>(int64_t{player.Points} + stake, INT32_MIN, INT32_MAX));
        const PlayerRecordBytes packed = PackPlayer(player);
        const int fd = open("VORNHIST.DAT", O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        [[maybe_unused]] ssize_t n = pwrite(fd, packed.data(), packed.size(), static_cast<off_t>(at));
        close(fd);
        return;
    }
}

void ChangeGames(uint8_t change) {
    const LookAway otherNode;
    GameRecord game;
    switch (change % 4) {
        case 0: return;
        case 1:
            if (const int slot = FirstGame(game, [](const GameRecord& g) {
                    return g.State == Player1ToMove || g.State == Player2ToMove;
                })) {
                game.State = game.State == Player1ToMove ? Player2ToMove : Player1ToMove;
                game.IdleDays = 0;
                game.LastRoll = "31";
                game.MoveText = {" ", " ", " ", " "};
                ++game.MoveCount;
                ReplaceGameFile(GameFileName(slot), game);
            }
            return;
        case 2:
            if (const int slot = FirstGame(game, [](const GameRecord& g) { return g.Player2 == OpenSeat; })) {
                unlink(GameFileName(slot).c_str());
                PayBack(game.Player1, game.Wager);
            }
            return;
        default:
            if (const int slot = FirstGame(game, [](const GameRecord& g) {
                    return g.State == Player1Moving || g.State == Player2Moving;
                })) {
                game.State = game.State == Player1Moving ? Player1ToMove : Player2ToMove;
                ReplaceGameFile(GameFileName(slot), game);
            }
            return;
    }
}

// The lock and its line given back, and the child that held them gone; a turn's mark stays.
void GiveLockBack() {
    if (Other.Holding) {
        struct flock region = Region(F_UNLCK, LockByte);
        region.l_len = 2;
        fcntl(Other.Fd, F_OFD_SETLK, &region);
        Other.Holding = false;
    }
    StopChild();
}

}  // namespace

void BeginOtherNode() {
    Other.Fd = open(LockFileTitle, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (Other.Fd < 0) FuzzFailure("the lock file", __FILE__, __LINE__);
}

void OtherNodeTakesLock(uint8_t how) {
    GiveLockBack();
    const short type = how & 1 ? F_RDLCK : F_WRLCK;
    const off_t byte = how & 2 ? LineByte : LockByte;
    if (how & 4) {
        StartChild(type, byte);
        return;
    }
    struct flock region = Region(type, byte);
    Other.Holding = fcntl(Other.Fd, F_OFD_SETLK, &region) == 0;
}

void OtherNodeGivesLockBack(uint8_t change) {
    if (!Other.Holding && Other.Child <= 0) return;
    ChangeGames(change);
    GiveLockBack();
}

void OtherNodeMarksTurn(int slot) {
    struct flock region = Region(F_WRLCK, TurnMarkFirstByte + slot);
    Other.Marking = fcntl(Other.Fd, F_OFD_SETLK, &region) == 0;
}

void EndOtherNode() {
    GiveLockBack();
    if (Other.Marking) {
        struct flock region = Region(F_UNLCK, TurnMarkFirstByte);
        region.l_len = 0;  // every turn's mark
        fcntl(Other.Fd, F_OFD_SETLK, &region);
        Other.Marking = false;
    }
}

void CloseOtherNode() {
    EndOtherNode();
    if (Other.Fd >= 0) close(Other.Fd);
    Other.Fd = -1;
}

// The door's record lock over bytes from first, count long, or 0 when it holds none
// there: one of this very process shows as one against a description lock.
off_t DoorLockIn(off_t first, off_t count) {
    struct flock region = Region(F_WRLCK, first);
    region.l_len = count;
    if (fcntl(Other.Fd, F_OFD_GETLK, &region) != 0 || region.l_type == F_UNLCK || region.l_pid != getpid()) return -1;
    return region.l_start;
}

bool DoorHoldsLocks(int& markedSlot) {
    markedSlot = 0;
    if (Other.Fd < 0) return false;
    // A node marks one turn at a time, and nobody else marks any here.
    const off_t mark = DoorLockIn(TurnMarkFirstByte + 1, 25);
    if (mark > 0) markedSlot = static_cast<int>(mark - TurnMarkFirstByte);
    return mark > 0 || (!Other.Holding && Other.Child <= 0 && DoorLockIn(LockByte, 2) >= 0);
}
