#pragma once

// The stave size as the user types it: a number, or a fraction a/b, in
// inches or millimetres. Sizes are kept in inches.

#include <array>
#include <string>

// The nine standard stave sizes in inches, by size code 0 (very large) to
// 8 (miniscule).
inline constexpr std::array<double, 9> StandardStaveSizes = {0.36, 0.31, 0.28, 0.27, 0.25,
                                                             0.24, 0.22, 0.19, 0.15};

// Units of the stave size: 0 inches, 1 millimetres (as MeasureUnits).
inline constexpr int StaveSizeInches = 0;
inline constexpr int StaveSizeMillimetres = 1;

// Inches per unit (1 for inches, 1/25.4 for millimetres) and the decimals
// the unit is shown with (3 and 1). Any other unit counts as inches.
double StaveSizeUnitFactor(int units);
int StaveSizeUnitDecimals(int units);

// Reads the text as a size in the unit: a real number, or a fraction a/b
// split at the first "/" with each part a real number. Blanks around the
// numbers are allowed. True with size in inches for a size above zero;
// false with size 0 for any other text, a zero divisor or a size of zero or
// less, none of which can be a stave.
bool ParseStaveSize(const std::string& text, int units, double& size);

// The size in inches written in the unit with the unit's decimals.
std::string FormatStaveSize(double inches, int units);

// The first standard size code within 0.001 inch of the size; -1 when none.
int MatchStandardStaveSize(double inches);
