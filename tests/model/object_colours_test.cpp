/*
 * Checks the colour an object is drawn in, on the screen and in print, given its attribute bits,
 * the edit mode and the selection. The fixture fills the settings with distinct colours; the tests
 * append objects with chosen bits and ask ObjectDrawColour for the result. On the screen,
 * selection in multiple selection mode comes first and the attributes after it. In the printed
 * cases the attributes merely decide between ink and paper.
 */
#include "model/score_fixture.h"

#include "model/frame.h"
#include "model/object_colours.h"
#include "model/selection.h"

namespace {

class ObjectColours : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // Colours whose channels tell them apart, so that an average shows
        // channel by channel.
        settings.InkColour = 0x000000;
        settings.PaperColour = 0xFFFFFF;
        // One step per channel away from the paper colour, so a result shows which of the two was
        // used.
        settings.EraseColour = 0xFEFEFE;
        settings.InvisibleColour = 0x808080;
        settings.UniversalColour = 0x0000F0;      // red 240
        settings.ReplicateColour = 0x00F000;      // green 240
        settings.ImmobileColour = 0xF00000;       // blue 240
        settings.TransposeColour = 0x102030;
        settings.SelectingColour = 0x00FFFF;
        MakeStaves(1);
    }
    void TearDown() override
    {
        // Undoes the mode the selection test sets, before the base fixture's own teardown.
        session.EditMode = emMusic;
        ScoreTest::TearDown();
    }

    FrameSettings settings;
};

// An attribute's enum value is its bit position in gaset, so the set is built by shifting 1 by
// each value; an empty list gives 0.
std::uint8_t Bits(std::initializer_list<TObjectAttribute> attributes)
{
    std::uint8_t bits = 0;
    for (TObjectAttribute a : attributes)
        bits = std::uint8_t(bits | 1u << a);
    return bits;
}

TEST_F(ObjectColours, EachKindShowsItsAttributesOnTheScreenAndPrintsInInk)
{
    struct Case {
        const char* name;
        TObjectType type;
        std::uint8_t attributes;
        bool white;            // a shape drawn in white
        Colour screen;
        Colour printed;
    };
    // Red is the low byte. Global 0x0000F0 and immobile 0xF00000 average channel by channel to
    // 0x780078, and three attributes give 240 / 3 = 80, or 0x50, in each channel. Transposable
    // drops out next to global. Hidden and temporary are not averaged: temporary beats hidden on
    // the screen, while a hidden object still prints in the paper colour.
    const Case cases[] = {
        {"plain note", otNote, 0, false, 0x000000, 0x000000},
        {"global text", otFulltext, Bits({oaGlobal}), false, 0x0000F0, 0x000000},
        {"replicated clef", otClef, Bits({oaReplicate}), false, 0x00F000, 0x000000},
        {"immobile symbol", otSymbolRow, Bits({oaImmobile}), false, 0xF00000, 0x000000},
        {"transposable text", otText, Bits({oaTransposable}), false, 0x102030, 0x000000},
        {"global and immobile line", otLine, Bits({oaGlobal, oaImmobile}), false, 0x780078, 0x000000},
        {"global and replicated bar line", otBarline, Bits({oaGlobal, oaReplicate}), false, 0x007878, 0x000000},
        {"global, replicated, immobile", otNote, Bits({oaGlobal, oaReplicate, oaImmobile}), false, 0x505050,
         0x000000},
        {"global beats transposable", otText, Bits({oaGlobal, oaTransposable}), false, 0x0000F0, 0x000000},
        {"hidden hairpin", otHairpin, Bits({oaInvisible}), false, 0x808080, 0xFFFFFF},
        {"hidden global key", otKeysig, Bits({oaInvisible, oaGlobal}), false, 0x808080, 0xFFFFFF},
        {"temporary global bar line", otBarline, Bits({oaTemporary, oaGlobal}), false, TemporaryColour, 0x000000},
        {"temporary hidden note", otNote, Bits({oaTemporary, oaInvisible}), false, TemporaryColour, 0xFFFFFF},
        {"white shape", otDrawobject, Bits({oaGlobal}), true, 0xFEFEFE, 0x000000},
        {"white hidden shape", otDrawobject, Bits({oaInvisible}), true, 0xFEFEFE, 0xFFFFFF},
        {"black shape", otDrawobject, Bits({oaImmobile}), false, 0xF00000, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the last case's object makes the new one index 1 again, the index the calls
        // below ask for.
        score.Stave(1).nobj = 0;
        TScoreObject& o = Append(1, c.type, 100);
        o.gaset = c.attributes;
        if (c.type == otDrawobject)
            o.draw.dwhite = c.white;
        EXPECT_EQ(ObjectDrawColour(score, session, settings, 1, 1, settings.InkColour, false), c.screen);
        EXPECT_EQ(ObjectDrawColour(score, session, settings, 1, 1, settings.InkColour, true), c.printed);
        // Any other colour asked (an edit's, the paper's) is kept.
        EXPECT_EQ(ObjectDrawColour(score, session, settings, 1, 1, 0x123456, false), 0x123456u);
        EXPECT_EQ(ObjectDrawColour(score, session, settings, 1, 1, settings.PaperColour, true), settings.PaperColour);
    }
    // Without a stave record the asked colour stands.
    EXPECT_EQ(AttributeColour(settings, nullptr, score.Stave(1).objects[1], settings.InkColour, false), settings.InkColour);
}

TEST_F(ObjectColours, ASelectedObjectShowsInTheSelectingColourOnlyInMultipleSelection)
{
    Append(1, otNote, 100).gaset = Bits({oaInvisible});
    Append(1, otNote, 140).gaset = Bits({oaGlobal});
    SelectionAdd(score, session, 1, 1);
    session.EditMode = emMultiSelect;
    // The selecting colour wins over the hidden colour and even over a specially asked one, which
    // the attributes leave alone.
    EXPECT_EQ(ObjectDrawColour(score, session, settings, 1, 1, settings.InkColour, false), settings.SelectingColour);
    EXPECT_EQ(ObjectDrawColour(score, session, settings, 1, 1, 0x123456, false), settings.SelectingColour);
    // Not selected: its own colour.
    EXPECT_EQ(ObjectDrawColour(score, session, settings, 1, 2, settings.InkColour, false), settings.UniversalColour);
    // Selected outside that mode: the attribute colour.
    session.EditMode = emMusic;
    EXPECT_EQ(ObjectDrawColour(score, session, settings, 1, 1, settings.InkColour, false), settings.InvisibleColour);
}

} // namespace
