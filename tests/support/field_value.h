#pragma once

// A copy of a field of one of the score's records, for a check to compare.
// The records are packed (model/records.h), so a field of two or more bytes
// often stands at an odd address, and binding a reference to it is
// undefined: EXPECT_EQ and its kin bind references to the values they
// compare, as do std::max and std::min. Val(stave.sy) hands them a copy.
template <class T>
constexpr T Val(T value)
{
    return value;
}
