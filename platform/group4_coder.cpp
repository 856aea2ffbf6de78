#include "platform/group4_coder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// A code: its bits, the first sent in the highest of `length` (at most 32).
struct Code {
    std::uint32_t bits;
    std::uint8_t length;
};

// Code a, then code b, as one code.
constexpr Code Join(Code a, Code b) { return {(a.bits << b.length) | b.bits, std::uint8_t(a.length + b.length)}; }

// Terminating codes of runs 0..63.
constexpr Code WhiteTerminating[64] = {
    {0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0B, 4}, {0x0C, 4}, {0x0E, 4}, {0x0F, 4},
    {0x13, 5}, {0x14, 5}, {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6},
    {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0x0C, 7}, {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7},
    {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8}, {0x03, 8}, {0x1A, 8},
    {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x04, 8}, {0x05, 8}, {0x0A, 8},
    {0x0B, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8},
};
constexpr Code BlackTerminating[64] = {
    {0x37, 10}, {0x02, 3},  {0x03, 2},  {0x02, 2},  {0x03, 3},  {0x03, 4},  {0x02, 4},  {0x03, 5},
    {0x05, 6},  {0x04, 6},  {0x04, 7},  {0x05, 7},  {0x07, 7},  {0x04, 8},  {0x07, 8},  {0x18, 9},
    {0x17, 10}, {0x18, 10}, {0x08, 10}, {0x67, 11}, {0x68, 11}, {0x6C, 11}, {0x37, 11}, {0x28, 11},
    {0x17, 11}, {0x18, 11}, {0xCA, 12}, {0xCB, 12}, {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12},
    {0x6A, 12}, {0x6B, 12}, {0xD2, 12}, {0xD3, 12}, {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12},
    {0x6C, 12}, {0x6D, 12}, {0xDA, 12}, {0xDB, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},
    {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12}, {0x67, 12},
};
// Make-up codes of runs 64, 128, .. 1728.
constexpr Code WhiteMakeUp[27] = {
    {0x1B, 5},  {0x12, 5},  {0x17, 6},  {0x37, 7},  {0x36, 8},  {0x37, 8},  {0x64, 8},
    {0x65, 8},  {0x68, 8},  {0x67, 8},  {0xCC, 9},  {0xCD, 9},  {0xD2, 9},  {0xD3, 9},
    {0xD4, 9},  {0xD5, 9},  {0xD6, 9},  {0xD7, 9},  {0xD8, 9},  {0xD9, 9},  {0xDA, 9},
    {0xDB, 9},  {0x98, 9},  {0x99, 9},  {0x9A, 9},  {0x18, 6},  {0x9B, 9},
};
constexpr Code BlackMakeUp[27] = {
    {0x0F, 10}, {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12},
    {0x6C, 13}, {0x6D, 13}, {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13},
    {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13},
    {0x54, 13}, {0x55, 13}, {0x5A, 13}, {0x5B, 13}, {0x64, 13}, {0x65, 13},
};
// Make-up codes of runs 1792, 1856, .. 2560, the same for both colours.
constexpr Code LongMakeUp[13] = {
    {0x08, 11}, {0x0C, 11}, {0x0D, 11}, {0x12, 12}, {0x13, 12}, {0x14, 12}, {0x15, 12},
    {0x16, 12}, {0x17, 12}, {0x1C, 12}, {0x1D, 12}, {0x1E, 12}, {0x1F, 12},
};
constexpr int LongestMakeUp = 2560;

constexpr Code PassMode{0x1, 4};
constexpr Code HorizontalMode{0x1, 3};
// Vertical modes by a1 - b1, from -3 to 3.
constexpr Code VerticalMode[7] = {{0x02, 7}, {0x02, 6}, {0x02, 3}, {0x1, 1}, {0x03, 3}, {0x03, 6}, {0x03, 7}};
constexpr Code EndOfLine{0x001, 12};

// A run shorter than LongestMakeUp as one code: a make-up code for the
// multiples of 64, then the terminating code of the rest.
inline Code RunCode(int run, bool black)
{
    const unsigned length = unsigned(run);
    const Code rest = (black ? BlackTerminating : WhiteTerminating)[length % 64];
    if (length < 64)
        return rest;
    const unsigned k = length / 64;
    return Join(k <= 27 ? (black ? BlackMakeUp : WhiteMakeUp)[k - 1] : LongMakeUp[k - 28], rest);
}

class BitWriter {
public:
    BitWriter(std::string& out, std::size_t guess) : out_(out) { out_.resize(std::max<std::size_t>(guess, 4096)); }

    // count_ is below 32 between calls: a code of up to 32 bits fits.
    void Put(Code code)
    {
        pending_ = (pending_ << code.length) | code.bits;
        count_ += code.length;
        if (count_ >= 32)
            Flush32();
    }

    // count ones: a row the same as the one above codes to a one (vertical
    // mode 0) for each change and one more for the row's end.
    void PutOnes(std::size_t count)
    {
        for (; count >= 32; count -= 32)
            Put({0xFFFFFFFF, 32});
        if (count > 0)
            Put({std::uint32_t((std::uint64_t(1) << count) - 1), std::uint8_t(count)});
    }

    // A run of one colour: the longest make-up codes while they fit, then
    // the run's code.
    void PutRun(int run, bool black)
    {
        for (; run >= LongestMakeUp; run -= LongestMakeUp)
            Put(LongMakeUp[std::size(LongMakeUp) - 1]);
        Put(RunCode(run, black));
    }

    // The last bits, padded to a whole byte.
    void Finish()
    {
        while (count_ >= 8) {
            count_ -= 8;
            Byte(std::uint8_t(pending_ >> count_));
        }
        if (count_ > 0)
            Byte(std::uint8_t(pending_ << (8 - count_)));
        count_ = 0;
        out_.resize(size_);
    }

private:
    void Flush32()
    {
        count_ -= 32;
        const std::uint32_t word = std::uint32_t(pending_ >> count_);
        if (size_ + 4 > out_.size())
            out_.resize(out_.size() * 2);
        const std::uint32_t bytes = std::endian::native == std::endian::little ? __builtin_bswap32(word) : word;
        std::memcpy(out_.data() + size_, &bytes, 4);
        size_ += 4;
    }

    void Byte(std::uint8_t byte)
    {
        if (size_ + 1 > out_.size())
            out_.resize(out_.size() * 2);
        out_[size_++] = char(byte);
    }

    std::string& out_;
    std::size_t size_ = 0;
    std::uint64_t pending_ = 0;
    int count_ = 0;
};

// The changing elements of a row: every place whose colour differs from
// the pixel before it (white before the first), so that the even ones turn
// black and the odd ones white; then the coded width three times as the end.
// Room for a change at every pixel is made once.
struct Changes {
    explicit Changes(int width) : at(std::size_t(width) + 3) {}
    std::vector<int> at;
    std::size_t count = 0;   // with the ends
};

// The 64 pixels of a row from its byte `at`, in the picture's byte order.
inline std::uint64_t WordAt(const std::uint8_t* row, int at)
{
    std::uint64_t word;
    std::memcpy(&word, row + at, 8);
    return word;
}

// How a row's changes go to the coded row.
enum class Coded {
    AsItIs,
    Wider,     // each to its own column
    Narrower,  // where changes meet, they cancel out
};

// The changes of a row, moved to the columns of the coded row when it is
// stretched: there a change goes to the first coded column that shows the
// changed pixel, `columns[x]` (ceil(x x coded / width)). Widened, changes
// stay apart and inside the row. Where shrinking brings changes together,
// the runs between them are lost: two changes on one column cancel out.
//
// The row is read 64 pixels at a time: a pixel changes where it differs
// from its left neighbour, so the changes of a word are the ones of the
// word xor itself moved on by one. Most of a page is white: white words
// after a white pixel are passed over.
template <Coded As>
void FindChanges(const std::uint8_t* row, int width, int whiteBit, const int* columns, int codedWidth,
                 Changes& changes)
{
    int* const first = changes.at.data();
    int* out = first;
    const int bytes = (width + 7) / 8;
    const std::uint64_t white = whiteBit ? ~std::uint64_t(0) : 0;
    std::uint64_t before = white & 1;   // the pixel left of the word
    const int whole = bytes / 8 * 8;    // bytes read as whole words
    for (int at = 0; at < bytes; at += 8) {
        if (before == (white & 1)) {
            while (at + 32 <= whole && ((WordAt(row, at) ^ white) | (WordAt(row, at + 8) ^ white) |
                                        (WordAt(row, at + 16) ^ white) | (WordAt(row, at + 24) ^ white)) == 0)
                at += 32;
            while (at < whole && WordAt(row, at) == white)
                at += 8;
            if (at >= bytes)
                break;
        }
        std::uint64_t word = 0;
        if (at < whole)
            std::memcpy(&word, row + at, 8);
        else
            std::memcpy(&word, row + at, std::size_t(bytes - at));
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        std::uint64_t turns = word ^ ((word >> 1) | (before << 63));
        before = word & 1;
        while (turns != 0) {
            const int bit = std::countl_zero(turns);
            const int x = at * 8 + bit;
            if (x >= width)
                break;
            turns ^= (std::uint64_t(1) << 63) >> bit;
            if constexpr (As == Coded::Wider) {
                *out++ = columns[x];
            } else if constexpr (As == Coded::Narrower) {
                // Changes past the coded row's end (all after the first) are
                // left out.
                const int to = columns[x];
                if (to >= codedWidth)
                    continue;
                if (out != first && out[-1] == to)
                    --out;
                else
                    *out++ = to;
            } else {
                *out++ = x;
            }
        }
    }
    out = std::fill_n(out, 3, codedWidth);
    changes.count = std::size_t(out - first);
}

// Codes one row given by its changes against the row above. The changes
// only grow along the row: a1 moves on past a0 as a0 moves to it (vertical
// mode) or past it (horizontal), and stays where a0 passes under it.
void CodeRow(BitWriter& writer, const int* coding, const int* reference, int width)
{
    // a0 starts on an imaginary white pixel before the row.
    int a0 = -1;
    bool black = false;   // the colour of a0
    std::size_t i = 0;    // the first coding change after a0: a1
    std::size_t k = 0;    // the first reference change after a0
    while (a0 < width) {
        while (reference[k] <= a0)
            ++k;
        // b1 is the first reference change after a0 to the other colour than
        // a0's: changes to black are the even ones.
        const std::size_t j = k + ((k ^ std::size_t(black)) & 1);
        const int a1 = coding[i];
        const int b1 = reference[j];
        const int b2 = reference[j + 1];
        if (b2 < a1) {
            writer.Put(PassMode);
            a0 = b2;
        } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
            writer.Put(VerticalMode[a1 - b1 + 3]);
            a0 = a1;
            ++i;
            black = !black;
        } else {
            const int a2 = coding[i + 1];
            const int first = a1 - std::max(a0, 0);
            if (first < LongestMakeUp) {
                writer.Put(Join(HorizontalMode, RunCode(first, black)));
            } else {
                writer.Put(HorizontalMode);
                writer.PutRun(first, black);
            }
            writer.PutRun(a2 - a1, !black);
            a0 = a2;
            i += 2;
        }
    }
}

} // namespace

std::string EncodeGroup4(const OneBitRows& rows) { return EncodeGroup4(rows, rows.width, rows.height); }

std::string EncodeGroup4(const OneBitRows& rows, int codedWidth, int codedHeight)
{
    std::string out;
    if (rows.width <= 0 || rows.height <= 0 || !rows.first || codedWidth <= 0 || codedHeight <= 0)
        return out;
    // A printed page of music codes to a few bytes a row once its stave
    // lines and stems are taken out (more makes the output grow).
    BitWriter writer(out, std::size_t(codedHeight) * 4);
    // The row above the first is white.
    Changes coding(std::max(rows.width, codedWidth));
    Changes reference(std::max(rows.width, codedWidth));
    coding.count = std::size_t(std::fill_n(coding.at.data(), 3, codedWidth) - coding.at.data());
    const std::size_t bytes = std::size_t(rows.width + 7) / 8;
    // The coded column of each pixel's left edge, when stretched.
    std::vector<int> columns(codedWidth != rows.width ? std::size_t(rows.width) : 0);
    for (std::size_t x = 0; x < columns.size(); ++x)
        columns[x] = int((std::int64_t(x) * codedWidth + rows.width - 1) / rows.width);
    int source = -1;
    for (int y = 0; y < codedHeight; ++y) {
        const int from = int(std::int64_t(y) * rows.height / codedHeight);
        // A row shown again, or one whose pixels are those of the row before
        // it (most of a page is white), has the changes it had.
        if (from == source
            || (source >= 0
                && std::memcmp(rows.first + std::ptrdiff_t(from) * rows.stride,
                               rows.first + std::ptrdiff_t(source) * rows.stride, bytes) == 0)) {
            source = from;
            writer.PutOnes(coding.count - 3 + 1);
            continue;
        }
        source = from;
        std::swap(reference, coding);
        const std::uint8_t* row = rows.first + std::ptrdiff_t(from) * rows.stride;
        if (codedWidth > rows.width)
            FindChanges<Coded::Wider>(row, rows.width, rows.whiteBit, columns.data(), codedWidth, coding);
        else if (codedWidth < rows.width)
            FindChanges<Coded::Narrower>(row, rows.width, rows.whiteBit, columns.data(), codedWidth, coding);
        else
            FindChanges<Coded::AsItIs>(row, rows.width, rows.whiteBit, nullptr, codedWidth, coding);
        CodeRow(writer, coding.at.data(), reference.at.data(), codedWidth);
    }
    writer.Put(EndOfLine);
    writer.Put(EndOfLine);
    writer.Finish();
    return out;
}

} // namespace platform
