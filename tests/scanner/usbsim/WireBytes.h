/*
 * Helpers that write and read 32-bit little-endian fields and copy fixed-width texts in the
 * simulated units' byte replies; callers must size each vector to hold the field first.
 */
#pragma once
// Little-endian fields and fixed-width texts of the simulated units' replies.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace usbsim {

inline void putLe32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (size_t i = 0; i < 4; ++i)
        v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

inline uint32_t le32(const std::vector<uint8_t>& v, size_t at)
{
    return static_cast<uint32_t>(v[at]) | static_cast<uint32_t>(v[at + 1]) << 8 |
           static_cast<uint32_t>(v[at + 2]) << 16 | static_cast<uint32_t>(v[at + 3]) << 24;
}

// Copies at most width bytes and writes no terminator or padding, so the rest of the field keeps
// what the vector already held.
inline void putText(std::vector<uint8_t>& v, size_t at, const std::string& text, size_t width)
{
    memcpy(v.data() + at, text.data(), std::min(text.size(), width));
}

} // namespace usbsim
