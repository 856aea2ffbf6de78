// The wizard's preview records: stave bands, bar lines, brackets and braces
// where the dialog paints them.

#include "files/wizard_preview.h"

#include "model/symbols.h"

#include <gtest/gtest.h>

#include <algorithm>

// These printers stand outside the unnamed namespace because googletest finds PrintTo through the
// namespace of the argument's type. Without them a failed comparison would show raw bytes.
void PrintTo(const WizardPreview::Line& l, std::ostream* os)
{
    *os << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ") w" << l.width << (l.selected ? " red" : "");
}
void PrintTo(const WizardPreview::Picture& p, std::ostream* os) { *os << p.name << "@" << p.x << "," << p.y; }
void PrintTo(const WizardPreview::Text& t, std::ostream* os)
{
    *os << '"' << t.text << "\"@" << t.x << "," << t.y << " kind " << int(t.kind);
}

namespace {

using Line = WizardPreview::Line;
using Picture = WizardPreview::Picture;
using Text = WizardPreview::Text;
using Kind = WizardPreview::TextKind;

// Compares two lists regardless of the order in which the preview adds its records. The arguments
// are copies, so sorting does not disturb the caller's lists. T needs both an ordering and an
// equality.
template <typename T>
void ExpectSameRecords(std::vector<T> actual, std::vector<T> expected)
{
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual, expected);
}

TEST(WizardPreview, ABracketedPairWithBarLinesThroughAndAOneLineStave)
{
    SystemWizard wizard(0);
    wizard.SetStaveCount(2);
    TStaveDefinition& violin = wizard.Definition(1);
    violin.name = "Violin";
    violin.barlinesThrough = true;
    violin.barNumbers = true;
    violin.clef = ckTreble;
    violin.clefOctave = true;
    wizard.SetBracketToNext(1, true);
    TStaveDefinition& drum = wizard.Definition(2);
    drum.name = "Drum";
    drum.lines = 1;
    drum.clef = ckTenor;

    const WizardPreview p = BuildWizardPreview(wizard, 2, 400, 100);
    // The two staves need 144, more than the 100 passed in; the next line passes 300 and gets it.
    // The height given is thus a minimum.
    EXPECT_EQ(p.height, 144);
    EXPECT_EQ(BuildWizardPreview(wizard, 2, 400, 300).height, 300);

    // Stave 1 has its top at 20 and stave 2 at 92. A single line lies in the middle of its band,
    // 16 below the top, so the second stave's line is at 108, and the joining lines end there too.
    std::vector<Line> lines = {
        {20, 20, 20, 108, 1, false},     // system line to the one line of the second stave
        {155, 21, 155, 108, 2, false},   // bar line through to the middle of the next stave
        {15, 20, 15, 108, 4, false},     // the bracket's join
        {20, 108, 390, 108, 1, true},    // the selected one-line stave
        {155, 101, 155, 116, 2, false},
    };
    // The five lines of stave 1 are 8 apart, at 20, 28, 36, 44 and 52. They are not marked as
    // selected, since stave 2 was passed as the selection.
    for (int k = 0; k < 5; ++k)
        lines.push_back({20, 20 + 8 * k, 390, 20 + 8 * k, 1, false});
    ExpectSameRecords(p.lines, lines);

    ExpectSameRecords(p.pictures, std::vector<Picture>{
                                      {"bmGclef", 40, 36},
                                      {"bmAclef", 40, 101},   // a tenor clef shows the alto picture
                                      {SymbolBitmapName(42, false), 20, 38},
                                      {SymbolBitmapName(43, false), 20, 94},
                                  });
    // Names stand 16 above the top of their stave: 4 for Violin and 76 for Drum. Only Violin has
    // the bar number and the octave mark, as only its definition asks for them.
    ExpectSameRecords(p.texts, std::vector<Text>{
                                   {"15", 153, 0, Kind::BarNumber},
                                   {"8", 34, 62, Kind::Octave},
                                   {"Violin", 20, 4, Kind::Name},
                                   {"Drum", 20, 76, Kind::Name},
                               });
    EXPECT_TRUE(p.braceRows.empty());
}

TEST(WizardPreview, BracesReachTheStaveThatEndsTheirGroup)
{
    SystemWizard wizard(0);
    wizard.SetStaveCount(4);
    // The brace is set on stave 1 alone; stave 2, which has none, ends the group. Stave 3 then
    // starts a second group in the same way.
    wizard.SetBrace(1, true);                 // curly, staves 1 and 2
    wizard.SetBrace(3, true);                 // square, staves 3 and 4, beside a bracket
    wizard.Definition(3).squareBrace = true;
    wizard.SetBracket(4, true);

    const WizardPreview p = BuildWizardPreview(wizard, 1, 300, 0);
    // The curly brace is stored as one span for each pixel row, both ends included, from the top
    // of stave 1 at 20 to the bottom of stave 2 at 124: 105 rows. The square brace adds none,
    // being made of lines.
    ASSERT_EQ(p.braceRows.size(), std::size_t(92 + 32 - 20 + 1));
    const int mid = (20 + 124) / 2;
    struct Row {
        int y, x1, x2;
    };
    // Samples the curve at its top, its tip, halfway between them and its bottom. It starts at x
    // 17, swings left to 9 at the tip in row 72, and returns to 17 in row 124. Row 46 is wider
    // because the stroke runs more nearly sideways there.
    for (const Row& r : {Row{20, 17, 18}, Row{mid, 9, 10}, Row{(20 + mid) / 2, 11, 16}, Row{124, 17, 18}}) {
        const auto row = std::find_if(p.braceRows.begin(), p.braceRows.end(),
                                      [&](const WizardPreview::Span& s) { return s.y == r.y; });
        // Fatal, because the row is read through the iterator straight afterwards.
        ASSERT_NE(row, p.braceRows.end()) << r.y;
        EXPECT_EQ(row->x1, r.x1) << r.y;
        EXPECT_EQ(row->x2, r.x2) << r.y;
    }
    const int top = PreviewStaveTop(3);
    const int bottom = PreviewStaveTop(4) + 32;
    // The square brace is three lines: a short arm at each end and the upright at x 7 between
    // them. It starts 2 below the top of stave 3 and ends 3 above the bottom of stave 4. Other
    // lines may be present, so each is looked up on its own.
    for (const Line& square : {Line{12, top + 2, 7, top + 2, 2, false}, Line{7, top + 2, 7, bottom - 3, 2, false},
                               Line{7, bottom - 3, 12, bottom - 3, 2, false}})
        EXPECT_NE(std::find(p.lines.begin(), p.lines.end(), square), p.lines.end())
            << square.x1 << "," << square.y1 << " " << square.x2 << "," << square.y2;
}

TEST(WizardPreview, AClickFindsTheStaveWhoseBandItHits)
{
    struct Case {
        int y, stave;
    };
    // A band includes both of its edges: 20 and 52 belong to stave 1, while 19 and 53 hit nothing
    // and give 0. The last case, 236, is where a fourth stave would begin, and must give 0 because
    // there are only three.
    for (const Case& c : {Case{19, 0}, Case{20, 1}, Case{52, 1}, Case{53, 0}, Case{92, 2}, Case{180, 3}, Case{236, 0}})
        EXPECT_EQ(PreviewStaveAt(c.y, 3), c.stave) << c.y;
}

} // namespace
