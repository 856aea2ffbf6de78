// The fax coder's shortcuts (white words passed over, a row's changes
// moved rather than found again when it is stretched, a run's codes sent
// as one) give the bytes of the plain ways: white as 0 or as 1, a picture
// stretched by the coder or stretched first, and the bytes it gave before.
#include "platform/group4_coder.h"
#include "support/one_bit_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using test_pictures::Picture;

std::string Coded(const Picture& p, int whiteBit, int codedWidth, int codedHeight)
{
    std::ptrdiff_t stride = 0;
    const std::vector<std::uint8_t> bits = p.Packed(whiteBit, stride, 5);
    return platform::EncodeGroup4({bits.data(), stride, p.width, p.height, whiteBit}, codedWidth, codedHeight);
}

// The FNV-1a hash of the bytes.
std::uint64_t Hash(const std::string& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char c : bytes)
        hash = (hash ^ std::uint8_t(c)) * 0x100000001b3;
    return hash;
}

TEST(Group4CoderTest, ShortcutsGiveTheBytesOfThePlainWays)
{
    // The bytes are pinned by their hashes, as the coder gave them before it
    // took its shortcuts: printed pages are to stay byte for byte the same.
    struct Case {
        const char* what;
        Picture picture;
        std::uint64_t bytes;       // coded as it is
        std::uint64_t resampled;   // at twice the width less one, half the height and one
        std::uint64_t narrowed;    // at two thirds of the width and one
    };
    Picture wordEdges(300, 6);
    for (int x : {0, 63, 64, 127, 128, 191, 255, 299})
        wordEdges.Fill(x, x % 3, 1, 3);   // single pixels on and beside words' edges
    wordEdges.Fill(62, 4, 4, 1);
    wordEdges.Fill(120, 5, 136, 1);       // a run over two whole words
    Picture rowEnds(129, 5);
    rowEnds.Fill(128, 0, 1, 5);   // the last pixel, the width one past a word
    rowEnds.Fill(0, 1, 129, 1);   // all black
    rowEnds.Fill(0, 3, 128, 1);   // all but the last
    Picture allBlack(391, 8);
    allBlack.Fill(0, 2, 391, 4);
    Picture longRuns(6000, 6);
    longRuns.Fill(5999, 0, 1, 2);      // white runs longer than the longest make-up code
    longRuns.Fill(3, 2, 5990, 1);      // a black one
    longRuns.Fill(2559, 3, 2562, 1);
    longRuns.Fill(0, 5, 6000, 1);
    Picture noise(203, 40);
    std::mt19937 random(5);
    for (int y = 0; y < noise.height; ++y)
        for (int x = 0; x < noise.width; ++x)
            if (random() % (y < 20 ? 2 : 29) == 0)
                noise.Fill(x, y, 1, 1);
    const Case cases[] = {
        {"runs at words' edges", wordEdges, 0x28071063322943a3, 0xe06b58c115b3e7af, 0x1c02c21635d86766},
        {"runs at the row's end", rowEnds, 0xc852414557f37368, 0xe49678c41dce5826, 0x4f10d0999f5c23d1},
        {"rows all black", allBlack, 0x715f8ed38f3d7b8b, 0xfe5cc17be94967bf, 0xbd8a4461c2ced5a0},
        {"runs past the make-up codes", longRuns, 0xeae724ed751390c8, 0x3151d33aef108ced, 0xb19b69a0fd11f7f9},
        {"noise, thick and thin", noise, 0x47b6a507e2e304b8, 0x1395d8d57d7801eb, 0x140ad1f08ef77496},
        {"white", Picture(77, 3), 0x387e25b57594279f, 0x268050c0327b1949, 0x387e25b57594279f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture& p = c.picture;
        const std::string coded = Coded(p, 1, p.width, p.height);
        EXPECT_EQ(Hash(coded), c.bytes);
        EXPECT_EQ(Hash(Coded(p, 1, 2 * p.width - 1, p.height / 2 + 1)), c.resampled);
        EXPECT_EQ(Hash(Coded(p, 1, p.width * 2 / 3 + 1, p.height)), c.narrowed);
        EXPECT_EQ(Coded(p, 0, p.width, p.height), coded);
        // Column x of the coded picture shows x x width / coded width: twice
        // as wide, each pixel twice.
        EXPECT_EQ(Coded(p, 1, 2 * p.width, 3 * p.height), Coded(p.Enlarged(2, 3), 1, 2 * p.width, 3 * p.height));
        EXPECT_EQ(Coded(p, 0, 3 * p.width, 2 * p.height), Coded(p.Enlarged(3, 2), 0, 3 * p.width, 2 * p.height));
    }
}

} // namespace
