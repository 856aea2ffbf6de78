#pragma once

// Sets of small numbers (staves, bars, channels) and their range lists
// "1,3-5,8": items joined by "," without blanks, two neighbours listed
// rather than ranged.

#include <cstddef>
#include <string>
#include <vector>

#include "model/sets.h"

// A growable list of bits with a size. Index 0 is never a member, so the
// members of a list of size N lie in 1 to N-1 (stave or bar numbers).
class BitList {
public:
    BitList() = default;
    explicit BitList(std::size_t size) : bits_(size, false) {}

    std::size_t size() const { return bits_.size(); }
    // Bits beyond the old size start clear.
    void resize(std::size_t size) { bits_.resize(size, false); }
    bool test(std::size_t i) const { return i > 0 && i < bits_.size() && bits_[i]; }
    bool operator[](std::size_t i) const { return test(i); }
    // Grows the list when i lies beyond it; index 0 is ignored.
    void set(std::size_t i, bool on = true);
    void reset(std::size_t i) { set(i, false); }
    void clear() { bits_.assign(bits_.size(), false); }
    std::size_t count() const;

private:
    std::vector<bool> bits_;
};

// "(None)", "(All)" (every index from 1 up) or the range list.
std::string BitsToRangeText(const BitList& bits);
// The range list alone; "" for an empty list.
std::string BitsToRangeList(const BitList& bits);
// "(None)" when empty, "(All)" when equal to full, else the range list.
std::string ByteSetToRangeText(const ByteSet& set, const ByteSet& full);
std::string ByteSetToRangeText256(const ByteSet& set);
// Reads a range list ("," or ";" between items) into set, which starts
// empty. Numbers beyond 0-255 in a single item are ignored; a range adds its
// numbers modulo 256. False at the first part that is not a whole number,
// keeping what was added before it.
bool RangeTextToByteSet(const std::string& text, ByteSet& set);
// Rewrites the lines as the distinct numbers 0-255 among them, ascending.
// False, and the lines unchanged, when a line is not a whole number.
bool SortNumberList(std::vector<std::string>& lines);
int ByteSetCount(const ByteSet& set);
// Smallest member, -1 when empty.
int FirstInByteSet(const ByteSet& set);
// Index of the first line that equals the decimal text of n once its "&"
// marks are removed; -1 when none.
int IndexOfNumberItem(const std::vector<std::string>& lines, int n);
