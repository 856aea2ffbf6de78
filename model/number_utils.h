#pragma once

// Small numeric helpers and the texts of numbers.

#include <cstdint>
#include <string>

int Min3(int a, int b, int c);
int Max3(int a, int b, int c);
double MinReal(double a, double b);
double MaxReal(double a, double b);
// value raised to low, then lowered to high (high wins when low > high).
void ClampInt(int low, int& value, int high);
void ClampReal(double& value, double low, double high);
double ClampedReal(double value, double low, double high);
// value becomes cap when value + amount would exceed it.
void AddByteCapped(std::uint8_t& value, int amount, int cap);
// Moves an object's position pair.
void IncSmallInt(std::int16_t& x, std::int32_t& y, int dx, int dy);
void AddReal(double& value, double amount);
void SubReal(double& value, double amount);
void AddPair(int& first, int& second, int a, int b);
// b lies between a and c inclusive, in either order.
bool IsBetween(int a, int b, int c);
bool IsBetweenReal(double a, double b, double c);
// Each interval in either order; touching ends do not overlap, a point
// strictly inside an interval does.
bool RangesOverlap(int a1, int a2, int b1, int b2);
int Sign(int value);
// 1 when even, else 0.
int IsEven(int value);
int NonZeroOrOne(int value);
// a * b / c with the product in 64 bits, rounded half away from zero; -1
// when c is 0. Every 5/8 scaling of small staves goes through it.
int MulDiv(int a, int b, int c);
// a div b, plus 1 when there is a remainder; 0 when b is 0.
int CeilDiv(int a, int b);
bool IsWholeNumber(double value);
double PowerOfTwo(int n);
// a + a random integer from 0 to b-a-1; a when b <= a.
int RandomBetween(int a, int b);
void SwapInt(int& a, int& b);

// The whole number of a text: optional leading blanks, an optional sign,
// decimal digits, nothing after them, within the 32-bit range.
bool ParseWholeNumber(const std::string& text, int& value);
int ShortStrToIntDef(const std::string& text, int fallback);
std::string IntToShortStr(std::int64_t value);
// The real in a field of width characters with that many decimals, as
// "%*.*f" writes it in the C locale: always with a decimal point, whatever
// the user's locale, for these texts are read back and go into files.
std::string RealToStr(int width, int decimals, double value);
// Decimal digits grouped by "," in threes, padded with blanks in front to
// at least minWidth characters: 1234 -> "1,234".
std::string Int64ToCommaStr(int minWidth, std::int64_t value);

// 0-15 for hex digits of either case, -1 for anything else.
int TryHexDigitValue(char c);
// 0-15 for hex digits of either case, 0 for anything else.
int HexDigitValue(char c);
// Hex digits of text (non-digits count as 0); 0 for an empty text.
std::uint32_t HexToInt(const std::string& text);
char HexDigit(int value);
std::string ByteToHex(std::uint8_t value);
// Two digits below 256, else four.
std::string WordToHex(std::uint16_t value);
// The last three of the four hex digits.
std::string WordToHex3(std::uint16_t value);
// "$" and at least `digits` hex digits: (255, 4) -> "$00FF".
std::string IntToDollarHex(std::int32_t value, int digits);

// Argument i gives bit i.
std::uint8_t PackBooleans(bool b0, bool b1, bool b2, bool b3, bool b4, bool b5, bool b6, bool b7);
// Variable i receives bit i (bits 0 to 6).
void UnpackBooleans(std::uint8_t byte, bool& b0, bool& b1, bool& b2, bool& b3, bool& b4, bool& b5,
                    bool& b6);
