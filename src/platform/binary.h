// Fields of records kept on disk: little-endian integers and length-prefixed texts
// (one length byte, then the text's declared maximum of character bytes), packed and
// unpacked one by one at their offsets so that the layout never depends on the compiler.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline void PutU8(std::span<uint8_t> bytes, size_t offset, uint8_t value) { bytes[offset] = value; }

inline uint8_t GetU8(std::span<const uint8_t> bytes, size_t offset) { return bytes[offset]; }

inline void PutU16(std::span<uint8_t> bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline uint16_t GetU16(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline void PutI16(std::span<uint8_t> bytes, size_t offset, int16_t value) {
    PutU16(bytes, offset, static_cast<uint16_t>(value));
}

inline int16_t GetI16(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<int16_t>(GetU16(bytes, offset));
}

inline void PutI32(std::span<uint8_t> bytes, size_t offset, int32_t value) {
    auto bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

inline int32_t GetI32(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

inline void PutU32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t GetU32(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint32_t>(GetI32(bytes, offset));
}

inline void PutU64(std::span<uint8_t> bytes, size_t offset, uint64_t value) {
    for (size_t i = 0; i < 8; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint64_t GetU64(std::span<const uint8_t> bytes, size_t offset) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) value |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
    return value;
}

// A text field takes maximum + 1 bytes; a longer text is cut, and the bytes after the
// text are written as zeros.
inline void PutText(std::span<uint8_t> bytes, size_t offset, size_t maximum, std::string_view text) {
    const size_t length = std::min(text.size(), maximum);
    bytes[offset] = static_cast<uint8_t>(length);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1),
              bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1 + maximum), uint8_t{0});
    std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

// A length byte beyond the field's maximum would reach into the next field; such a text
// is read as its first maximum characters.
inline std::string GetText(std::span<const uint8_t> bytes, size_t offset, size_t maximum) {
    const size_t length = std::min<size_t>(bytes[offset], maximum);
    const auto* first = reinterpret_cast<const char*>(bytes.data() + offset + 1);
    return std::string(first, length);
}
