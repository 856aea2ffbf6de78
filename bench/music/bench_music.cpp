/*
 * Generates the same synthetic music twice from one table of bar events: BuildScore lays it out as
 * stave objects in page pixels, and AbcText spells it as ABC text. Both walk pages, systems,
 * staves and bars in the same order and take pitches, accidentals, keys and clefs from the same
 * small functions of bar and role (a stave's place in its system), which keeps the two outputs in
 * step. The shapes are constants reached through Dense, Light or ShapeNamed, and AddObject lets
 * other benchmarks fill staves of their own.
 */
#include "bench/music/bench_music.h"

#include "model/primitives.h"
#include "model/score.h"

#include <cstdint>
#include <string>

namespace bench_music {
namespace {

const Shape kDense{"dense", 12, 4, 19, 0.13};
const Shape kLight{"light", 5, 2, 4, 0.27};
// The dense page with 24 narrower bars a stave (243 objects): 208 pages
// are 9,984 staves, the most a score holds in whole pages.
const Shape kFull{"full", 12, 4, 24, 0.13};
// The light page with one bar a stave: 1,000 pages are 10,000 staves, the
// most a score holds.
const Shape kOneBar{"onebar", 5, 2, 1, 0.27};

// One bar, at offsets from the bar's start in units of 1/86 of a bar (the
// dense page's spacing), pitches relative to the bar's pitch.
struct Event {
    int at;
    int pitch;
    TDuration duration;
    bool rest;
    bool staccato;
    bool chord;   // a chord of pitch - 2, pitch and pitch + 2
};
// The durations fill a 4/4 bar: 2 + 1 + 1 + 2 + 1 + 1 = 8 quavers. With the chord as three notes
// they make 8 objects, and the accidental and bar line bring a bar to 10, so 24 bars after the
// three opening objects give 243; a 25th would pass the 251 of a full stave.
const Event kBar[] = {
    {0, 0, durCrotchet, false, true, false},  {20, 2, durQuaver, false, false, false},
    {32, 1, durQuaver, false, false, false},  {46, 0, durCrotchet, false, false, true},
    {64, 0, durQuaver, true, false, false},   {74, 3, durQuaver, false, false, false},
};
constexpr int kAccidentalAt = -10;
constexpr int kBarlineAt = 84;
constexpr int kBarUnits = 86;

// The bar's pitch (stave position of its first note) and accidental.
int BarPitch(int bar, int role) { return (bar + role) % 7 - 3; }
int BarAccidental(int bar) { return bar % 3 - 1; }
bool BassStave(const Shape& shape, int role) { return role == shape.stavesPerSystem - 1; }
// Sharps count up and flats down: four staves get -2, -1, 0 and 1, two staves -1 and 0, all within
// the -7 to 7 that AbcKey can look up.
int KeyOf(const Shape& shape, int role) { return role - shape.stavesPerSystem / 2; }

TPageRecord A4Page()
{
    // Sizes are in inches; AbcText states the same page in centimetres (0.5 inch is 1.27 cm), so a
    // change here needs one there.
    TPageRecord page;
    page.width = 8.268;
    page.height = 11.69;
    page.topMargin = 0.6;
    page.bottomMargin = 0.6;
    page.rightMargin = 0.5;
    page.leftMargin = 0.5;
    page.gutter = 0;
    page.headerMargin = 0.3;
    page.footerMargin = 0.3;
    return page;
}

TScoreObject& Append(TStave& s, TObjectType type, int x, int y)
{
    // The count goes up before it is used as the index, so objects start at slot 1 and nobj is
    // also the slot of the last one, which FillStave uses to reach the note just added.
    TScoreObject& o = s.objects[++s.nobj];
    ClearObject(o);
    o.typ = type;
    o.x = std::int16_t(x);
    o.y = y;
    return o;
}

void AddNote(TStave& s, int x, int p, TDuration d)
{
    // One stave position is 4 pixels, and y grows downwards, so a higher pitch gets a smaller y.
    TScoreObject& o = Append(s, otNote, x, s.sy - p * 4);
    o.note.p = std::int8_t(p);
    o.note.d = d;
    o.note.s = p > 0 ? stemDown : stemUp;
    o.note.xautosh = 1;
}

// Page pixels (screen size) of the stave's length and the bar's width: the
// page image holds 12 * gap / stave size pixels an inch; the dense page's
// 19 bars of 86 fill 1,750 of them.
struct Spacing {
    int left;
    int barWidth;
    int systemPitch;
    int stavePitch;
};
Spacing SpacingOf(const Shape& shape)
{
    // The shape is known by its address, not its values: a copy of kDense would fall through to
    // the wide spacing that the light and one-bar shapes share.
    if (&shape == &kDense)
        return {130, 86, 200, 44};
    if (&shape == &kFull)
        return {130, 68, 200, 44};
    return {140, 145, 240, 100};
}

void FillStave(const Shape& shape, TStave& s, int role)
{
    const Spacing spacing = SpacingOf(shape);
    // Clef, key and time stand before the first bar at any bar width.
    Append(s, otClef, spacing.left - 104, s.sy).clef.clef = BassStave(shape, role) ? ckBass : ckTreble;
    Append(s, otKeysig, spacing.left - 74, s.sy).keysig.ks = std::int8_t(KeyOf(shape, role));
    TScoreObject& time = Append(s, otTimesig, spacing.left - 40, s.sy);
    time.timesig.top = 4;
    time.timesig.bot = 4;
    // Scales bar units to pixels in whole numbers, cutting the fraction: offset 20 stays 20 in a
    // bar of 86 pixels but becomes 20 * 68 / 86 = 15 in one of 68.
    auto at = [&](int bar, int units) { return spacing.left + spacing.barWidth * bar + units * spacing.barWidth / kBarUnits; };
    for (int bar = 0; bar < shape.barsPerStave; ++bar) {
        const int p = BarPitch(bar, role);
        TScoreObject& acc = Append(s, otAccidental, at(bar, kAccidentalAt), s.sy - p * 4);
        acc.accidental.ap = std::int8_t(p);
        acc.accidental.atyp = std::int8_t(BarAccidental(bar));
        for (const Event& e : kBar) {
            if (e.rest) {
                // A rest is a note object with its rest flag set; it sits at position 0 whatever
                // the bar's pitch.
                AddNote(s, at(bar, e.at), 0, e.duration);
                s.objects[s.nobj].note.rest = 1;
                continue;
            }
            if (e.chord) {
                for (int k : {-2, 0, 2})
                    AddNote(s, at(bar, e.at), p + e.pitch + k, e.duration);
                continue;
            }
            AddNote(s, at(bar, e.at), p + e.pitch, e.duration);
            s.objects[s.nobj].note.stac = e.staccato ? 1 : 0;
        }
        Append(s, otBarline, at(bar, kBarlineAt), s.sy);
    }
}

// A stave position as an ABC note: the middle line is B4 on a treble stave
// and D3 on a bass stave.
std::string AbcPitch(int p, bool bass)
{
    // Counts note letters up from C0, seven to an octave. Treble position 1 gives 34 + 1 = 35,
    // octave 5 and letter C, written "c"; bass position 0 gives 22, octave 3 and letter D, written
    // "D,".
    const int step = (bass ? 3 * 7 + 1 : 4 * 7 + 6) + p;   // C0 is 0
    const int octave = step / 7;
    std::string text(1, "CDEFGAB"[step % 7]);
    if (octave >= 5) {
        text[0] = char(text[0] - 'A' + 'a');
        text.append(std::size_t(octave - 5), '\'');
    } else {
        text.append(std::size_t(4 - octave), ',');
    }
    return text;
}

const char* AbcKey(int ks)
{
    static const char* const keys[] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                       "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
    return keys[ks + 7];
}

std::string AbcBar(int bar, int role, bool bass)
{
    static const char* const accidentals[] = {"_", "=", "^"};
    const int p = BarPitch(bar, role);
    std::string text;
    for (const Event& e : kBar) {
        // The tune's unit length is a quaver (L:1/8), so a crotchet needs a 2 and a quaver
        // nothing; another duration in kBar would need its own case.
        const char* length = e.duration == durCrotchet ? "2" : "";
        if (e.rest) {
            text += std::string("z") + length + " ";
            continue;
        }
        if (e.chord) {
            text += "[";
            for (int k : {-2, 0, 2})
                text += AbcPitch(p + e.pitch + k, bass);
            text += std::string("]") + length + " ";
            continue;
        }
        if (e.staccato)
            text += ".";
        // Compares addresses, so the loop variable must stay a reference. The staccato dot is
        // already written, as ABC wants decorations before the accidental and the accidental
        // before the note.
        if (&e == &kBar[0])
            text += accidentals[BarAccidental(bar) + 1];
        text += AbcPitch(p + e.pitch, bass) + length + " ";
    }
    return text + "| ";
}

} // namespace

const Shape& Dense() { return kDense; }
const Shape& Light() { return kLight; }

// Hands out the constants themselves, because SpacingOf depends on their addresses.
const Shape* ShapeNamed(const std::string& name)
{
    if (name == kDense.name)
        return &kDense;
    if (name == kLight.name)
        return &kLight;
    if (name == kFull.name)
        return &kFull;
    if (name == kOneBar.name)
        return &kOneBar;
    return nullptr;
}

void BuildScore(Score& score, EditSession& session, const Shape& shape, int pages)
{
    ResetScore(score);
    ResetSession(session);
    TStave& pageStave = AllocateStave(score, 0);
    pageStave.invisible = 1;
    score.PageLayout = A4Page();
    score.StaveSize = shape.staveSize;
    score.FontTable[0] = TFont{"Arial", 10, 0, 1};
    score.ScoreSettings.barNumberFont = score.FontTable[0];
    const Spacing spacing = SpacingOf(shape);
    int n = 0;
    for (int page = 1; page <= pages; ++page) {
        for (int sys = 0; sys < shape.systemsPerPage; ++sys) {
            for (int k = 0; k < shape.stavesPerSystem; ++k) {
                TStave& s = AllocateStave(score, ++n);
                // Must be set before FillStave, which derives the y of its objects from it.
                s.sy = 40 + spacing.systemPitch * sys + spacing.stavePitch * k;
                s.minx = 20;
                s.maxx = spacing.left + spacing.barWidth * shape.barsPerStave;
                s.pagen = std::uint16_t(page);
                s.lines = 5;
                // Joins a stave to the next one in its system; the last has 0, which ends the
                // system.
                s.join = k + 1 < shape.stavesPerSystem ? 1 : 0;
                score.NStaves = std::uint16_t(n);
                FillStave(shape, s, k);
                RecalcStaveExtents(score, s);
            }
        }
    }
    score.PageCount = std::uint16_t(pages);
    session.CurStave = 1;
}

std::string AbcText(const Shape& shape, int pages)
{
    std::string abc = "%abc-2.1\n";
    // abcm2ps's page: A4, the same margins, music scaled so that a page's
    // systems fill it as they fill this program's page.
    abc += "%%pagewidth 21cm\n%%pageheight 29.7cm\n%%leftmargin 1.27cm\n%%rightmargin 1.27cm\n";
    abc += "%%topmargin 1.5cm\n%%botmargin 1.5cm\n%%topspace 0\n%%musicspace 0\n";
    abc += "%%titlespace 0\n%%composerspace 0\n%%infospace 0\n%%vocalspace 0\n";
    // Chosen by staves per system alone, so dense and full share one scale, light and onebar the
    // other.
    abc += shape.stavesPerSystem == 4 ? "%%scale 0.30\n%%staffsep 0.1cm\n%%sysstaffsep 0.1cm\n"
                                      : "%%scale 0.75\n%%staffsep 1cm\n%%sysstaffsep 0.6cm\n";
    abc += "%%continueall 0\n%%linebreak <EOL>\n%%stretchlast 1\n";
    abc += "X:1\nT:\nM:4/4\nL:1/8\n%%staves [";
    for (int k = 0; k < shape.stavesPerSystem; ++k)
        abc += (k ? " " : "") + std::to_string(k + 1);
    abc += "]\n";
    for (int k = 0; k < shape.stavesPerSystem; ++k)
        abc += "V:" + std::to_string(k + 1) + (BassStave(shape, k) ? " clef=bass\n" : " clef=treble\n");
    abc += "K:C\n";
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            abc += "%%newpage\n";
        for (int sys = 0; sys < shape.systemsPerPage; ++sys) {
            for (int k = 0; k < shape.stavesPerSystem; ++k) {
                abc += "[V:" + std::to_string(k + 1) + "] ";
                // The key is given once per voice, overriding the K:C of the header, and holds for
                // the voice's later lines; the score instead carries a key object on every stave.
                if (page == 1 && sys == 0)
                    abc += std::string("[K:") + AbcKey(KeyOf(shape, k)) +
                           (BassStave(shape, k) ? " clef=bass] " : "] ");
                for (int bar = 0; bar < shape.barsPerStave; ++bar)
                    abc += AbcBar(bar, k, BassStave(shape, k));
                abc += "\n";
            }
        }
    }
    return abc;
}

// The caller has to leave room: nobj is not compared with the array's size here.
TScoreObject& AddObject(TStave& stave, TObjectType type, int x, int y)
{
    TScoreObject& o = stave.objects[++stave.nobj];
    ClearObject(o);
    o.typ = type;
    o.x = std::int16_t(x);
    o.y = y;
    return o;
}

TScoreObject& AddObject(TStave& stave, TObjectType type, int x)
{
    return AddObject(stave, type, x, stave.sy);
}

} // namespace bench_music
