/*
 * Makes a board's Ed25519 signing keys with libsodium and keeps them in a small text file, a title
 * line and the 32-byte seed in hex. Only the seed is stored, because both halves of the pair can
 * be worked out from it again. WriteSecretKeyFile refuses to replace an existing file, and
 * ReadSecretKeyFile checks the file's type, permissions and size before parsing it. Problems with
 * the file come back as sentences, an empty one meaning success. Buffers that held the seed are
 * wiped after use.
 */
#include "league/keys.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <span>

#include "platform/wholefile.h"

// libsodium gets bare pointers to these arrays and writes its own fixed sizes through them, so a
// mismatch has to stop the build.
static_assert(sizeof(BoardKeys::Public) == crypto_sign_PUBLICKEYBYTES);
static_assert(sizeof(BoardKeys::Secret) == crypto_sign_SECRETKEYBYTES);
// BoardKeysFromSeed and the message about 64 hex digits have this size written out as a number.
static_assert(crypto_sign_SEEDBYTES == 32);

namespace {

using Seed = std::array<uint8_t, crypto_sign_SEEDBYTES>;

// A key file is two short lines; anything much longer is not one, and is not read whole.
constexpr size_t KeyFileMostBytes = 4096;

// The -1 for anything else must be ruled out before the value is used, as ParseHex does.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string LowerHex(std::span<const uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // The high half of the byte comes first: 0xA7 gives "a7".
    for (uint8_t b : bytes) {
        text += Digits[b >> 4];
        text += Digits[b & 0x0F];
    }
    return text;
}

// False, leaving out as it was, unless text is exactly out's bytes in hex.
bool ParseHex(std::string_view text, std::span<uint8_t> out) {
    if (text.size() != out.size() * 2) return false;
    // All digits are checked before the first byte is written; that is what leaves out untouched
    // when the text is bad.
    for (char c : text)
        if (HexValue(c) < 0) return false;
    // Two digits make one byte: "a7" is 10 << 4 | 7, which is 167.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
    return true;
}

std::string SystemReason(int error) { return std::strerror(error); }

// Text that held a seed is wiped before its memory goes back.
struct SecretText {
    std::string Text;
    ~SecretText() { sodium_memzero(Text.data(), Text.size()); }
};

// The new file at path holding text, its owner's alone. 0 or the system's error number.
int WriteNewPrivateFile(const std::string& path, std::string_view text) {
    // O_EXCL makes the open fail with EEXIST when anything has that name, even a dangling symbolic
    // link. The mode is given at creation, so there is no moment when others could open the file.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    int error = 0;
    // A write may take only part of the text, so the loop goes on from where it stopped; one
    // interrupted by a signal is tried again.
    for (size_t done = 0; done < text.size() && error == 0;) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR) error = errno;
    }
    // The bytes must be on disk before the caller links the file to its final name, or a crash
    // could leave that name on an empty file.
    if (error == 0 && fsync(fd) != 0) error = errno;
    // Closing can also report a failed write, but an earlier error is kept as the real cause.
    if (close(fd) != 0 && error == 0) error = errno;
    // Reached only when this call created the file, since a failed open has already returned, so
    // it cannot delete a file that was there before.
    if (error != 0) unlink(path.c_str());
    return error;
}

// The seed from the file's text, or why there is none.
std::string ParseKeyFileText(const std::string& path, std::string_view text, Seed& seed) {
    // Cuts the first line off text and returns it without its line ending, whether LF or CR LF. A
    // last line without a newline is taken whole and leaves text empty.
    auto takeLine = [&text]() {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    };
    if (takeLine() != SecretKeyFileTitle)
        return path + " is not a league secret key file: its first line should be \"" +
               std::string(SecretKeyFileTitle) + "\"";
    const std::string_view hex = takeLine();
    // One newline after the digits is fine, as takeLine has used it up. A further blank line
    // leaves "\n" in text and is refused.
    if (!text.empty()) return path + " has more than two lines; a secret key file has exactly two";
    // ParseHex would refuse a wrong length too; testing it first lets the message name the length
    // found.
    if (hex.size() != 2 * seed.size())
        return path + " should hold 64 hex digits on its second line, not " + std::to_string(hex.size()) +
               " characters";
    if (!ParseHex(hex, seed)) return path + " has a character that is not a hex digit on its second line";
    return {};
}

}  // namespace

// sodium_init gives 0 the first time, 1 when it has already run and -1 on failure, so this may be
// called before every use.
bool SodiumReady() { return sodium_init() >= 0; }

BoardKeys GenerateBoardKeys() {
    // The call stands outside the assert so that libsodium is still started in a build where
    // NDEBUG removes asserts.
    [[maybe_unused]] const bool ready = SodiumReady();
    assert(ready);
    BoardKeys keys;
    crypto_sign_keypair(keys.Public.data(), keys.Secret.data());
    return keys;
}

// The same seed gives the same pair each time, which is what lets the key file leave out the
// public key.
BoardKeys BoardKeysFromSeed(const std::array<uint8_t, 32>& seed) {
    [[maybe_unused]] const bool ready = SodiumReady();
    assert(ready);
    BoardKeys keys;
    crypto_sign_seed_keypair(keys.Public.data(), keys.Secret.data(), seed.data());
    return keys;
}

std::string WriteSecretKeyFile(const std::string& path, const BoardKeys& keys) {
    if (!SodiumReady()) return "The secret key file " + path + " was not made: libsodium could not start";
    Seed seed;
    // libsodium's 64-byte secret key holds the seed and the public key, so the seed can be taken
    // out of it and need not be kept in BoardKeys.
    crypto_sign_ed25519_sk_to_seed(seed.data(), keys.Secret.data());
    SecretText file;
    file.Text = std::string(SecretKeyFileTitle) + "\n" + LowerHex(seed) + "\n";
    sodium_memzero(seed.data(), seed.size());

    // The key is written beside the file and linked into place, so that nobody ever finds
    // the file half written; a link, unlike a rename, never takes an existing file's place.
    const std::string temporary = TemporaryNameFor(path);
    if (const int error = WriteNewPrivateFile(temporary, file.Text); error != 0)
        return "The secret key file " + path + " was not made: " + temporary + ": " + SystemReason(error);
    // errno is saved at once because the unlink that follows may change it.
    const int linked = link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    // The temporary name goes whether or not the link worked. After a success the file lives on
    // under path.
    unlink(temporary.c_str());
    if (linked == 0) return {};
    if (linked == EEXIST) return path + " already exists; it was left as it is";
    // A file system without hard links: the file is made in place, still never over another.
    if (linked == EPERM || linked == EOPNOTSUPP) {
        // The link may have failed without looking for an existing file, so the exclusive open
        // inside this call decides that here, and EEXIST is checked again.
        const int error = WriteNewPrivateFile(path, file.Text);
        if (error == 0) return {};
        if (error == EEXIST) return path + " already exists; it was left as it is";
        return "The secret key file " + path + " was not made: " + SystemReason(error);
    }
    return "The secret key file " + path + " was not made: " + SystemReason(linked);
}

// Keys is filled only when Problem stays empty, so the caller must look at Problem first.
KeyFileRead ReadSecretKeyFile(const std::string& path) {
    KeyFileRead read;
    if (!SodiumReady()) {
        read.Problem = "The secret key file " + path + " was not read: libsodium could not start";
        return read;
    }
    // Not blocking: a FIFO put in the key file's place must not hold the door at open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        read.Problem = error == ENOENT ? "There is no secret key file " + path
                                       : "The secret key file " + path + " cannot be opened: " + SystemReason(error);
        return read;
    }
    SecretText file;
    struct stat st{};
    // The checks are made on the open descriptor, not on the path, so they concern the very file
    // that is read below even if the name is given to another meanwhile.
    if (fstat(fd, &st) != 0) {
        read.Problem = "The secret key file " + path + " cannot be read: " + SystemReason(errno);
    } else if (S_ISDIR(st.st_mode)) {
        read.Problem = path + " is a directory, not a secret key file";
    } else if (!S_ISREG(st.st_mode)) {
        read.Problem = path + " is not a regular file, so it cannot be a secret key file";
    } else if (st.st_mode & (S_IRGRP | S_IROTH)) {
        // One read bit for group or others is enough: 0640 is refused, while 0600 and 0400 pass.
        read.Problem = path + " is readable by other users: chmod 600 it";
    } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        read.Problem = path + " is writable by other users: chmod 600 it";
    } else if (st.st_size > static_cast<off_t>(KeyFileMostBytes)) {
        read.Problem = path + " is too long to be a secret key file";
    } else {
        // One byte above the limit, so a file that grew after the size check fills 4097 bytes and
        // is seen as too long. Sizing the buffer once also keeps it from moving and leaving a copy
        // of the seed behind unwiped.
        file.Text.resize(KeyFileMostBytes + 1);
        size_t have = 0;
        while (have < file.Text.size()) {
            // The leading :: is needed because the local variable read hides the system call.
            const ssize_t n = ::read(fd, file.Text.data() + have, file.Text.size() - have);
            if (n == 0) break;
            if (n > 0) have += static_cast<size_t>(n);
            else if (errno != EINTR) {
                read.Problem = "The secret key file " + path + " cannot be read: " + SystemReason(errno);
                break;
            }
        }
        if (read.Problem.empty() && have > KeyFileMostBytes)
            read.Problem = path + " is too long to be a secret key file";
        if (read.Problem.empty()) {
            Seed seed{};
            // Only the bytes that were read are parsed; the rest of the buffer is zeros and would
            // count as more text.
            read.Problem = ParseKeyFileText(path, std::string_view(file.Text).substr(0, have), seed);
            if (read.Problem.empty()) read.Keys = BoardKeysFromSeed(seed);
            sodium_memzero(seed.data(), seed.size());
        }
    }
    // Every branch after the open ends here, so the descriptor is closed once whatever was found.
    close(fd);
    return read;
}

std::string PublicKeyText(const std::array<uint8_t, 32>& key) { return LowerHex(key); }

// Takes capital hex digits as well, though PublicKeyText writes small ones. Anything but exactly
// 64 digits gives false and leaves key as it was.
bool ParsePublicKeyText(std::string_view text, std::array<uint8_t, 32>& key) { return ParseHex(text, key); }
