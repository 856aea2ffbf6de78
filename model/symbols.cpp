/*
 * Turns musical data such as note durations, clefs and bar line styles into one-byte symbol codes,
 * and turns those codes into picture names, boxes and widths. The note, dynamics and tuning tables
 * are computed at compile time, while the two sets of picture boxes are prepared at the first
 * request. Results are not checked against each other, so a code's number, its place in the name
 * table and its entries in the other tables have to agree.
 */
#include "model/symbols.h"

#include "model/score.h"

#include <cmath>
#include <strings.h>

namespace {

// The position in the list is the symbol code, so inserting or removing a name shifts the codes
// after it. A list that is too short would leave null pointers, which the name search would then
// compare.
constexpr const char* ScreenNames[SymbolCount] = {
    "bmACLEF", "bmTCLEF", "bmFCLEF", "bmGCLEF", "bmACLEF2", "bmTCLEF2", "bmFCLEF2", "bmGCLEF2",
    "bm0", "bm1", "bm2", "bm3", "bm4", "bm5", "bm6", "bm7", "bm8", "bm9", "bm16", "bmCOMMON",
    "bmCOMMON2", "bmBREVE", "bm1_", "bm2U", "bm2D", "bm4_", "bm4U", "bm4D", "bm8U", "bm8D",
    "bm16U", "bm16D", "bm32U", "bm32D", "bm64U", "bm64D", "bmDIAGLINE", "bmDOT", "bmDOT2",
    "bmBARLINE", "bm2BARLINE", "bm3BARLINE", "bmSTAVE1", "bmSTAVE2", "bmFLAT", "bm2FLAT",
    "bmSHARP", "bm2SHARP", "bmNATURAL", "bm0Z", "bm1Z", "bm2Z", "bm4Z", "bm8Z", "bm16Z",
    "bm32Z", "bm64Z", "bm4U2", "bm4D2", "bm8U2", "bm8D2", "bm16U2", "bm16D2", "bm32U2",
    "bm32D2", "bmHOLDUP", "bmHOLDDN", "bmREPBAR1", "bmREPBAR2", "bmREPBAR3", "bmREPEAT",
    "bmSTACCUP", "bmFLATREV", "bmSTACCCUP", "bmSTACCCDN", "bmHATUP", "bmGREATER", "bmLINEUP",
    "bmLINEDN", "bm2U2", "bm2D2", "bm2U3", "bm2D3", "bm2U4", "bm2D4", "bm4U3", "bm4D3",
    "bm4U4", "bm4D4", "bm1_2", "bm4_2", "bm8U3", "bm8D3", "bm8U0", "bm8D0", "bm64U2",
    "bm64D2", "bmtinybreve", "bm16D0", "bm32U0", "bm32D0", "bm64U0", "bm64D0", "bm0X", "bm1X",
    "bmTURNROT", "bmTURNINV", "bmUPHOOK", "bmLOWHOOK", "bm16UX", "bmSPIKE", "bmMUFFLE1",
    "bmMUFFLE2", "bmMUFFLE3", "bmMUFFLE4", "bmSEGNO1", "bmSEGNO2", "bmqtrflat", "bm3qtrflat",
    "bmperc2", "bm1D4", "bmTINYFLAT", "bmTINYSHAR", "bmTINYNATU", "bmUSER1", "bmUSER2",
    "bmUSER3", "bmUSER4", "bmUSER5", "bmUSER6", "bmUSER7", "bmUSER8", "bmUSER9", "bmUSER0",
    "bmPED", "bmSTAR", "bmTURN", "bmBARSREST", "bmPP", "bmP", "bmMP", "bmMF", "bmF", "bmFF",
    "bmSF", "bmFZ", "bm8VA", "bmDIVISI", "bm8us", "bm8ds", "bm16us", "bm16ds", "bm32us",
    "bm32ds", "bm64us", "bm64ds", "bmSEMIBREV", "bmTWIDDLE", "bmSEGNO3", "bmPPP", "bmFFF",
    "bmMM", "bmSLUR", "bmCROTEQAL", "bmSLIDE", "bm8VB", "bmTR", "bmSFZ", "bmTURNLINE", "bmI0",
    "bmI1", "bmI2", "bmI3", "bmI4", "bmI5", "bmI6", "bmI7", "bmI8", "bmI9", "bmDOT3",
    "bmhoritwid", "bmcircle1", "bmcircle2", "bmcircle3", "bmcircle4", "bmcircle5",
    "bmcircle6", "bmcircle7", "bmcircle8", "bmcircle9", "bmfb0", "bmfb1", "bmfb2", "bmfb3",
    "bmfb4", "bmfb5", "bmfb6", "bmfb7", "bmfb8", "bmfb9", "bmfb2x", "bmfb4x", "bmfb5x",
    "bmfb6x", "bmfb7x", "bmfb42", "bmfb53", "bmfb64", "bmfb63", "bmfb73", "bmfb4x2",
    "bmfb42x", "bmfb4x2x", "bmdc", "bmds", "bmU", "bmDiamond", "bmdownarrow", "bmuparrow",
    "bmcombiup", "bmcombidn", "bmV", "bmVdot", "bminvertvdot", "bmdottedbarline",
    "bmhalfbarline", "bmperc1", "bmslash2", "bmqtrsharp", "bm3qtrsharp", "bm0Z2", "bm1Z2",
    "bm2Z2", "bm4Z2", "bm8Z2", "bm16Z2", "bm32Z2", "bm64Z2", "bmCOMMONS", "bmCOMMON2S",
    "bmtwidup", "bmtwiddn", "bm15MA", "bmNOTHING", "bmfinger0", "bmfinger1", "bmfinger2",
    "bmfinger3", "bmfinger4", "bmfinger5", "bmfinger6", "bmfinger7", "bmfinger8",
    "bmfinger9", "bmNOTHING", "bmtinyblack",
};

// Rows of seven (note sizes 0..6) for stem settings 0..3; each duration block
// ends with seven unused zeros.
constexpr std::uint8_t NoteRows[8][4][7] = {
    {{21, 21, 21, 21, 103, 0, 0}, {21, 21, 21, 21, 103, 0, 0}, {21, 21, 21, 21, 103, 0, 0}, {21, 21, 21, 21, 103, 0, 0}},
    {{156, 97, 22, 22, 104, 89, 0}, {156, 97, 22, 120, 104, 89, 0}, {156, 89, 156, 156, 104, 0, 0}, {156, 89, 156, 156, 104, 0, 0}},
    {{23, 79, 81, 83, 254, 89, 0}, {24, 80, 82, 84, 254, 89, 0}, {22, 89, 22, 22, 104, 89, 0}, {23, 79, 23, 23, 254, 89, 0}},
    {{26, 57, 85, 87, 254, 57, 0}, {27, 58, 86, 88, 254, 58, 0}, {25, 90, 25, 25, 104, 255, 0}, {26, 57, 25, 25, 254, 57, 0}},
    {{28, 59, 91, 93, 254, 91, 0}, {29, 60, 92, 94, 254, 92, 0}, {25, 90, 25, 25, 104, 255, 0}, {28, 59, 93, 93, 254, 91, 0}},
    {{30, 61, 254, 254, 109, 254, 0}, {31, 62, 98, 98, 254, 98, 0}, {25, 90, 22, 22, 104, 22, 0}, {30, 61, 254, 254, 109, 254, 0}},
    {{32, 63, 99, 99, 254, 99, 0}, {33, 64, 100, 100, 254, 100, 0}, {25, 90, 22, 22, 104, 22, 0}, {32, 63, 99, 99, 254, 99, 0}},
    {{34, 95, 101, 101, 254, 101, 0}, {35, 96, 102, 102, 254, 102, 0}, {25, 90, 22, 22, 104, 22, 0}, {34, 95, 22, 22, 254, 22, 0}},
};

// Flattens the rows into the layout that NoteSymbol indexes. Each duration takes 35 slots, of
// which the loops fill 28: duration 3, stem 1, size 0 lands at 3 * 35 + 7 = 112 and holds 27.
constexpr std::array<std::uint8_t, 280> MakeNoteSymbolTable()
{
    std::array<std::uint8_t, 280> t{};
    for (int d = 0; d < 8; ++d)
        for (int s = 0; s < 4; ++s)
            for (int n = 0; n < 7; ++n)
                t[std::size_t(d * 35 + s * 7 + n)] = NoteRows[d][s][n];
    return t;
}

// Codes are not in order of loudness: the softest mark is 159 and the loudest 160, with 138 to 143
// between them. The velocities repeat DynamicLevelVelocities and should be changed together with
// it.
constexpr std::array<std::int16_t, SymbolCount> MakeDynamicsVelocityTable()
{
    std::array<std::int16_t, SymbolCount> t{};
    for (auto& v : t)
        v = -1;
    t[159] = 40;
    t[138] = 50;
    t[139] = 60;
    t[140] = 75;
    t[141] = 90;
    t[142] = 105;
    t[143] = 120;
    t[160] = 127;
    return t;
}

// 2^(1/12), correctly rounded.
constexpr double SemitoneStep = 1.0594630943592953;

constexpr std::array<std::array<double, 12>, 7> MakeSemitoneRatioTable()
{
    // The first row is left empty here and filled by the loop below. Row 1 uses powers of 2 and 3
    // alone (third 81/64), while row 2 has the third 5/4. Rows 1 to 3 begin at 1 like row 0; the
    // last three do not.
    std::array<std::array<double, 12>, 7> t = {{
        {},
        {1, 2187.0 / 2048, 9.0 / 8, 32.0 / 27, 81.0 / 64, 4.0 / 3, 729.0 / 512, 3.0 / 2, 128.0 / 81,
         27.0 / 16, 16.0 / 9, 243.0 / 128},
        {1, 25.0 / 24, 9.0 / 8, 6.0 / 5, 5.0 / 4, 4.0 / 3, 45.0 / 32, 3.0 / 2, 8.0 / 5, 5.0 / 3,
         9.0 / 5, 15.0 / 8},
        {1, 1.044938, 1.11806, 1.196303, 1.25, 1.337464, 1.397566, 1.495453, 1.562475, 1.671817,
         1.788706, 1.869194},
        {33, 19.3, 52.6, 33, 35, 33, 17.4, 40.6, 33, 33, 33, 36.9},
        {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50},
        {0, -100, 0, -100, 0, 0, -100, 0, 100, 0, 100, 0},
    }};
    // Equal temperament: each semitone the one before times 2^(1/12).
    t[0][0] = 1;
    // Must run upwards, since each entry needs the one before; entry 7 comes to about 1.498. Plain
    // multiplication keeps the function usable at compile time, which constinit demands.
    for (std::size_t n = 1; n < 12; ++n)
        t[0][n] = t[0][n - 1] * SemitoneStep;
    return t;
}

// Two versions of the same boxes, which differ in nothing but the left edge of four stem-up flag
// pictures.
struct MetricsCopies {
    std::array<SymbolBox, SymbolCount> adjusted;
    std::array<SymbolBox, SymbolCount> stored;
};

const MetricsCopies& Metrics()
{
    static const MetricsCopies copies = [] {
        // Both copies start from the stored boxes. The head's own box is not among those moved, so
        // the order of the four codes in the loop does not matter.
        MetricsCopies c{StoredSymbolMetrics, StoredSymbolMetrics};
        // The stem-up flag pictures hold stem and flag only; the copy that
        // drawing reads takes in the head beside them.
        for (std::uint8_t code : {28, 30, 32, 34})
            c.adjusted[code].left = c.adjusted[SymCrotchetHead].left + 17;
        return c;
    }();
    return copies;
}

} // namespace

// constinit makes the compiler reject an initialiser that would have to run at start-up, so these
// tables can be read even while other globals are being constructed.
constinit const std::array<std::uint8_t, 280> NoteSymbolTable = MakeNoteSymbolTable();
constinit const std::array<std::int16_t, SymbolCount> DynamicsVelocityTable = MakeDynamicsVelocityTable();
constinit const std::array<std::array<double, 12>, 7> SemitoneRatioTable = MakeSemitoneRatioTable();

const char* SymbolScreenName(std::uint8_t code)
{
    return ScreenNames[code];
}

// Code 3 gives "bmGCLEF" for the screen and "hbmGCLEF" for print.
std::string SymbolBitmapName(std::uint8_t code, bool print)
{
    return print ? std::string("h") + ScreenNames[code] : std::string(ScreenNames[code]);
}

int SymbolCodeOfScreenName(const std::string& name)
{
    // Tested first because the name stands in the table twice, and the search below would stop at
    // SymBlank (243).
    if (strcasecmp(name.c_str(), "bmNOTHING") == 0)
        return NoSymbol;
    // Ignoring case lets the spellings of ClefBitmapName match too: "bmGclef" finds "bmGCLEF",
    // code 3.
    for (int code = 0; code < SymbolCount; ++code)
        if (strcasecmp(name.c_str(), ScreenNames[code]) == 0)
            return code;
    return -1;
}

// The values are in the order left, right, top, bottom. When the result is false the box is left
// untouched. SymbolMetrics and LayoutSymbolMetrics do not call this function; they read the table.
bool SymbolMetricsOverride(std::uint8_t code, SymbolBox& box)
{
    switch (code) {
    case 97: box = {16, 29, 29, 32}; return true;
    case 119: box = {18, 31, 6, 35}; return true;
    case 224: box = {15, 17, 19, 44}; return true;
    case 225: box = {18, 21, 24, 39}; return true;
    default: return false;
    }
}

const SymbolBox& SymbolMetrics(std::uint8_t code)
{
    return Metrics().adjusted[code];
}

const SymbolBox& LayoutSymbolMetrics(std::uint8_t code)
{
    return Metrics().stored[code];
}

int SymbolWidth(std::uint8_t code)
{
    const SymbolBox& b = SymbolMetrics(code);
    int w = b.right - b.left;
    // An empty picture gives 0 - 41 = -41 and so 0. Ink wider than 31 also gives 0, so a result of
    // 0 does not prove that the picture is empty.
    return w >= 0 && w <= 31 ? w : 0;
}

std::uint8_t NoteSymbol(int d, int s, int nsize)
{
    // Each index is checked by itself, because a sum within the table can still be wrong: d = 0
    // with s = 5 would give slot 35, the first one of duration 1.
    if (d < 0 || d > 7 || s < 0 || s > 3 || nsize < 0 || nsize > 6)
        return 0;
    return NoteSymbolTable[std::size_t(d * 35 + s * 7 + nsize)];
}

// The upper 16 bits are ignored, and any size other than 0 counts as small. The value 0x0101 means
// kind 1 and small, which gives 6. Kinds 5 and 6 have one glyph for both sizes.
std::uint8_t ClefCode(std::uint32_t clefData)
{
    const bool small = ((clefData >> 8) & 0xFF) != 0;
    switch (clefData & 0xFF) {
    case 0: return small ? 7 : 3;
    case 1: return small ? 6 : 2;
    case 2: return small ? 4 : 0;
    case 3: return small ? 5 : 1;
    case 5: return 226;
    case 6: return 119;
    default: return NoSymbol;
    }
}

std::uint8_t ClefCode(const TClefData& clef)
{
    // Packs the two fields the way the other overload unpacks them. The size is widened to 32 bits
    // before the shift.
    return ClefCode(std::uint32_t(clef.clef) | std::uint32_t(clef.csize) << 8);
}

// Kinds 2 and 3 share a picture here, whereas ClefCode gives them different codes.
std::string ClefBitmapName(int kind, bool small)
{
    switch (kind) {
    case 0: return small ? "bmGclef2" : "bmGclef";
    case 1: return small ? "bmFclef2" : "bmFclef";
    case 2:
    case 3: return small ? "bmAclef2" : "bmAclef";
    case 5: return "bmperc1";
    case 6: return "bmperc2";
    default: return "";
    }
}

std::uint8_t SymbolCodeForStyle(std::uint8_t btyp, int lines, bool single)
{
    if (lines == 1)
        return single ? 225 : NoSymbol;
    // Styles 0 and 9 share a glyph, as do 6 and 7. An unknown style gives 0 and not NoSymbol.
    switch (btyp) {
    case 0: return 39;
    case 1: return 40;
    case 2: return 67;
    case 3: return 68;
    case 4: return 69;
    case 5: return 41;
    case 6:
    case 7: return 224;
    case 8: return 225;
    case 9: return 39;
    default: return 0;
    }
}

std::uint8_t SymbolCodeForStyle(const TBarlineData& bar, int lines, bool single)
{
    return SymbolCodeForStyle(bar.btyp, lines, single);
}

const char* DurationName(int code, std::uint8_t terminology)
{
    if (code < 0 || code > 8)
        return "";
    // A terminology other than 1 falls back to British: code 3 is "Quarter note" for 1 and
    // "Crotchet" otherwise.
    return DurationNames[terminology == 1 ? 1 : 0][std::size_t(code)];
}
