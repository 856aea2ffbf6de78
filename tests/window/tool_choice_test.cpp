/*
 * Checks how an object's kind decides the tool choice it offers, which item starts selected, and
 * what ApplyToolChoice writes back. The tests walk tables of cases over cleared objects from
 * ObjectOf, so a case sets just the fields it is about. Reading and writing run in sequence on one
 * object: ToolChoiceOf gives the starting item, then ApplyToolChoice takes the chosen item, the
 * dotted answer and a flag it may change by reference.
 */
#include "window/tool_choice.h"

#include "model/score.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The type is set after ClearObject, so that clearing cannot undo it.
TScoreObject ObjectOf(std::uint8_t type)
{
    TScoreObject o;
    ClearObject(o);
    o.typ = type;
    return o;
}

} // namespace

// Each object in hand offers its own choice, or none.
TEST(ToolChoice, EachKindOffersItsChoice)
{
    // An empty item list does not by itself mean no choice: otTimesig has no items, yet has its
    // own mode and help number, while otNote and otClef have neither.
    struct Case {
        std::uint8_t type;
        TToolChoiceMode mode;
        const char* caption;
        std::size_t items;
        int columns;
        Colour colour;
        int help;
    };
    const Case cases[] = {
        {otBarline, TToolChoiceMode::Barline, "Barline dialog", 6, 1, 0x000080, 10901},
        {otCommonTime, TToolChoiceMode::TimeSymbol, "Time signature dialog", 15, 3, 0x800000, 10902},
        {otTimesig, TToolChoiceMode::Timesig, "", 0, 1, 0, 10903},
        {otHairpin, TToolChoiceMode::Thickness, "Line Thickness", 6, 1, 0x008080, 10904},
        {otLine, TToolChoiceMode::Thickness, "Line Thickness", 6, 1, 0x008080, 10905},
        {otCurve, TToolChoiceMode::Curve, "Line Thickness", 6, 1, 0x008080, 10906},
        {otNote, TToolChoiceMode::None, "", 0, 1, 0, 0},
        {otClef, TToolChoiceMode::None, "", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print a number; a std::uint8_t would print as a character.
        SCOPED_TRACE(int(c.type));
        const TScoreObject o = ObjectOf(c.type);
        const TToolChoiceMode mode = ToolChoiceModeOf(o);
        EXPECT_EQ(mode, c.mode);
        const TToolChoiceLook look = ToolChoiceLook(o);
        EXPECT_EQ(look.caption, c.caption);
        EXPECT_EQ(look.items.size(), c.items);
        EXPECT_EQ(look.columns, c.columns);
        EXPECT_EQ(look.pictureColour, c.colour);
        EXPECT_EQ(look.helpContext, c.help);
    }
    // Order matters as well as wording, because the index is the stored value: choosing item 4
    // stores 4 in btyp.
    EXPECT_EQ(ToolChoiceLook(ObjectOf(otBarline)).items,
              (std::vector<std::string>{"&Single", "&Double", "&Repeat start", "Repeat &end", "Repeat &both",
                                        "&End section"}));
    EXPECT_EQ(ToolChoiceLook(ObjectOf(otCommonTime)).items[1], "\u00A2");
    EXPECT_EQ(ToolChoiceLook(ObjectOf(otCommonTime)).items[12], "6/&8");
}

// The starting item is what the object holds; OK writes the item into the
// field of its kind and nothing else.
TEST(ToolChoice, TheChoiceIsReadFromAndWrittenToTheFieldOfTheKind)
{
    // The accessor takes the object as a parameter so that one case can reach the same byte in
    // both the object under test and the expected copy. An item of -1 means none: a held 9 lies
    // outside the six thickness items 0 to 5, so it starts at -1, and applying -1 leaves the 9.
    struct Case {
        const char* what;
        std::uint8_t type;
        std::uint8_t* (*field)(TScoreObject&);
        std::uint8_t held;
        int start;
        int chosen;
        std::uint8_t stored;
    };
    const Case cases[] = {
        {"bar line kind", otBarline, [](TScoreObject& o) { return &o.barline.btyp; }, 2, 2, 4, 4},
        {"time symbol 6/8", otCommonTime, [](TScoreObject& o) { return &o.data[0]; }, 7, 7, 12, 12},
        {"line thickness", otLine, [](TScoreObject& o) { return &o.line.ldep; }, 3, 3, 0, 0},
        {"hairpin thickness", otHairpin, [](TScoreObject& o) { return &o.hairpin.deep; }, 1, 1, 5, 5},
        {"curve thickness", otCurve, [](TScoreObject& o) { return &o.curve.cdep; }, 4, 4, 2, 2},
        {"out of range: no item, none chosen keeps it", otLine, [](TScoreObject& o) { return &o.line.ldep; }, 9,
         -1, -1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScoreObject o = ObjectOf(c.type);
        *c.field(o) = c.held;
        EXPECT_EQ(ToolChoiceOf(o), c.start);

        TScoreObject expected = o;
        *c.field(expected) = c.stored;
        bool next = false;
        ApplyToolChoice(o, c.chosen, TDottedAnswer::Unchanged, next);
        // Comparing whole objects catches a write to a field other than the one the case names.
        EXPECT_EQ(std::memcmp(&o, &expected, sizeof o), 0);
        EXPECT_FALSE(next);
    }
}

// A curve's "Dotted" box: ticked sets bit 0, unticked clears it, grey leaves
// it; the curve tool's next curve is dotted only after a tick.
TEST(ToolChoice, TheDottedBoxOfACurve)
{
    struct Case {
        std::uint8_t catt;
        TDottedAnswer answer;
        std::uint8_t cattAfter;
        bool next;
    };
    const Case cases[] = {
        {0b100, TDottedAnswer::On, 0b101, true},
        {0b101, TDottedAnswer::Off, 0b100, false},
        {0b101, TDottedAnswer::Unchanged, 0b101, false},
        {0b000, TDottedAnswer::Unchanged, 0b000, false},
    };
    for (const Case& c : cases) {
        TScoreObject o = ObjectOf(otCurve);
        o.curve.catt = c.catt;
        // Starting from the opposite value proves the flag is really written. It follows the
        // answer, not the curve: 0b101 left Unchanged stays dotted, yet next becomes false.
        bool next = !c.next;
        ApplyToolChoice(o, 3, c.answer, next);
        EXPECT_EQ(o.curve.catt, c.cattAfter);
        EXPECT_EQ(o.curve.cdep, 3);
        EXPECT_EQ(next, c.next);
    }
    // Other kinds leave the flag alone.
    TScoreObject line = ObjectOf(otLine);
    // Off would turn this false for a curve, so a flag still true shows that a line does not touch
    // it.
    bool next = true;
    ApplyToolChoice(line, 1, TDottedAnswer::Off, next);
    EXPECT_TRUE(next);
}
