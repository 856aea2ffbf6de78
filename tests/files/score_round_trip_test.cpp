// Scores written and read back: every object type, every pair form and
// every stave field comes back byte for byte where the format carries it.
#include "score_file_fixture.h"

#include "files/line_codec.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "support/field_value.h"


namespace scorefile_test {
namespace {

// Names the fields that differ, so a failed whole comparison says which.
std::string SettingsDifferences(const TScoreSettings& a, const TScoreSettings& b)
{
    std::string out;
    // The lambda adds to out by reference and puts the space before the name, so the list can
    // follow "differ in" directly: a changed title and tempo give " title tempo". An empty result
    // means that no listed field differs.
    auto field = [&out](const char* name, bool same) {
        if (!same)
            out += std::string(" ") + name;
    };
// The macro makes both the printed name and the two members compared out of one word, so they
// cannot drift apart. A setting that operator== compares but this list lacks still fails the whole
// comparison, with nothing named after "differ in"; a new setting belongs here as well.
#define SCV_FIELD(f) field(#f, a.f == b.f)
    SCV_FIELD(description); SCV_FIELD(title); SCV_FIELD(maker); SCV_FIELD(textFormat); SCV_FIELD(progver);
    SCV_FIELD(datestamp); SCV_FIELD(fileversion); SCV_FIELD(barNumberFont); SCV_FIELD(barnumtype);
    SCV_FIELD(quartertones); SCV_FIELD(pulse); SCV_FIELD(spacing); SCV_FIELD(boxedbarnums); SCV_FIELD(barnumfreq);
    SCV_FIELD(tempo); SCV_FIELD(startpage); SCV_FIELD(fullbarrest); SCV_FIELD(temperament); SCV_FIELD(pnpos);
    SCV_FIELD(pnpg1); SCV_FIELD(pnstyle); SCV_FIELD(pnalt); SCV_FIELD(withpn); SCV_FIELD(pnfstyle);
    SCV_FIELD(proximity); SCV_FIELD(playgracenotes); SCV_FIELD(playwhat); SCV_FIELD(bagpipe); SCV_FIELD(savedText);
    SCV_FIELD(textLines); SCV_FIELD(spin); SCV_FIELD(neaten1); SCV_FIELD(xtst);
#undef SCV_FIELD
    return out;
}

// This builder and the ones below each fill the score for one row of kRoundTrips. They give fields
// unusual and mostly different values, so that a pair lost, swapped or narrowed on its way through
// the file shows as a difference. Some objects are left as Add makes them, for records whose pairs
// are absent.
void SignaturesAndBarLines(Score& score)
{
    MakeStaves(score, 1);
    TScoreObject* o = &Add(score, 1, otClef);
    o->clef = {ckBass, 1, 1, 0};
    o = &Add(score, 1, otClef, 12);
    o->clef = {ckPercussion2, 0, 0, 1};
    o->sy = 3;
    o = &Add(score, 1, otKeysig, 20);
    o->keysig.ks = -3;
    o->keysig.nat = 1;
    Add(score, 1, otKeysig, 22).keysig.ks = 7;
    o = &Add(score, 1, otTimesig, 30);
    // Of the last two values this object sets the first and the next object the second, so a
    // reader that mixed them up would be caught.
    o->timesig = {6, 8, 1, 0};
    o = &Add(score, 1, otTimesig, 31);
    o->timesig = {4, 4, 0, 2};
    Add(score, 1, otCommonTime, 32).sy = 50;
    o = &Add(score, 1, otBarline, 40);
    o->barline = {blRepeatBoth, 1, 12, 300, 1};
    Add(score, 1, otBarline, 41);
    // The y here and the last accidental value lie outside the 16-bit range of -32768 to 32767, so
    // narrowing either one would change it.
    o = &Add(score, 1, otAccidental, 50, -70000);
    o->accidental = {-5, -4, 1, 1, -70000};
    o = &Add(score, 1, otAccidental, 51);
    o->accidental.ap = 3;
    o->accidental.atyp = 2;
    o = &Add(score, 1, otSymbol, 60);
    o->sy = 137;
    o->gaset = 0x24;
    Add(score, 1, otDynamic, 61).sy = 90;
    Add(score, 1, otNothing, 62);
}

// Three other tests call this builder and rely on its layout: stave 1 gets three notes, the first
// with nearly all its fields set, and stave 2 gets one note with a stray beam point. The verbose
// test expects "of 4" because it adds one bar line to those three.
void Notes(Score& score)
{
    MakeStaves(score, 2);
    TScoreObject* o = &Add(score, 1, otNote, 100, 112);
    o->sy = 12;
    o->gaset = 0x90;
    TNoteData& n = o->note;
    n.d = durSemiquaver;
    n.p = -12;
    n.s = stemDown;
    n.dots = 3;
    n.emp = 6;
    n.stac = 4;
    n.tbars = 4;
    n.btrem = 1;
    n.strem = 1;
    // Two numbers share this field, the first in the low byte and the second in the next: 3 | (2
    // << 8) is 515. The hand-typed file further down writes the same value as "dm 3/2".
    n.dm = 3 | (2 << 8);
    n.cue = 1;
    n.t_lf = CrossSystemTie;
    n.t_rt = 7;
    n.t_ov = 1;
    n.head = 14;
    n.white = 1;
    n.legato = 1;
    n.nsize = 5;
    n.b_lf = 3;
    n.b_rt = 4;
    n.linc = -9;
    n.fbx = 400;
    n.fby = 110;   // near the stave: kept
    n.flatb = 1;
    n.tieFlags = 0x85;
    n.singleb = 1;
    n.b_bup = 1;
    n.b_bdn = 1;
    n.boup = 1;
    n.bodn = 1;
    // The largest value 16 unsigned bits can hold; read as a signed number of that size it would
    // come back as -1.
    n.bar = 65535;
    n.xautosh = 1;
    o = &Add(score, 1, otNote, 120, 100);
    o->note.d = durBreve;
    o = &Add(score, 1, otNote, 130, 100);
    o->note.d = durSemibreve;
    o->note.rest = 1;
    o->note.s = stemAuto;
    // Without a free beam point x the point is dropped on writing.
    o = &Add(score, 2, otNote, 140, 200);
    o->note.d = durQuaver;
    // Saving sets this 50 to 0 in the score itself, as WriterSideEffectsAreWhatReadsBack checks,
    // so a copy taken before the save would not match what is read.
    o->note.fby = 50;
}

void LinesAndCurves(Score& score)
{
    MakeStaves(score, 1);
    TScoreObject* o = &Add(score, 1, otLine, 10, 80);
    o->gaset = 1;
    o->line = {-300, 45, 5, 3, 7, 4, 12, 4, 6, 1, 2, 0};
    // No line field is set here: what the reader supplies for such a record must equal what Add
    // leaves in the object.
    Add(score, 1, otLine, 11);
    o = &Add(score, 1, otCurve, 20, 90);
    o->curve = {3, 3, 0, -20, 30, 7, 1, 90, 0};
    o = &Add(score, 1, otCurve, 30, 95);
    o->curve = {3, 4, 2, 0, 0, 0, 0, -45, 0};
    o = &Add(score, 1, otCurve, 40, 96);
    o->curve = {3, 0, 3, 0, 0, 0, 0, 0, 0};
}

void RowsHairpinsShapesTempos(Score& score)
{
    MakeStaves(score, 1);
    TScoreObject* o = &Add(score, 1, otSymbolRow, 10, 70);
    o->sy = 40;
    o->gaset = 1;
    o->row = {2, 5, -8, 3, 0, 1000};
    Add(score, 1, otSymbolRow, 11).sy = 137;
    o = &Add(score, 1, otSymbolRow, 12);
    // This row has a gaset but no symbol. The writer then leaves the sy pair out, and the reader
    // has to restore the unset value by itself.
    o->gaset = 0x20;
    o = &Add(score, 1, otOther, 20);
    // Objects of type otOther keep their data in the arpeggio member.
    o->arpeggio = {-3, 1, 1};
    o = &Add(score, 1, otHairpin, 30);
    o->hairpin = {200, 16, 1, 0, 127, 6};   // going on from the system before, open 6
    o = &Add(score, 1, otHairpin, 31);
    o->gaset = 1;
    o->hairpin = {-50, 0, 3, 0, 90, 0};
    o = &Add(score, 1, otDrawobject, 40);
    o->draw = {1, 1, 1, 3, 40, -20};
    o = &Add(score, 1, otDrawobject, 41);
    o->draw.p1x = 5;
    o = &Add(score, 1, otTempo, 50, 40);
    o->tempo.tdur = durCrotchet;
    o->tempo.tdots = 1;
    o->tempo.tbpm = 96;
    o = &Add(score, 1, otTempo, 51, 40);
    // With trel set the record carries a second duration in place of the beats per minute, and
    // without it the other way round. Each of the two tempos therefore sets just the fields its
    // own form can bring back.
    o->tempo.trel = 1;
    o->tempo.tdur = durMinim;
    o->tempo.tdots = 2;
    o->tempo.tdur2 = durQuaver;
    o->tempo.tdots2 = 1;
    // These types have no fields of their own set here. They are added so that the coverage check
    // at the end of the round trip finds them.
    for (TObjectType t : {otText, otTie, otSlur, otStavename, otArc, otHairpinend})
        Add(score, 1, t, 60);
}

void Texts(Score& score)
{
    MakeStaves(score, 1);
    // Slots 3 and 4 stay unused between these two fonts, so the writer has a gap to close: slot 5
    // becomes 3 in the file and in the score.
    score.FontTable[2] = TFont{"Times New Roman", 14, fsItalic, 0};
    score.FontTable[5] = TFont{"Georgia", 10, fsBold | fsUnderline, 1};
    // Page texts live on the page-level stave.
    TScoreObject* o = &Add(score, 0, otHeadertext, 300, -40);
    o->piece.font = 1;
    o->piece.tatt = 0x08;
    o->piece.text = "Title";
    o->role = 2;
    o->align = taCentre;
    o = &Add(score, 0, otFootertext, 300, 900);
    o->piece.font = 5;   // compacted to 3 by the writer
    o->piece.text = "Page";
    o->align = taRight;
    o = &Add(score, 0, otPageText, 50, 60);
    o->piece.font = 2;
    // The link is the number of the next piece on the same stave, here object 4, the one added
    // next. The two join to "Allegro moderato". Adding a text before them would shift the numbers
    // and break the chain.
    o->piece.link = 4;
    o->piece.text = "Allegro mo";
    o->role = 4;
    o = &Add(score, 0, otPageText, 0, 0);
    o->piece.font = 2;
    o->piece.tatt = 0x80;
    o->piece.text = "derato";
    o->piece.emel = 5;
    // A chain whose joined text reads like a key.
    o = &Add(score, 0, otPageText, 70, 60);
    o->piece.font = 1;
    // Object 6 is the second half. The pieces join to "text", which is also the key that stands
    // before a piece's own text.
    o->piece.link = 6;
    o->piece.text = "te";
    o = &Add(score, 0, otPageText, 0, 0);
    o->piece.font = 1;
    o->piece.tatt = 0x80;
    o->piece.text = "xt";

    o = &Add(score, 1, otFulltext, 80, 50);
    o->gaset = 0x21;
    o->fulltext.ffnt = 2;
    o->fulltext.fangle = -30;
    o->fulltext.fatt = 0x31;
    // Quotes, back ticks and the four control characters 1b to 1e are escaped by the writer, while
    // the back slash and the byte e9 go out as they are. TextValuesAreEscaped in the writer's
    // tests shows the exact forms.
    o->fulltext.fstr = "A \"quote\" `tick` \x1b\x1c\x1d\x1e back\\slash \xe9t\xe9";
    o->fulltext.fmel = 12;
    o->role = 7;
    o->align = taCentre;
    o = &Add(score, 1, otFulltext, 90, 50);
    o->fulltext.ffnt = 1;
    // Full texts chain by object number as page texts do: object 3 is the piece "end" below,
    // marked as a continuation by 0x80.
    o->fulltext.flink = 3;
    o->fulltext.fstr = std::string(80, 'w');
    o = &Add(score, 1, otFulltext, 0, 100);
    o->fulltext.ffnt = 1;
    o->fulltext.fatt = 0x80;
    o->fulltext.fstr = "end";
}

void StaveHeaders(Score& score)
{
    MakeStaves(score, 3);
    TStave& s = score.Stave(1);
    std::string name;
    // The name has 255 characters of a repeating alphabet, from 'a' to a final 'u' (254 % 26 is
    // 20). A lost end or a shift by a few characters would show, which a run of one letter might
    // hide.
    for (int i = 0; i < 255; ++i)
        name += char('a' + i % 26);
    s.sname = name;
    s.midiU = 41;
    s.midiD = 42;
    s.uvol = 1;
    s.sy = -5;
    // Both y limits are outside 16 bits, while maxx below is the largest signed 16-bit value.
    s.miny = -70000;
    s.maxy = 70000;
    s.minx = -25;
    s.maxx = 32767;
    s.brackdown = s.bracket = s.bthru = s.brace = s.sqbrace = s.join = 1;
    s.pagebreak = s.endsec = s.showbn = s.ossia = s.xt2 = s.invisible = 1;
    s.pagen = 3;
    s.sbarn = 17;
    s.lines = 1;
    s.size = 2;
    s.xpose = -3;
    s.xtnl = 4;
    // Ptrack takes indexes from -4 to 4. They get the values 1 to 9, each different, so an index
    // that is off by one is noticed.
    for (int i = -4; i <= 4; ++i)
        s.Ptrack(i) = std::uint8_t(i + 5);
    // The three staves cover the forms of the midi pair: two different values on stave 1, two
    // equal ones here, where midiU alone is written, and on stave 3 just midiU changed, so that
    // its midiD must not come back as a copy of it.
    score.Stave(2).midiU = score.Stave(2).midiD = 5;
    score.Stave(3).midiU = 7;
    score.Stave(3).sname = "Cello";
}

struct RoundTripCase {
    const char* name;
    void (*build)(Score&);
};

// A new object type needs an object in one of these builders, or the coverage check after the loop
// fails for it.
const RoundTripCase kRoundTrips[] = {
    {"signatures, bar lines, accidentals", SignaturesAndBarLines},
    {"notes", Notes},
    {"lines and curves", LinesAndCurves},
    {"rows, arpeggios, hairpins, shapes, tempos", RowsHairpinsShapesTempos},
    {"texts and fonts", Texts},
    {"stave headers", StaveHeaders},
};

class ScoreRoundTrip : public ScoreFileTest {};

// Each case is built, saved, copied and loaded again, and the loaded score is compared with the
// copy. The types seen are collected over all the cases, so the last check speaks for the table as
// a whole.
TEST_F(ScoreRoundTrip, EveryObjectTypeAndStaveFieldComesBack)
{
    bool typesUsed[ObjectTypeCount] = {};
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        // Google Test runs SetUp once for the whole test, so it is called again here to prepare
        // the fixture for each row as it would be for a test of its own.
        SetUp();
        c.build(score);
        // The page-level stave 0 counts too, since page texts live there, and objects are numbered
        // from 1.
        for (int s = 0; s <= score.NStaves; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                typesUsed[score.Stave(s).objects[i].typ] = true;
        std::string path = Save();
        // The copy must come after the save, because saving changes the score: fonts are
        // renumbered and stray beam points dropped. A copy made earlier would still hold font 5
        // for the footer, where 3 is read back.
        ScoreCopy before = ScoreCopy::Take(score);
        ScoreReadResult result = Load(path);
        EXPECT_EQ(result.code, ScoreReadCode::Read);
        EXPECT_FALSE(result.damaged);
        ExpectStavesEqual(before);
        // Font 0 comes on top of the count, so nfonts 1 means that entries 0 and 1 are compared.
        // Entries above the count are not in the file.
        for (int f = 0; f < FontTableSize && f <= result.nfonts; ++f) {
            EXPECT_EQ(score.FontTable[f].name, before.fonts[f].name) << "font " << f;
            EXPECT_EQ(score.FontTable[f].size, before.fonts[f].size) << "font " << f;
            EXPECT_EQ(score.FontTable[f].style, before.fonts[f].style) << "font " << f;
            EXPECT_EQ(score.FontTable[f].charset, before.fonts[f].charset) << "font " << f;
        }
        EXPECT_TRUE(boxes.messages().empty());
    }
    for (int t = 0; t < ObjectTypeCount; ++t)
        EXPECT_TRUE(typesUsed[t]) << "type " << t << " not covered";
}

TEST_F(ScoreRoundTrip, WriterSideEffectsAreWhatReadsBack)
{
    // The order matters. Notes lays out staves 1 and 2 anew, so object 1 of stave 1 is a note
    // afterwards, while the page texts on stave 0 remain and keep fonts 1, 2 and 5 in use.
    Texts(score);
    Notes(score);   // adds stave 2 with a stray beam point
    Save();
    // Fonts 1, 2 and 5 in use become 1, 2 and 3.
    EXPECT_EQ(score.Stave(0).objects[2].piece.font, 3);
    EXPECT_EQ(score.FontTable[3].name, "Georgia");
    // Font 0 is the bar-number font.
    EXPECT_EQ(score.FontTable[0].name, "Arial");
    EXPECT_EQ(Val(score.Stave(2).objects[1].note.fby), 0);
    EXPECT_EQ(Val(score.Stave(1).objects[1].note.fby), 110);
}

TEST_F(ScoreRoundTrip, ScoreSettingsAndPageComeBack)
{
    MakeStaves(score, 2);
    // The reference stays bound to the score's own settings: up to the save it sets them, and
    // after the load the same name shows what was read.
    TScoreSettings& st = score.ScoreSettings;
    st.description = "A \"fine\" score";
    st.barnumtype = 3;
    st.quartertones = true;
    st.pulse = 4;
    st.spacing = 6;
    st.boxedbarnums = true;
    st.barnumfreq = 5;
    st.tempo = -7;
    st.startpage = 12;
    st.fullbarrest = 8;
    st.temperament = 2;
    st.pnpos = 1;
    st.pnpg1 = false;
    st.pnstyle = 2;
    st.pnalt = true;
    st.withpn = true;
    st.pnfstyle = fsBold | fsStrikeout;
    st.proximity = 9;
    st.playgracenotes = true;
    st.playwhat = 2;
    st.bagpipe = true;
    st.spin = 1;
    st.neaten1 = 2;
    st.xtst = 4;
    score.natks = 1;
    // The file holds page sizes as whole thousandths, a gutter of 0.25 being written as 250. These
    // values have at most three decimals, so they can be compared exactly.
    score.PageLayout = TPageRecord{11.693, 8.268, 0.25, 0.5, 0.75, 1.0, 0.125, 0.2, 0.4, 1, 1};
    score.StaveSize = 0.25;
    Save();
    ScoreCopy before = ScoreCopy::Take(score);
    ScoreReadResult result = Load(PathOf("score.svd"));
    EXPECT_EQ(result.bagpipeSwitch, 1);
    EXPECT_EQ(result.version, 601);
    // The file comes back as saved, with the stamp the save wrote on it;
    // whether it was text is the whole load's to record, not the reader's.
    TScoreSettings expected = before.settings;
    expected.fileversion = 601;
    expected.savedText = false;
    // The stamp is checked before it is copied into expected. Copied without this check, a missing
    // progver or datestamp would compare equal to itself.
    EXPECT_FALSE(st.progver.empty());
    EXPECT_FALSE(st.datestamp.empty());
    expected.progver = st.progver;
    expected.datestamp = st.datestamp;
    EXPECT_EQ(st, expected) << "differ in" << SettingsDifferences(st, expected);
    EXPECT_EQ(st.fileversion, 601);
    EXPECT_EQ(score.natks, 1);
    const TPageRecord& p = before.page;
    EXPECT_EQ(score.PageLayout.width, p.width);
    EXPECT_EQ(score.PageLayout.height, p.height);
    EXPECT_EQ(score.PageLayout.topMargin, p.topMargin);
    EXPECT_EQ(score.PageLayout.bottomMargin, p.bottomMargin);
    EXPECT_EQ(score.PageLayout.rightMargin, p.rightMargin);
    EXPECT_EQ(score.PageLayout.leftMargin, p.leftMargin);
    EXPECT_EQ(score.PageLayout.gutter, p.gutter);
    EXPECT_EQ(score.PageLayout.headerMargin, p.headerMargin);
    EXPECT_EQ(score.PageLayout.footerMargin, p.footerMargin);
    EXPECT_EQ(score.PageLayout.facing, p.facing);
    EXPECT_EQ(score.PageLayout.landscape, p.landscape);
    EXPECT_DOUBLE_EQ(score.StaveSize, 0.25);
}

TEST_F(ScoreRoundTrip, SettingsLeftOutAtTheirDefaultsAreRestored)
{
    MakeStaves(score, 1);
    Save();
    ScoreCopy before = ScoreCopy::Take(score);
    // Whatever the score held before reading, absent pairs give defaults.
    score.ScoreSettings.neaten1 = 0;
    score.ScoreSettings.quartertones = true;
    score.ScoreSettings.barnumfreq = 9;
    score.ScoreSettings.xtst = 3;
    score.ScoreSettings.pnalt = true;
    AllocateStave(score, 0);
    // The reader is called directly while the score still holds the values set above, so a default
    // that the reader failed to set would leave one of them behind.
    ReadScoreFile(PathOf("score.svd"), score, settings);
    const TScoreSettings& b = before.settings;
    EXPECT_EQ(score.ScoreSettings.neaten1, b.neaten1);
    EXPECT_EQ(score.ScoreSettings.quartertones, b.quartertones);
    EXPECT_EQ(score.ScoreSettings.barnumfreq, b.barnumfreq);
    EXPECT_EQ(score.ScoreSettings.xtst, b.xtst);
    EXPECT_EQ(score.ScoreSettings.pnalt, b.pnalt);
    // Spacing, pulse and gutter are compared with fixed numbers, so a wrong default that was the
    // same before and after would still be found.
    EXPECT_EQ(score.ScoreSettings.spacing, 3);
    EXPECT_EQ(score.ScoreSettings.pulse, 3);
    EXPECT_EQ(score.PageLayout.gutter, 0);
}

TEST_F(ScoreRoundTrip, PlainFileAndItsCodedTwinReadTheSame)
{
    // Typed as a person might, with uneven indents and several pairs to a line. The total in the
    // last line is the sum of the nobj values, 1 + 4 + 1.
    const std::vector<std::string> plain = {
        "SV#6C0400 data file",
        "",
        "FILEHEADER",
        " [",
        " fileversion 601;",
        " progname \"Scorvane 6\";",
        " maker \"Hand\";",
        " screenppi 96;",
        " ]",
        "",
        "SCORE 1 of 1",
        " [",
        "  description \"Typed by `Qhand`Q\";",
        "  width 8268; height 11693; topm 500; botm 500; leftm 600; rightm 600; headm 300; footm 300; "
        "facing=N; landscape=N;",
        "  stavesize 300; staves 2; pages 1; startpage 1; fullbarrest 1/2; natks=Y; preprocess=N;",
        " tempo 90; patch 0;",
        "  nfonts 1;",
        " [",
        "  FONT 0 of 1",
        "   [ fname \"Arial\"; fsize 10; ]",
        "  FONT 1 of 1",
        "   [ fname \"Times New Roman\"; fsize 12; fstyle \"BI\"; ]",
        " ]",
        "STAVE 0 /2",
        " [ sy 0; miny 0; maxy 0; minx 0; maxx 0; pagen 1; sheader=Y;",
        "   nobj 1;",
        "Object 1 [ x 100; y -20; typ=htext; text \"Title\"; font 1; tal=C;]",
        " ]",
        "",
        "STAVE 1 /2",
        " [ sy 100; miny 60; maxy 140; minx 25; maxx 700; sname \"Violin\"; pagen 1;",
        "   join=Y; midiU 41; nobj 4;",
        "Object 1 [ x 30; y 100; typ=clef; clef G;]",
        "Object 2 [ x 45; y 100; typ=ks; ks -2;]",
        "Object 3 [ x 60; y 96; typ=note; p 1; s 3; d 1/8; dots 1; dm 3/2;]",
        "Object 4 [ x 90; y 100; typ=barl; btyp 5;]",
        " ]",
        "",
        "STAVE 2 /2",
        " [ sy 200; miny 160; maxy 240; minx 25; maxx 700; sname \"Cello\"; pagen 1;",
        "   midiU 43; lines 1; nobj 1;",
        "Object 1 [ x 30; y 200; typ=clef; clef F;]",
        " ]",
        "",
        "{Total 6 objects on staves 0-2}",
    };
    WriteWholeFile(folder / "plain.svd", JoinLines(plain));
    WriteWholeFile(folder / "coded.svd", EncodeScoreLines(plain, 'q'));
    // Makes sure that the second file really is coded, its key following "SV#6" where the plain
    // file has "C0400". Otherwise the test could read plain text twice and still pass.
    ASSERT_EQ(ReadWholeFile(folder / "coded.svd").substr(0, 5), "SV#6q");

    ScoreReadResult plainResult = Load(PathOf("plain.svd"));
    ASSERT_EQ(plainResult.code, ScoreReadCode::Read);
    EXPECT_EQ(score.ScoreSettings.description, "Typed by \"hand\"");
    EXPECT_EQ(score.ScoreSettings.maker, "Hand");
    EXPECT_EQ(score.ScoreSettings.fullbarrest, durMinim);
    EXPECT_EQ(score.FontTable[1].name, "Times New Roman");
    EXPECT_EQ(score.FontTable[1].style, fsBold | fsItalic);
    ASSERT_EQ(score.NStaves, 2);
    EXPECT_EQ(score.Stave(1).sname.str(), "Violin");
    EXPECT_EQ(score.Stave(1).objects[3].note.dm, 3 | (2 << 8));
    // The file gives stave 1 no midiD, so it follows midiU.
    EXPECT_EQ(score.Stave(1).midiD, 41);
    EXPECT_EQ(score.Stave(2).objects[1].clef.clef, ckBass);
    // Taken before the second load, which reads into the same score.
    ScoreCopy fromPlain = ScoreCopy::Take(score);

    ScoreReadResult codedResult = Load(PathOf("coded.svd"));
    ASSERT_EQ(codedResult.code, ScoreReadCode::Read);
    ExpectStavesEqual(fromPlain);
    EXPECT_EQ(score.ScoreSettings.description, fromPlain.settings.description);
    EXPECT_EQ(score.FontTable[1].name, fromPlain.fonts[1].name);
}

TEST_F(ScoreRoundTrip, LongLinesComeBackWhole)
{
    // Names that escape into more than 255 characters, and a note with every
    // key set: lines well beyond what one coded line of old could hold.
    Notes(score);
    // Each back tick is escaped into two characters, so this name takes 2 * 200 + 55 = 455 in the
    // file, and the 255 quotes of the next one take 510.
    score.Stave(1).sname = std::string(200, '`') + std::string(55, 'x');
    score.Stave(2).sname = std::string(255, '"');
    std::string path = Save();
    ScoreCopy before = ScoreCopy::Take(score);

    std::size_t longest = 0;
    ScoreFileLayout layout{path, 0, score.NStaves, 0, false, "", "now", ""};
    for (const std::string& line : BuildScoreFileLines(score, settings, layout))
        longest = std::max(longest, line.size());
    // Guards the test itself: if the lines became short, the comparison below would pass without
    // trying what it is for.
    EXPECT_GT(longest, 300u);

    ASSERT_EQ(Load(path).code, ScoreReadCode::Read);
    ExpectStavesEqual(before);
    // Compared with the literal name as well, since the copy was taken after the save and would
    // agree with a name that the save had cut.
    EXPECT_EQ(score.Stave(1).sname.str(), std::string(200, '`') + std::string(55, 'x'));
}

TEST_F(ScoreRoundTrip, FileOfManyReadPiecesComesBackWhole)
{
    // The file is read a piece at a time: hundreds of kilobytes of coded
    // lines cross the pieces' edges, one line is longer than a piece, the
    // last line has no line end, and one stave's file leaves a gap in its
    // object numbers.
    constexpr int staves = 30;
    MakeStaves(score, staves);
    // This makes 6000 notes. The duration repeats after 3 notes and p after 11, while x grows
    // throughout, so a record put in the wrong place or read twice does not match its neighbours.
    for (int s = 1; s <= staves; ++s)
        for (int i = 0; i < 200; ++i) {
            TScoreObject& o = Add(score, s, otNote, 30 + 3 * i, 100 * s);
            o.note.d = std::uint8_t(durCrotchet + i % 3);
            o.note.p = std::int8_t(i % 11 - 5);
        }
    ScoreCopy before = ScoreCopy::Take(score);
    // The copy is changed to what reading should give for the object whose line is taken out
    // below; the score still has the note, so the lines are built with it.
    ClearObject(before.staves[5]->objects[2]);

    ScoreFileLayout layout{PathOf("big.svd"), 0, score.NStaves, 0, false, "", "now", ""};
    std::vector<std::string> lines = BuildScoreFileLines(score, settings, layout);
    std::size_t header = 0;
    while (header < lines.size() && lines[header] != "STAVE 3 /30")
        ++header;
    ASSERT_LT(header + 1, lines.size());
    // Thirty thousand times six characters add 180,000 to the line after the heading of stave 3.
    for (int k = 0; k < 30000; ++k)
        lines[header + 1] += " zz=1;";   // unknown pairs are passed over
    bool inFive = false;
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        // True from the heading of stave 5 up to the next heading. Other staves have an "Object 2"
        // as well, so the record alone does not tell which line to take out.
        inFive = *line == "STAVE 5 /30" || (inFive && line->rfind("STAVE", 0) != 0);
        if (inFive && line->rfind("Object 2 [", 0) == 0) {
            // Erasing makes the iterators from here on invalid, so the loop has to end at once.
            lines.erase(line);
            break;
        }
    }
    std::string text = EncodeScoreLines(lines, 'q');
    ASSERT_GT(text.size(), 600'000u);
    // Takes off the two characters that end the last line.
    text.resize(text.size() - 2);
    WriteWholeFile(folder / "big.svd", text);

    ASSERT_EQ(Load(PathOf("big.svd")).code, ScoreReadCode::Read);
    EXPECT_TRUE(boxes.texts(MessageKind::Error).empty());
    ExpectStavesEqual(before);
    // The gap reads as an empty object and the later ones keep their numbers, as the comparison of
    // staves above requires: object 3 does not move down to 2.
    EXPECT_EQ(score.Stave(5).objects[2].typ, otNothing);
    EXPECT_EQ(score.Stave(5).objects[2].sy, NoSymbol);
}

TEST_F(ScoreRoundTrip, VerboseSaveReadsBackLikeAnyOther)
{
    Notes(score);
    // One half is exact in binary, so it prints as "0.5" with no further digits for the search
    // below.
    score.Stave(1).objects[1].note.m = 0.5f;
    Add(score, 1, otBarline, 500);
    settings.DebugOptions.set('2');
    std::string path = Save();
    settings.DebugOptions.reset('2');
    ScoreCopy before = ScoreCopy::Take(score);
    // The copy has to expect 0, because the value is in the file but is not taken back.
    before.staves[1]->objects[1].note.m = 0;   // written for people, never read

    ScoreFileLayout layout{path, 0, score.NStaves, 0, false, "", "now", ""};
    // A copy of the settings carries the flag, so the load further down runs with the ordinary
    // ones.
    FrameSettings verbose = settings;
    verbose.DebugOptions.set('2');
    std::vector<std::string> lines = BuildScoreFileLines(score, verbose, layout);
    bool sawHead = false, sawReal = false;
    for (const std::string& line : lines) {
        // The verbose heading has a leading space and a remark in braces, where the plain one is
        // "Object 1 [". The reader must pass over both.
        sawHead = sawHead || line.rfind(" Object 1 {of 4, stave 1} [", 0) == 0;
        sawReal = sawReal || line.find(" m 0.5;") != std::string::npos;
    }
    EXPECT_TRUE(sawHead);
    EXPECT_TRUE(sawReal);

    ASSERT_EQ(Load(path).code, ScoreReadCode::Read);
    ExpectStavesEqual(before);
}

} // namespace
} // namespace scorefile_test
