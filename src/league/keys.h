// A board's signing keys: the pair it signs its league packets with, the secret half
// kept in a file of its own that only the board's user may read, and the public half
// written out as text for the league's member list.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct BoardKeys {
    std::array<uint8_t, 32> Public{};
    std::array<uint8_t, 64> Secret{};  // the seed, then the public key
};

// Starts libsodium the first time it is asked; the league's code asks before each use,
// so that a door with no league never starts it. False only where the library could not
// start at all.
bool SodiumReady();

// A new pair from the system's randomness.
BoardKeys GenerateBoardKeys();

// The pair a 32-byte seed stands for: the same seed always gives the same keys.
BoardKeys BoardKeysFromSeed(const std::array<uint8_t, 32>& seed);

constexpr std::string_view SecretKeyFileTitle = "Tavorell league secret key";

// Makes the secret key file at path, readable and writable by its owner only from its
// first byte; a file already there is never written over. The result is empty when the
// file was made, else what went wrong, in words naming the path.
std::string WriteSecretKeyFile(const std::string& path, const BoardKeys& keys);

struct KeyFileRead {
    BoardKeys Keys;
    std::string Problem;  // empty: Keys holds the board's keys; else why not, naming the path
};

KeyFileRead ReadSecretKeyFile(const std::string& path);

// A public key as 64 lowercase hex digits.
std::string PublicKeyText(const std::array<uint8_t, 32>& key);

// Exactly 64 hex digits, in either case; key is only changed when the text is good.
bool ParsePublicKeyText(std::string_view text, std::array<uint8_t, 32>& key);
