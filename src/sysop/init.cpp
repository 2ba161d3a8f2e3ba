// init: a new data directory, ready for the first caller: the demo's settings and
// pictures, the lock file and the error log, all of them the BBS user's, so that no
// door running as that user ever meets a file it may not write.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sysop/tool.h"

namespace {

const char* const DemoFiles[] = {"VORN.CFG", "VORNBRD.ANS", "VORNINST.ANS"};
const char* const EmptyFiles[] = {"VORN.LCK", "VORNERR.LOG"};

// Every file the door keeps, reads or writes in its data directory. A directory holding
// any of them is a board's already: init never takes the place of its data.
bool IsDoorFile(const std::string& name) {
    static const std::set<std::string> names = [] {
        std::set<std::string> all = {"VORN.CFG",     "VORNBRD.ANS",  "VORNINST.ANS", "VORNHIST.DAT",
                                     "MAINT.DAT",    "VORN.LCK",     "VORNERR.LOG",  "STATS.ANS",
                                     "STATS.ASC",    "RANKINGS.ANS", "RANKINGS.ASC"};
        for (int slot = 1; slot <= 25; ++slot) all.insert("VORN" + std::to_string(slot) + ".DAT");
        return all;
    }();
    return names.contains(UpperCaseName(name));
}

std::string SystemError() { return std::strerror(errno); }

struct Owner {
    uid_t User = 0;
    std::optional<gid_t> Group;  // none: the group stays as the files are made
    std::string Shown;           // as the sysop typed it
};

// A user or group given by number: decimal digits that fit an id.
bool ReadId(const std::string& text, uint32_t& id) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, id);
    return !text.empty() && error == std::errc() && stop == end;
}

bool LookUpUser(const std::string& text, uid_t& user, std::optional<gid_t>& loginGroup) {
    const passwd* entry = getpwnam(text.c_str());
    uint32_t number = 0;
    if (!entry && ReadId(text, number)) {
        user = number;
        entry = getpwuid(user);
        if (!entry) return true;  // a number is a user even without a name
    }
    if (!entry) return false;
    user = entry->pw_uid;
    loginGroup = entry->pw_gid;
    return true;
}

bool LookUpGroup(const std::string& text, gid_t& id) {
    if (const struct group* entry = getgrnam(text.c_str())) {
        id = entry->gr_gid;
        return true;
    }
    uint32_t number = 0;
    if (!ReadId(text, number)) return false;
    id = number;
    return true;
}

// USER or USER:GROUP, by name or number; the group is the user's login group unless named.
bool ReadOwner(const std::string& text, Owner& owner, std::string& why) {
    owner.Shown = text;
    const size_t colon = text.find(':');
    const std::string user = text.substr(0, colon);
    if (!LookUpUser(user, owner.User, owner.Group)) {
        why = "no user " + user;
        return false;
    }
    if (colon == std::string::npos) return true;
    gid_t group = 0;
    if (!LookUpGroup(text.substr(colon + 1), group)) {
        why = "no group " + text.substr(colon + 1);
        return false;
    }
    owner.Group = group;
    return true;
}

// Where the demo files lie: beside an installed program in ../share/tavorell, else in
// the checkout the program was built from.
std::string DemoSource(std::string& looked) {
    std::vector<std::string> places;
    char program[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) {
        std::string directory(program, static_cast<size_t>(length));
        directory.erase(directory.rfind('/') + 1);
        places.push_back(directory + "../share/tavorell");
    }
    places.emplace_back(TAVORELL_SOURCE_DEMO_DIR);
    for (const std::string& place : places) {
        bool complete = true;
        for (const char* name : DemoFiles) complete = complete && access(JoinPath(place, name).c_str(), R_OK) == 0;
        if (complete) return place;
        looked += (looked.empty() ? "" : " or ") + place;
    }
    return {};
}

// What the directory holds already: the door's files, and any others.
struct Contents {
    std::vector<std::string> DoorFiles;
    std::vector<std::string> Others;
};

Contents ListContents(int directory) {
    Contents found;
    const int copy = dup(directory);
    DIR* listing = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0) close(copy);
        return found;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        // A file system's own lost+found is no content of the directory mounted there.
        if (name == "." || name == ".." || name == "lost+found") continue;
        (IsDoorFile(name) ? found.DoorFiles : found.Others).push_back(name);
    }
    closedir(listing);
    return found;
}

std::string Listed(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string text;
    for (size_t i = 0; i < names.size() && i < 5; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > 5) text += " and " + std::to_string(names.size() - 5) + " more";
    return text;
}

// What init has made so far, taken away again when a later step fails: a failed init
// leaves the directory as it found it.
struct Made {
    std::string Path;
    std::vector<std::string> Directories;  // the deepest last
    std::vector<std::string> Files;
    int Directory = -1;

    void Undo() {
        for (const std::string& file : Files) unlinkat(Directory, file.c_str(), 0);
        for (auto made = Directories.rbegin(); made != Directories.rend(); ++made) rmdir(made->c_str());
    }
    ~Made() {
        if (Directory >= 0) close(Directory);
    }
};

// The directory and the missing ones above it, as mkdir -p makes them.
bool MakeDirectories(const std::string& path, Made& made) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0777) == 0) {
            made.Directories.push_back(part);
        } else if (errno != EEXIST) {
            Warn("cannot make " + part + ": " + SystemError());
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

bool CopyFile(const std::string& from, int to) {
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(source, buffer, sizeof buffer)) > 0)
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = write(to, buffer + done, static_cast<size_t>(n - done));
            if (written < 0) {
                close(source);
                return false;
            }
            done += written;
        }
    const int error = errno;
    close(source);
    errno = error;
    return n == 0;
}

// Makes name in the directory, new, with the bytes of from (none when from is empty),
// and gives it to the owner.
bool MakeFile(Made& made, const char* name, const std::string& from, const Owner* owner) {
    const int file = openat(made.Directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) {
        Warn("cannot make " + JoinPath(made.Path, name) + ": " + SystemError());
        return false;
    }
    made.Files.emplace_back(name);
    bool written = (from.empty() || CopyFile(from, file)) && fsync(file) == 0;
    if (!written) Warn("cannot write " + JoinPath(made.Path, name) + ": " + SystemError());
    if (written && owner && fchown(file, owner->User, owner->Group ? *owner->Group : static_cast<gid_t>(-1)) != 0) {
        Warn("cannot give " + JoinPath(made.Path, name) + " to " + owner->Shown + ": " + SystemError());
        written = false;
    }
    close(file);
    return written;
}

}  // namespace

int InitDataDirectory(const ToolArguments& arguments) {
    std::string path = arguments.Operands[0];
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    Owner owner;
    const auto named = arguments.Options.find("owner");
    if (named != arguments.Options.end()) {
        std::string why;
        if (!ReadOwner(named->second, owner, why)) return WrongUse("init", why);
        if (geteuid() != 0 && owner.User != geteuid()) {
            Warn("only root can give the data directory to another user: run init as root, or without --owner");
            return ExitProblems;
        }
    } else if (geteuid() == 0) {
        // Files of root's in the data directory are what keeps every door of the BBS's
        // user from its lock file and its log.
        Warn("init as root needs --owner USER: the user the BBS runs the door as, who must own the data files");
        return ExitProblems;
    }
    std::string looked;
    const std::string source = DemoSource(looked);
    if (source.empty()) {
        Warn("cannot find the demo files (VORN.CFG, VORNBRD.ANS, VORNINST.ANS) in " + looked);
        return ExitProblems;
    }

    Made made;
    made.Path = path;
    if (!MakeDirectories(path, made)) {
        made.Undo();
        return ExitProblems;
    }
    made.Directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (made.Directory < 0) {
        Warn("cannot use " + path + ": " + SystemError());
        made.Undo();
        return ExitProblems;
    }
    // The directory is given to the owner as a whole, so it must be one made for the door:
    // a board's data is never taken over, nor a directory that other things use.
    const Contents contents = ListContents(made.Directory);
    if (!contents.DoorFiles.empty() || !contents.Others.empty()) {
        const bool data = !contents.DoorFiles.empty();
        Warn(path + (data ? " holds data files already (" + Listed(contents.DoorFiles) + ")"
                          : " is not empty (" + Listed(contents.Others) + "): init wants a new or empty directory") +
             "; nothing was changed");
        return ExitProblems;
    }
    const Owner* giveTo = named != arguments.Options.end() ? &owner : nullptr;
    bool done = true;
    for (const char* name : DemoFiles) done = done && MakeFile(made, name, JoinPath(source, name), giveTo);
    for (const char* name : EmptyFiles) done = done && MakeFile(made, name, "", giveTo);
    if (done && giveTo && fchown(made.Directory, owner.User, owner.Group ? *owner.Group : static_cast<gid_t>(-1)) != 0) {
        Warn("cannot give " + path + " to " + owner.Shown + ": " + SystemError());
        done = false;
    }
    if (!done) {
        made.Undo();
        Warn("nothing was made");
        return ExitProblems;
    }
    Say(path + ": VORN.CFG, VORNBRD.ANS and VORNINST.ANS from " + source + "; VORN.LCK and VORNERR.LOG, empty" +
        (giveTo ? "; everything given to " + owner.Shown : ""));
    return ExitDone;
}
