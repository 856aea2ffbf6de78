#pragma once

// Symbol codes and the music constant tables.
//
// Every sign of a score is a glyph picture chosen by a one-byte symbol code.
// This header holds what the model knows about those pictures (names, inked
// boxes, drawing offsets) and the constant tables of the musical model that
// many parts of the program share.

#include "model/records.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int SymbolCount = 256;

// Screen pictures are 41 x 64 pixels, print pictures three times that.
constexpr int SymbolCellWidth = 41;
constexpr int SymbolCellHeight = 64;

// Codes with a fixed meaning.
constexpr std::uint8_t SymCrotchetHead = 25;    // the bare black head, a 10 x 8 picture
constexpr std::uint8_t SymTallCell = 105;       // the one 41 x 65 picture
constexpr std::uint8_t SymFirstUser = 124;      // user glyphs 124..133
constexpr std::uint8_t SymLastUser = 133;
constexpr std::uint8_t SymBlank = 243;          // the other code of "bmNOTHING"
constexpr std::uint8_t SymMultiBarRest = 137;
constexpr std::uint8_t SymRepeatBar = 70;

// ---------------------------------------------------------------------------
// Picture names

// The screen name of a code ("bmGCLEF"), whatever the drawing target.
const char* SymbolScreenName(std::uint8_t code);

// The picture of a code: its screen name, or "h" + the screen name for a
// print target.
std::string SymbolBitmapName(std::uint8_t code, bool print);

// The code whose screen picture has this name (case-insensitive), or -1.
// "bmNOTHING" gives 254.
int SymbolCodeOfScreenName(const std::string& name);

// ---------------------------------------------------------------------------
// Geometry of the pictures

// An inked box in screen picture pixels, inclusive; an empty picture has
// (41, 0, 64, 0).
struct SymbolBox {
    std::int32_t left;
    std::int32_t right;
    std::int32_t top;
    std::int32_t bottom;

    friend bool operator==(const SymbolBox&, const SymbolBox&) = default;
};

constexpr SymbolBox EmptySymbolBox{41, 0, 64, 0};

// The inked boxes as the pictures were measured, with the four fixed boxes
// put in; frozen in symbol_metrics_table.cpp.
extern const std::array<SymbolBox, SymbolCount> StoredSymbolMetrics;

// Codes whose stored box is fixed rather than measured.
bool SymbolMetricsOverride(std::uint8_t code, SymbolBox& box);

// The first copy: read by drawing, extents and the score window. The left
// edge of the stem-up flag pictures (28, 30, 32, 34) is moved to take in the
// head they are drawn with.
const SymbolBox& SymbolMetrics(std::uint8_t code);

// The second, unadjusted copy: read by the layout routines that measure note
// glyphs, music starts, occupied columns, stave starts and squeezing.
const SymbolBox& LayoutSymbolMetrics(std::uint8_t code);

// The width of a glyph's ink: right - left of the first copy when that lies
// in 0..31, else 0.
int SymbolWidth(std::uint8_t code);

struct SymbolOffset {
    int x;
    int y;
};

namespace detail {
constexpr std::array<SymbolOffset, SymbolCount> MakeSymbolOffsets()
{
    std::array<SymbolOffset, SymbolCount> t{};
    struct Entry {
        int code, x, y;
    };
    constexpr Entry entries[] = {
        {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {9, 2, 0}, {13, 1, 0}, {15, -1, 0}, {17, 0, -1},
        {25, 2, -1}, {28, 1, 0}, {30, 1, -2}, {32, 1, -10}, {33, 0, 3}, {34, 1, -16},
        {35, 0, 12}, {36, 2, -1}, {37, 4, -2}, {38, 4, -2}, {39, 1, 1}, {40, -2, 1},
        {41, 1, 1}, {42, 2, 0}, {43, 2, 2}, {44, 3, 0}, {45, -2, 0}, {46, 1, 0},
        {47, -1, 0}, {48, 3, 0}, {49, 8, 0}, {50, 8, 1}, {51, 8, -1}, {52, 8, -1},
        {53, 8, -1}, {54, 8, 0}, {55, 8, 1}, {56, 8, 0}, {59, 1, -14}, {60, -2, 14},
        {61, 1, -14}, {62, -2, 14}, {63, 1, -14}, {64, -2, 14}, {67, 8, 0}, {68, -2, 0},
        {71, 6, -8}, {73, 6, -8}, {74, 6, 9}, {75, 1, 10}, {76, 5, 25}, {77, 9, -8},
        {78, 9, 0}, {90, 0, 1}, {91, 3, -1}, {92, 7, -1}, {95, 1, -14}, {96, 0, 14},
        {101, 0, -16}, {102, 0, 12}, {103, 2, -1}, {104, 5, 0}, {117, -4, 0},
        {118, -10, 0}, {120, -4, 0}, {156, 0, -1}, {179, 6, -2}, {216, 3, -2}, {221, 2, 0},
        {225, 1, 0}, {228, 5, 0}, {229, -3, 0}, {230, 8, 1}, {231, 8, 1}, {232, 8, 0},
        {233, 8, 0}, {234, 8, 0}, {235, 8, 2}, {236, 8, -2}, {237, 8, -5}, {238, -1, 1},
        {239, -1, 2}, {244, 4, 0}, {245, 4, 0}, {246, 4, 0}, {247, 4, 0}, {248, 4, 0},
        {249, 4, 0}, {250, 4, 0}, {251, 4, 0}, {252, 4, 0}, {253, 4, 0}, {255, 3, -1},
    };
    for (const Entry& e : entries)
        t[std::size_t(e.code)] = {e.x, e.y};
    return t;
}

constexpr std::array<SymbolOffset, SymbolCount> MakePrintSymbolOffsets()
{
    std::array<SymbolOffset, SymbolCount> t{};
    struct Entry {
        int code, x, y;
    };
    constexpr Entry entries[] = {
        {21, -2, 0}, {22, -3, 0}, {23, -1, 0}, {25, -9, 3}, {26, -1, 0}, {28, -3, 0},
        {29, -2, 0}, {30, -3, 0}, {31, -1, 0}, {32, -4, 0}, {33, -1, 0}, {34, -3, 0},
        {35, -2, 0}, {49, 0, 3}, {51, 0, 4}, {59, 1, 0}, {60, 3, 0}, {61, 1, 0},
        {62, 3, 0}, {63, 1, 0}, {64, 3, 0}, {89, 0, -2}, {91, 0, 3}, {92, 0, 3},
        {95, 1, 0}, {96, 5, 0}, {103, -3, 2}, {156, -2, 0}, {190, 0, 2}, {191, 0, 2},
        {192, 0, 2}, {193, 0, 2}, {194, 0, 2}, {195, 0, 2}, {196, 0, 2}, {197, 0, 2},
        {198, 0, 2}, {199, 0, 2}, {216, -2, 2}, {230, 0, 1}, {231, 0, 2}, {232, 0, -1},
        {233, 0, 2}, {234, 0, 2}, {235, 0, 2}, {236, 0, 3}, {237, 0, 3}, {255, 1, 3},
    };
    for (const Entry& e : entries)
        t[std::size_t(e.code)] = {e.x, e.y};
    return t;
}
} // namespace detail

// Screen pixels added to an object's position before its picture is drawn
// (and to its measured extents).
inline constexpr std::array<SymbolOffset, SymbolCount> SymbolOffsets = detail::MakeSymbolOffsets();

// Print pixels added when the print picture is drawn.
inline constexpr std::array<SymbolOffset, SymbolCount> PrintSymbolOffsets =
    detail::MakePrintSymbolOffsets();

// ---------------------------------------------------------------------------
// Code lookups

// The symbol code of a note by duration d (0..7), stem setting s (0..3) and
// note size n (0..6), at d * 35 + s * 7 + n.
extern const std::array<std::uint8_t, 280> NoteSymbolTable;
std::uint8_t NoteSymbol(int d, int s, int nsize);

// The glyph of a clef, from its data taken as one 32-bit value (`clef` in the
// low byte, `csize` in the next).
std::uint8_t ClefCode(std::uint32_t clefData);
std::uint8_t ClefCode(const TClefData& clef);

// The clef picture of the system construction wizard for a clef kind; the
// tenor clef shows the alto picture. Empty for kinds without one.
std::string ClefBitmapName(int kind, bool small);

// The glyph of a bar line on a stave of `lines` lines; `single` tells that
// its system has one stave.
std::uint8_t SymbolCodeForStyle(const TBarlineData& bar, int lines, bool single);
std::uint8_t SymbolCodeForStyle(std::uint8_t btyp, int lines, bool single);

// ---------------------------------------------------------------------------
// Constant tables of the musical model

// Playback velocity of a dynamic mark's code, -1 for every other code.
extern const std::array<std::int16_t, SymbolCount> DynamicsVelocityTable;

// Velocities of the levels ppp .. fff.
inline constexpr std::array<std::uint8_t, 8> DynamicLevelVelocities = {40, 50, 60, 75, 90, 105, 120, 127};

// Names of duration codes 0..8, [terminology][code] (0 British, 1 American).
inline constexpr std::array<std::array<const char*, 9>, 2> DurationNames = {{
    {"Breve", "Semibreve", "Minim", "Crotchet", "Quaver", "Semiquaver", "Demisemiquaver",
     "Hemidemisemiquaver", "No change"},
    {"Double whole note", "Whole note", "Half note", "Quarter note", "Eighth note",
     "Sixteenth note", "Thirty-second note", "Sixty-fourth note", "No change"},
}};

// The name of a duration code in the wording chosen ("" out of range).
const char* DurationName(int code, std::uint8_t terminology);

// Length of duration codes 0..8 in crotchets.
inline constexpr std::array<double, 9> NoteValueFactor = {8, 4, 2, 1, 0.5, 0.25, 0.125, 0.0625, 0};

// Length factor of 0..3 dots.
inline constexpr std::array<double, 4> DotFactor = {1, 1.5, 1.75, 1.875};

// Tuning by temperament row and semitones above the key note.
extern const std::array<std::array<double, 12>, 7> SemitoneRatioTable;
