#pragma once

// Packed ratios (a note's tuplet ratio): the first number n in the low byte,
// the second number m in the high byte; a high byte of 0 means there is no
// second number.

#include <cstdint>
#include <string>

using PackedRatio = std::uint16_t;

// 1:1, what an unreadable ratio text gives.
inline constexpr PackedRatio kDefaultRatio = 257;

inline constexpr PackedRatio MakeRatio(std::uint8_t n, std::uint8_t m)
{
    return PackedRatio(n | (m << 8));
}
inline constexpr std::uint8_t RatioFirst(PackedRatio r) { return std::uint8_t(r & 0xFF); }
inline constexpr std::uint8_t RatioSecond(PackedRatio r) { return std::uint8_t(r >> 8); }

// "3:2" or "3/2"; both numbers whole and non-zero modulo 256, else 1:1.
PackedRatio ParseRatioText(const std::string& text);
// "n/m".
std::string RatioToText(PackedRatio ratio);
// Greatest common divisor of the magnitudes; Gcd(a, 0) is a, Gcd(0, b) is b.
int Gcd(int a, int b);
// Both numbers divided by their common divisor; a ratio with a zero byte
// stays as it is.
PackedRatio ReduceFraction(PackedRatio ratio);
// Two ratios without a second number are the same; otherwise both need one
// and must be equal once reduced (2/4 is 1/2).
bool SameFraction(PackedRatio a, PackedRatio b);

// The whole part of value, followed by the Latin-1 half, quarter or three
// quarters sign when the fraction is one of those; otherwise the shortest
// decimal text of value.
std::string FractionGlyphText(double value);
