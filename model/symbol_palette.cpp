/*
 * Puts the symbol codes into display order, supplies the help text of a code, and turns a point in
 * the grid into a cell. A table of code groups is flattened into one list without repeats. The
 * hint table is separate and is indexed by the code itself, not by a position in that list. Both
 * tables are built on first use and then stay unchanged. The grid arithmetic reads neither of them
 * and works from the sizes and counts set in the grid object.
 */
#include "model/symbol_palette.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

// The palette's groups in display order; each adds its codes in ascending
// order, leaving out those listed before.
const std::vector<std::vector<int>>& PaletteGroups()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls do no building.
    static const std::vector<std::vector<int>> groups = [] {
        // Both ends are included: range(138, 143) gives the six codes 138 to 143.
        auto range = [](int first, int last) {
            std::vector<int> codes;
            for (int c = first; c <= last; ++c)
                codes.push_back(c);
            return codes;
        };
        // The order of the groups is the display order, but the codes inside a group are sorted by
        // PaletteCodes. An order that does not ascend therefore needs separate groups, as with
        // {3}, {2}, {1}, or with {210, 211, 212} standing before range(206, 209). Codes must lie
        // in 0..255, because they are used as array indices without a check.
        std::vector<std::vector<int>> g = {
            {65, 66}, {75}, {221, 222, 223}, {76}, {215}, {126, 127},
            {136}, {106}, {168}, {105}, {110}, {108}, {107},
            {130}, {129}, {161}, {164}, {162}, {125}, {128},
            {115, 116, 158}, {213, 214}, {146, 242}, {134, 135}, {166, 180}, {36, 137}, {70}, {227}, {133},
            {147}, {219, 220}, {217, 218}, {163}, {39, 40}, {224, 225},
            {159}, range(138, 143), {160}, {144, 145, 167}, {37, 38, 179},
            range(169, 178), range(181, 189), range(8, 17), range(244, 253), range(190, 205), {210, 211, 212},
            range(206, 209), {71, 73, 74, 78}, {131, 132}, {124},
            {3}, {2}, {1}, {119, 226}, {7}, {6}, {4}, {19}, {20}, {21}, {156}, {22, 23, 24, 26, 27},
            range(148, 155), {44, 45, 46, 47, 48}, {117, 118, 228, 229}, {121, 122, 123},
            {49, 50, 52, 53, 54, 55, 56}, range(57, 64), {79, 80, 89, 90}, {216}, range(111, 114),
        };
        return g;
    }();
    return groups;
}

// Shared by the rows of several accidentals. The row of code 44 spells the same sentence out
// again, because it adds a key hint at the end, so a change of wording has to be made there too.
constexpr const char* NotTransposing =
    "\n\nAvoid placing on the form via symbolmode since the resulting music will not transpose correctly.";

// Owns nothing: the list refers to an array kept elsewhere and both texts are plain pointers. Rows
// are therefore for use inside MakeHints and must not be kept after it returns.
struct HintRow {
    std::initializer_list<int> codes;
    const char* name;
    const char* advice;
};

// Spreads the rows, which may name several codes at once, into one string per code, so that a
// lookup is a single index.
std::array<std::string, 256> MakeHints()
{
    // These five strings must stay alive and unchanged while the rows are read, since the rows
    // hold pointers from c_str() into them.
    const std::string notes = "\n\nA note placed as a symbol does not play and is not spaced: enter notes in music mode.";
    const std::string rests = "\n\nA rest placed as a symbol does not count in the bar: enter rests in music mode.";
    const std::string clefs = "\n\nA clef placed as a symbol does not change the pitches: use Add > Clef.";
    const std::string dynamics = "\n\nDynamics placed with the dynamics command also change the playback volume.";
    const std::string time = "\n\nUse Add > Time signature for a time signature that counts.";
    // The order of the rows does not affect the palette. If a code stood in two rows, the later
    // row would replace the text of the earlier one.
    const HintRow rows[] = {
        {{65}, "Fermata (pause) over the note.", ""},
        {{66}, "Fermata (pause) under the note.", ""},
        {{75}, "Marcato over the note.", "\n\nThe note dialog's accents put it on the note itself."},
        {{221}, "Marcato under the note.", ""},
        {{222}, "Marcato with staccato under the note.", ""},
        {{223}, "Marcato with staccato over the note.", ""},
        {{76}, "Accent.", "\n\nThe note dialog's accents put it on the note itself."},
        {{215}, "Organ pedal: heel.", ""},
        {{126}, "Up bow.", ""},
        {{127}, "Down bow.", ""},
        {{136}, "Turn.", ""},
        {{106, 168}, "Inverted turn.", ""},
        {{105}, "Reverse turn.", ""},
        {{110, 108, 107}, "Baroque trill.", ""},
        {{130}, "Mordent.", ""},
        {{129}, "Inverted mordent.", ""},
        {{161}, "Inverted long mordent.", ""},
        {{164}, "Slide.", ""},
        {{162}, "Appoggiatura.", ""},
        {{125}, "Tick breath mark.", ""},
        {{128}, "Breath mark or pause.", ""},
        {{115, 116, 158}, "Segno sign.", ""},
        {{213}, "D.C. (da capo): go back to the beginning.", ""},
        {{214}, "D.S. (dal segno): go back to the sign.", ""},
        {{146}, "Octave higher (8va).", ""},
        {{242}, "Two octaves higher (15ma).", ""},
        {{134}, "Pedal mark: press the sustaining pedal.", ""},
        {{135}, "Pedal release.", ""},
        {{166}, "Trill sign.", ""},
        {{180}, "Trill extension.", "\n\nSpace and Backspace lengthen and shorten the row while it is placed."},
        {{36}, "Repeat beat mark.", ""},
        {{137}, "Multiple bar rest.", ""},
        {{70}, "Repeat the last bar.", ""},
        {{227}, "Caesura.", ""},
        {{133}, "Harmonic.", ""},
        {{147}, "Divisi.", ""},
        {{219, 220}, "Recombining parts.", ""},
        {{217}, "Vertical arrow down.", ""},
        {{218}, "Vertical arrow up.", ""},
        {{163}, "Set the tempo in crotchets (quarter notes) per minute.", ""},
        {{39}, "Normal bar line.", "\n\nBar lines placed as symbols do not divide the music: use the bar line key."},
        {{40}, "Double bar line.", "\n\nBar lines placed as symbols do not divide the music: use the bar line key."},
        {{224}, "Dashed bar line.", ""},
        {{225}, "Half bar line.", ""},
        {{159}, "Pianississimo. As quietly as can be.", dynamics.c_str()},
        {{138}, "Pianissimo. Very quietly.", dynamics.c_str()},
        {{139}, "Piano. Quietly.", dynamics.c_str()},
        {{140}, "Mezzo piano. Moderately quietly.", dynamics.c_str()},
        {{141}, "Mezzo forte. Moderately loudly.", dynamics.c_str()},
        {{142}, "Forte. Loudly. Never mind the neighbours.", dynamics.c_str()},
        {{143}, "Fortissimo. Very loudly.", dynamics.c_str()},
        {{160}, "Fortississimo. As loudly as can be.", dynamics.c_str()},
        {{144}, "Sforzando.", ""},
        {{145}, "Forzato.", ""},
        {{167}, "Sforzato.", ""},
        {{37}, "Augmentation dot.", "\n\nThe dot key (.) dots the note itself."},
        {{38}, "Double augmentation dot.", ""},
        {{179}, "Triple augmentation dot.", ""},
        {{169, 170, 171, 172, 173, 174, 175, 176, 177, 178}, "Digit for tuplet figures.", ""},
        {{181, 182, 183, 184, 185, 186, 187, 188, 189}, "Circled digit.", ""},
        {{8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, "Time-signature digit.", time.c_str()},
        {{244, 245, 246, 247, 248, 249, 250, 251, 252, 253}, "Fingering digit.", ""},
        {{190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205}, "Figured-bass digit or figure.",
         ""},
        {{206, 207, 208, 209, 210, 211, 212}, "Figured-bass figure.", ""},
        {{71}, "Staccato.", "\n\nThe note dialog's staccato puts it on the note itself."},
        {{73}, "Staccatissimo under the note.", ""},
        {{74}, "Staccatissimo above the note.", ""},
        {{78}, "Tenuto.", ""},
        {{131, 132, 124}, "Spare symbol.", ""},
        {{3}, "Treble clef.", clefs.c_str()},
        {{2}, "Bass clef.", clefs.c_str()},
        {{1}, "Tenor clef.", clefs.c_str()},
        {{119, 226}, "Percussion clef.", clefs.c_str()},
        {{7}, "Small treble clef.", clefs.c_str()},
        {{6}, "Small bass clef.", clefs.c_str()},
        {{4}, "Small alto clef.", clefs.c_str()},
        {{19}, "Common time.", time.c_str()},
        {{20}, "Cut time.", time.c_str()},
        {{21}, "Breve.", notes.c_str()},
        {{156}, "Semibreve.", notes.c_str()},
        {{22}, "Minim head.", notes.c_str()},
        {{23, 24}, "Minim.", notes.c_str()},
        {{26, 27}, "Crotchet.", notes.c_str()},
        {{148, 149}, "Quaver.", notes.c_str()},
        {{150, 151}, "Semiquaver.", notes.c_str()},
        {{152, 153}, "Demisemiquaver.", notes.c_str()},
        {{154, 155}, "Hemidemisemiquaver.", notes.c_str()},
        {{44}, "Flat sign.", "\n\nAvoid placing on the form via symbolmode since the resulting music will not transpose "
                             "correctly.\n\nUse [A-G], V"},
        {{45}, "Double flat sign.", NotTransposing},
        {{46}, "Sharp sign.", NotTransposing},
        {{47}, "Double sharp sign.", NotTransposing},
        {{48}, "Natural sign.", NotTransposing},
        {{117}, "Quarter flat.", NotTransposing},
        {{118}, "Three-quarter flat.", NotTransposing},
        {{228}, "Quarter sharp.", NotTransposing},
        {{229}, "Three-quarter sharp.", NotTransposing},
        {{121}, "Small flat.", ""},
        {{122}, "Small sharp.", ""},
        {{123}, "Small natural.", ""},
        {{49}, "Full-bar rest.", rests.c_str()},
        {{50}, "Breve rest.", rests.c_str()},
        {{52}, "Crotchet rest.", rests.c_str()},
        {{53}, "Quaver rest.", rests.c_str()},
        {{54}, "Semiquaver rest.", rests.c_str()},
        {{55}, "Demisemiquaver rest.", rests.c_str()},
        {{56}, "Hemidemisemiquaver rest.", rests.c_str()},
        {{57, 58, 59, 60, 61, 62, 63, 64}, "Small note value.", ""},
        {{79, 80}, "Small minim.", ""},
        {{89}, "Tiny white note.", ""},
        {{90}, "Tiny black note.", ""},
        {{111, 112, 113, 114}, "Harp muffle.", ""},
    };
    // All strings start empty, and a code that no row names, such as 25, stays that way.
    std::array<std::string, 256> hints;
    // Name and advice are joined into a string of its own, which is why the result may outlive the
    // local texts. Codes 106 and 168 share a row and each get their own copy of "Inverted turn.".
    for (const HintRow& row : rows)
        for (int code : row.codes)
            hints[std::size_t(code)] = std::string(row.name) + row.advice;
    return hints;
}

} // namespace

// Returns a fresh list at each call, which the caller may change freely. Position 0 of the list is
// the first cell shown, while TPaletteGrid counts its cells from 1.
std::vector<std::uint8_t> PaletteCodes(bool everyCode)
{
    std::vector<std::uint8_t> codes;
    if (everyCode) {
        // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would
        // never end.
        for (int c = 0; c < 256; ++c)
            codes.push_back(std::uint8_t(c));
        return codes;
    }
    // One flag per code, all false at first. A code met again in a later group is skipped, so it
    // keeps its first place.
    std::array<bool, 256> listed{};
    // The group is taken by value on purpose: it is sorted in place, and the shared table is
    // const.
    for (std::vector<int> group : PaletteGroups()) {
        std::sort(group.begin(), group.end());
        for (int c : group)
            if (!listed[std::size_t(c)]) {
                listed[std::size_t(c)] = true;
                codes.push_back(std::uint8_t(c));
            }
    }
    return codes;
}

// The reference points into a table that lives until the program ends. An 8-bit code cannot index
// past its 256 entries, so no range check is needed.
const std::string& SymbolHint(std::uint8_t code)
{
    static const std::array<std::string, 256> hints = MakeHints();
    return hints[code];
}

// With the default 43 x 64 cells, 8 columns and a count of 20, the point (100, 70) lies in column
// 90 / 43 = 2 and row 70 / 64 = 1, which gives 2 + 1 * 8 + 1 = 11.
int TPaletteGrid::IndexAt(int x, int y) const
{
    // The size tests prevent a division by zero. The test of y is needed because -1 / 64 is 0,
    // which would put a point just above the grid in the first row.
    if (cellWidth <= 0 || cellHeight <= 0 || y < 0)
        return 0;
    // Division towards zero: a point left of the first column is in it.
    const int column = (x - 10) / cellWidth;
    // Column and row count from 0; the added 1 makes the result 1-based and leaves 0 free to mean
    // no cell.
    const int index = column + (y / cellHeight) * columns + 1;
    // With a count of 0 no index can pass, so an empty grid answers 0 everywhere.
    return index >= 1 && index <= count ? index : 0;
}

// The division drops the remainder before the multiplication, so the order of the operations
// matters: at width 43, x = 100 gives 90 / 43 = 2 and then 2 * 43 + 10 = 96. The count is not
// consulted, so a point beyond the last cell gets an edge as well.
int TPaletteGrid::CellLeft(int x) const
{
    return cellWidth > 0 ? (x - 10) / cellWidth * cellWidth + 10 : 10;
}

// Works like CellLeft but without a margin: at height 64, y = 70 gives 64. A height that is not
// positive gives 0 instead of dividing by it.
int TPaletteGrid::CellTop(int y) const
{
    return cellHeight > 0 ? y / cellHeight * cellHeight : 0;
}
