/*
 * Checks how score objects are sent to their drawers: which object is drawn, in which order, in
 * which colour, and with which scaling. Most tests put objects on staves by hand, call a draw
 * function and then look at one of two results. For common-time objects that is the list g_drawn,
 * filled by a recording drawer which the fixture installs in place of the usual one. For symbols,
 * lines, hairpins and shapes it is the ink left on page_. The drawer table outlives a single test,
 * so the fixture saves the entry it replaces and puts it back.
 */
#include "canvas_fixture.h"

#include "model/program_settings.h"
#include "model/selection.h"
#include "model/symbols.h"
#include "render/glyph_cells.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/surface.h"

#include <vector>

namespace {

struct DrawRecord {
    int index;
    Colour colour;
    bool direct;
    bool small;
    bool scaled;
};
std::vector<DrawRecord> g_drawn;

// Answers 7, a value no test expects back, so that a DrawObject result of 0 shows that the
// drawer's answer was not passed on.
std::uint8_t RecordingDrawer(const ObjectDrawCall& c)
{
    g_drawn.push_back({c.index, c.colour, c.direct, c.small, c.scaled});
    return 7;
}

class DispatchTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        saved_ = GetObjectDrawer(TDrawerId::CommonTime);
        SetObjectDrawer(TDrawerId::CommonTime, RecordingDrawer);
        g_drawn.clear();
    }
    void TearDown() override
    {
        SetObjectDrawer(TDrawerId::CommonTime, saved_);
        // Undone for every test, though just one installs a page text drawer, since that lambda
        // writes to variables of its own test.
        SetPageTextDrawer(nullptr);
        CanvasTest::TearDown();
    }

    // Stave n with five lines on page 1 and its reference line at sy; a size other than 0 makes it
    // a small stave. NStaves is raised to n but not lowered, so staves may be made in any order.
    TStave& MakeStave(int n, int sy, int size = 0)
    {
        TStave& s = AllocateStave(score, n);
        s.pagen = 1;
        s.lines = 5;
        s.sy = sy;
        s.size = std::uint8_t(size);
        if (score.NStaves < n)
            score.NStaves = std::uint16_t(n);
        return s;
    }

    // Objects count from 1: the increment comes before the access, so slot 0 stays free as the
    // scratch slot. ClearObject matters where a test sets nobj back to 0 and fills slot 1 again,
    // as old attributes would otherwise remain. The reference lets the test fill in the rest.
    TScoreObject& Append(int stave, TObjectType type, int x, int y = 0)
    {
        TStave& s = score.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        o.y = y;
        return o;
    }

    // Indexes in the order they were drawn, repeats included, so comparing with a vector also
    // checks the order within one colour.
    std::vector<int> DrawnIn(Colour colour)
    {
        std::vector<int> out;
        for (const DrawRecord& r : g_drawn)
            if (r.colour == colour)
                out.push_back(r.index);
        return out;
    }

    ObjectDrawer saved_ = nullptr;
};

TEST_F(DispatchTest, GuardsRefuseUnknownStavesAndIndexes)
{
    MakeStave(1, 50);
    Append(1, otCommonTime, 40);
    // Stave 2 is past NStaves and index 2 is past nobj; both calls must return before any drawer
    // runs.
    EXPECT_EQ(DrawObject(score, session, Surface(), 2, 1, settings.InkColour, 0, 0), 0);
    EXPECT_EQ(DrawObject(score, session, Surface(), 1, 2, settings.InkColour, 0, 0), 0);
    EXPECT_TRUE(g_drawn.empty());
    EXPECT_EQ(DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0), 0);   // only shapes answer
    EXPECT_EQ(DrawObject(score, session, Surface(), 1, 0, settings.InkColour, 0, 0), 0);   // the scratch slot is accepted
    EXPECT_EQ(g_drawn.size(), 1u);                      // (a blank object draws nothing)
}

TEST_F(DispatchTest, EraseAndRedrawTreatNeighboursByDistance)
{
    MakeStave(1, 50);
    Append(1, otCommonTime, 100);   // 1: the object
    Append(1, otCommonTime, 105);   // 2: nearer than 10
    Append(1, otCommonTime, 91);    // 3: nearer than 10
    Append(1, otCommonTime, 115);   // 4: 10..19 away
    Append(1, otCommonTime, 81);    // 5: 19 away
    Append(1, otCommonTime, 120);   // 6: 20 away, untouched

    // Erasing takes out the near neighbours (5 and 9 away) first and the object last. Those 15 and
    // 19 away are then put back in ink, as the erasing may have damaged them.
    DrawObject(score, session, Surface(), 1, 1, settings.PaperColour, 0, 1);
    EXPECT_EQ(DrawnIn(settings.PaperColour), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(DrawnIn(settings.InkColour), (std::vector<int>{4, 5}));

    g_drawn.clear();
    // In ink the object itself comes first, and everything nearer than 20 follows in the same
    // colour.
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 1);
    EXPECT_EQ(DrawnIn(settings.InkColour), (std::vector<int>{1, 2, 3, 4, 5}));

    g_drawn.clear();
    // Works from an x instead of an index, so the object at distance 0 counts as near and takes
    // the asked colour with the others.
    RedrawObjectsNearX(score, session, Surface(), 1, 100, AllObjectTypes, settings.EditColour);
    EXPECT_EQ(DrawnIn(settings.EditColour), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(DrawnIn(settings.InkColour), (std::vector<int>{4, 5}));

    // Only the listed types are redrawn.
    g_drawn.clear();
    // The mask has one bit for each object type. With just the note bit set, even the common-time
    // objects 5 and 9 away are passed over.
    RedrawNeighbours(score, session, Surface(), 1, 1, 10, 1u << otNote, settings.InkColour);
    EXPECT_TRUE(g_drawn.empty());
}

TEST_F(DispatchTest, InvisibleObjectsDrawOnlyOnTheScreenOutsidePreview)
{
    MakeStave(1, 50);
    Append(1, otCommonTime, 100).set(oaInvisible);
    Append(1, otCommonTime, 104);

    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 1);
    ASSERT_FALSE(g_drawn.empty());
    // Entry 0 is the invisible object, because drawing in ink starts with the object before its
    // neighbours.
    EXPECT_EQ(g_drawn[0].colour, settings.InvisibleColour);

    // Not even the neighbours are erased.
    for (int mode = 0; mode < 2; ++mode) {
        g_drawn.clear();
        // Mode 0 prints in the music mode, mode 1 previews without printing; either condition
        // alone must hide the object.
        printing = mode == 0;
        session.EditMode = mode == 0 ? emMusic : emPreview;
        DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 1);
        DrawObject(score, session, Surface(), 1, 1, settings.PaperColour, 0, 1);
        EXPECT_TRUE(g_drawn.empty()) << mode;
    }
}

TEST_F(DispatchTest, ColourRulesApplyOnlyToInkAndNotToDirectDrawing)
{
    MakeStave(1, 50);
    struct Case {
        std::uint8_t attributes;
        Colour want;
    };
    // Temporary wins over Global with a fixed colour, while Replicate, Global and Immobile are
    // averaged when they occur together. An object without attributes keeps the ink.
    const Case cases[] = {
        {0, settings.InkColour},
        {1u << oaTemporary | 1u << oaGlobal, 0x3FACBC},
        {1u << oaGlobal, settings.UniversalColour},
        {1u << oaGlobal | 1u << oaReplicate, AverageColour({settings.ReplicateColour, settings.UniversalColour})},
        {1u << oaGlobal | 1u << oaReplicate | 1u << oaImmobile,
         AverageColour({settings.ReplicateColour, settings.UniversalColour, settings.ImmobileColour})},
        {1u << oaImmobile, settings.ImmobileColour},
        {1u << oaTransposable, settings.TransposeColour},
    };
    for (const Case& c : cases) {
        score.Stave(1).nobj = 0;
        Append(1, otCommonTime, 10).gaset = c.attributes;
        EXPECT_EQ(ObjectDrawColour(score, session, Surface(), 1, 1, settings.InkColour), c.want) << int(c.attributes);
        // The attributes replace ink alone; another asked colour, such as the edit colour, comes
        // back unchanged.
        EXPECT_EQ(ObjectDrawColour(score, session, Surface(), 1, 1, settings.EditColour), settings.EditColour);
        g_drawn.clear();
        // With direct drawing the drawer gets the asked ink whatever the attributes say.
        DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 1, 0);
        EXPECT_EQ(g_drawn.at(0).colour, settings.InkColour);
        EXPECT_TRUE(g_drawn.at(0).direct);
    }

    // A selected object in multi-select mode, whatever was asked.
    score.Stave(1).nobj = 0;
    Append(1, otCommonTime, 10);
    SelectionAdd(score, session, 1, 1);
    session.EditMode = emMultiSelect;
    // Selection is the exception to the ink-only rule: the edit colour was asked, yet the
    // selecting colour comes back.
    EXPECT_EQ(ObjectDrawColour(score, session, Surface(), 1, 1, settings.EditColour), settings.SelectingColour);

    // In print every visible object is ink.
    session.EditMode = emMusic;
    printing = true;
    // On screen Global would turn ink into UniversalColour, as in the table above, so getting ink
    // here shows that printing overrides it.
    score.Stave(1).objects[1].set(oaGlobal);
    EXPECT_EQ(ObjectDrawColour(score, session, Surface(), 1, 1, settings.InkColour), settings.InkColour);
}

TEST_F(DispatchTest, SmallStavesScaleTowardsTheirLineWithMulDiv)
{
    MakeStave(1, 100, 1);
    MakeStave(2, 100, 0);
    struct Case {
        int y, want;
    };
    // The distance from the stave's line at 100 shrinks, not y itself. The values agree with 5/8
    // rounded to nearest, halves away from zero: 16 gives 10, 3 gives 1.875 and so 2, 4 gives 2.5
    // and so 3. The same holds upwards, where 96 becomes 97; cutting off the fraction would give
    // 98.
    const Case cases[] = {{103, 102}, {97, 98}, {104, 103}, {96, 97}, {116, 110}, {100, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(StaveScaleY(score, c.y, 1), c.want) << c.y;
        EXPECT_EQ(StaveScaleY(score, c.y, 2), c.y);
    }

    // Drawers learn the small and the scaled flag (not for a Global object).
    Append(1, otCommonTime, 10);
    Append(1, otCommonTime, 50).set(oaGlobal);
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    DrawObject(score, session, Surface(), 1, 2, settings.InkColour, 0, 0);
    ASSERT_EQ(g_drawn.size(), 2u);
    EXPECT_TRUE(g_drawn[0].small && g_drawn[0].scaled);
    EXPECT_TRUE(g_drawn[1].small && !g_drawn[1].scaled);
}

TEST_F(DispatchTest, SymbolRowsDrawRepPlusOneGlyphs)
{
    MakeStave(1, 80);
    const std::uint8_t code = std::uint8_t(SymbolCodeOfScreenName("bmSHARP"));
    TScoreObject& row = Append(1, otSymbolRow, 20, 80);
    row.sy = code;
    row.row.rep = 2;
    row.row.repx = 30;
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    // Three sharps, 30 apart: the ink spans two steps plus one sharp.
    const QRect all = Bounds(Changed(page_));
    page_.fill(Qt::white);
    DrawSymbol(Surface(), code, 20, 80, false, false, settings.InkColour);
    const QRect one = Bounds(Changed(page_));
    // The last of the three sharps lies 2 x 30 = 60 to the right of the first.
    EXPECT_EQ(all, one.united(one.translated(60, 0)));

    // Global on a small stave keeps full size and position.
    MakeStave(2, 80, 2);
    // At 20 above its stave's line, the object would move towards 80 if it were scaled; the
    // reference symbol is therefore drawn at the unscaled y of 60.
    TScoreObject& global = Append(2, otSymbolRow, 20, 60);
    global.sy = code;
    global.set(oaGlobal);
    page_.fill(Qt::white);
    DrawObject(score, session, Surface(), 2, 1, settings.InkColour, 0, 0);
    const QRect full = Bounds(Changed(page_));
    page_.fill(Qt::white);
    DrawSymbol(Surface(), code, 20, 60, false, false, settings.InkColour);
    EXPECT_EQ(full, Bounds(Changed(page_)));
}

TEST_F(DispatchTest, LineObjectEndsMoveTowardsASmallStave)
{
    MakeStave(1, 100, 1);
    TScoreObject& line = Append(1, otLine, 20, 116);   // 16 below the line
    line.line.relx = 40;
    line.line.rely = -32;                               // 16 above
    line.line.ldep = 1;
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    const PixelSet ink = Changed(page_);
    EXPECT_TRUE(ink.count({20, 110}));   // 100 + 10
    // Both ends are scaled about the line: 116 becomes 110, and 116 - 32 = 84 becomes 90. QRect
    // made from two points includes both corners, hence 59 for the last column.
    EXPECT_EQ(Bounds(ink), QRect(QPoint(20, 90), QPoint(59, 110)));   // to (60, 100 - 10), left out
}

TEST_F(DispatchTest, HairpinsAreTwoLinesFromTheClosedPoint)
{
    MakeStave(1, 100);
    TScoreObject& h = Append(1, otHairpin, 20, 100);
    h.hairpin.hwid = 40;
    h.hairpin.high = 6;
    h.hairpin.deep = 1;
    h.hairpin.hvol = 5;   // no label
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    const PixelSet ink = Changed(page_);
    // The lines part by 6 each way over 40 columns, from y 100 to 94 and 106, and column 60 itself
    // is left out.
    EXPECT_EQ(Bounds(ink), QRect(QPoint(20, 94), QPoint(59, 106)));
    EXPECT_TRUE(ink.count({20, 100}));
}

// The piece of a hairpin that goes on from the system before starts with
// the opening its first piece ended with.
TEST_F(DispatchTest, AHairpinGoingOnStartsOpen)
{
    MakeStave(1, 100);
    TScoreObject& h = Append(1, otHairpin, 20, 100);
    h.hairpin.hwid = 40;
    h.hairpin.high = 6;
    h.hairpin.hopen = 3;
    h.hairpin.deep = 1;
    h.hairpin.hvol = 5;
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    const PixelSet ink = Changed(page_);
    EXPECT_EQ(Bounds(ink), QRect(QPoint(20, 94), QPoint(59, 106)));
    // The left edge starts 3 above and 3 below the axis with nothing between, while the right end
    // opens as far as without hopen.
    EXPECT_TRUE(ink.count({20, 97}));
    EXPECT_TRUE(ink.count({20, 103}));
    EXPECT_FALSE(ink.count({20, 100}));
}

TEST_F(DispatchTest, PageObjectsRestoreTheOffsetAndTheCurrentStave)
{
    // Stave 0 holds the page's own objects, such as the footer and page texts.
    AllocateStave(score, 0);
    MakeStave(1, 100);
    TScoreObject& footer = Append(0, otFootertext, 30, 0);
    (void)footer;
    Append(0, otPageText, 40, 25);
    // The drawer lambda captures nothing, so what it records has to be static. Clearing the lists
    // keeps a repeated run in the same process from finding the entries of the one before.
    static std::vector<std::pair<int, int>> texts;
    static std::vector<int> pages;
    static int staveSeen = -1;
    static int offsetSeen = -1;
    static const EditSession* watched = nullptr;
    watched = &session;
    texts.clear();
    pages.clear();
    SetPageTextDrawer([](const Score&, const EditSession&, const DrawSurface& surface, std::int32_t page, std::uint8_t,
                         int x, int y) {
        pages.push_back(page);
        texts.push_back({x, y});
        staveSeen = watched->CurStave;
        offsetSeen = surface.OffsetY();
    });
    score.PageLayout.height = 11;
    score.PageLayout.topMargin = 1;
    score.PageLayout.bottomMargin = 1;
    score.PageLayout.footerMargin = 0.5;
    score.StaveSize = 0.25;
    // Set to something other than 0, so that the change to stave 0 during drawing and the return
    // to 1 afterwards can both be seen.
    session.CurStave = 1;
    printing = true;
    DrawPageObjects(score, session, Surface(), 3);
    EXPECT_EQ(pages, (std::vector<int>{3, 3}));
    // (11 - 1 - 1 - 0.5) x 4 x 8 / 0.25 = 1088 below the stored y.
    EXPECT_EQ(texts, (std::vector<std::pair<int, int>>{{30, 1088}, {40, 25}}));
    EXPECT_EQ(staveSeen, 0);
    EXPECT_EQ(offsetSeen, 0);
    EXPECT_EQ(session.CurStave, 1);
}

// Once the drawers are installed, every kind that names a drawer is drawn
// by it.
TEST_F(DispatchTest, EveryDrawerAKindNamesIsInstalled)
{
    // Installing may replace the recording drawer, which does no harm here because the test looks
    // up drawers without drawing.
    InstallStaveDrawers();
    InstallNoteDrawers();
    for (int type = 0; type < ObjectTypeCount; ++type) {
        const TDrawerId id = ObjectKind(type).drawer;
        if (id == TDrawerId::None)
            continue;
        EXPECT_NE(GetObjectDrawer(type), nullptr) << ObjectKind(type).name;
    }
    // One past the last type must give null, so callers can pass an unknown type without reading
    // beyond the table.
    EXPECT_EQ(GetObjectDrawer(ObjectTypeCount), nullptr);
}

TEST_F(DispatchTest, WhiteShapesAndMarkedObjectsAreOverdrawn)
{
    MakeStave(1, 100);
    TScoreObject& shape = Append(1, otDrawobject, 30, 30);
    shape.draw.dwhite = 1;
    shape.draw.solid = 1;
    shape.draw.dtyp = 2;
    shape.draw.p1x = 10;
    shape.draw.p1y = 10;
    Append(1, otCommonTime, 80).set(oaIndelible);
    Append(1, otCommonTime, 150);
    page_.fill(Qt::black);
    EXPECT_EQ(DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0), 1);   // a shape answers its dwhite byte
    // Blackened again so that white at (35, 35), the middle of the shape from 30 to 40, can come
    // only from RedrawWhiteShapes.
    page_.fill(Qt::black);
    RedrawWhiteShapes(score, session, Surface(), 1);
    EXPECT_EQ(PixelColour(page_, 35, 35), 0xFFFFFFu);
    RedrawMarkedObjects(score, session, Surface(), 1);
    // Object 3 has no mark and is left alone; the shape has a drawer of its own and so never
    // enters the record.
    EXPECT_EQ(DrawnIn(settings.InkColour), (std::vector<int>{2}));
}

TEST_F(DispatchTest, ModifiedTupletNotesTakeTheirOwnInk)
{
    TNoteData note{};
    // The two bytes of dm are compared: 3 and 2 differ, so the note counts as modified, while 3
    // and 3 further down leave it plain. The colour is changed in place, and only if it comes in
    // as ink.
    note.dm = 0x0302;
    Colour c = settings.InkColour;
    AdjustDrawColour(settings, note, c);
    EXPECT_EQ(c, settings.ModnoteColour);
    note.dm = 0x0303;
    c = settings.InkColour;
    AdjustDrawColour(settings, note, c);
    EXPECT_EQ(c, settings.InkColour);
    note.dm = 0x0302;
    c = settings.EditColour;
    AdjustDrawColour(settings, note, c);
    EXPECT_EQ(c, settings.EditColour);
}

} // namespace
