#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A fixed set of the numbers 0 to N-1, stored as N/8 bytes so that records
// holding it stay byte-copyable with a stable layout (packed: alignment 1,
// so that packed records may hold it).
template <std::size_t N>
class [[gnu::packed]] BitSet {
    static_assert(N % 8 == 0, "BitSet size must be a whole number of bytes");

public:
    static constexpr std::size_t size() { return N; }

    constexpr bool test(std::size_t i) const { return i < N && (bytes_[i >> 3] >> (i & 7)) & 1; }
    constexpr bool operator[](std::size_t i) const { return test(i); }
    constexpr void set(std::size_t i, bool on = true)
    {
        if (i >= N)
            return;
        if (on)
            bytes_[i >> 3] = std::uint8_t(bytes_[i >> 3] | (1u << (i & 7)));
        else
            bytes_[i >> 3] = std::uint8_t(bytes_[i >> 3] & ~(1u << (i & 7)));
    }
    constexpr void reset(std::size_t i) { set(i, false); }
    constexpr void clear()
    {
        for (auto& b : bytes_)
            b = 0;
    }
    constexpr void fill()
    {
        for (auto& b : bytes_)
            b = 0xFF;
    }
    constexpr bool empty() const
    {
        for (auto b : bytes_)
            if (b)
                return false;
        return true;
    }
    constexpr std::size_t count() const
    {
        std::size_t n = 0;
        for (auto b : bytes_)
            n += std::size_t(__builtin_popcount(b));
        return n;
    }
    constexpr bool operator==(const BitSet&) const = default;

    constexpr BitSet& operator|=(const BitSet& o)
    {
        for (std::size_t i = 0; i < N / 8; ++i)
            bytes_[i] |= o.bytes_[i];
        return *this;
    }
    constexpr BitSet& operator&=(const BitSet& o)
    {
        for (std::size_t i = 0; i < N / 8; ++i)
            bytes_[i] &= o.bytes_[i];
        return *this;
    }
    constexpr BitSet& operator-=(const BitSet& o)
    {
        for (std::size_t i = 0; i < N / 8; ++i)
            bytes_[i] = std::uint8_t(bytes_[i] & ~o.bytes_[i]);
        return *this;
    }

    const std::uint8_t* bytes() const { return bytes_; }
    std::uint8_t* bytes() { return bytes_; }

private:
    std::uint8_t bytes_[N / 8] = {};
};

// Sets of byte values: object indexes of one stave, character codes, bytes.
using ByteSet = BitSet<256>;
// Sets of the option characters 32..127 and similar small ranges use the same
// 256-bit form; callers index by the character code.

static_assert(std::is_trivially_copyable_v<ByteSet>);
static_assert(sizeof(ByteSet) == 32);
