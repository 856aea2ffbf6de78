#include "files/convert_older.h"

#include "files/binary_format.h"
#include "model/recording_boxes.h"
#include "model/report_window.h"
#include "model/score.h"
#include "older_file_builder.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace older_test {
namespace {

// A page of 11 inches with 100 pixels to the inch: header area 0..49, body
// 50..959, footer 960..1000.
class ConvertOlder : public OlderFileTest {
protected:
    // The base fixture is set up first and torn down last, around everything added here. The two
    // windows are registered by address, so that tests can read what the conversion reported.
    void SetUp() override
    {
        OlderFileTest::SetUp();
        SetReportWindow(&report);
        SetFlashWindow(&flash);
        score.PageLayout = TPageRecord{8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.4, 0, 0};
        score.StaveSize = 0.32;
        // Puts the staves at y 150 and 300. Stave 0, which holds the page's own texts, is not set
        // up here but is used by the tests.
        for (int s = 1; s <= 2; ++s) {
            TStave& st = AllocateStave(score, s);
            st.sy = 150 * s;
            st.lines = 5;
            st.maxx = 2000;
        }
        score.NStaves = 2;
    }
    void TearDown() override
    {
        // The registered addresses point at members of this fixture, so they must be withdrawn
        // before the fixture is destroyed.
        SetReportWindow(nullptr);
        SetFlashWindow(nullptr);
        OlderFileTest::TearDown();
    }

    // Appends without checking for room. Objects are numbered from 1, so nobj is raised first and
    // is then the new object's index. The reference names a slot in the stave: once a conversion
    // deletes objects it may show a different one, so look results up again afterwards.
    TScoreObject& Add(int stave, TObjectType type, int x, int y, int symbol = 254)
    {
        TStave& st = score.Stave(stave);
        TScoreObject& o = st.objects[++st.nobj];
        // Slots are reused when a test sets nobj back to 0, so the old contents have to be
        // cleared.
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        o.y = y;
        o.sy = std::uint8_t(symbol);
        return o;
    }

    TScoreObject& AddNote(int stave, int x, int d, int p, int s)
    {
        // Each pitch step is 4 pixels and higher notes have smaller y. Pitch 3 on the stave at 150
        // therefore lies at 138.
        TScoreObject& o = Add(stave, otNote, x, score.Stave(stave).sy - 4 * p);
        o.note.d = std::uint8_t(d);
        o.note.p = std::int8_t(p);
        o.note.s = std::uint8_t(s);
        return o;
    }

    TScoreObject& AddText(int stave, TObjectType type, int y, const char* text)
    {
        TScoreObject& o = Add(stave, type, 30, y);
        o.piece.text.assign(text);
        return o;
    }

    // Objects of a stave that match, in order.
    std::vector<const TScoreObject*> Find(int stave, const std::function<bool(const TScoreObject&)>& match)
    {
        // The pointers lead into the stave's own array, so they go stale when objects are added or
        // removed.
        std::vector<const TScoreObject*> found;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (match(score.Stave(stave).objects[i]))
                found.push_back(&score.Stave(stave).objects[i]);
        return found;
    }

    // Searches all three text types, because the conversion may change the type. A null result
    // therefore means that the text is gone, not just that it was retyped.
    const TScoreObject* TextObject(int stave, const std::string& text)
    {
        auto found = Find(stave, [&](const TScoreObject& o) {
            return (o.typ == otPageText || o.typ == otHeadertext || o.typ == otFootertext) && o.piece.text.str() == text;
        });
        return found.empty() ? nullptr : found[0];
    }

    // Returns null for two matches as well as for none. Callers use the result unchecked, so a
    // test must keep the pitches on a stave distinct.
    const TScoreObject* NoteAtPitch(int stave, int p)
    {
        auto found = Find(stave, [&](const TScoreObject& o) { return o.typ == otNote && o.note.p == p; });
        return found.size() == 1 ? found[0] : nullptr;
    }

    ReportWindow report;
    FlashWindow flash;
};

TEST_F(ConvertOlder, PageTextsTakeTheirRoles)
{
    // The heights sit on both sides of the area limits: 49 is the last header line, 960 and 1000
    // are the first and last of the footer, and 1001 is just outside.
    AddText(0, otPageText, 5, "top");
    AddText(0, otPageText, 49, "headend");
    AddText(0, otPageText, 500, "body");
    AddText(0, otPageText, 960, "footstart");
    AddText(0, otPageText, 1000, "footend");
    AddText(0, otPageText, 1001, "below");
    ConvertOlderScore(score, session, false);

    struct Expected {
        const char* text;
        int type;
        int y;
    };
    // Header texts keep their y, while footer texts are measured from the top of the footer: 960
    // becomes 0 and 1000 becomes 40.
    for (const Expected& e : {Expected{"top", otHeadertext, 5}, Expected{"headend", otHeadertext, 49},
                              Expected{"footstart", otFootertext, 0}, Expected{"footend", otFootertext, 40}}) {
        const TScoreObject* o = TextObject(0, e.text);
        ASSERT_NE(o, nullptr) << e.text;
        EXPECT_EQ(o->typ, e.type) << e.text;
        EXPECT_EQ(Val(o->y), Val(e.y)) << e.text;
    }
    EXPECT_EQ(TextObject(0, "body"), nullptr);
    EXPECT_EQ(TextObject(0, "below"), nullptr);
    // Of the six texts, the one in the body and the one below the footer are deleted from stave 0.
    EXPECT_EQ(score.Stave(0).nobj, 4);
}

TEST_F(ConvertOlder, DigitSymbolsBecomeOneTimeSignature)
{
    const int sy = score.Stave(1).sy;
    // The symbol codes are the digit plus 8, so 11 is a 3 and 12 is a 4. The upper figure lies on
    // the stave's y and the lower one 16 pixels further down.
    Add(1, otTimesig, 50, sy, 11);        // 3
    Add(1, otTimesig, 50, sy + 16, 12);   // over 4
    // Two upper figures at 96 and 104 around one lower figure at 100: read from left to right they
    // give 1 * 10 + 2 = 12.
    Add(1, otTimesig, 96, sy, 9);         // 1
    Add(1, otTimesig, 100, sy + 16, 16);  // 2 over 8
    Add(1, otTimesig, 104, sy, 10);
    Add(1, otTimesig, 200, sy + 16, 20);  // no lower figure
    Add(1, otTimesig, 300, sy, 11);       // too far right of any lower figure
    ConvertOlderScore(score, session, false);

    auto signatures = Find(1, [](const TScoreObject& o) { return o.typ == otTimesig; });
    // Seven symbols shrink to four signatures. The test must stop here on another count, since the
    // loop below indexes all four.
    ASSERT_EQ(signatures.size(), 4u);
    struct Expected {
        int x, y, top, bot;
    };
    // The 12/8 takes its x from the lower figure. The two symbols without a partner stay as
    // signatures with 0 over 0, and the one at y + 16 is moved up to the stave's y.
    const Expected expected[] = {{50, sy, 3, 4}, {100, sy, 12, 8}, {200, sy, 0, 0}, {300, sy, 0, 0}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(Val(signatures[k]->x), Val(expected[k].x));
        EXPECT_EQ(Val(signatures[k]->y), Val(expected[k].y));
        EXPECT_EQ(signatures[k]->timesig.top, expected[k].top) << k;
        EXPECT_EQ(signatures[k]->timesig.bot, expected[k].bot) << k;
        EXPECT_EQ(signatures[k]->timesig.onefig, 0);
        EXPECT_EQ(signatures[k]->timesig.spec, 0);
    }
}

TEST_F(ConvertOlder, StaveSettingsAndObjectFieldsOfOlderVersions)
{
    // The score's setting for naturals; it is what turns nat on for the second key signature
    // below.
    score.natks = 1;
    TStave& st = score.Stave(1);
    // Every stave setting gets a value that differs from the one expected after conversion, so
    // each reset is visible.
    st.midiU = 5;
    st.midiD = 6;
    st.invisible = 1;
    st.lines = 1;
    st.size = 1;
    st.ossia = 1;
    st.xpose = 3;
    st.pipeStyle = 2;
    TScoreObject& clef = Add(1, otClef, 10, st.sy);
    clef.clef.oct8up = 1;
    clef.clef.oct8dn = 1;
    clef.gaset = 0xFF;
    Add(1, otKeysig, 20, st.sy).keysig.nat = 1;
    Add(1, otKeysig, 400, st.sy).keysig.ks = 2;
    TScoreObject& bar = Add(1, otBarline, 300, st.sy);
    bar.barline.fbn = 4;
    bar.barline.bn = 7;
    bar.barline.show = 1;
    TScoreObject& text = AddText(1, otPageText, st.sy - 40, "F\x8F\x8D\x8E major");
    // Sets six bits, of which only the low four may survive: 0x3F becomes 0x0F.
    text.piece.tatt = 0x3F;
    TScoreObject& curve = Add(1, otCurve, 310, st.sy - 30);
    curve.curve.catt = 7;
    // Links the two curve halves by index. nobj is still the first half here, so the next object
    // added must be the second; nobj - 1 then points back. Adding anything between them would
    // break the pair.
    curve.curve.c_rt = std::uint8_t(st.nobj + 1);
    TScoreObject& curveEnd = Add(1, otCurve, 350, st.sy - 30);
    curveEnd.curve.c_lf = std::uint8_t(st.nobj - 1);
    curveEnd.curve.cgrad = 45;
    TScoreObject& row = Add(1, otSymbolRow, 320, st.sy - 50, 74);
    TScoreObject& other = Add(1, otOther, 330, st.sy);
    other.arpeggio.aup = 1;
    other.arpeggio.adn = 1;
    other.arpeggio.ntw = 3;
    TScoreObject& line = Add(1, otLine, 340, st.sy - 60);
    line.line.ltyp = 1;
    line.line.seg = 4;
    line.line.legdir = 2;
    line.line.relx = 50;
    // An attribute that has to be gone afterwards, while relx on the same object must stay.
    line.gaset = 1 << oaImmobile;
    (void)row;
    ConvertOlderScore(score, session, false);

    EXPECT_EQ(st.midiU, 0);
    EXPECT_EQ(st.midiD, 0);
    EXPECT_EQ(st.twoVoices, 1);
    EXPECT_EQ(st.invisible, 0);
    EXPECT_EQ(st.lines, 5);
    EXPECT_EQ(st.size, 0);
    EXPECT_EQ(st.ossia, 0);
    EXPECT_EQ(st.xpose, 0);
    EXPECT_EQ(st.pipeStyle, 0);

    // Returns all objects of the type despite its name. Where the result is indexed without a size
    // check, the test relies on the object not having been deleted.
    auto one = [&](int type) {
        auto found = Find(1, [&](const TScoreObject& o) { return o.typ == type; });
        return found;
    };
    ASSERT_EQ(one(otClef).size(), 1u);
    EXPECT_EQ(one(otClef)[0]->clef.oct8up, 0);
    EXPECT_EQ(one(otClef)[0]->clef.oct8dn, 0);
    auto keys = one(otKeysig);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]->keysig.nat, 0) << "the first key signature cancels nothing";
    EXPECT_EQ(keys[1]->keysig.nat, 1) << "later ones follow the score's setting";
    EXPECT_EQ(Val(one(otBarline)[0]->barline.fbn), 0);
    EXPECT_EQ(Val(one(otBarline)[0]->barline.bn), 0);
    EXPECT_EQ(one(otBarline)[0]->barline.show, 0);
    const TScoreObject* t = one(otPageText)[0];
    EXPECT_EQ(t->piece.text.str(), "F\x1B\x1D\x1C major");
    EXPECT_EQ(t->piece.tatt, 0x0F);
    ASSERT_EQ(one(otCurve).size(), 2u);
    // 7 becomes 5, so only the bit worth 2 is removed.
    EXPECT_EQ(one(otCurve)[0]->curve.catt, 5);
    // The first half was added without a cgrad and gets 90; the 45 set on the second half is left
    // alone.
    EXPECT_EQ(one(otCurve)[0]->curve.cgrad, 90);
    EXPECT_EQ(one(otCurve)[1]->curve.cgrad, 45);
    // The shift for symbol 74, -6 across and 9 down: 320 becomes 314, and 50 above the stave
    // becomes 41 above it.
    EXPECT_EQ(one(otSymbolRow)[0]->x, 314);
    EXPECT_EQ(Val(one(otSymbolRow)[0]->y), st.sy - 41);
    // The two direction flags are cleared, but ntw beside them keeps its 3.
    EXPECT_EQ(one(otOther)[0]->arpeggio.aup, 0);
    EXPECT_EQ(one(otOther)[0]->arpeggio.adn, 0);
    EXPECT_EQ(one(otOther)[0]->arpeggio.ntw, 3);
    EXPECT_EQ(one(otLine)[0]->line.ltyp, 0);
    EXPECT_EQ(one(otLine)[0]->line.seg, 0);
    EXPECT_EQ(one(otLine)[0]->line.legdir, 0);
    EXPECT_EQ(Val(one(otLine)[0]->line.relx), 50);
    EXPECT_EQ(one(otLine)[0]->gaset, 0);
}

TEST_F(ConvertOlder, SymbolRowOffsets)
{
    struct Case {
        int symbol, dx, dy;
    };
    // Symbol 72 is the control case, a row that must not move at all.
    const Case cases[] = {{71, -6, 8}, {73, -6, 8}, {74, -6, 9}, {76, 3, -25}, {72, 0, 0}};
    int x = 100;
    // x grows before it is used, so the rows stand at 150, 200 and so on up to 350.
    for (const Case& c : cases)
        Add(2, otSymbolRow, x += 50, 200, c.symbol).row.rep = 1;
    ConvertOlderScore(score, session, false);
    for (const Case& c : cases) {
        auto found = Find(2, [&](const TScoreObject& o) { return o.typ == otSymbolRow && o.sy == c.symbol; });
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(Val(found[0]->y), 200 + c.dy) << c.symbol;
        // Works out the starting x from the position of the case in the array, which needs c to be
        // a reference into it. For symbol 76, the fourth case, that is 100 + 50 * 4 + 3 = 303.
        EXPECT_EQ(Val(found[0]->x), 100 + 50 * (&c - cases + 1) + c.dx) << c.symbol;
    }
}

TEST_F(ConvertOlder, OldHeadCodes)
{
    struct Case {
        // The meaning of an old code depends on the duration d and on whether the note is beamed,
        // so these three are the input; the remaining members are the expected result.
        int head, d;
        bool beamed;
        int headAfter, tbars, strem, btrem, nsize, showTail;
    };
    // Every note starts with 2 tremolo bars, a stem tremolo, size 2, a tail
    // shown, and a beam tremolo except under codes 2 and 3 (which set it for
    // beamed notes).
    const Case cases[] = {
        {0, 3, false, 0, 0, 0, 0, 0, 1}, {1, 3, false, 0, 0, 0, 0, 1, 1}, {2, 0, false, 0, 0, 0, 0, 2, 1},
        {2, 2, false, 0, 1, 1, 0, 2, 1}, {2, 4, false, 0, 0, 0, 0, 5, 1}, {2, 6, true, 0, 3, 0, 1, 2, 1},
        {2, 6, false, 3, 0, 0, 0, 2, 1}, {3, 2, false, 0, 2, 1, 0, 2, 1}, {3, 4, true, 0, 1, 0, 1, 2, 1},
        {3, 5, false, 0, 0, 0, 0, 2, 0}, {4, 1, false, 2, 0, 0, 0, 0, 1}, {4, 3, false, 1, 0, 0, 0, 0, 1},
        {9, 3, false, 9, 2, 1, 1, 2, 1},
    };
    for (const Case& c : cases) {
        TScoreObject& n = AddNote(1, 100, c.d, 0, stemDown);
        n.note.head = std::uint8_t(c.head);
        n.note.tbars = 2;
        n.note.strem = 1;
        // Codes 2 and 3 start without a beam tremolo, so a 1 found afterwards must have been set
        // by the conversion. With code 2 and d 6 a beamed note gets 3 bars and btrem, while an
        // unbeamed one gets head 3 instead.
        n.note.btrem = (c.head == 2 || c.head == 3) ? 0 : 1;
        n.note.nsize = 2;
        n.note.showTail = 1;
        if (c.beamed)
            n.note.b_lf = 3;
        // Converts just this note in place, so n still refers to it and none of the rules for
        // chords or duplicates take part.
        ConvertOlderNote(score.Stave(1), score.Stave(1).nobj);
        const TNoteData& r = n.note;
        const std::string what = "head " + std::to_string(c.head) + " d " + std::to_string(c.d);
        EXPECT_EQ(r.head, c.headAfter) << what;
        EXPECT_EQ(r.tbars, c.tbars) << what;
        EXPECT_EQ(r.strem, c.strem) << what;
        EXPECT_EQ(r.btrem, c.btrem) << what;
        EXPECT_EQ(r.nsize, c.nsize) << what;
        EXPECT_EQ(r.showTail, c.showTail) << what;
        // Empties the stave so that the next case is again object 1 and has no neighbours.
        score.Stave(1).nobj = 0;
    }
}

TEST_F(ConvertOlder, ChordNotesAgree)
{
    // A semibreve beside a stemmed crotchet takes its voice by pitch.
    AddNote(1, 200, durCrotchet, 0, stemDown);
    // The semibreves start with the opposite of the expected stems. The one above the crotchet's
    // pitch must turn up and the one below must turn down, so doing nothing would fail.
    AddNote(1, 205, durSemibreve, 3, stemDown);
    AddNote(1, 205, durSemibreve, -3, stemUp);
    ConvertOlderScore(score, session, false);
    EXPECT_EQ(NoteAtPitch(1, 3)->note.s, stemUp);
    EXPECT_EQ(NoteAtPitch(1, -3)->note.s, stemDown);
}

TEST_F(ConvertOlder, StemlessSecondJoinsItsNeighbour)
{
    // Pitches are chosen so that each stemless note is one step from the stemmed note on its
    // stave. Which side it lies on decides whether it joins.
    AddNote(1, 100, durQuaver, 0, stemUp);
    AddNote(1, 106, durCrotchet, 1, stemNone);    // a second above, right of an up stem
    AddNote(2, 100, durMinim, 2, stemDown);
    AddNote(2, 94, durCrotchet, 1, stemNone);     // left of a down stem
    AddNote(2, 106, durCrotchet, 3, stemNone);    // right of a down stem: stays
    ConvertOlderScore(score, session, false);

    const TScoreObject* a = NoteAtPitch(1, 1);
    // Joining copies stem, duration and x: the crotchet at 106 becomes a quaver at 100 with its
    // stem up.
    EXPECT_EQ(a->note.s, stemUp);
    EXPECT_EQ(a->note.d, durQuaver);
    EXPECT_EQ(Val(a->x), 100);
    const TScoreObject* b = NoteAtPitch(2, 1);
    EXPECT_EQ(b->note.s, stemDown);
    EXPECT_EQ(b->note.d, durMinim);
    EXPECT_EQ(b->x, 100);
    const TScoreObject* c = NoteAtPitch(2, 3);
    // This note is also a second away from the stemmed one, but on the side where it is not taken
    // in, so it keeps both its place and its missing stem.
    EXPECT_EQ(c->note.s, stemNone);
    EXPECT_EQ(Val(c->x), 106);
}

TEST_F(ConvertOlder, ChordTakesItsLargestDurationCodeAndDownStemsMeetTheUpStem)
{
    // The notes at 100 and 103 form one chord and both end as crotchets, the larger code of the
    // two. The semiquaver shares x 100 but points the other way, so it neither changes nor affects
    // them.
    AddNote(1, 100, durCrotchet, 0, stemUp);
    AddNote(1, 103, durMinim, 2, stemUp);        // within 4 pixels, same stem
    AddNote(1, 100, durSemiquaver, 4, stemDown); // other stem: not part of it
    // stem-down chord one step below an up-stem note just left of it
    AddNote(2, 300, durCrotchet, 3, stemUp);
    AddNote(2, 306, durCrotchet, 2, stemDown);
    AddNote(2, 306, durCrotchet, -1, stemDown);
    AddNote(2, 306, durCrotchet, -4, stemUp);
    ConvertOlderScore(score, session, false);

    EXPECT_EQ(NoteAtPitch(1, 0)->note.d, durCrotchet);
    EXPECT_EQ(NoteAtPitch(1, 2)->note.d, durCrotchet);
    EXPECT_EQ(NoteAtPitch(1, 4)->note.d, durSemiquaver);
    // The note at pitch 2 is one step below the up-stem note at 300 and moves there from 306. The
    // note at pitch -1 has no such neighbour but belongs to the same stem-down chord, so it moves
    // along.
    EXPECT_EQ(NoteAtPitch(2, 2)->x, 300);
    EXPECT_EQ(Val(NoteAtPitch(2, -1)->x), 300);
    // Stands at the same x as the moved chord but has an up stem, so it must stay at 306.
    EXPECT_EQ(NoteAtPitch(2, -4)->x, 306);
}

TEST_F(ConvertOlder, NoteFieldsOfLaterVersionsAreCleared)
{
    // With an automatic stem on pitch 0 the conversion has to choose a direction, and it chooses
    // down.
    TScoreObject& n = AddNote(1, 100, durQuaver, 0, stemAuto);
    n.note.b_rt = 2;    // names a note that does not beam back to it
    n.note.flatb = 1;
    n.note.dm = 0x0203;
    n.note.bar = 9;
    n.note.xautosh = 1;
    n.note.b_bup = 1;
    n.note.bodn = 1;
    n.note.singleb = 1;
    n.note.validated = 1;
    AddNote(1, 140, durQuaver, -2, stemUp);
    TScoreObject& rest = AddNote(1, 180, durQuaver, 0, stemAuto);
    rest.note.rest = 1;
    rest.note.flatb = 1;
    // Notes 1 and 3 are converted directly; note 2 is there so that the b_rt of note 1 names a
    // real object.
    ConvertOlderNote(score.Stave(1), 1);
    ConvertOlderNote(score.Stave(1), 3);
    const TNoteData& r = score.Stave(1).objects[1].note;
    EXPECT_EQ(r.s, stemDown);
    EXPECT_EQ(r.b_rt, 0);
    EXPECT_EQ(r.flatb, 0);
    EXPECT_EQ(r.dm, 0);
    EXPECT_EQ(r.bar, 0);
    EXPECT_EQ(r.xautosh, 0);
    EXPECT_EQ(r.b_bup, 0);
    EXPECT_EQ(r.bodn, 0);
    EXPECT_EQ(r.singleb, 0);
    EXPECT_EQ(r.validated, 0);
    EXPECT_EQ(score.Stave(1).objects[3].note.flatb, 1) << "rests are left alone";
    EXPECT_EQ(score.Stave(1).objects[3].note.s, stemAuto);

    // A beam that is linked both ways stays.
    score.Stave(1).objects[1].note.b_rt = 2;
    // Completes the link from the other side. The same b_rt of 2 that was cleared above now has a
    // note pointing back to it and must be kept.
    score.Stave(1).objects[2].note.b_lf = 1;
    ConvertOlderNote(score.Stave(1), 1);
    EXPECT_EQ(score.Stave(1).objects[1].note.b_rt, 2);
}

TEST_F(ConvertOlder, DuplicatesAreReportedOnRequest)
{
    // Runs the same score twice, answering the question with no and then with yes. Only the
    // showing of the report may differ.
    for (bool seeReport : {false, true}) {
        score.Stave(1).nobj = 0;
        Add(1, otBarline, 300, 150);
        Add(1, otBarline, 300, 150);
        Add(1, otBarline, 400, 150);
        // Messages of the first round would otherwise be counted in the second, where exactly one
        // question is expected.
        boxes.clear();
        boxes.Answer(seeReport ? mrYes : mrNo);
        // The report window lives through both rounds, so its counter is compared with the value
        // before the call.
        const int shownBefore = report.shown();
        ConvertOlderScore(score, session, true);

        // The caption and lines are filled in even when the answer is no; the answer only decides
        // whether the window is shown.
        EXPECT_EQ(report.caption(), "Problems discovered in input file");
        EXPECT_FALSE(report.fixedPitch());
        EXPECT_EQ(report.fontSize(), 10);
        ASSERT_GE(report.lines().size(), 2u);
        EXPECT_EQ(report.lines().back(), "1 duplicated objects found.");
        EXPECT_EQ(boxes.texts(MessageKind::Question),
                  std::vector<std::string>{
                      "Duplicated objects have been found in this score and deleted.\n\nDo you wish to see a detailed report?"});
        EXPECT_EQ(report.shown() - shownBefore, seeReport ? 1 : 0);
        // Of the two equal barlines at 300 one is deleted. The barline at 400 is no duplicate and
        // stays.
        EXPECT_EQ(Find(1, [](const TScoreObject& o) { return o.typ == otBarline; }).size(), 2u);
    }
    // One message for each round, because the last argument is true; with false, as in the next
    // test, none appears.
    EXPECT_EQ(flash.flashes(), (std::vector<std::string>(
                                   2, "Converting file from a format saved by an earlier version of Scorvane")));
}

TEST_F(ConvertOlder, NoDuplicatesAsksNothing)
{
    Add(1, otBarline, 300, 150);
    ConvertOlderScore(score, session, false);
    // The total is still written to the report, but with nothing found there is no question and
    // the window stays closed.
    EXPECT_EQ(report.lines(), std::vector<std::string>{"0 duplicated objects found."});
    EXPECT_TRUE(boxes.messages().empty());
    EXPECT_TRUE(flash.flashes().empty());
    EXPECT_EQ(report.shown(), 0);
}

TEST(ConvertOlderHelpers, TimeSigDataAndTextCharacters)
{
    const TTimesigData whole = MakeTimeSigData(4, 1);
    EXPECT_EQ(whole.top, 4);
    EXPECT_EQ(whole.bot, 1);
    // A lower figure of 1 makes a signature with a single figure, so 4 over 1 sets onefig and 6
    // over 8 does not.
    EXPECT_EQ(whole.onefig, 1);
    EXPECT_EQ(whole.spec, 0);
    EXPECT_EQ(MakeTimeSigData(6, 8).onefig, 0);
    // The literals are split because b and c are hex digits: written in one piece, \x8D followed
    // by b would be read as a single longer escape. \x8C lies just below the converted range and
    // stays as it is.
    EXPECT_EQ(ConvertOlderTextChars("a\x8D" "b\x8E" "c\x8F" "\x8C"), "a\x1D" "b\x1C" "c\x1B" "\x8C");
}

// A whole file of version 420: read, then converted.
TEST_F(ConvertOlder, Version420FileIsReadAndConverted)
{
    // The data bytes end with a length of 3 and the three characters. At y 5 the text lies in the
    // header area.
    OlderRecord text = ObjectRecord(0, 1, 30, 5, 254, otPageText, {1, 0, 0x10, 3, 'B', 0x8F, '!'});
    const std::string path = Write({
        HeaderRecord(1, ohNaturals, 420), PageRecord(), PageLevelStaveRecord(1), StaveRecord(150, 5),
        text,
        ObjectRecord(1, 1, 20, 150, 5, otKeysig, {2, 1}),
        ObjectRecord(1, 2, 50, 150, 11, otTimesig),
        ObjectRecord(1, 3, 50, 166, 12, otTimesig),
        // old block: head code 2 (tremolo) on a minim, accent flag, wedge code
        ObjectRecord(1, 4, 80, 142, 20, otNote, {durMinim, 2, 0, 1, 0, 0, 0x02, 1, 2, 0, 0, 0, 2, 0}),
        ObjectRecord(1, 5, 120, 150, 50, otBarline, {0, 0, 3, 0, 8, 0, 1}),
    });
    const BinaryReadResult r = ReadBinaryScore(path, score, settings);
    ASSERT_TRUE(r.ok);
    // Checks the version found in the file, so that the conversion below is tested on a score that
    // really asks for it.
    ASSERT_TRUE(VersionNeedsConversion(r.version));
    score.StaveSize = 0.32;   // 100 pixels to the inch on the page
    ConvertOlderScore(score, session, true);

    EXPECT_EQ(flash.flashes().size(), 1u);
    // The search compares the exact text, so finding the object also shows that its \x8F was kept.
    const TScoreObject* header = TextObject(0, "B\x8F!");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->typ, otHeadertext);

    auto find = [&](int type) { return Find(1, [&](const TScoreObject& o) { return o.typ == type; }); };
    // The symbols 11 at y 150 and 12 at 166 are a 3 above a 4, and become one object.
    ASSERT_EQ(find(otTimesig).size(), 1u);
    EXPECT_EQ(find(otTimesig)[0]->timesig.top, 3);
    EXPECT_EQ(find(otTimesig)[0]->timesig.bot, 4);
    // The record had nat set to 1, but this is the first key signature on the stave and has
    // nothing to cancel.
    EXPECT_EQ(find(otKeysig)[0]->keysig.nat, 0);
    const TNoteData& n = find(otNote)[0]->note;
    // The accent flag and the wedge code were separate bytes in the old block and arrive here as
    // emp and stac.
    EXPECT_EQ(n.emp, 1);
    EXPECT_EQ(n.stac, 2);
    EXPECT_EQ(n.cue, 0);
    EXPECT_EQ(n.head, 0);
    // The tremolo was stored as a head code; it is now one bar with strem set, and the head is an
    // ordinary 0.
    EXPECT_EQ(n.tbars, 1);
    EXPECT_EQ(n.strem, 1);
    // The 3 and the 8 in the barline's record are cleared by the conversion.
    EXPECT_EQ(Val(find(otBarline)[0]->barline.fbn), 0);
    EXPECT_EQ(Val(find(otBarline)[0]->barline.bn), 0);
}

} // namespace
} // namespace older_test
