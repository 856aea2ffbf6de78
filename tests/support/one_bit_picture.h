#pragma once

// A one-bit picture for tests, a pixel to a bool, and the packed rows the
// picture coders read: eight pixels a byte, the leftmost in the highest bit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_pictures {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<bool> black;

    Picture(int w, int h) : width(w), height(h), black(std::size_t(w) * std::size_t(h), false) {}
    void Fill(int x, int y, int w, int h)
    {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                black[Index(column, row)] = true;
    }
    bool At(int x, int y) const { return black[Index(x, y)]; }
    void Set(int x, int y, bool b) { black[Index(x, y)] = b; }

    // Each pixel made `across` x `down` pixels.
    Picture Enlarged(int across, int down) const
    {
        Picture big(width * across, height * down);
        for (int y = 0; y < big.height; ++y)
            for (int x = 0; x < big.width; ++x)
                if (At(x / across, y / down))
                    big.Fill(x, y, 1, 1);
        return big;
    }

    // Packed as a picture's rows, `padding` bytes after each row of the
    // colour that is not white.
    std::vector<std::uint8_t> Packed(int whiteBit, std::ptrdiff_t& stride, int padding = 3) const
    {
        stride = (width + 7) / 8 + padding;
        std::vector<std::uint8_t> bits(std::size_t(stride) * std::size_t(height), whiteBit ? 0x00 : 0xFF);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t& byte = bits[std::size_t(y) * std::size_t(stride) + std::size_t(x / 8)];
                const std::uint8_t mask = std::uint8_t(0x80 >> (x % 8));
                byte = (At(x, y) ? !whiteBit : whiteBit) ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
            }
        return bits;
    }

    // Packed as above, each row whole 64-bit words.
    std::vector<std::uint64_t> PackedInWords(int whiteBit) const
    {
        std::ptrdiff_t stride = 0;
        const std::vector<std::uint8_t> bits = Packed(whiteBit, stride);
        const std::size_t rowBytes = std::size_t(width + 63) / 64 * 8;
        std::vector<std::uint64_t> words(rowBytes / 8 * std::size_t(height));
        auto* to = reinterpret_cast<std::uint8_t*>(words.data());
        std::fill(to, to + rowBytes * std::size_t(height), whiteBit ? 0x00 : 0xFF);
        for (int y = 0; y < height; ++y)
            std::copy_n(bits.data() + std::size_t(y) * std::size_t(stride), std::min(rowBytes, std::size_t(stride)),
                        to + std::size_t(y) * rowBytes);
        return words;
    }

private:
    std::size_t Index(int x, int y) const { return std::size_t(y) * std::size_t(width) + std::size_t(x); }
};

} // namespace test_pictures
