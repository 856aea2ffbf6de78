/*
 * Turns sets of small numbers into compact lists such as "1,3-5,8" and reads such lists back. Both
 * set types reach one run finder through a membership test, so their lists have the same form;
 * callers differ in the bounds they pass and in when a word replaces the list. Reading cuts the
 * text item by item and adds to the set as it goes, so a failure part way leaves a partial set.
 */
#include "model/range_text.h"

#include <functional>

#include "model/utilities.h"

void BitList::set(std::size_t i, bool on)
{
    if (i == 0)
        return;
    // Clearing beyond the end leaves the size alone, while setting index 9 in a list of size 4
    // makes the size 10, which also changes what counts as "(All)".
    if (i >= bits_.size()) {
        if (!on)
            return;
        bits_.resize(i + 1, false);
    }
    bits_[i] = on;
}

std::size_t BitList::count() const
{
    std::size_t n = 0;
    for (std::size_t i = 1; i < bits_.size(); ++i)
        n += bits_[i] ? 1 : 0;
    return n;
}

namespace {

// Range list of the members among first..end-1.
std::string RangeList(std::size_t first, std::size_t end, const std::function<bool(std::size_t)>& member)
{
    std::string text;
    for (std::size_t j = first; j < end; ++j) {
        if (!member(j))
            continue;
        // k runs to the last member of the run starting at j: 3 alone gives "3", 3 and 4 give
        // "3,4", 3 to 5 give "3-5". Resuming from k keeps the run from being listed again.
        std::size_t k = j;
        while (k + 1 < end && member(k + 1))
            ++k;
        std::string item = std::to_string(j);
        if (k == j + 1)
            item += "," + std::to_string(k);
        else if (k > j + 1)
            item += "-" + std::to_string(k);
        AppendListItem(text, item);
        j = k;
    }
    return ShortText(std::move(text));
}

} // namespace

std::string BitsToRangeList(const BitList& bits)
{
    return RangeList(1, bits.size(), [&](std::size_t i) { return bits.test(i); });
}

std::string BitsToRangeText(const BitList& bits)
{
    std::size_t n = bits.count();
    // Must come before the "(All)" test: a list of size 1 has 0 members and size - 1 is also 0.
    if (n == 0)
        return "(None)";
    if (n == bits.size() - 1)
        return "(All)";
    return BitsToRangeList(bits);
}

std::string ByteSetToRangeText(const ByteSet& set, const ByteSet& full)
{
    if (set.empty())
        return "(None)";
    if (set == full)
        return "(All)";
    return RangeList(0, 256, [&](std::size_t i) { return set.test(i); });
}

std::string ByteSetToRangeText256(const ByteSet& set)
{
    ByteSet full;
    full.fill();
    return ByteSetToRangeText(set, full);
}

bool RangeTextToByteSet(const std::string& text, ByteSet& set)
{
    static const ByteSet kItemDelimiters = MakeCharSet(",;");
    static const ByteSet kDash = MakeCharSet("-");
    set.clear();
    std::string rest = text;
    while (!rest.empty()) {
        std::string item = ExtractToken(rest, kItemDelimiters);
        if (item.find('-') != std::string::npos) {
            std::string high = item;
            std::string low = ExtractToken(high, kDash);
            // A reversed range such as "5-3" adds nothing, and "250-260" adds 250 to 255 and 0 to
            // 4. The long long arithmetic keeps the difference and the loop counter from
            // overflowing near the int limits.
            int a = 0;
            int b = 0;
            if (!ParseWholeNumber(low, a) || !ParseWholeNumber(high, b))
                return false;
            // More than 256 numbers wrap round to every value.
            if (b >= a && (long long)b - a >= 255)
                set.fill();
            else
                for (long long v = a; v <= b; ++v)
                    set.set(std::size_t(v & 0xFF));
        } else {
            int value = 0;
            if (!ParseWholeNumber(item, value))
                return false;
            if (value >= 0 && value <= 255)
                set.set(std::size_t(value));
        }
    }
    return true;
}

bool SortNumberList(std::vector<std::string>& lines)
{
    ByteSet found;
    for (const std::string& line : lines) {
        int value = 0;
        if (!ParseWholeNumber(line, value))
            return false;
        if (value >= 0 && value <= 255)
            found.set(std::size_t(value));
    }
    // Cleared only once every line has parsed, so a failure leaves the caller's list intact.
    lines.clear();
    for (int i = 0; i < 256; ++i)
        if (found.test(std::size_t(i)))
            lines.push_back(std::to_string(i));
    return true;
}

int ByteSetCount(const ByteSet& set)
{
    return int(set.count());
}

int FirstInByteSet(const ByteSet& set)
{
    for (int i = 0; i < 256; ++i)
        if (set.test(std::size_t(i)))
            return i;
    return -1;
}

int IndexOfNumberItem(const std::vector<std::string>& lines, int n)
{
    std::string wanted = std::to_string(n);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (RemoveAmpersands(lines[i]) == wanted)
            return int(i);
    return -1;
}
