/*
 * Turns the rows of a RecognitionOutput into score objects on staves that are already laid out.
 * AddRecognisedObjects walks the tables and hands each row to a builder, which works out a place
 * and a glyph and appends through NewObject; a null from there means the stave is full and the
 * item is dropped. Notes also widen their stave's miny and maxy, which AddBuiltCurve reads to
 * choose a stave, so chords must come before slurs. They leave beam ids and right beam counts in
 * BuiltStaves under their object numbers, and LinkBuiltBeams turns these into links once the
 * objects exist.
 */
#include "interchange/recognition_objects.h"

#include "model/services.h"
#include "model/symbols.h"
#include "model/utilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>
#include <span>

namespace {

// Characters of one text piece.
constexpr std::size_t PieceChars = 10;

// Picture coordinates are halved toward zero.
std::int64_t Half(std::int64_t v) { return v / 2; }

// A new object at the end of the stave, every byte 0; null when the stave
// already holds limit objects.
TScoreObject* NewObject(TStave& stave, TObjectType type, int limit)
{
    // The stave's own count decides whether there is room, so callers with different limits can
    // share a stave: one refused at 249 objects may still have its successor accepted at 250.
    TScoreObject* o = AppendObject(stave, limit);
    if (o) {
        // Clearing comes before the type is set, and builders rely on it: a field they leave alone
        // reads as 0, such as a link to no object or a plain size.
        std::memset(o, 0, sizeof *o);
        o->typ = type;
    }
    return o;
}

// xValue counts from the stave's left end while y is already a page coordinate. Both are held to
// their fields' ranges, so an absurd picture number ends at the edge instead of wrapping round.
TScoreObject* NewObjectAt(TStave& stave, TObjectType type, int limit, std::int64_t xValue, std::int64_t y)
{
    TScoreObject* o = NewObject(stave, type, limit);
    if (o) {
        o->x = ClampedTo<std::int16_t>(stave.minx + xValue);
        o->y = ClampedTo<std::int32_t>(y);
    }
    return o;
}

// One glyph as a symbol row.
void AddBuiltSymbol(TStave& stave, std::uint8_t glyph, std::int64_t xValue, std::int64_t y)
{
    if (TScoreObject* o = NewObjectAt(stave, otSymbolRow, BuiltObjectLimit, xValue, y))
        o->sy = glyph;
}

// ---------------------------------------------------------------------------
// Bar lines, clefs, signatures

void AddBuiltBarline(BuiltStaves& built, const MroBar& bar)
{
    // Indexed by the code BarlineCode gives, the place of the type's first letter in "sdlrbt"; the
    // two orders must stay the same. A type starting with l has code 2 and becomes blRepeatEnd.
    static constexpr std::uint8_t Styles[] = {blNormal,      blDouble,      blRepeatEnd,
                                              blRepeatStart, blRepeatBoth, blFinal};
    // The range test also guards the table lookup below against codes with no style.
    if (bar.invented || bar.barlineKind >= std::size(Styles))
        return;
    // Bar lines go on the top stave of a group only.
    if (bar.stave > 1 && built.Stave(bar.stave - 1).join)
        return;
    TStave& stave = built.Stave(bar.stave);
    // A single line moves one unit left and a double one right, after halving: rightLineX 401
    // gives 200, then 199 for a single line and 201 for a double.
    const int shift = bar.barlineKind == mbSingle ? -1 : bar.barlineKind == mbDouble ? 1 : 0;
    if (TScoreObject* o = NewObjectAt(stave, otBarline, BuiltObjectLimit, Half(bar.rightLineX) + shift, stave.sy))
        o->barline.btyp = Styles[bar.barlineKind];
}

bool HoldsClef(const TStave& stave)
{
    // Objects are numbered from 1, so the scan runs up to and including nobj.
    for (int i = 1; i <= stave.nobj; ++i)
        if (stave.objects[i].typ == otClef)
            return true;
    return false;
}

void AddBuiltClef(TStave& stave, const MroClef& clef)
{
    if (clef.shape > mcTrebleDown8)
        return;
    std::uint8_t kind = ckTreble;
    // The three treble shapes all keep ckTreble and differ only in the octave flags set below.
    // Alto and tenor share one recognised shape, and pitch position -2 is what makes it a tenor.
    if (clef.shape == mcBass)
        kind = ckBass;
    else if (clef.shape == mcAlto)
        kind = clef.pitchPosition == -2 ? ckTenor : ckAlto;
    // Must be asked before the new clef is appended, or the clef would find itself. The first clef
    // on a stave is therefore full size and later ones are small.
    const bool small = HoldsClef(stave);
    // Glyphs by kind: treble, bass, alto, tenor; the small ones four on.
    static constexpr std::uint8_t Glyphs[] = {3, 2, 0, 1};
    TScoreObject* o = NewObjectAt(stave, otClef, BuiltObjectLimit, Half(clef.centreX) + 4, stave.sy);
    if (!o)
        return;
    o->clef.clef = kind;
    o->clef.csize = small ? 1 : 0;
    o->clef.oct8up = clef.shape == mcTrebleUp8;
    o->clef.oct8dn = clef.shape == mcTrebleDown8;
    // A small bass clef, for example, is 2 + 4 = 6.
    o->sy = std::uint8_t(Glyphs[kind] + (small ? 4 : 0));
}

void AddBuiltKeySig(TStave& stave, const MroKeySig& keySig)
{
    // Clamping first also makes the negation on the next line harmless for any input.
    const int key = std::clamp(keySig.key, -7, 7);
    // The size shifts the object left so that the signature stays about its centre: one sign adds
    // 6 to the halved centre, four signs add 6 - 12 = -6, and key 0 adds 10.
    const int size = key < 0 ? -key : key;
    if (TScoreObject* o =
            NewObjectAt(stave, otKeysig, BuiltObjectLimit, Half(keySig.centreX) + 6 - 4 * (size - 1), stave.sy))
        o->keysig.ks = std::int8_t(key);
}

void AddBuiltTimeSig(TStave& stave, const MroBar& bar)
{
    TScoreObject* o = NewObjectAt(stave, otTimesig, BuiltObjectLimitWide, Half(bar.centreX) - 1, stave.sy);
    if (!o)
        return;
    // Numbers outside a byte are held to 0 or 255.
    o->timesig.top = ClampedTo<std::uint8_t>(bar.top);
    o->timesig.bot = ClampedTo<std::uint8_t>(bar.bottom);
    // The letter form needs both the flag and a matching signature. A 3/4 marked showAsAlpha keeps
    // spec 0 from the clearing, and top and bottom are stored in every case.
    if (bar.showAsAlpha && bar.top == 4 && bar.bottom == 4)
        o->timesig.spec = 1;
    else if (bar.showAsAlpha && bar.top == 2 && bar.bottom == 2)
        o->timesig.spec = 2;
}

// ---------------------------------------------------------------------------
// Dynamics and hairpins

void AddBuiltHairpin(TStave& stave, std::int64_t xValue, std::int64_t y, std::int64_t width)
{
    // The width is signed. For ends c0 = 100 and c1 = 300 a crescendo starts at 50 with width 100,
    // a diminuendo at 150 with width -100; both cover the same stretch.
    TScoreObject* o = NewObjectAt(stave, otHairpin, BuiltObjectLimit, xValue, y);
    if (!o)
        return;
    o->hairpin.hwid = ClampedTo<std::int16_t>(width);
    o->hairpin.high = 5;
    o->hairpin.deep = 1;
    o->hairpin.hvol = 127;
}

// The glyph table is indexed by dynamic.kind, which the reader sets to the word's place in
// DynamicWords, so both lists must keep one order: dyn_mf is word 7 and gets glyph 141. The two
// hairpin places hold 0 because hairpins are handled before the lookup.
void AddBuiltDynamic(TStave& stave, const MroDynamic& dynamic)
{
    // Glyphs of the marks from pppp to sfpp; 0 for those that have none.
    static constexpr std::uint8_t Glyphs[] = {0,   0,   159, 159, 138, 139, 140, 141, 142, 143,
                                              160, 160, 0,   144, 145, 167, 167, 0,   0};
    // r is halved and counted from the stave's sy, then raised by 16, as texts and ornaments are.
    const std::int64_t y = Half(dynamic.r) + stave.sy - 16;
    if (dynamic.kind == mdHairpinCresc)
        AddBuiltHairpin(stave, Half(dynamic.c0), y, Half(std::int64_t(dynamic.c1) - dynamic.c0));
    else if (dynamic.kind == mdHairpinDim)
        AddBuiltHairpin(stave, Half(dynamic.c1), y, Half(std::int64_t(dynamic.c0) - dynamic.c1));
    else if (dynamic.kind < std::size(Glyphs) && Glyphs[dynamic.kind] != 0)
        AddBuiltSymbol(stave, Glyphs[dynamic.kind], Half(dynamic.c), y);
}

// ---------------------------------------------------------------------------
// Notes

struct ChordPlace {
    int stave = 0;              // the chord's own stave
    std::int64_t x = 0;         // the chord's x value
    int endNote = 0;            // the note that carries the beam id, 0 none
    // Real ids are built from a bar number that starts at 1, which leaves -1 free to mean no beam.
    std::int64_t beamId = -1;
    int beamsLeft = 0;
    int beamsRight = 0;
};

// Works out once per chord what its notes share, so that they agree on the x value and on which of
// them carries the beam.
ChordPlace PlaceChord(const RecognitionOutput& out, int c)
{
    const MroChord& chord = out.chords[c];
    ChordPlace place;
    place.stave = out.bars[chord.bar].stave;
    // The stem's x becomes a chord x that depends on the stem's side. With flagX 210 the result is
    // 113 for a virtual stem, 100 for stem up and 110 for stem down.
    if (chord.virtualStem)
        place.x = Half(chord.flagX) + 8;
    else if (chord.stemUp)
        place.x = Half(std::int64_t(chord.flagX) - 10);
    else
        place.x = Half(std::int64_t(chord.flagX) + 10);
    if (chord.beamed) {
        // Beam ids count within a bar, so the bar number is mixed in to keep bars apart: beam 3 of
        // bar 12 becomes 1203. Ids of neighbouring bars stay distinct while those within a bar are
        // below 100.
        place.beamId = std::int64_t(chord.bar) * 100 + chord.beamId;
        place.beamsLeft = chord.beamsLeft;
        place.beamsRight = chord.beamsRight;
    }
    // The beam runs to the note at the stem's end: the highest for stem
    // up, the lowest for stem down, among the heads on the normal side.
    for (int k = 0; k < chord.noteCount; ++k) {
        const int n = chord.firstNote + k;
        const MroNote& note = out.notes[n];
        // When no head is on the normal side endNote stays 0, which matches no note number, and
        // the chord then joins no beam.
        if (!note.normalSide)
            continue;
        // A smaller p is a higher note. The comparison is strict, so the first of two equal notes
        // keeps the beam.
        if (place.endNote == 0 || (chord.stemUp ? note.p < out.notes[place.endNote].p
                                                : note.p > out.notes[place.endNote].p))
            place.endNote = n;
    }
    return place;
}

// Solid heads take their value from the flags: 0 gives durCrotchet and each flag moves one
// duration further, up to four; other counts fall back to a breve. Rests rely on their shapes
// standing in the same order as the durations, so the breve rest gives 0 and the crotchet rest 3.
int DurationOf(const MroNote& note, int flags)
{
    switch (note.shape) {
    case mnBreve: return durBreve;
    case mnSemibreve: return durSemibreve;
    case mnMinim:
    case mnMinimGrace: return durMinim;
    case mnSolid:
    case mnGrace: return flags >= 0 && flags <= 4 ? durCrotchet + flags : durBreve;
    default: return note.shape - mnBreveRest;   // rests from the breve rest on
    }
}

// Glyphs of the ornaments above a chord and their x values from the chord's.
struct Ornament {
    // A member pointer lets one loop in AddBuiltNote test a different chord flag for each row.
    bool MroChord::*flag;
    bool isAccent;   // counts only when accents are allowed
    std::uint8_t glyph;
    int dx;
};
constexpr Ornament Ornaments[] = {
    {&MroChord::trill, false, 166, 0},          {&MroChord::pause, false, 65, -6},
    {&MroChord::upBow, true, 126, -6},          {&MroChord::downBow, true, 127, -5},
    {&MroChord::mordent, false, 130, -6},       {&MroChord::invertedMordent, false, 129, -6},
};

void AddBuiltAccidental(TStave& stave, const MroChord& chord, const MroNote& note, std::int64_t chordX,
                        int position)
{
    // Offsets of the signs from sharp to natural-flat, and their types.
    static constexpr int Offsets[] = {0, 12, 10, 10, 14, 16, 22, 10};
    static constexpr std::int8_t Types[] = {0, 1, -1, 0, 2, -2, 1, -1};
    if (note.accidental == maNone || note.accidental > maNaturalFlat)
        return;
    // The offset is in picture units and halved with accidentalOffsetX. A semibreve's -20 becomes
    // the same 10 units left that AddBuiltNote moves its head. A head on the far side shifts with
    // the stem: a sharp there with stem up has 12 + 20 = 32, and an accidentalOffsetX of -40
    // brings it to -8, halved to -4.
    std::int64_t n = Offsets[note.accidental];
    if (note.shape == mnSemibreve)
        n -= 20;
    else if (!note.normalSide)
        n += chord.stemUp ? 20 : -20;
    // Sizes 0 to 2 have a gap of their own; larger ones use entry 0. A position is half a gap, and
    // higher positions have smaller y.
    const int gap = StaveGapTable[stave.size < 3 ? stave.size : 0];
    TScoreObject* o = NewObjectAt(stave, otAccidental, BuiltObjectLimit, chordX + Half(note.accidentalOffsetX + n),
                                  stave.sy - std::int64_t(gap) * position / 2);
    if (!o)
        return;
    // The caller has already held the position to -127..127, so the cast loses nothing.
    o->accidental.ap = std::int8_t(position);
    o->accidental.atyp = Types[note.accidental];
    o->accidental.asz = note.shape == mnGrace ? 1 : 0;
}

// Adds one note or rest with its accidental, then the chord's ornaments. The note goes to the
// stave its offset names, while a multi-bar rest and the ornaments stay on the chord's stave.
void AddBuiltNote(BuiltStaves& built, const RecognitionOutput& out, const RecognitionBuildOptions& options, int c,
                  const ChordPlace& place, int n)
{
    const MroChord& chord = out.chords[c];
    const MroNote& note = out.notes[n];
    const int s = place.stave + note.staveOffset;   // checked by the builder
    TStave& stave = built.Stave(s);
    TStave& chordStave = built.Stave(place.stave);
    // Recognised p grows downward and the score's pitch upward, hence the sign change. It is done
    // in 64 bits because the lowest 32-bit value has no positive twin.
    const int pitch = int(std::clamp<std::int64_t>(-std::int64_t(note.p), -127, 127));

    if (note.shape == mnMultiBarRest) {
        if (TScoreObject* o = NewObjectAt(chordStave, otSymbolRow, BuiltObjectLimit, place.x, chordStave.sy - 16)) {
            o->sy = SymMultiBarRest;
            o->row.spare = ClampedTo<std::uint16_t>(chord.multiBarRestBars);
        }
    } else if (note.shape <= mnHemidemisemiquaverRest) {
        // The first and last chord of a beam have beams on one side only, so the larger count
        // gives the duration: 0 left and 2 right make a solid head two steps shorter than a
        // crotchet.
        const int beams = std::max(place.beamsLeft, place.beamsRight);
        const int duration = DurationOf(note, chord.beamed ? beams : chord.flagCount);
        const bool rest = note.shape >= mnBreveRest;
        // Articulations belong to the chord; tying them to the note at headEnd keeps them off its
        // other notes.
        const bool headEnd = note.p == chord.headEnd;
        std::int64_t x = place.x;
        int p = pitch;
        if (rest) {
            x -= 8;
            // Rests sit on even positions: an odd one moves a step toward zero, 3 to 2 and -3 to
            // -2. The corrections that follow lower p by at most 2, so the least value is -128,
            // which still fits the signed byte it is stored in.
            if (p % 2 != 0)
                p += p > 0 ? -1 : 1;
            if (duration == durSemibreve)
                p -= 2;
            else if (duration == durSemiquaver)
                p -= 1;
        }
        // Applies to notes and rests alike, so a semibreve rest ends up 18 units left of the
        // chord's x.
        if (duration == durSemibreve)
            x -= 10;
        const int gap = StaveGapTable[stave.size < 3 ? stave.size : 0];
        const std::int64_t y = stave.sy - std::int64_t(gap) * p / 2;
        TScoreObject* o = NewObjectAt(stave, otNote, BuiltObjectLimit, x, y);
        if (o) {
            TNoteData& d = o->note;
            d.d = std::uint8_t(duration);
            d.p = std::int8_t(p);
            d.rest = rest;
            d.dots = ClampedTo<std::uint8_t>(chord.augmentationDots);
            d.s = chord.stemUp ? stemUp : stemDown;
            if (headEnd) {
                // One emphasis fits in emp, so tenuto wins over marcato and marcato over accent.
                // The staccato marks have a field of their own and do not depend on allowAccents.
                if (chord.tenuto && options.allowAccents)
                    d.emp = 1;
                else if (chord.marcato && options.allowAccents)
                    d.emp = 3;
                else if (chord.accent && options.allowAccents)
                    d.emp = 2;
                d.stac = chord.staccato ? 1 : chord.staccatissimo ? 2 : 0;
            }
            // A minim head keeps its duration whatever its beams, so their number would be lost
            // unless it were stored here.
            if (!rest && duration == durMinim && beams > 0) {
                d.btrem = 1;
                d.tbars = ClampedTo<std::uint8_t>(beams);
            }
            if (note.shape == mnGrace || note.shape == mnMinimGrace)
                d.nsize = chord.stemSlash ? 5 : 1;
            // The denominator fills the low byte and the numerator the high one: 2/3 is stored as
            // 3 + 2 * 256 = 515. Each is held to 255 so that neither spills into the other, and a
            // plain 1/1 leaves dm at 0.
            if (chord.tupletNumerator > 1 || chord.tupletDenominator > 1)
                d.dm = std::uint16_t(ClampedTo<std::uint8_t>(chord.tupletDenominator)
                                     | ClampedTo<std::uint8_t>(chord.tupletNumerator) << 8);
            // The records are packed: their fields are read by value.
            const std::int32_t y = o->y;
            if (y < stave.miny)
                stave.miny = y;
            if (y > stave.maxy)
                stave.maxy = y;
            // nobj is the number of the note just appended, so this must run before the accidental
            // adds another object. Notes other than the beam's end note store -1 and are passed
            // over by LinkBuiltBeams.
            built.beamIds[std::size_t(s)][stave.nobj] = n == place.endNote ? place.beamId : -1;
            built.rightBeams[std::size_t(s)][stave.nobj] = ClampedTo<std::uint8_t>(place.beamsRight);
        }
        // The accidental starts from the chord's x, not from the shifted x of the head, and makes
        // its own correction for semibreves.
        AddBuiltAccidental(stave, chord, note, place.x, pitch);
    }

    // Ornaments above the chord, one for each of its notes.
    for (const Ornament& ornament : Ornaments) {
        if (!(chord.*ornament.flag) || (ornament.isAccent && !options.allowAccents))
            continue;
        // Smaller values lie higher. A note at pitch 2 with stem up gives -8 - 20 = -28, clearing
        // the stem; the minimum that follows keeps marks of low notes at least two gaps up, and
        // the glyph's own bottom is then added.
        std::int64_t offset = -4 * std::int64_t(pitch);
        if (chord.stemUp && pitch > -2)
            offset -= 20;
        offset = std::min<std::int64_t>(offset, -2 * StaveGapTable[0]) + SymbolMetrics(ornament.glyph).bottom;
        AddBuiltSymbol(chordStave, ornament.glyph, place.x + ornament.dx, offset + chordStave.sy - 16);
    }
}

void AddBuiltChord(BuiltStaves& built, const RecognitionOutput& out, const RecognitionBuildOptions& options, int c)
{
    const ChordPlace place = PlaceChord(out, c);
    const MroChord& chord = out.chords[c];
    for (int k = 0; k < chord.noteCount; ++k)
        AddBuiltNote(built, out, options, c, place, chord.firstNote + k);
}

// ---------------------------------------------------------------------------
// Curves

double RoundEven(double v) { return double(RoundHalfEven(v)); }

struct ArcPoint {
    std::int64_t x;
    std::int64_t y;
};

// The points of the arc of signed radius r through both ends, at the
// fractions given, ends included.
std::vector<ArcPoint> ArcPoints(double xa, double ya, double xb, double yb, double r, std::span<const double> fractions)
{
    // The slope's arc tangent needs a nonzero x difference, so vertical chords are set to a
    // quarter turn by hand; coincident ends keep angle 0.
    double angle = 0;
    if (xa != xb)
        angle = std::atan((ya - yb) / (xa - xb));
    else if (ya != yb)
        angle = yb < ya ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    // Turning the axes by the angle puts both ends at the same across value, so the arc can be
    // worked out over a level chord and turned back at the end. When b lies left of a, alongB is
    // the smaller and the ratio turns negative.
    const double alongA = cs * xa + sn * ya;
    const double acrossA = -sn * xa + cs * ya;
    const double alongB = cs * xb + sn * yb;
    const double ar = std::abs(r);
    // Half the chord over the radius is the sine of half the swept angle: chord 100 and radius 100
    // give 0.5 and a sweep of 60 degrees.
    double ratio = ar > 0 ? (alongB - alongA) / (2 * ar) : 0;
    double m;
    // Ends a full diameter apart make a half circle. Halving the coordinates can push the ratio
    // slightly past 1, where asin has no value, so that side is caught too.
    if (std::abs(ratio - 1) < 0.001 || ratio > 1)
        m = std::numbers::pi;
    else if (std::abs(ratio + 1) < 0.001 || ratio < -1)
        m = -std::numbers::pi;
    else
        m = 2 * std::asin(ratio);
    std::vector<ArcPoint> points;
    const bool five = fractions.size() == 3;
    for (std::size_t k = 0; k < fractions.size(); ++k) {
        const double t = fractions[k];
        const double along = RoundEven(alongA + ar * (std::sin(m / 2) - std::sin(m * (0.5 - t))));
        // The sign of r picks the side on which the arc bulges. Chord 100 with r = 100 reaches 100
        // * (1 - 0.866), rounded to 13, at its middle.
        double across = RoundEven(acrossA + r * (std::cos(m * (0.5 - t)) - std::cos(m / 2)));
        // The middle of a five-point curve is pulled a tenth of the way back to the chord: across
        // 140 over a chord at 100 becomes (100 + 1260) / 10 = 136.
        if (five && k == 1)
            across = std::trunc((RoundEven(acrossA) + 9 * across) / 10);
        points.push_back({RoundHalfEven(cs * along - sn * across), RoundHalfEven(sn * along + cs * across)});
    }
    return points;
}

} // namespace

void AddBuiltCurve(BuiltStaves& built, std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb,
                   std::int64_t radius)
{
    const double dx = double(xb - xa);
    const double dy = double(yb - ya);
    // Compares squares, in doubles so that large inputs cannot overflow, and before halving so
    // that truncation has no say. Ends 200 apart pass with radius 100 and are refused with 99.
    if (4.0 * double(radius) * double(radius) < dx * dx + dy * dy)
        return;
    xa = Half(xa) + built.offsetX;
    ya = Half(ya) + built.offsetY;
    xb = Half(xb) + built.offsetX;
    yb = Half(yb) + built.offsetY;
    radius = Half(radius);

    const int count = built.Count();
    int s = 0;
    // A radius of zero or less takes the first stave from the top whose maxy lies below the left
    // end, or the last stave if there is none; a positive one searches upward by miny and falls
    // back to stave 1. With maxy 100 and 250 and a left end at 180, the former gives stave 2.
    if (radius <= 0) {
        s = count;
        for (int k = 1; k <= count; ++k)
            if (built.Stave(k).maxy > ya) {
                s = k;
                break;
            }
    } else {
        s = 1;
        for (int k = count; k >= 1; --k)
            if (built.Stave(k).miny < ya) {
                s = k;
                break;
            }
    }
    TStave& stave = built.Stave(s);

    // Longer curves get more points: three in all under 50 units across, four under 200, five from
    // there on.
    const std::int64_t d = xb > xa ? xb - xa : xa - xb;
    static constexpr double Three[] = {0.5};
    static constexpr double Four[] = {0.2, 0.8};
    static constexpr double Five[] = {0.1, 0.5, 0.9};
    const std::span<const double> inner = d < 50 ? std::span<const double>(Three)
                                          : d < 200 ? std::span<const double>(Four)
                                                    : std::span<const double>(Five);
    const int points = int(inner.size()) + 2;
    // Room for the whole chain is checked first, so a curve is never cut short. The limit of 250
    // also keeps the links below within a byte.
    if (stave.nobj + points > BuiltObjectLimitWide)
        return;

    std::vector<ArcPoint> chain{{xa, ya}};
    const auto arc = ArcPoints(double(xa), double(ya), double(xb), double(yb), double(radius), inner);
    chain.insert(chain.end(), arc.begin(), arc.end());
    chain.push_back({xb, yb});
    const int first = stave.nobj + 1;
    for (int k = 0; k < points; ++k) {
        TScoreObject* o = NewObject(stave, otCurve, BuiltObjectLimitWide);
        if (!o)
            return;
        o->x = ClampedTo<std::int16_t>(chain[std::size_t(k)].x);
        o->y = ClampedTo<std::int32_t>(chain[std::size_t(k)].y);
        // The cleared value 0 is itself a glyph, the one AddBuiltClef uses for a full-size alto
        // clef, so having no symbol must be stated.
        o->sy = NoSymbol;
        o->curve.cdep = points == 5 ? 3 : 2;
        o->curve.cgrad = 90;
        // Each point names its neighbours by object number, with 0 at the open ends. In a chain of
        // four starting at object 10, object 11 links left to 10 and right to 12.
        o->curve.c_lf = std::uint8_t(k == 0 ? 0 : first + k - 1);
        o->curve.c_rt = std::uint8_t(k == points - 1 ? 0 : first + k + 1);
    }
}

void AddBuiltText(TStave& stave, int x, int y, const std::string& text, int style, int height, bool centred,
                  bool transposable)
{
    static const char* const Families[] = {"Arial", "Times New Roman", "Courier New"};
    static constexpr std::uint8_t Styles[] = {0, fsBold, fsItalic, fsBold | fsItalic};
    TFont font;
    // Style 6, for example, is family 1 and face 2: Times New Roman in italic. Families past the
    // third fall back to the first.
    font.name = Families[style / 4 < 3 ? style / 4 : 0];
    font.style = Styles[style % 4];
    // Heights under 24 count as 24, so the size is at least 8; height 36 gives 12.
    font.size = std::max(height, 24) / 3;
    // The whole text is measured, not its pieces: the width centres it, and the height turns the
    // given bottom edge into a top.
    const int w = ScoreTextWidth(font, text);
    const int h = TextHeightIn(font, text);
    const std::int64_t left = stave.minx + std::int64_t(x) - (centred ? w / 2 : 0);
    const std::int64_t top = std::int64_t(y) + stave.sy - 16 - h;
    TScoreObject* previous = nullptr;
    // A text of 23 characters makes pieces of 10, 10 and 3, and an empty one makes none. The loop
    // stops when the stave is full, which is also why the new object is used without a null test.
    for (std::size_t at = 0; at < text.size() && stave.nobj < BuiltObjectLimitWide; at += PieceChars) {
        TScoreObject* o = NewObject(stave, otPageText, BuiltObjectLimitWide);
        o->x = ClampedTo<std::int16_t>(left);
        o->y = ClampedTo<std::int32_t>(top);
        o->piece.font = 1;
        o->piece.tatt = std::uint8_t((previous ? 1u << tfContinuation : 0u) | (transposable ? 1u << tfTransposable : 0u));
        o->piece.text = std::string_view(text).substr(at, PieceChars);
        // nobj is the number of the piece just added. The last piece keeps link 0 from the
        // clearing, which ends the chain.
        if (previous)
            previous->piece.link = stave.nobj;
        previous = o;
    }
}

void AddRecognisedObjects(const RecognitionOutput& out, const RecognitionBuildOptions& options, BuiltStaves& built)
{
    for (int b = 1; b <= out.bars.count(); ++b)
        AddBuiltBarline(built, out.bars[b]);
    // A clef names its bar and the bar names its stave; key signatures go the same way.
    for (int c = 1; c <= out.clefs.count(); ++c)
        AddBuiltClef(built.Stave(out.bars[out.clefs[c].bar].stave), out.clefs[c]);
    for (int k = 1; k <= out.keySigs.count(); ++k)
        AddBuiltKeySig(built.Stave(out.bars[out.keySigs[k].bar].stave), out.keySigs[k]);
    for (int b = 1; b <= out.bars.count(); ++b)
        if (out.bars[b].hasTimeSig)
            AddBuiltTimeSig(built.Stave(out.bars[b].stave), out.bars[b]);
    for (int d = 1; d <= out.dynamics.count(); ++d)
        AddBuiltDynamic(built.Stave(out.dynamics[d].stave), out.dynamics[d]);
    for (int t = 1; t <= out.texts.count(); ++t) {
        const MroText& text = out.texts[t];
        AddBuiltText(built.Stave(text.stave), int(Half(text.c0)), int(Half(text.abot)), text.text, text.style,
                     text.height, false, text.type == 1);
    }
    for (int c = 1; c <= out.chords.count(); ++c)
        AddBuiltChord(built, out, options, c);
    if (options.includeCurves)
        for (int k = 1; k <= out.slurs.count(); ++k) {
            const MroSlur& slur = out.slurs[k];
            const MroSystem& system = out.systems[slur.system];
            // Slur ends are given relative to their system, so its corner is added. The 32 taken
            // off here becomes 16 once AddBuiltCurve halves it.
            AddBuiltCurve(built, std::int64_t(system.left) + slur.leftX, std::int64_t(system.top) + slur.leftY - 32,
                          std::int64_t(system.left) + slur.rightX, std::int64_t(system.top) + slur.rightY - 32,
                          slur.radius);
        }
    if (options.includeWords)
        for (int e = 1; e <= out.lyricElements.count(); ++e) {
            const MroLyricElement& element = out.lyricElements[e];
            if (element.extender)
                continue;
            const MroLyricLine& line = out.lyricLines[element.lyricLine];
            // Files of a version below 2011 get height 36, which makes a font size of 12, whatever
            // the line says. Syllables are centred on midc.
            AddBuiltText(built.Stave(line.stave), int(Half(element.midc)), int(Half(line.abot)), element.text,
                         line.style, out.version >= 2011 ? line.height : 36, true, false);
        }
}

void LinkBuiltBeams(BuiltStaves& built)
{
    struct Member {
        int stave;
        int object;
        std::int64_t stemX;
    };
    // The notes of each beam id in stave and object order.
    std::map<std::int64_t, std::vector<Member>> groups;
    for (int s = 1; s <= built.Count(); ++s) {
        const TStave& stave = built.Stave(s);
        for (int i = 1; i <= stave.nobj; ++i) {
            const std::int64_t id = built.beamIds[std::size_t(s)][std::size_t(i)];
            if (id < 0)
                continue;
            const TScoreObject& o = stave.objects[i];
            // Notes are compared by their stems, 5 units to either side of the note, because stems
            // of opposite direction under one beam may stand in a different order from the heads.
            const Member m{s, i, o.x + (o.note.s == stemDown ? -5 : 5)};
            groups[id].push_back(m);
        }
    }
    for (auto& group : groups) {
        std::vector<Member>& members = group.second;
        // Members are marked dead instead of erased, so the indexes and references held below stay
        // valid.
        std::vector<bool> alive(members.size(), true);
        // The live member of greatest stem x below the limit, the first
        // of equals; -1 when none.
        auto greatestBelow = [&](std::int64_t limit) {
            int best = -1;
            for (std::size_t k = 0; k < members.size(); ++k)
                if (alive[k] && members[k].stemX < limit && (best < 0 || members[k].stemX > members[std::size_t(best)].stemX))
                    best = int(k);
            return best;
        };
        // Each pass starts at the rightmost live member and walks left. Members with equal stem x
        // cannot follow each other, so the rest wait for a later pass: stems at 40, 40 and 20 link
        // the first 40 to 20, and the second 40 is then left alone.
        for (int r = greatestBelow(std::numeric_limits<std::int64_t>::max()); r >= 0;
             r = greatestBelow(std::numeric_limits<std::int64_t>::max())) {
            while (r >= 0) {
                const int l = greatestBelow(members[std::size_t(r)].stemX);
                const Member& right = members[std::size_t(r)];
                // Links reach across one stave at most. When the gap is wider no link is made, but
                // the walk still goes on from the left member.
                if (l >= 0 && std::abs(members[std::size_t(l)].stave - right.stave) <= 1) {
                    const Member& left = members[std::size_t(l)];
                    TNoteData& rn = built.Stave(right.stave).objects[right.object].note;
                    TNoteData& ln = built.Stave(left.stave).objects[left.object].note;
                    rn.b_lf = std::uint8_t(left.object);
                    ln.b_rt = std::uint8_t(right.object);
                    // The flags record which way the beam crosses, one on each note. With the left
                    // note on stave 1 and the right on stave 2, the right note's b_bup and the
                    // left note's bodn are set.
                    const bool above = left.stave == right.stave - 1;
                    const bool below = left.stave == right.stave + 1;
                    rn.b_bup = above;
                    ln.bodn = above;
                    rn.b_bdn = below;
                    ln.boup = below;
                    // The left note is shorter than a quaver yet has a single beam to its right,
                    // so the right note is marked to show that just one beam joins them.
                    if (built.rightBeams[std::size_t(left.stave)][std::size_t(left.object)] == 1 && ln.d > durQuaver)
                        rn.singleb = 1;
                }
                // Retiring the right member is what lets both loops end, and resetting its stored
                // id marks the beam entry as used up.
                alive[std::size_t(r)] = false;
                built.beamIds[std::size_t(right.stave)][std::size_t(right.object)] = -1;
                r = l;
            }
        }
    }
}
