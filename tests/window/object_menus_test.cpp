/*
 * Checks the pop-up menus offered for a score object: which captions show, which are checked or
 * enabled, and what choosing one does to the score. The fixture sets up three staves, small
 * helpers add objects to stave 1, MenuOf gives one of them the focus and builds its menu, and
 * ChooseAndUndo picks an item, checks the outcome and undoes it. The score, the focus and the undo
 * count are shared, so tests that run through a table of objects empty stave 1 before each case. A
 * menu shows the object as it was when the menu was built, so a test that alters the object builds
 * the menu again. The last test covers the respelling of chord names by itself.
 */
#include "window/object_menus.h"

#include "model/chord_names.h"
#include "model/debug_options.h"
#include "model/fonts.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/score_fixture.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "model/stave_bytes.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using objmenu::TMenuItem;
using objmenu::TObjectMenu;

namespace {

// The captions a user sees, separators as "-".
std::vector<std::string> Shown(const TObjectMenu& menu)
{
    // Hidden items stay in menu.items with visible unset, so they must be skipped here; a caption
    // missing from the result may still be found with Find.
    std::vector<std::string> shown;
    for (const TMenuItem& item : menu.items)
        if (item.visible)
            shown.push_back(item.separator ? "-" : item.caption);
    return shown;
}

// The captions with a check mark, in menu order. A checked item that is hidden does not count,
// because the user would not see its mark.
std::vector<std::string> Checked(const TObjectMenu& menu)
{
    std::vector<std::string> checked;
    for (const TMenuItem& item : menu.items)
        if (item.visible && item.checked)
            checked.push_back(item.caption);
    return checked;
}

class ObjectMenuTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        UndoDepth = INT32_MAX;
        MakeSystemStaves({3}, 0, 1000);
        // The staves lie at 100, 200 and 300, so Of, which places an object 40 above stave 1,
        // gives it y = 60.
        for (int n = 1; n <= 3; ++n)
            score.Stave(n).sy = 100 * n;
        session.CurStave = 1;
        UndoOpen();
        // Cleared last, so that the setup itself leaves no modified mark;
        // ChoosingTheStateItHasChangesNothing relies on this and does not clear it again.
        window.SetModified(false);
    }
    void TearDown() override
    {
        // Undo closes before the base fixture is torn down, the reverse of the order in SetUp.
        UndoClose();
        ScoreTest::TearDown();
    }

    // The object made by `make` on stave 1, taken for its menu; packed
    // first, the staves are as a loaded score's are.
    TObjectMenu MenuOf(const std::function<int()>& make, bool pack = true)
    {
        // The index is read before the staves are packed, so it must still point at the same
        // object afterwards. A test may also return the index of an object it made earlier; then
        // nothing is added and this only packs and moves the focus.
        const int index = make();
        for (int n = 1; pack && n <= score.NStaves; ++n)
            StaveRefresh(score, session, n);
        // The focus is kept in the session, and FocusObjectMenu gets no index of its own. If
        // taking the object fails, the test is marked failed but the menu is still built.
        EXPECT_TRUE(objmenu::TakeObjectForMenu(score, session, 1, index));
        return objmenu::FocusObjectMenu(score, session);
    }

    // Chooses the visible item of that caption: one undo step, the modified
    // mark and one repaint; undone, every byte is back.
    void ChooseAndUndo(const TObjectMenu& menu, const std::string& caption,
                       const std::function<void()>& check)
    {
        // A missing caption ends only this helper, not the calling test, since ASSERT returns from
        // the function it stands in. Find also returns hidden or disabled items.
        const TMenuItem* item = menu.Find(caption);
        ASSERT_NE(item, nullptr) << caption;
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        // Repaints and the modified mark may be left over from an earlier choice in the same test,
        // so both are cleared to make the counts below belong to this choice alone.
        window.repaints.clear();
        window.SetModified(false);
        EXPECT_TRUE(objmenu::ChooseItem(score, session, *item)) << caption;
        // The check has to run before the undo loop, which takes the change away again.
        check();
        EXPECT_TRUE(window.Modified()) << caption;
        EXPECT_EQ(window.repaints.size(), 1u) << caption;
        EXPECT_GT(UndoCount, undoBefore) << caption;
        // Undoes back to the earlier count instead of calling Undo once, so that whatever the
        // choice recorded is taken back before the bytes are compared.
        while (UndoCount > undoBefore)
            Undo(score, session);
        EXPECT_TRUE(StaveBytes(score) == before) << caption;
    }

    // Like the other helpers that add a single object, this answers nobj: objects are numbered
    // from 1 and the new one is last, so the count is also its index.
    int Clef(int kind = 0)
    {
        TScoreObject& o = Append(1, otClef, 20);
        o.clef.clef = std::uint8_t(kind);
        return score.Stave(1).nobj;
    }
    int Note(int x, int p, int d, bool rest = false)
    {
        TScoreObject& o = Append(1, otNote, x);
        o.note.d = std::uint8_t(d);
        o.note.p = std::int8_t(p);
        o.note.rest = rest;
        // A fixed stem direction gives the reverse items something to turn; with stemAuto they
        // have nothing to do.
        o.note.s = stemUp;
        o.note.dm = 257;
        // Without showTail the note would count as a chord member that does not carry the stem,
        // and Beam and Unbeam would be hidden.
        o.note.showTail = 1;
        return score.Stave(1).nobj;
    }
    // An object of the type that packing keeps: lines, hairpins and shapes
    // have a size.
    int Of(TObjectType type, int x = 300)
    {
        TScoreObject& o = Append(1, type, x);
        o.y = score.Stave(1).sy - 40;
        // Only a line gets a length here; for other types relx is written back unchanged.
        o.line.relx = type == otLine ? 40 : o.line.relx;
        if (type == otHairpin) {
            o.hairpin.hwid = 40;
            o.hairpin.high = 8;
        }
        if (type == otDrawobject)
            o.draw.p1x = 10;
        return score.Stave(1).nobj;
    }
    // A curve of `points` points, each 20 pixels right of the one before;
    // answers the middle one.
    int Curve(int points)
    {
        // On an empty stave Curve(3) makes objects 1, 2 and 3 and answers 1 + 3 / 2 = 2. With an
        // even number of points the answer is the later of the two in the middle.
        const int first = score.Stave(1).nobj + 1;
        for (int k = 0; k < points; ++k) {
            TScoreObject& o = Append(1, otCurve, 100 + 20 * k);
            // Points are linked by index in both directions, and 0 ends the chain, which works
            // because no object has index 0. For three points from index 1 the left links are 0,
            // 1, 2 and the right links 2, 3, 0. The links are one byte, so the indexes must stay
            // below 256.
            o.curve.c_lf = std::uint8_t(k ? first + k - 1 : 0);
            o.curve.c_rt = std::uint8_t(k + 1 < points ? first + k + 1 : 0);
        }
        return first + points / 2;
    }
    int Text(const std::string& text, std::uint8_t flags = 0)
    {
        TScoreObject& o = Append(1, otFulltext, 300);
        o.fulltext.fatt = flags;
        // The font's last value, 1, makes it bold, which is why the chord name cases expect Bold
        // to be checked although they never choose it.
        o.fulltext.ffnt = std::uint8_t(AddFont(score, TFont{"Arial", 12, 1}));
        SetTextOf(o, text);
        return score.Stave(1).nobj;
    }

    // Built from the base fixture's session, which already exists when this member is initialised.
    RepaintRecorder window{session};
    // Stands in for the message boxes: AnswerText sets the reply to the next input query, and
    // texts lists what was asked and reported.
    RecordingMessageBoxes boxes;
};

TEST_F(ObjectMenuTest, EachKindHasItsMenuWithEveryItem)
{
    using Captions = std::vector<std::string>;
    // Endings that several menus share. Kinds that offer only part of the tail, such as the bar
    // line or the rest, spell out their own lines in the table.
    const Captions tail = {"-", "Make invisible", "Properties", "No special attributes"};
    const Captions guide = {"-", "Notation Guide"};
    const Captions moves = {"-", "Move to previous stave", "Move to next stave"};
    // Puts the groups together in the given order. Separators belong to the groups, so none is
    // added here.
    auto join = [](std::initializer_list<Captions> parts) {
        Captions all;
        for (const Captions& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    auto deleting = [](const char* caption) { return Captions{"-", caption}; };
    struct Case {
        const char* what;
        std::function<int()> make;
        const char* menu;
        Captions shown;
    };
    // The full list of visible captions is compared, so a new, moved or renamed item in a menu
    // needs a change here. A rest has the note's menu name but shows fewer items, and a tie and a
    // single symbol have no menu at all: an empty name and no items.
    const Case cases[] = {
        {"clef", [this] { return Clef(); }, "pumClef",
         join({{"Treble", "Bass", "Alto", "Tenor", "Percussion 1", "Percussion 2", "-", "Normal size", "Small", "-",
                "No octave sign", "With octave down sign", "With octave up sign"},
               tail, deleting("Delete clef"), guide})},
        {"key signature", [this] { return Of(otKeysig); }, "pumkeysig",
         join({{"7 sharps", "6 sharps", "5 sharps", "4 sharps", "3 sharps", "2 sharps", "1 sharp", "C major",
                "1 flat", "2 flats", "3 flats", "4 flats", "5 flats", "6 flats", "7 flats"},
               tail, deleting("Delete key signature"), guide})},
        {"time signature", [this] { return Of(otTimesig); }, "pumTimeSig",
         join({tail, deleting("Delete time signature"), guide})},
        {"bar line", [this] { return Of(otBarline); }, "pumbarline",
         join({{"Bar number is 0 ", "-", "Normal", "Double", "Dotted", "Double Dotted", "Half", "End Section",
                "Repeat start", "Repeat end", "Repeat both", "-", "Force bar number to be...",
                "Advanced Information", "Check last bar", "-", "Make invisible", "No special attributes"},
               deleting("Delete barline"), guide})},
        {"note", [this] { return Note(300, 0, durQuaver); }, "pumNote",
         join({{"Beam", "Unbeam", "Reverse Stem", "Reverse these stems", "Flat beam"}, tail,
               deleting("Delete note"), guide})},
        {"rest", [this] { return Note(300, 0, durQuaver, true); }, "pumNote",
         join({{"Reverse these stems", "Properties", "No special attributes"}, deleting("Delete note"), guide})},
        {"accidental", [this] { return Of(otAccidental); }, "pumaccidental",
         join({{"Double sharp", "Sharp", "Natural", "Flat", "Double flat", "-", "Normal", "Courtesy", "-", "Small"},
               tail, deleting("Delete accidental"), guide})},
        {"line", [this] { return Of(otLine); }, "pumline",
         join({{"Normal", "Dashed", "Wavy", "With break", "-", "Line thickness 0", "Line thickness 1",
                "Line thickness 2", "Line thickness 3", "Line thickness 4", "Line thickness 5", "-",
                "Legs and Arrows"},
               moves, tail, deleting("Delete line"), guide})},
        {"curve", [this] { return Curve(3); }, "pumcurve",
         join({{"Normal", "Dotted", "Editorial", "Flat", "-", "Thickness 0", "Thickness 1", "Thickness 2",
                "Thickness 3", "Thickness 4", "Thickness 5", "-", "Create Anchor point", "Delete Curve"},
               moves, tail, deleting("Delete anchor point"), guide})},
        {"symbol row", [this] { return Of(otSymbolRow); }, "pumSymbol",
         join({moves, {"-", "No special attributes"}, guide})},
        {"ornament", [this] { return Of(otOther); }, "pumtwiddly",
         join({{"Up arrow", "Down arrow"}, moves, {"-", "Properties", "No special attributes"}, guide})},
        {"text", [this] { return Text("Allegro"); }, "pumtext",
         join({{"Bold", "Italic", "Underline", "-", "Choose from favourite fonts", "Choose from any font",
                "Center text", "-", "Text Type"},
               moves, {"-", "Make invisible", "Properties", "Information", "No special attributes"},
               deleting("Delete text"), guide})},
        {"hairpin", [this] { return Of(otHairpin); }, "pumHairpin",
         join({{"Thickness 0", "Thickness 1", "Thickness 2", "Thickness 3", "-", "Uniform Hairpins"}, moves,
               {"-", "Properties", "No special attributes"}, deleting("Delete hairpin"), guide})},
        {"shape", [this] { return Of(otDrawobject); }, "pumshape",
         join({{"Square", "Rectangle", "Circle", "Ellipse", "-", "Normal", "White", "-", "Solid", "Outline"}, moves,
               {"-", "Make invisible", "No special attributes"}, deleting("Delete shape"), guide})},
        {"tempo mark", [this] { return Of(otTempo); }, "pumtempo",
         join({{"Change beats per minute"}, moves, {"-", "Properties", "No special attributes"},
               deleting("Delete tempo mark"), guide})},
        {"tie", [this] { return Of(otTie); }, "", {}},
        {"single symbol", [this] { return Of(otSymbol); }, "", {}},
    };
    // The programmer's items ("Advanced Information", "Text Type") show
    // with debug option + and only then.
    session.Window().ownOptions.DebugOptions.set('+');
    for (const Case& c : cases) {
        // Emptying the stave makes the next object number 1 again and keeps earlier cases from
        // affecting its menu.
        score.Stave(1).nobj = 0;
        const TObjectMenu menu = MenuOf(c.make, false);
        EXPECT_EQ(menu.name, c.menu) << c.what;
        EXPECT_EQ(Shown(menu), c.shown) << c.what;
    }
    session.Window().ownOptions.DebugOptions.reset('+');
    // With the option off, the menus of all kinds are built again and searched, not just those of
    // the bar line and the text where these items belong.
    for (const char* programmers : {"Advanced Information", "Text Type"})
        for (const Case& c : cases) {
            score.Stave(1).nobj = 0;
            const std::vector<std::string> shown = Shown(MenuOf(c.make, false));
            EXPECT_EQ(std::count(shown.begin(), shown.end(), programmers), 0) << c.what;
        }
}

TEST_F(ObjectMenuTest, ItemsShowTheObjectsStateAndWording)
{
    // The checked captions must match exactly and in menu order, while alsoShown and hidden name
    // only the captions that matter for the case.
    struct Case {
        const char* what;
        std::function<int()> make;
        std::vector<std::string> checked;
        std::vector<std::string> alsoShown;   // captions that depend on the object
        std::vector<std::string> hidden;
    };
    const Case cases[] = {
        {"small bass clef with octave up",
         [this] {
             const int i = Clef(1);
             score.Stave(1).objects[i].clef.csize = 1;
             score.Stave(1).objects[i].clef.oct8up = 1;
             return i;
         },
         {"Bass", "Small", "With octave up sign"}, {}, {}},
        {"percussion clef: no kind checked", [this] { return Clef(5); }, {"Normal size", "No octave sign"}, {}, {}},
        {"three flats",
         [this] {
             const int i = Of(otKeysig);
             // Flats are negative and sharps positive, with 0 for C major, so -3 checks "3 flats".
             score.Stave(1).objects[i].keysig.ks = -3;
             return i;
         },
         {"3 flats"}, {}, {}},
        {"forced repeat end, American wording",
         [this] {
             // Terminology 1 turns "Bar number" into "Measure number" in the caption. The setting
             // outlives the case, which is why the loop below puts it back to 0.
             session.Window().ownOptions.Terminology = 1;
             const int i = Of(otBarline);
             score.Stave(1).objects[i].barline.btyp = 3;
             score.Stave(1).objects[i].barline.bn = 12;
             score.Stave(1).objects[i].barline.fbn = 12;
             return i;
         },
         {"Repeat end"}, {"Measure number is 12 (forced)"}, {"Independent", "System barline"}},
        {"quarter tones shown and checked",
         [this] {
             score.ScoreSettings.quartertones = true;
             const int i = Of(otAccidental);
             // The values do not follow pitch: -2 is a double flat, while -3 is a quarter flat.
             score.Stave(1).objects[i].accidental.atyp = -3;
             score.Stave(1).objects[i].accidental.paren = 1;
             score.Stave(1).objects[i].accidental.asz = 1;
             return i;
         },
         {"Quarter Flat", "Courtesy", "Small"}, {"Quarter Sharp", "Three Quarter Flat", "Three Quarter Sharp"}, {}},
        {"invisible dashed line of thickness 2",
         [this] {
             const int i = Of(otLine);
             score.Stave(1).objects[i].line.ltyp = 1;
             score.Stave(1).objects[i].line.ldep = 2;
             // The flag does not add a check mark; it changes the wording of the item from "Make
             // invisible" to "Make visible".
             score.Stave(1).objects[i].set(oaInvisible);
             return i;
         },
         {"Dashed", "Line thickness 2"}, {"Make visible"}, {"Make invisible"}},
        {"dotted flat curve",
         [this] {
             const int i = Curve(3);
             // Two properties share this field: 5 is 1 for Dotted plus 4 for Flat, so both items
             // are checked at once. Editorial is 2.
             score.Stave(1).objects[i].curve.catt = 5;
             return i;
         },
         {"Dotted", "Flat", "Thickness 0"}, {}, {}},
        {"white solid ellipse",
         [this] {
             const int i = Of(otDrawobject);
             // The fourth value is the shape, 3 for an ellipse, and the last two are its width and
             // height, 30 by 21.
             score.Stave(1).objects[i].draw = {1, 1, 0, 3, 30, 21};
             return i;
         },
         {"Ellipse", "White", "Solid"}, {}, {}},
        {"ornament with a down arrow",
         [this] {
             const int i = Of(otOther);
             score.Stave(1).objects[i].arpeggio.adn = 1;
             return i;
         },
         {"Down arrow"}, {}, {}},
        {"multi-bar rest, global",
         [this] {
             const int i = Of(otSymbolRow);
             // This value of sy is what brings up the item for the multi-bar rest; the plain
             // symbol row in the test above does not show it.
             score.Stave(1).objects[i].sy = 137;
             score.Stave(1).objects[i].set(oaGlobal);
             return i;
         },
         {}, {"Change multi-bar rest value", "Special attributes: Global"}, {}},
        {"relative tempo hides the beats per minute",
         [this] {
             const int i = Of(otTempo);
             score.Stave(1).objects[i].tempo.trel = 1;
             return i;
         },
         {}, {}, {"Change beats per minute"}},
        {"transposable chord name",
         [this] { return Text(std::string("C") + ChordSharpGlyph + "m7", 1u << tfTransposable); },
         {"Bold"}, {"Enharmonic change: Dbm7"}, {}},
        {"chord name that is not transposable", [this] { return Text("C#m7"); }, {"Bold"}, {},
         {"Enharmonic change", "Enharmonic change: Dbm7"}},
    };
    for (const Case& c : cases) {
        // The stave and both settings are reset before MenuOf, because the case's own make
        // function may change them and they must still hold when the menu is built.
        score.Stave(1).nobj = 0;
        session.Window().ownOptions.Terminology = 0;
        score.ScoreSettings.quartertones = false;
        const TObjectMenu menu = MenuOf(c.make);
        EXPECT_EQ(Checked(menu), c.checked) << c.what;
        const std::vector<std::string> shown = Shown(menu);
        for (const std::string& caption : c.alsoShown)
            EXPECT_NE(std::find(shown.begin(), shown.end(), caption), shown.end()) << c.what << ": " << caption;
        for (const std::string& caption : c.hidden)
            EXPECT_EQ(std::find(shown.begin(), shown.end(), caption), shown.end()) << c.what << ": " << caption;
    }
}

TEST_F(ObjectMenuTest, NoteItemsFollowBeamTieAndStem)
{
    const int first = Note(200, 0, durQuaver);
    const int second = Note(260, 2, durQuaver);
    TNoteData& a = score.Stave(1).objects[first].note;
    TNoteData& b = score.Stave(1).objects[second].note;
    // The beam is recorded in both notes, each holding the index of its neighbour, so the second
    // note has a beam on its left and none on its right.
    a.b_rt = std::uint8_t(second);
    b.b_lf = std::uint8_t(first);
    b.t_lf = std::uint8_t(first);
    // An automatic stem has no direction to reverse, so Reverse Stem stays visible but is
    // disabled.
    b.s = stemAuto;
    b.flatb = 1;
    ASSERT_TRUE(objmenu::TakeObjectForMenu(score, session, 1, second));
    TObjectMenu menu = objmenu::FocusObjectMenu(score, session);
    // Since the note is already beamed, Beam is disabled and Unbeam enabled; both remain visible.
    EXPECT_FALSE(menu.Find("Beam")->enabled);
    EXPECT_TRUE(menu.Find("Unbeam")->enabled);
    EXPECT_FALSE(menu.Find("Reverse Stem")->enabled);
    EXPECT_TRUE(menu.Find("Flat beam")->enabled && menu.Find("Flat beam")->checked);
    // The linked notes differ in pitch, p being 0 and 2, so the link is offered as a slur. Setting
    // p to 0 below makes it a tie and changes the caption.
    EXPECT_TRUE(menu.Find("Convert slur to curve")->visible);

    b.p = 0;
    b.tieFlags = 0x80;   // an inverted tie cannot be converted
    menu = objmenu::FocusObjectMenu(score, session);
    EXPECT_FALSE(menu.Find("Convert tie to curve")->visible);

    // Beam and Unbeam only on the chord member that carries the stem.
    b.showTail = 0;
    b.tieFlags = 0;
    // Two changes show up in one menu: without showTail the beam items disappear, and with
    // tieFlags cleared the tie can be converted again.
    menu = objmenu::FocusObjectMenu(score, session);
    EXPECT_FALSE(menu.Find("Beam")->visible);
    EXPECT_FALSE(menu.Find("Unbeam")->visible);
    EXPECT_TRUE(menu.Find("Convert tie to curve")->visible);
}

TEST_F(ObjectMenuTest, EachChangeIsOneUndoableEdit)
{
    struct Case {
        const char* what;
        std::function<int()> make;
        std::string item;
        std::function<void(const TScoreObject& o)> check;
    };
    // Each row names the object, the item to choose and the state expected before the undo. Some
    // items change more than their caption says: White also leaves the shape solid, and a change
    // of shape recalculates position and size.
    const Case cases[] = {
        {"clef kind", [this] { return Clef(); }, "Alto", [](const TScoreObject& o) { EXPECT_EQ(o.clef.clef, 2); }},
        {"octave sign", [this] { return Clef(); }, "With octave down sign",
         [](const TScoreObject& o) { EXPECT_TRUE(o.clef.oct8dn && !o.clef.oct8up); }},
        {"key", [this] { return Of(otKeysig); }, "4 flats", [](const TScoreObject& o) { EXPECT_EQ(o.keysig.ks, -4); }},
        {"bar line kind", [this] { return Of(otBarline); }, "Repeat both",
         [](const TScoreObject& o) { EXPECT_EQ(o.barline.btyp, 4); }},
        {"accidental kind", [this] { return Of(otAccidental); }, "Double flat",
         [](const TScoreObject& o) { EXPECT_EQ(o.accidental.atyp, -2); }},
        {"accidental size", [this] { return Of(otAccidental); }, "Small",
         [](const TScoreObject& o) { EXPECT_EQ(o.accidental.asz, 1); }},
        {"line thickness", [this] { return Of(otLine); }, "Line thickness 4",
         [](const TScoreObject& o) { EXPECT_EQ(o.line.ldep, 4); }},
        {"hairpin thickness", [this] { return Of(otHairpin); }, "Thickness 3",
         [](const TScoreObject& o) { EXPECT_EQ(o.hairpin.deep, 3); }},
        {"ornament arrow",
         [this] { return Of(otOther); }, "Up arrow", [](const TScoreObject& o) { EXPECT_EQ(o.arpeggio.aup, 1); }},
        {"visibility", [this] { return Clef(); }, "Make invisible",
         [](const TScoreObject& o) { EXPECT_TRUE(o.has(oaInvisible)); }},
        {"circle to rectangle",
         [this] {
             const int i = Of(otDrawobject, 100);
             TScoreObject& o = score.Stave(1).objects[i];
             o.y = 200;
             o.draw.p1x = 10;
             return i;
         },
         "Rectangle",
         [](const TScoreObject& o) {
             EXPECT_EQ(o.draw.dtyp, 2);
             // A circle is stored by its centre and radius, a rectangle by its top left corner and
             // size. Centre (100, 200) with radius 10 becomes corner (90, 190) and a size of 20 by
             // 20.
             EXPECT_EQ(Val(o.x), 90);
             EXPECT_EQ(Val(o.y), 190);
             EXPECT_EQ(o.draw.p1x, 20);
             EXPECT_EQ(o.draw.p1y, 20);
         }},
        {"ellipse to circle",
         [this] {
             const int i = Of(otDrawobject, 100);
             TScoreObject& o = score.Stave(1).objects[i];
             o.y = 200;
             o.draw = {0, 0, 0, 3, 30, 21};
             return i;
         },
         "Circle",
         [](const TScoreObject& o) {
             EXPECT_EQ(o.draw.dtyp, 0);
             // The circle is centred in the ellipse's box and fits its shorter side: 100 + 30 / 2
             // = 115, 200 + 21 / 2 = 210 in whole numbers, and radius 21 / 2 = 10.
             EXPECT_EQ(Val(o.x), 115);
             EXPECT_EQ(Val(o.y), 210);
             EXPECT_EQ(o.draw.p1x, 10);
         }},
        {"white shape", [this] { return Of(otDrawobject); }, "White",
         [](const TScoreObject& o) { EXPECT_TRUE(o.draw.dwhite && o.draw.solid); }},
        {"enharmonic change",
         [this] { return Text(std::string("G") + ChordSharpGlyph, 1u << tfTransposable); },
         "Enharmonic change: Ab",
         [](const TScoreObject& o) { EXPECT_EQ(std::string(TextOf(o)), std::string("A") + ChordFlatGlyph); }},
    };
    for (const Case& c : cases) {
        score.Stave(1).nobj = 0;
        const TObjectMenu menu = MenuOf(c.make);
        // The object is looked up through the focus after the choice, so these items must leave
        // the focus on the object they changed.
        ChooseAndUndo(menu, c.item, [&] { c.check(score.Stave(1).objects[session.FocusObject]); });
    }
}

TEST_F(ObjectMenuTest, CurveItemsChangeEveryPointOfTheChain)
{
    const int middle = Curve(5);
    // Curve(5) answers the third point, so the chain starts two places before it. Focusing a
    // middle point shows that the change spreads in both directions.
    const int first = middle - 2;
    const TObjectMenu menu = MenuOf([middle] { return middle; });
    ChooseAndUndo(menu, "Thickness 4", [this, first] {
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(score.Stave(1).objects[first + k].curve.cdep, 4) << k;
    });
    // The same menu can be used again because ChooseAndUndo has put every byte back, so its items
    // still match the curve.
    ChooseAndUndo(menu, "Editorial", [this, first] {
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(score.Stave(1).objects[first + k].curve.catt, 2) << k;
    });
    ChooseAndUndo(menu, "Make invisible", [this, first] {
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(score.Stave(1).objects[first + k].has(oaInvisible)) << k;
    });
}

TEST_F(ObjectMenuTest, ReverseTheseStemsTurnsTheWholeBeamGroup)
{
    // Three quavers beamed together, then an unbeamed one.
    int notes[4];
    for (int k = 0; k < 4; ++k)
        notes[k] = Note(200 + 40 * k, k, durQuaver);
    // Links notes 0 to 1 and 1 to 2, leaving the fourth note outside the group.
    for (int k = 0; k < 2; ++k) {
        score.Stave(1).objects[notes[k]].note.b_rt = std::uint8_t(notes[k + 1]);
        score.Stave(1).objects[notes[k + 1]].note.b_lf = std::uint8_t(notes[k]);
    }
    // The focus is on the middle note, so the group has to be followed to the left as well as to
    // the right.
    const TObjectMenu menu = MenuOf([&notes] { return notes[1]; });
    ChooseAndUndo(menu, "Reverse these stems", [this, &notes] {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(score.Stave(1).objects[notes[k]].note.s, stemDown) << k;
        // The unbeamed neighbour must keep its stem, although it is the next note on the stave.
        EXPECT_EQ(score.Stave(1).objects[notes[3]].note.s, stemUp);
    });

    // Nothing to reverse: an automatic stem, or a note beamed to nothing.
    score.Stave(1).objects[notes[1]].note.s = stemAuto;
    const int undoBefore = UndoCount;
    for (int focus : {notes[1], notes[3]}) {
        const TObjectMenu other = MenuOf([focus] { return focus; });
        // The item is still in the menu in both cases; choosing it answers false and records no
        // undo step.
        EXPECT_FALSE(objmenu::ChooseItem(score, session, *other.Find("Reverse these stems")));
    }
    EXPECT_EQ(UndoCount, undoBefore);
}

TEST_F(ObjectMenuTest, ChoosingTheStateItHasChangesNothing)
{
    const TObjectMenu menu = MenuOf([this] { return Clef(0); });
    const int undoBefore = UndoCount;
    EXPECT_FALSE(objmenu::ChooseItem(score, session, *menu.Find("Treble")));
    EXPECT_EQ(UndoCount, undoBefore);
    // Nothing has been cleared since SetUp, so these lines also require that taking the object and
    // building its menu neither mark the score as modified nor repaint.
    EXPECT_FALSE(window.Modified());
    EXPECT_TRUE(window.repaints.empty());
}

TEST_F(ObjectMenuTest, DeletingTheFocusUnlinksItAndClearsTheFocus)
{
    const int first = Note(200, 0, durQuaver);
    const int second = Note(260, 0, durQuaver);
    // The notes are joined by both a beam and a tie, so that deleting the second has two kinds of
    // link to clear in the first.
    score.Stave(1).objects[first].note.b_rt = std::uint8_t(second);
    score.Stave(1).objects[second].note.b_lf = std::uint8_t(first);
    score.Stave(1).objects[first].note.t_rt = std::uint8_t(second);
    score.Stave(1).objects[second].note.t_lf = std::uint8_t(first);
    const TObjectMenu menu = MenuOf([second] { return second; });
    ChooseAndUndo(menu, "Delete note", [this, first] {
        EXPECT_EQ(score.Stave(1).nobj, 1);
        const TNoteData& left = score.Stave(1).objects[first].note;
        // The first note must not keep an index to an object that is gone; 0 means no link.
        EXPECT_EQ(left.b_rt, 0);
        EXPECT_EQ(left.t_rt, 0);
        // The focus would otherwise point past the end of the stave, so both its parts become -1.
        EXPECT_EQ(session.FocusObject, -1);
        EXPECT_EQ(session.FocusStave, -1);
    });

    score.Stave(1).nobj = 0;
    const TObjectMenu shape = MenuOf([this] { return Of(otDrawobject); });
    session.CurStave = 2;   // the shape's stave need not be the current one
    ChooseAndUndo(shape, "Delete shape", [this] { EXPECT_EQ(score.Stave(1).nobj, 0); });
}

TEST_F(ObjectMenuTest, BeatsPerMinuteAreCheckedThenWrittenWithUndo)
{
    struct Case {
        const char* typed;
        std::vector<std::string> messages;   // after the input query
        int bpm;
    };
    // The limits are tried from both sides: 0 and 256 are refused, 255 is accepted. Empty input
    // counts as a bad number, not as 0, and refused input leaves the old value of 120.
    const Case cases[] = {
        {"12a", {"Bad number: only 0-9 allowed"}, 120},
        {"", {"Bad number: only 0-9 allowed"}, 120},
        {"0", {"Number out of range: must be 1-255 inclusive"}, 120},
        {"256", {"Number out of range: must be 1-255 inclusive"}, 120},
        {"255", {}, 255},
    };
    for (const Case& c : cases) {
        score.Stave(1).nobj = 0;
        const int i = Of(otTempo);
        score.Stave(1).objects[i].tempo.tbpm = 120;
        const TObjectMenu menu = MenuOf([i] { return i; });
        // Recorded texts add up over the cases, so they are cleared first. The answer must be
        // ready before the item is chosen, as choosing it opens the query.
        boxes.clear();
        boxes.AnswerText(c.typed);
        // No expected messages means the input is accepted and the change must be undoable;
        // otherwise ChooseItem must answer false and leave the undo count and the tempo alone.
        if (c.messages.empty()) {
            ChooseAndUndo(menu, "Change beats per minute",
                          [&] { EXPECT_EQ(Val(score.Stave(1).objects[i].tempo.tbpm), c.bpm) << c.typed; });
        } else {
            const int undoBefore = UndoCount;
            EXPECT_FALSE(objmenu::ChooseItem(score, session, *menu.Find("Change beats per minute")));
            EXPECT_EQ(UndoCount, undoBefore) << c.typed;
            EXPECT_EQ(Val(score.Stave(1).objects[i].tempo.tbpm), c.bpm) << c.typed;
        }
        std::vector<std::string> texts = boxes.texts();
        // Stops here if nothing was recorded, since front and begin() + 1 below need at least one
        // text.
        ASSERT_FALSE(texts.empty()) << c.typed;
        EXPECT_EQ(texts.front(), "New Beats/min") << c.typed;
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), c.messages) << c.typed;
    }
}

TEST(ChordNameTest, RespellsSharpsAndFlats)
{
    // The glyphs are made into strings first, because adding a single character to a literal such
    // as "C" would move the pointer instead of joining text.
    const std::string sharp(1, ChordSharpGlyph), flat(1, ChordFlatGlyph);
    struct Case {
        std::string name;
        // When set, the result uses the letters # and b even if the name came with glyphs. When
        // not set, the result keeps the style of the name: "Ab" gives "G#", while C with the sharp
        // glyph gives D with the flat glyph.
        bool plain;
        std::string spelled;
    };
    // Some names lose their accidental, as E# becomes F and B# with a 7 becomes C7. The case of
    // the root letter and the rest of the name are kept, so "g#m" gives "abm", and names without
    // an accidental come back unchanged.
    const Case cases[] = {
        {"C" + sharp, false, "D" + flat},  {"C" + sharp, true, "Db"}, {"E#", false, "F"},
        {"B" + sharp + "7", false, "C7"},  {"g#m", false, "ab" "m"},  {"Ab", false, "G#"},
        {"F" + flat, false, "E"},          {"cb", false, "b"},         {"D" + flat, true, "C#"},
        {"Am", false, "Am"},               {"G", false, "G"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpellChordEnharmonic(c.name, c.plain), c.spelled) << c.name;
    // The accidental is looked for after the root letter, so the B that names the note is not
    // taken for a flat sign.
    EXPECT_TRUE(ChordNameHasAccidental("Bb"));
    EXPECT_FALSE(ChordNameHasAccidental("B"));
    EXPECT_FALSE(ChordNameHasAccidental("Bm"));
}

} // namespace
