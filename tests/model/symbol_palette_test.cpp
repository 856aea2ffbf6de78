/*
 * Checks the symbol palette: which codes it offers and in what order, the hint for each code and
 * the grid cell under a point. The list of offered codes also drives the hint tests, so a code
 * added to the palette is checked there without further work. Hints are compared with the playback
 * velocity table to keep the two in step.
 */
#include "model/symbol_palette.h"

#include "model/tempo.h"

#include <gtest/gtest.h>

#include <set>

TEST(SymbolPalette, CodesComeInFamilyOrderEachOnce)
{
    const std::vector<std::uint8_t> codes = PaletteCodes(false);
    EXPECT_EQ(codes.size(), 194u);
    // Putting the codes in a set drops duplicates, so equal sizes prove that none is offered
    // twice.
    EXPECT_EQ(std::set<std::uint8_t>(codes.begin(), codes.end()).size(), codes.size());
    const std::vector<std::uint8_t> start = {65, 66, 75, 221, 222, 223, 76, 215, 126, 127, 136, 106, 168, 105};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), codes.begin()));
    // The harp muffles close the palette, after the one code without a hint.
    EXPECT_EQ(codes[codes.size() - 5], 216);
    EXPECT_EQ(codes.back(), 114);

    const std::vector<std::uint8_t> every = PaletteCodes(true);
    // An assertion rather than an expectation, because the loop below would read past the end of a
    // shorter list.
    ASSERT_EQ(every.size(), 256u);
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(every[std::size_t(c)], c);
}

TEST(SymbolPalette, EveryOfferedCodeButOneHasAHint)
{
    struct Case {
        std::uint8_t code;
        const char* hint;
    };
    for (const Case& c : {Case{44, "Flat sign.\n\nAvoid placing on the form via symbolmode since the resulting music "
                                   "will not transpose correctly.\n\nUse [A-G], V"},
                          Case{144, "Sforzando."},
                          Case{163, "Set the tempo in crotchets (quarter notes) per minute."}, Case{216, ""}})
        EXPECT_EQ(SymbolHint(c.code), c.hint) << int(c.code);
    for (std::uint8_t code : PaletteCodes(false)) {
        if (code != 216) {
            EXPECT_FALSE(SymbolHint(code).empty()) << int(code);
        }
    }
}

// A dynamic mark placed from the palette sets the playback volume from its
// note on: the hint of each mark that does says so, in the same words, and
// no other hint claims it.
TEST(SymbolPalette, EveryMarkThatSetsTheVolumeSaysSo)
{
    const std::string volumeLine = "\n\nDynamics placed with the dynamics command also change the playback volume.";
    EXPECT_EQ(SymbolHint(142), "Forte. Loudly. Never mind the neighbours." + volumeLine);
    for (std::uint8_t code : PaletteCodes(false)) {
        const std::string& hint = SymbolHint(code);
        // Tested in both directions: a mark that sets the volume without the line fails, and so
        // does a hint that claims it wrongly.
        const bool saysSo = hint.ends_with(volumeLine);
        const bool setsVolume = SymbolVelocity(code) > 0;
        EXPECT_EQ(saysSo, setsVolume) << int(code) << " " << hint;
    }
}

TEST(SymbolPalette, GridIndexOfAPoint)
{
    // The default cells are 43 wide and 64 high and begin at x = 10. Indexes run from 1 by rows: x
    // = 53, y = 128 is row 2, column 1, so 2 * 5 + 1 + 1 = 12. The next cell would be 13, past the
    // count, and gives 0. A point left of the first column still counts as in it.
    TPaletteGrid grid;
    grid.columns = 5;
    grid.count = 12;
    struct Case {
        int x, y, index;
    };
    for (const Case& c : {Case{12, 3, 1}, Case{3, 3, 1}, Case{10 + 43, 0, 2}, Case{10 + 4 * 43 + 42, 63, 5},
                          Case{20, 64, 6}, Case{10 + 43, 128, 12}, Case{10 + 2 * 43, 128, 0}, Case{20, 400, 0}})
        EXPECT_EQ(grid.IndexAt(c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(grid.CellLeft(10 + 43 + 5), 53);
    EXPECT_EQ(grid.CellTop(130), 128);
}
