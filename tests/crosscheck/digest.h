// A 64-bit FNV-1a digest of a byte stream, each value fed in little-endian
// order, so that two machines print the same digest exactly when they
// produced the same values.
#pragma once

#include <cstdint>
#include <cstring>

namespace Crosscheck {

class Digest
{
public:
    void addByte(std::uint8_t byte) noexcept
    {
        state ^= byte;
        state *= 0x100000001b3u;
    }

    void addUint64(std::uint64_t value) noexcept
    {
        for (int shift = 0; shift < 64; shift += 8)
            addByte(static_cast<std::uint8_t>(value >> shift));
    }

    void addInt32(std::int32_t value) noexcept
    {
        const std::uint32_t bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            addByte(static_cast<std::uint8_t>(bits >> shift));
    }

    // The value's bit pattern, so that -0.0 and 0.0 or two NaNs differ.
    void addDouble(double value) noexcept
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        addUint64(bits);
    }

    std::uint64_t value() const noexcept { return state; }

private:
    std::uint64_t state = 0xcbf29ce484222325u;
};

} // namespace Crosscheck
