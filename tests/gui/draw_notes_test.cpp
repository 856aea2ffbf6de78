/*
 * Checks how notes, rests and their parts are drawn, on screen and in print. The tests build a
 * small score, lay its chords out where the drawing depends on it, draw into the fixture's images,
 * and then either probe pixels and ink boxes or compare the picture with one put together from
 * single glyphs. Most use a stave centred on y 100 with gaps of 8 pixels, so a head at position p
 * has its y at 100 - 4p, even positions being lines and odd ones spaces. The last tests replace
 * the beam, tremolo and tie renderers by hooks that record their calls, to check which note of a
 * group triggers which call, in what order and colour.
 */
#include "notation_render_fixture.h"

#include "layout/note_placement.h"
#include "layout/stave_geometry.h"
#include "model/lookups.h"
#include "window/placing.h"
#include "model/program_settings.h"
#include "model/symbols.h"
#include "model/chord_layout.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/surface.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using NoteDrawTest = NotationRenderTest;

// Every colour that occurs in the image, white left out.
std::set<Colour> ColoursOf(const QImage& image)
{
    std::set<Colour> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelColour(image, x, y) != 0xFFFFFF)
                colours.insert(PixelColour(image, x, y));
    // An image without ink gives an empty set, which the tests use to check that erasing has left
    // nothing.
    return colours;
}

TEST_F(NoteDrawTest, HeadIsCentredOnItsPitch)
{
    MakeStave(1, 100);
    // The positions cover lines, spaces and heads beyond both ends of the stave. Position 9 lies
    // at y 64, position -7 at y 128.
    for (int p : {-7, -4, -1, 0, 3, 6, 9}) {
        SCOPED_TRACE(p);
        for (bool print : {false, true}) {
            SCOPED_TRACE(print ? "print" : "screen");
            FreshScore();
            MakeStave(1, 100);
            AddNote(1, 100, p, durCrotchet, stemNone);
            // Set on both passes, so that neither depends on the mode the pass before it ended
            // with.
            printing = print;
            LayoutChord(score, 1, 100, true);
            // A line at y shows on row y - 1 (print rows 3y - 1 and 3y): the
            // head's ink is centred there, ledger lines left aside.
            const QImage image = Render([this] { DrawNoteHead(score, Surface(), 1, 1, settings.InkColour, false); });
            const QRect box = InkBox(image, image.rect());
            ASSERT_FALSE(box.isEmpty());
            const int y = 100 - 4 * p;
            if (!print) {
                // Top plus bottom is twice the centre, which keeps half pixels out of the
                // arithmetic. At position 3, y is 88 and the centre row 87, so the sum must be
                // 174, give or take 1.
                EXPECT_LE(std::abs(box.top() + box.bottom() - 2 * (y - 1)), 1);
                EXPECT_LE(std::abs(box.left() + box.right() - 2 * 100), 2);
                EXPECT_GE(box.height(), 7);
            } else {
                // The print rows 3y - 1 and 3y have their middle half a row above PrintY(y).
                // Doubled, that is 2 * PrintY(y) - 1, hence the + 1; the tolerance of 3 is one and
                // a half rows.
                EXPECT_LE(std::abs(box.top() + box.bottom() - 2 * PrintY(y) + 1), 3);
                EXPECT_LE(std::abs(box.left() + box.right() - 2 * PrintX(100)), 6);
            }
        }
    }
}

TEST_F(NoteDrawTest, StemRunsFromHeadToItsLaidOutEnd)
{
    MakeStave(1, 100);
    AddNote(1, 100, 0, durCrotchet, stemUp);    // stem x 105, from y 100 to 72
    AddNote(1, 200, -2, durCrotchet, stemDown); // stem x 196, from y 108 to 136
    LayoutChord(score, 1, 100, true);
    LayoutChord(score, 1, 200, true);
    const TNoteData& up = score.Stave(1).objects[1].note;
    const TNoteData& down = score.Stave(1).objects[2].note;
    // The pixel boxes below are written for these laid-out points, so a change in the layout
    // should stop the test here and not look like a drawing error.
    ASSERT_EQ(up.stemStart.x, 105);
    ASSERT_EQ(up.stemEnd.y, 72);
    ASSERT_EQ(down.stemStart.x, 196);
    ASSERT_EQ(down.stemEnd.y, 136);

    DrawStem(Surface(), up, settings.InkColour, false, false, false);
    DrawStem(Surface(), down, settings.InkColour, false, false, false);
    // The line covers its first point and stops short of its last.
    EXPECT_EQ(InkBox(screen_, QRect(100, 0, 10, PageH)), QRect(QPoint(105, 73), QPoint(105, 100)));
    // This stem runs downwards, so the row left out is at the bottom, 136, whereas the upward stem
    // above loses its top row, 72.
    EXPECT_EQ(InkBox(screen_, QRect(190, 0, 10, PageH)), QRect(QPoint(196, 108), QPoint(196, 135)));

    printing = true;
    Clear();
    DrawStem(Surface(), up, settings.InkColour, false, false, false);
    DrawStem(Surface(), down, settings.InkColour, false, false, false);
    // In print the stem stands a third (stem up) or two thirds (stem down) of
    // a pixel right of the stem x.
    const QRect pu = InkBox(print_, QRect(PrintX(100), 0, 30, print_.height()));
    // The window is 30 dots, or 10 screen pixels, wide, enough for one stem and far from the
    // other.
    const QRect pd = InkBox(print_, QRect(PrintX(190), 0, 30, print_.height()));
    EXPECT_LE(std::abs(pu.top() - PrintY(72)), 1);
    EXPECT_LE(std::abs(pu.bottom() - PrintY(100)), 1);
    EXPECT_LE(std::abs(pd.top() - PrintY(108)), 1);
    EXPECT_LE(std::abs(pd.bottom() - PrintY(136)), 1);
    // The allowed dot either way covers rounding in the centre of a stem that is an even number of
    // dots wide.
    EXPECT_LE(std::abs(pu.center().x() - (3 * 105 + 1 + OffX)), 1);
    EXPECT_LE(std::abs(pd.center().x() - (3 * 196 + 2 + OffX)), 1);
    // Three dots are one screen pixel, so the printed stem may not be thicker than the one on
    // screen.
    EXPECT_LE(pu.width(), 3);
}

TEST_F(NoteDrawTest, StemGuards)
{
    MakeStave(1, 100);
    AddNote(1, 100, 0, durSemibreve, stemUp);
    AddNote(1, 150, 0, durCrotchet, stemNone);
    LayoutChord(score, 1, 100, true);
    LayoutChord(score, 1, 150, true);
    const TNoteData& whole = score.Stave(1).objects[1].note;
    // The semibreve was given a stem direction, and that makes it a note with a marker stem; a
    // plain stemless note would not serve the checks that follow.
    EXPECT_TRUE(NoteHasMarkerStem(whole));

    // The screen marker of a semibreve shows only with extra information.
    settings.ScreenInfoFlags = 255;
    DrawStem(Surface(), whole, settings.InkColour, false, false, false);
    EXPECT_FALSE(InkBox(screen_, screen_.rect()).isEmpty());
    Clear();
    settings.ScreenInfoFlags = 0;
    DrawStem(Surface(), whole, settings.InkColour, false, false, false);
    // The crotchet has stemNone, so it must leave the page blank along with the semibreve, whose
    // marker is now switched off.
    DrawStem(Surface(), score.Stave(1).objects[2].note, settings.InkColour, false, false, false);
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());

    // Never in print, and never to a beam point that is not there.
    settings.ScreenInfoFlags = 255;
    printing = true;
    DrawStem(Surface(), whole, settings.InkColour, false, false, false);
    EXPECT_TRUE(InkBox(print_, print_.rect()).isEmpty());
    printing = false;
    AddNote(1, 200, 0, durCrotchet, stemUp);
    LayoutChord(score, 1, 200, true);
    // The second flag asks for a stem drawn to the beam. This crotchet belongs to no group, so
    // there is no beam point and nothing may be drawn.
    DrawStem(Surface(), score.Stave(1).objects[3].note, settings.InkColour, false, true, false);
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
}

TEST_F(NoteDrawTest, LedgerLinesAtEvenPositionsBeyondTheStave)
{
    struct Case {
        int p;
        int d;
        std::vector<int> positions;
        int halfWidth;
    };
    // Stave lines end at positions 4 and -4, so the first ledger line is at 6 or -6. A head at 7
    // needs just the one at 6, a head at 8 both 6 and 8, and a head at 5 none. The half width
    // grows with the width of the head.
    const Case cases[] = {
        {8, durCrotchet, {6, 8}, 7},
        {7, durCrotchet, {6}, 7},
        {-7, durCrotchet, {-6}, 7},
        {-6, durMinim, {-6}, 7},
        {5, durCrotchet, {}, 7},
        {-10, durSemibreve, {-6, -8, -10}, 9},
        {6, durBreve, {6}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        FreshScore();
        MakeStave(1, 100);
        AddNote(1, 100, c.p, c.d, stemNone);
        Clear();
        DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false);
        std::vector<int> found;
        // The scan takes in the stave's own line positions too. DrawNote does not draw the stave,
        // so a line found there would be a mistake.
        for (int pos = -14; pos <= 14; pos += 2) {
            const int row = 100 - 4 * pos - 1;
            // Left end of the ledger line, clear of the head.
            if (ScreenInk(100 - c.halfWidth + 1, row) && ScreenInk(100 - c.halfWidth + 2, row))
                found.push_back(pos);
            // Guards the exact left end. With a half width of 7, column 93 must be blank while 94
            // and 95 carry the line.
            EXPECT_FALSE(ScreenInk(100 - c.halfWidth, row));
        }
        std::vector<int> expected = c.positions;
        // The scan finds positions in rising order, but the table lists those below the stave
        // outwards, as -6, -8, -10.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

TEST_F(NoteDrawTest, LedgerHalfWidths)
{
    struct Case {
        int nsize, d;
        bool smallStave;
        int w;
    };
    // A small stave takes 2 off the full-size widths, 7 to 5 and 11 to 9. With nsize 2 the quaver
    // is narrowed but the crotchet keeps 7. nsize 1 and a small stave together give 4 for a
    // crotchet, so the two reductions do not simply add up.
    const Case cases[] = {
        {0, durCrotchet, false, 7}, {0, durSemibreve, false, 9}, {0, durBreve, false, 11},
        {0, durCrotchet, true, 5},  {0, durBreve, true, 9},      {5, durQuaver, false, 5},
        {1, durMinim, false, 5},    {1, durBreve, false, 7},     {2, durQuaver, false, 5},
        {2, durCrotchet, false, 7}, {1, durCrotchet, true, 4},
    };
    for (const Case& c : cases) {
        // The other fields stay zero: the width has to follow from size, value and the stave flag
        // alone.
        TNoteData n{};
        n.nsize = std::uint8_t(c.nsize);
        n.d = std::uint8_t(c.d);
        EXPECT_EQ(LedgerHalfWidth(n, c.smallStave), c.w) << c.nsize << " " << c.d << " " << c.smallStave;
    }
}

TEST_F(NoteDrawTest, RestEdgeCases)
{
    struct Case {
        const char* name;
        int d, p, dots;
        // Zero can stand for no ledger line because position 0 is the centre line of the stave.
        int ledger;   // position of the ledger line, 0 none
        int dotDx, dotDy;
    };
    // The ledger line depends on the side of the rest that touches a line. A breve or minim rest
    // stands on the line at its own position, while a semibreve rest hangs from the next line
    // above, so at 4 it already needs the one at 6. Dots beside short rests go up by a whole gap:
    // -1 - 8 = -9.
    const Case cases[] = {
        {"breve rest at 6 stands on a ledger at 6", durBreve, 6, 0, 6, 0, 0},
        {"breve rest at 4: none", durBreve, 4, 0, 0, 0, 0},
        {"breve rest at -8: ledger at -6", durBreve, -8, 0, -6, 0, 0},
        {"semibreve rest at 4 hangs from a ledger at 6", durSemibreve, 4, 0, 6, 0, 0},
        {"semibreve rest at 2: none", durSemibreve, 2, 0, 0, 0, 0},
        {"minim rest at -6", durMinim, -6, 0, -6, 0, 0},
        {"minim rest at -4: none", durMinim, -4, 0, 0, 0, 0},
        {"dotted crotchet rest: dot beside it", durCrotchet, 0, 1, 0, 0, -1},
        {"dotted quaver rest: dot beside it", durQuaver, 0, 1, 0, 0, -1},
        {"dotted semiquaver rest: dot a gap higher, 4 right", durSemiquaver, 0, 1, 0, 4, -9},
        {"double-dotted demisemiquaver rest", durDemisemiquaver, 0, 2, 0, 4, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeStave(1, 100);
        TScoreObject& rest = AddRest(1, 100, c.p, c.d, c.dots);
        const int y = rest.y;
        const QImage drawn = Render([this] { DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0); });
        // The expected picture is built from the rest glyph, picked by the value d, then the dots
        // and the ledger line. Equality of the whole images also rules out stray ink elsewhere.
        const QImage expected = Render([&] {
            DrawSymbol(Surface(), std::uint8_t(std::array{50, 49, 51, 52, 53, 54, 55, 56}[std::size_t(c.d)]), 100, y,
                       false, false, settings.InkColour);
            // Two dots are one glyph, 38, and not glyph 37 drawn twice, so a single offset places
            // either.
            if (c.dots)
                DrawSymbol(Surface(), c.dots == 1 ? 37 : 38, 100 + c.dotDx, y + c.dotDy, false, false, settings.InkColour);
            if (c.ledger)
                DrawLedgerLine(Surface(), 100, 100, 7, false, settings.InkColour, c.ledger, 8);
        });
        EXPECT_TRUE(drawn == expected);
    }
}

TEST_F(NoteDrawTest, RestOnAHiddenStaveUsesTheInvisibleColourForItsLedger)
{
    TStave& st = MakeStave(1, 100);
    st.invisible = 1;
    AddRest(1, 100, 8, durBreve);
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    // Column 94 is the left end of a ledger line of half width 7, clear of the rest itself.
    // Position 8 is at y 68, and a line at y shows one row higher, on 67.
    EXPECT_EQ(PixelColour(screen_, 94, 100 - 32 - 1), settings.InvisibleColour);
}

TEST_F(NoteDrawTest, ShortStemStretchesTheFlag)
{
    struct Case {
        int p;
        int xautosh;
        int stem;
        int length;
        double factor;
        int dx, dy;
    };
    // A full stem is 28 pixels. Where it is shortened to 25 the flag is scaled by 25/28, and its
    // vertical offset from the stem end shrinks by the same 3 pixels: 33 to 30 with the stem up,
    // -28 to -25 with it down. Setting xautosh keeps the full length, and the flag then has factor
    // 1.
    const Case cases[] = {
        {2, 0, stemUp, 25, 25.0 / 28, -5 + 1, 33 - 3},   // 7 - 2/3 half-gaps: 25 pixels
        {0, 1, stemUp, 28, 1.0, -5, 33},
        {-2, 0, stemDown, 25, 25.0 / 28, 4, -28 + 3},
        {3, 1, stemDown, 28, 1.0, 4, -28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "p " << c.p << " stem " << c.stem);
        FreshScore();
        MakeStave(1, 100);
        // xautosh has to be set before LayoutChord, which works out the stem length from it.
        AddNote(1, 100, c.p, durQuaver, c.stem).note.xautosh = std::uint8_t(c.xautosh);
        LayoutChord(score, 1, 100, true);
        const TNoteData& n = score.Stave(1).objects[1].note;
        ASSERT_EQ(std::abs(n.stemEnd.y - n.stemStart.y), c.length);
        const QImage drawn = Render([&] {
            DrawFlag(Surface(), PlaceFlag(n, n.stemEnd, score.Stave(1).sy, false, LayoutTarget::Screen), false, false,
                     settings.InkColour);
        });
        // The two stem directions have flag glyphs of their own, each with its own offset in the
        // table above.
        const std::uint8_t glyph = c.stem == stemUp ? 28 : 29;
        const QImage expected = Render([&] {
            DrawSymbolStretched(Surface(), glyph, n.stemEnd.x + c.dx, n.stemEnd.y + c.dy, c.factor, false, false,
                                settings.InkColour);
        });
        // Two blank images would be equal, so the flag must first be shown to have left ink.
        EXPECT_FALSE(InkBox(drawn, drawn.rect()).isEmpty());
        EXPECT_TRUE(drawn == expected);
    }
}

// Printed, the stem of a note with a flag is as wide as any other stem:
// the flag's picture carries its stem on the columns the stem is drawn on.
TEST_F(NoteDrawTest, PrintedStemIsAsWideUnderTheFlagAsElsewhere)
{
    // The ink of the print row y within a few pixels of column x.
    auto inkedColumns = [this](int x, int y) {
        // Counts inked columns in a strip of 13 around x, wide enough to catch flag ink that lies
        // beside the stem instead of on it.
        int count = 0;
        for (int px = x - 6; px <= x + 6; ++px)
            if (PixelColour(print_, px, y) != 0xFFFFFF)
                ++count;
        return count;
    };
    // The crotchet has no flag and gives the plain stem width for comparison; the other values
    // must come to the same count.
    for (int stem : {int(stemUp), int(stemDown)})
        for (int d : {durCrotchet, durQuaver, durSemiquaver, durDemisemiquaver, durHemidemisemiquaver}) {
            SCOPED_TRACE(testing::Message() << "stem " << stem << " value " << d);
            FreshScore();
            MakeStave(1, 100);
            AddNote(1, 100, stem == stemUp ? -2 : 2, d, stem).note.xautosh = 1;
            // Laid out for print, since the flag is placed for print below and both must refer to
            // the same stem.
            LayoutChord(score, 1, 100, true, LayoutTarget::Print);
            const TNoteData& n = score.Stave(1).objects[1].note;
            printing = true;
            Clear();
            DrawStem(Surface(), n, settings.InkColour, false, false, false);
            // The flag goes on top of the stem already drawn. If its own stem columns were off by
            // one dot, the row would show three inked columns instead of two.
            DrawFlag(Surface(), PlaceFlag(n, n.stemEnd, score.Stave(1).sy, false, LayoutTarget::Print), false, false,
                     settings.InkColour);
            printing = false;
            // A row a quarter of the way from the head to the stem end,
            // where the flag's picture still runs beside the stem and
            // nothing else does.
            EXPECT_EQ(inkedColumns(PrintX(n.stemStart.x), PrintY(n.stemStart.y + (n.stemEnd.y - n.stemStart.y) / 4)), 2);
        }
}

TEST_F(NoteDrawTest, FlagOnlyForUnbeamedQuaversAndShorter)
{
    MakeStave(1, 100);
    AddNote(1, 100, 0, durCrotchet, stemUp);
    // The link to object 3 marks this note as beamed, which is enough to suppress its flag
    // although object 3 has no link back.
    AddNote(1, 150, 0, durSemiquaver, stemUp).note.b_rt = 3;
    AddNote(1, 200, 0, durSemiquaver, stemNone);
    for (int x : {100, 150, 200})
        LayoutChord(score, 1, x, false);
    for (int i = 1; i <= 3; ++i)
        DrawFlag(Surface(), KeptNotePlacement(score, 1, i, LayoutTarget::Screen).flag, false, false, settings.InkColour);
    // Three different reasons leave the page blank: the crotchet's value has no flag, the second
    // note is beamed and the third has no stem.
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
}

TEST_F(NoteDrawTest, TupletNotesAreDrawnInTheModnoteColour)
{
    struct Case {
        std::uint16_t dm;
        bool rest;
        Colour asked;
        std::set<Colour> colours;
    };
    // The high byte of dm is the number of notes and the low byte the number whose time they take.
    // 0x0302 is a tuplet; 0x0303 has equal halves and, like 0, changes nothing. The colour is
    // replaced just when the ink colour was asked for, so a request for 0xFF stands.
    const Case cases[] = {
        {0x0302, false, 0, {0xFF8080}},   // 3 in the time of 2
        {0x0303, false, 0, {0}},
        {0x0000, false, 0, {0}},
        {0x0302, true, 0, {0xFF8080}},
        {0x0302, false, 0xFF, {0xFF}},   // other colours stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.dm << " rest " << c.rest);
        FreshScore();
        MakeStave(1, 100);
        TScoreObject& o = c.rest ? AddRest(1, 100, 0, durCrotchet) : AddNote(1, 100, 0, durQuaver, stemUp, 1);
        o.note.dm = c.dm;
        o.note.stac = 1;
        Clear();
        DrawObject(score, session, Surface(), 1, 1, c.asked, 0, 0);
        // Comparing the whole set shows that the flag, dot and staccato of the note follow the
        // colour of its head; one part left in ink would add a second colour.
        EXPECT_EQ(ColoursOf(screen_), c.colours);
        // Erasing uses the paper colour.
        DrawObject(score, session, Surface(), 1, 1, settings.PaperColour, 0, 0);
        // If a tuplet replaced the paper colour by its own as well, it could not be erased and its
        // ink would still be found here.
        EXPECT_TRUE(ColoursOf(screen_).empty());
    }
}

TEST_F(NoteDrawTest, NoteDrawnDirectTwiceRestoresTheImage)
{
    MakeStave(1, 100);
    // The five notes bring together ledger lines, dots, flags, stems both ways, a shaped head and
    // several articulations, because one part painted opaquely would be enough to break the
    // restoring.
    AddNote(1, 60, 9, durSemiquaver, stemDown, 2).note.emp = 2;
    AddNote(1, 120, -8, durMinim, stemUp, 1).note.stac = 2;
    AddNote(1, 180, 0, durSemibreve, stemNone, 3);
    TScoreObject& cross = AddNote(1, 240, 1, durCrotchet, stemUp);
    cross.note.head = 1;
    cross.note.emp = 4;
    AddNote(1, 300, -3, durDemisemiquaver, stemUp).note.stac = 3;
    // The stave lines give the notes something to cross. Opaque paint would wipe them out under a
    // head, and the second draw could not bring them back.
    DrawStaveLines(Surface(), score.Stave(1), settings.InkColour);
    for (int i = 1; i <= 5; ++i)
        LayoutChord(score, 1, score.Stave(1).objects[i].x, true);
    const QImage before = screen_.copy();
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        DrawNote(score, session, Surface(), 1, i, settings.EditColour, true);
        // Shows that the first draw did something; otherwise the restored image would prove
        // nothing.
        EXPECT_FALSE(screen_ == before);
        DrawNote(score, session, Surface(), 1, i, settings.EditColour, true);
        EXPECT_TRUE(screen_ == before);
    }
}

TEST_F(NoteDrawTest, ShapedHeads)
{
    MakeStave(1, 100);
    // Every shaped head draws something around its head point; hollow ones
    // leave their middle white; "None" draws nothing.
    for (int head = 0; head <= 14; ++head) {
        for (int white : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "head " << head << " white " << white);
            FreshScore();
            MakeStave(1, 100);
            // Without a stem, and in a space inside the stave where no ledger line is needed, the
            // ink can come from the head alone.
            TScoreObject& o = AddNote(1, 100, -1, durCrotchet, stemNone);
            o.note.head = std::uint8_t(head);
            o.note.white = std::uint8_t(white);
            const QImage image = Render([this] { DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false); });
            const QRect box = InkBox(image, image.rect());
            // Head 4 and the values from 11 up draw nothing, so an out-of-range head must leave
            // the page blank and not fall back to an ordinary one.
            if (head == 4 || head >= 11) {
                EXPECT_TRUE(box.isEmpty());
                continue;
            }
            ASSERT_FALSE(box.isEmpty());
            // Position -1 puts the head at y 104, which shows on row 103.
            EXPECT_TRUE(box.contains(101, 103));
            EXPECT_LE(box.width(), 20);
            EXPECT_LE(box.height(), 18);
            // The hollow middle is probed for heads 6 and 7, where the pixel is inked exactly when
            // white is 0.
            if (head >= 6 && head <= 7) {
                EXPECT_EQ(Ink(image, 102, 103), white == 0);
            }
        }
    }
}

TEST_F(NoteDrawTest, ArticulationPlaces)
{
    struct Case {
        const char* name;
        int p, stem, emp, stac;
        std::vector<std::tuple<int, int, int>> glyphs;   // code, dx from the head x, y
    };
    // The mark starts one gap from the head on the side away from the stem. From position -1, y
    // 104, that gives 112, a space. From position -2, y 108, it gives 116, the bottom line, so the
    // mark moves on by half a gap to 120. The bar over position 2 goes the same way, from 92 by
    // way of 84 to 80.
    const Case cases[] = {
        {"staccato under a stem-up note in a space", -1, stemUp, 0, 1, {{71, 0, 112}}},
        {"staccato under a stem-up note on a line moves into the space", -2, stemUp, 0, 1, {{71, 0, 120}}},
        {"staccatissimo over a stem-down note", 1, stemDown, 0, 2, {{74, 0, 88}}},
        {"bar over a stem-down note on the line moves up into the space", 2, stemDown, 1, 0, {{77, 0, 80}}},
        {"accent over a stem-down note in a space: off the line, then a gap out", 1, stemDown, 2, 0,
         {{76, 0, 80}}},
        {"marcato keeps outside the stave", 0, stemDown, 3, 0, {{75, 0, 84}}},
        {"marcato under a stem-up note", 0, stemUp, 3, 0, {{221, 0, 116}}},
        {"staccato and accent: the accent moves further out", -1, stemUp, 2, 1,
         {{71, 0, 112}, {76, 0, 127}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeStave(1, 100);
        TScoreObject& o = AddNote(1, 100, c.p, durCrotchet, c.stem);
        o.note.emp = std::uint8_t(c.emp);
        o.note.stac = std::uint8_t(c.stac);
        LayoutChord(score, 1, 100, true);
        const TNoteData& n = score.Stave(1).objects[1].note;
        // The articulations are drawn alone, without head or stem, so that the comparison is
        // between the marks and nothing else.
        const QImage drawn = Render([&] {
            DrawArticulations(Surface(), PlaceArticulations(n, n.headX, o.y, 8, 100), false, false, settings.InkColour);
        });
        const QImage expected = Render([&] {
            for (auto [code, dx, y] : c.glyphs)
                DrawSymbol(Surface(), std::uint8_t(code), n.headX + dx, y, false, false, settings.InkColour);
        });
        EXPECT_TRUE(drawn == expected);
    }
}

TEST_F(NoteDrawTest, AcciaccaturaSlashCrossesTheFirstStemOfItsGroup)
{
    MakeStave(1, 100);
    TScoreObject& a = AddNote(1, 100, 0, durQuaver, stemUp);
    TScoreObject& b = AddNote(1, 120, 1, durQuaver, stemUp);
    a.note.nsize = b.note.nsize = 5;
    // The links go both ways: b_rt leads from the first note to the second, b_lf back. The second
    // note is known by its b_lf not to be the first of the group.
    a.note.b_rt = 2;
    b.note.b_lf = 1;
    LayoutChord(score, 1, 100, true);
    LayoutChord(score, 1, 120, true);
    const TNoteData first = score.Stave(1).objects[1].note;
    DrawAcciaccaturaSlash(Surface(), first, false, settings.InkColour);
    const int x1 = first.stemEnd.x - 4, y1 = first.stemEnd.y - 4;
    // Three probes fix the slope. The slash goes through the first point and the one up and to the
    // right of it, but not through the one down and to the right.
    EXPECT_TRUE(ScreenInk(x1, y1));
    EXPECT_TRUE(ScreenInk(x1 + 4, y1 - 4));
    EXPECT_FALSE(ScreenInk(x1 + 4, y1 + 4));
    Clear();
    DrawAcciaccaturaSlash(Surface(), score.Stave(1).objects[2].note, false, settings.InkColour);
    // A group has one slash, so asking for it on the second note must draw nothing.
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());

    // A tuplet's slash, asked in ModnoteColour, still prints (in black).
    printing = true;
    DrawAcciaccaturaSlash(Surface(), first, false, settings.ModnoteColour);
    const QRect printed = InkBox(print_, print_.rect());
    EXPECT_TRUE(printed.contains(PrintX(x1 + 4), PrintY(y1 - 4)));
    EXPECT_EQ(ColoursOf(print_), std::set<Colour>{0});
}

TEST_F(NoteDrawTest, ChordNotesTakeTheFocusSelectionAndIndexColours)
{
    MakeStave(1, 100);
    AddNote(1, 100, -4, durCrotchet, stemNone);
    AddNote(1, 100, 0, durCrotchet, stemNone);
    AddNote(1, 100, 4, durCrotchet, stemNone);
    AddRest(1, 100, 8, durCrotchet);
    // The focus is on the second of four objects sharing x 100, so that the focus, the special
    // index and the ordinary colour each fall on a different note.
    session.FocusStave = 1;
    session.FocusObject = 2;
    TObjectSet set;
    for (int i = 1; i <= 4; ++i)
        set.set(std::size_t(i));
    // Object 3 gets the second colour passed in, the focus note gets EditColour whatever was
    // passed, and the rest of the set gets the first colour.
    DrawChordNotes(score, session, Surface(), 1, set, settings.InkColour, settings.SelectingColour, 3);
    // The heads at positions -4, 0 and 4 have y 116, 100 and 84 and are probed one row higher, at
    // 115, 99 and 83.
    EXPECT_EQ(PixelColour(screen_, 100, 115), settings.InkColour);
    EXPECT_EQ(PixelColour(screen_, 100, 99), settings.EditColour);
    EXPECT_EQ(PixelColour(screen_, 100, 83), settings.SelectingColour);

    // Erasing takes every member, the focus one too.
    DrawChordNotes(score, session, Surface(), 1, set, settings.PaperColour, settings.PaperColour, 3);
    // The focus note must give up EditColour when the paper colour is asked for, or it would stay
    // behind after an erasure.
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());

    // DrawChordAt: notes and rests at x.
    DrawChordAt(score, session, Surface(), 1, 100, settings.InkColour);
    const QImage all = screen_.copy();
    Clear();
    DrawObject(score, session, Surface(), 1, 4, settings.InkColour, 0, 0);
    EXPECT_FALSE(InkBox(screen_, screen_.rect()).isEmpty());
    // The rest at position 8 is at y 68, and the notes lie lower than row 70. Equal ink boxes in
    // the top 70 rows therefore show that drawing the chord included the rest.
    EXPECT_TRUE(InkBox(all, QRect(0, 0, PageW, 70)) == InkBox(screen_, QRect(0, 0, PageW, 70)));
}

TEST_F(NoteDrawTest, ANoteGoesToTheSurfaceItIsGivenWhateverTheProgramsMode)
{
    MakeStave(1, 100);
    AddNote(1, 100, -4, durQuaver, stemUp);
    AddNote(1, 100, -3, durQuaver, stemUp);   // a second: one head moves over
    AddNote(1, 160, 3, durMinim, stemDown);

    // The window's own targets, in each mode.
    DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false);
    DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false);
    DrawNote(score, session, Surface(), 1, 3, settings.InkColour, false);
    // Copies are kept because Clear() below blanks both targets before the drawing on separate
    // surfaces begins.
    const QImage onScreen = screen_.copy();
    printing = true;
    DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false);
    DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false);
    DrawNote(score, session, Surface(), 1, 3, settings.InkColour, false);
    const QImage inPrint = print_.copy();
    // The mode is back on screen for both cases below, so the print case can succeed only if the
    // surface itself carries the print rules.
    printing = false;
    Clear();

    // The same notes on surfaces of their own, the mode left on screen: the
    // surface alone decides the mapping and the rules, and the window's
    // targets stay blank.
    struct Case {
        const char* what;
        DrawSurface (*make)(const FrameSettings&, QImage*);
        const QImage* expected;
    };
    const Case cases[] = {
        {"page image", [](const FrameSettings& s, QImage* image) { return DrawSurface::Page(s, image, false); }, &onScreen},
        {"print image", [](const FrameSettings& s, QImage* image) { return DrawSurface::Print(s, image, OffX, OffY, true); }, &inPrint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(c.expected->size(), QImage::Format_RGB32);
        // A new QImage of a given size has undefined pixels, so it needs filling before it can be
        // compared.
        image.fill(Qt::white);
        const DrawSurface surface = c.make(settings, &image);
        for (int i = 1; i <= 3; ++i)
            DrawNote(score, session, surface, 1, i, settings.InkColour, false);
        EXPECT_FALSE(InkBox(image, image.rect()).isEmpty());
        EXPECT_TRUE(image == *c.expected);
        // The window's targets were cleared above. Ink on either of them would mean that some part
        // of the note bypassed the surface it was given.
        EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
        EXPECT_TRUE(InkBox(print_, print_.rect()).isEmpty());
    }
}

TEST_F(NoteDrawTest, RefreshChordAtDrawsTheGhostInThePutativeColour)
{
    MakeStave(1, 100);
    AddNote(1, 100, -4, durCrotchet, stemNone);
    AddNote(1, 100, 4, durCrotchet, stemNone);   // the ghost's slot
    // Cleared before the fields are filled, so that nothing but the values set here describes the
    // pending note.
    ClearObject(session.PendingObject);
    session.PendingObject.typ = otNote;
    session.PendingObject.x = 100;
    session.PendingObject.y = 100;
    session.PendingObject.note.p = 0;
    session.PendingObject.note.d = durCrotchet;
    session.PendingObject.note.s = stemNone;
    // Without a pending object the last slot is a note of the stave's own.
    PutPendingIntoChord(score, session, 1, 100);
    RefreshChordAt(score, session, Surface(), 1, 100, true, true);
    // ObjectPending is still false, so PutPendingIntoChord must leave the slot at position 4, and
    // the refresh draws it as an ordinary note.
    EXPECT_EQ(score.Stave(1).objects[2].note.p, 4);
    EXPECT_EQ(PixelColour(screen_, 100, 83), settings.InkColour);
    session.ObjectPending = true;
    // The pending object belongs to the current stave, so this must name the stave of the chord as
    // well as the pending flag being set.
    session.CurStave = 1;
    Clear();
    // Drawing leaves the records alone: the ghost is put into its slot first.
    const TStave before = score.Stave(1);
    RefreshChordAt(score, session, Surface(), 1, 100, true, true);
    // Comparing the bytes of the whole stave record catches a change in a field that no other
    // check here reads.
    EXPECT_EQ(std::memcmp(&before, &score.Stave(1), sizeof(TStave)), 0);
    Clear();
    PutPendingIntoChord(score, session, 1, 100);
    RefreshChordAt(score, session, Surface(), 1, 100, true, true);
    // The slot's own position 4 has given way to the pending note's 0, so the ghost now shows on
    // row 99 instead of 83.
    EXPECT_EQ(score.Stave(1).objects[2].note.p, 0);
    EXPECT_EQ(PixelColour(screen_, 100, 99), settings.PutativeColour);
    EXPECT_EQ(PixelColour(screen_, 100, 115), settings.InkColour);
    RefreshChordAt(score, session, Surface(), 1, 100, false, false);
    // With both flags false the refresh paints the chord out, the ghost included.
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
}

TEST_F(NoteDrawTest, SmallStaveNoteScalesTowardsTheCentreLine)
{
    MakeStave(1, 100, 1);
    AddNote(1, 100, -4, durCrotchet, stemUp);   // laid out at y 116, stem 116 to 88
    DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false);
    // Stem 2 left of the laid-out stem x, its ends 5/8 of the way from the
    // centre line: 110 and 100 - 7.5, rounded away from zero to 92.
    const QRect stem = InkBox(screen_, QRect(103, 0, 1, 106));
    // The upper end is at 100 - 12 x 5/8 = 92.5, taken as 92, and the line stops one row short, at
    // 93. Row 105 is just the lower edge of the window searched, chosen to keep the head out; the
    // stem itself goes on to 110.
    EXPECT_EQ(stem, QRect(QPoint(103, 93), QPoint(103, 105)));
    EXPECT_FALSE(ScreenInk(104, 95));
    // The head: 100 + 10 - 1, one lower; shrunk to 5/8.
    const QRect head = InkBox(screen_, QRect(90, 106, 20, 10));
    EXPECT_LE(std::abs(head.top() + head.bottom() - 2 * 109), 1);
    // A full-size head is at least 7 rows high on screen, so 6 or fewer shows that the head was
    // shrunk and not merely moved.
    EXPECT_LE(head.height(), 6);
}

TEST_F(NoteDrawTest, SemibreveStemIsAScreenMarker)
{
    MakeStave(1, 100);
    AddNote(1, 100, 0, durSemibreve, stemUp);
    DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false);
    // The marker has a colour of its own although ink was asked for, which sets it apart from a
    // real stem.
    EXPECT_EQ(PixelColour(screen_, 106, 90), Colour(0xFF00FF));
    DrawNote(score, session, Surface(), 1, 1, settings.PaperColour, false);
    // Drawing in the paper colour has to cover the marker too, so its special colour must not be
    // used when erasing.
    EXPECT_TRUE(InkBox(screen_, screen_.rect()).isEmpty());
    printing = true;
    ClearNoteValidated(score, 1);
    DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false);
    // The box begins 4 screen pixels right of the head's centre and covers y 80 to 95, where the
    // marker ran on screen. The head, centred on y 100, lies below it.
    EXPECT_TRUE(InkBox(print_, QRect(PrintX(104), PrintY(80), 10, PrintY(95) - PrintY(80))).isEmpty());
}

// Records the calls of the beam, tremolo and tie hooks.
struct HookCall {
    std::string what;
    int stave, index;
    // What this holds depends on the hook: the draw flag for beams, the direct flag for stem
    // tremolos, and a plain false for tremolo beams and ties.
    bool flag;
    Colour colour;
    // Lets whole vectors of calls be compared at once, so the number and order of the calls are
    // checked along with their arguments.
    bool operator==(const HookCall&) const = default;
};
// The recording hooks capture nothing and so need a place outside the fixture to write to. SetUp
// empties it, because it outlives the single test.
std::vector<HookCall> HookCalls;

// Puts recording hooks in place of the real renderers for the length of one test. A test draws
// notes and then compares HookCalls with the expected list, clearing it between draws when it
// looks at them one by one. What the hooks are asked to draw does not appear in the images.
class NoteHookTest : public NotationRenderTest {
protected:
    void SetUp() override
    {
        NotationRenderTest::SetUp();
        HookCalls.clear();
        TNoteRendererHooks hooks;
        hooks.drawBeams = [](const Score&, const DrawSurface&, int stave, int index, bool draw, bool, Colour colour) {
            HookCalls.push_back({"beams", stave, index, draw, colour});
        };
        hooks.drawTremoloBeams = [](const Score&, const DrawSurface&, int stave, int index, Colour colour, bool) {
            HookCalls.push_back({"tremolo beams", stave, index, false, colour});
        };
        hooks.drawStemTremolo = [](const Score&, const DrawSurface&, int stave, int index, Colour colour, bool direct) {
            HookCalls.push_back({"stem tremolo", stave, index, direct, colour});
        };
        hooks.drawTies = [](const Score&, const DrawSurface&, int stave, int index, const TNoteData&, Colour colour, bool) {
            HookCalls.push_back({"ties", stave, index, false, colour});
        };
        SetNoteRendererHooks(hooks);
    }
    void TearDown() override
    {
        // The hooks are set for the program and not for the fixture, so they are emptied before
        // the base class tears down; otherwise later tests would go on recording.
        SetNoteRendererHooks({});
        NotationRenderTest::TearDown();
    }
};

TEST_F(NoteHookTest, BeamGroupsTremolosAndTiesGoToTheirRenderers)
{
    MakeStave(1, 100);
    // A group of three quavers; the first carries a tail staccato, the first
    // two stem tremolos (the second in a triplet), the last a tie.
    TScoreObject& a = AddNote(1, 100, 0, durQuaver, stemUp);
    TScoreObject& b = AddNote(1, 130, 1, durQuaver, stemUp);
    TScoreObject& c = AddNote(1, 160, 2, durQuaver, stemUp);
    // The links hold object numbers and chain the notes both ways, 1 to 2 to 3. A note whose b_rt
    // is 0 is the last of its group.
    a.note.b_rt = 2;
    b.note.b_lf = 1;
    b.note.b_rt = 3;
    c.note.b_lf = 2;
    a.note.stac = 3;
    a.note.strem = b.note.strem = 1;
    a.note.tbars = b.note.tbars = 2;
    // The halves of dm differ, so this note counts as a tuplet member and its stroke is expected
    // in ModnoteColour.
    b.note.dm = 0x0203;
    c.note.t_rt = CrossSystemTie;

    // The tail staccato reads its tail point from the beam layout.
    DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false);
    // The first note has a stem tremolo, yet drawing it calls no hook: its stroke waits until the
    // last note of the group is drawn.
    EXPECT_TRUE(HookCalls.empty());

    HookCalls.clear();
    DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false);
    // The middle note calls for its own stroke alone; beams and the first note's stroke are left
    // to the end of the group.
    const std::vector<HookCall> middle = {{"stem tremolo", 1, 2, false, settings.ModnoteColour}};
    EXPECT_EQ(HookCalls, middle);

    HookCalls.clear();
    DrawNote(score, session, Surface(), 1, 3, settings.InkColour, false);
    // The last note of the group calls for the beams, then its tie, and then goes back through the
    // earlier notes for their strokes, 2 before 1. It has no stroke itself, so none is listed for
    // object 3.
    const std::vector<HookCall> last = {{"beams", 1, 3, true, settings.InkColour},
                                        {"ties", 1, 3, false, settings.InkColour},
                                        {"stem tremolo", 1, 2, false, settings.ModnoteColour},
                                        {"stem tremolo", 1, 1, false, settings.InkColour}};
    EXPECT_EQ(HookCalls, last);

    // Erasing: the group's beams and every stroke in the paper colour.
    HookCalls.clear();
    DrawNote(score, session, Surface(), 1, 3, settings.PaperColour, false);
    // The calls are the same as for drawing, and the draw flag stays true. Erasing is expressed by
    // the colour alone, which also replaces ModnoteColour for the tuplet note.
    const std::vector<HookCall> erased = {{"beams", 1, 3, true, settings.PaperColour},
                                          {"ties", 1, 3, false, settings.PaperColour},
                                          {"stem tremolo", 1, 2, false, settings.PaperColour},
                                          {"stem tremolo", 1, 1, false, settings.PaperColour}};
    EXPECT_EQ(HookCalls, erased);
}

TEST_F(NoteHookTest, TwoNoteTremoloAndUnbeamedNotes)
{
    MakeStave(1, 100);
    TScoreObject& a = AddNote(1, 100, 0, durCrotchet, stemUp);
    TScoreObject& b = AddNote(1, 140, 0, durCrotchet, stemUp);
    a.note.b_rt = 2;
    b.note.b_lf = 1;
    // btrem sits on the second note, the end of the pair, which is the one drawn below.
    b.note.btrem = 1;
    AddNote(1, 200, 0, durCrotchet, stemUp).note.t_lf = 2;
    DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false);
    DrawNote(score, session, Surface(), 1, 3, settings.InkColour, false);
    // A crotchet group has no beams of its own, only the tremolo bars.
    const std::vector<HookCall> calls = {{"tremolo beams", 1, 2, false, settings.InkColour},
                                         {"ties", 1, 3, false, settings.InkColour}};
    // Exact equality also shows what was not called: no beams for the crotchet pair, and for the
    // single note nothing but its tie.
    EXPECT_EQ(HookCalls, calls);
}

} // namespace
