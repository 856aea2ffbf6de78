/*
 * Works out numbers from a score: note lengths and tuplet ratios, bar lengths, the bar count of a
 * multi-bar rest, tremolo marks, page image sizes and anchor points. Most functions only read the
 * stave's object slots, which count from 1 to nobj. The exceptions change what they are given:
 * UnifyChordNoteValues rewrites durations, SelectionLengthDivisible sorts the selection,
 * MultiRestBarCount stores a count and clears the objects that spelled it, and BuildStavePlayMarks
 * fills the marks that StaveChannelBit later reads. Several scans stop at the first object past an
 * x and so need the stave in x order.
 */
#include "model/measures.h"

#include "model/blocks.h"
#include "model/horizontal_measures.h"
#include "model/groups.h"
#include "model/musical_state.h"
#include "model/object_queries.h"
#include "model/object_kinds.h"
#include "model/selection.h"
#include "model/signature_widths.h"
#include "model/symbols.h"
#include "model/utilities.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// Indexed by duration code, each code lasting half as long as the one before, so a higher code is
// a shorter note. TicksToNoteValue works with half of these entries: there code 2 stands for 256.
constexpr std::array<int, DurationCount> kTicks = {2048, 1024, 512, 256, 128, 64, 32, 16};
// The same lengths at an eighth of the scale, used where only sums and divisibility matter.
constexpr std::array<int, DurationCount> kUnits = {256, 128, 64, 32, 16, 8, 4, 2};

// Guards the direct indexing that follows in its callers. It checks the slot range but not nobj,
// so a slot past the last object in use passes too.
bool ValidObject(const Score& score, int stave, int object)
{
    return stave >= 0 && stave <= MaxStaves && score.Staves[stave] && object >= 1
           && object < ObjectSlots;
}

// A rest is a note object with its rest flag set: IsNoteObject accepts it, IsPlainNote does not.
bool IsNoteObject(const TScoreObject& o) { return o.typ == otNote; }
bool IsPlainNote(const TScoreObject& o) { return o.typ == otNote && !o.note.rest; }

// The whole number a page text spells, ignoring surrounding blanks; -1 when
// it spells none.
long long TextNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return -1;
    long long value = 0;
    for (char c : text) {
        // A sign, a decimal point or a blank between digits makes the whole text no number.
        if (c < '0' || c > '9')
            return -1;
        // Capped after each digit, so a digit string of any length cannot overflow; ten digits or
        // a hundred both end at 1000000.
        value = std::min(value * 10 + (c - '0'), 1000000LL);
    }
    return value;
}

} // namespace

// ---------------------------------------------------------------------------
// Durations and ratios

int NoteValueTicks(int code)
{
    return code >= 0 && code < DurationCount ? kTicks[std::size_t(code)] : 0;
}

int NoteValueUnits(int code)
{
    return code >= 0 && code < DurationCount ? kUnits[std::size_t(code)] : 0;
}

double TupletRatio(std::uint16_t dm)
{
    // With nothing in the high byte there is no ratio to divide, and the factor is neutral.
    if (dm < 256)
        return 1.0;
    return double(TupletN(dm)) / double(TupletM(dm));
}

double NoteLength(const TNoteData& note)
{
    // An acciaccatura has one fixed length; its duration code, dots and tuplet are not looked at.
    if (note.nsize == AcciaccaturaSize)
        return 0.0625;
    double length = note.d < DurationCount ? NoteValueFactor[note.d] : 0.0;
    // More dots than the table knows take its last factor instead of reading past the end.
    length *= DotFactor[std::min<std::size_t>(note.dots, DotFactor.size() - 1)];
    // A tuplet shortens by n/m: three in the time of two has ratio 1.5, so a length of 1.0 becomes
    // about 0.667.
    if (TupletN(note.dm) != 0)
        length /= TupletRatio(note.dm);
    return length;
}

// Finds the longest note value that fits into count, then the tuplet that makes it exact, so that
// count = length * m / n. For 384 the value is code 2 (256), the common divisor 128, and the
// result n = 2, m = 3: 256 * 3 / 2 = 384. A count below 16 matches no entry in the loop and keeps
// code 7, of length 8.
NoteValueResult TicksToNoteValue(int count)
{
    NoteValueResult r;
    int code = 7;
    for (int c = 0; c < 7; ++c)
        if (count >= kTicks[std::size_t(c)] / 2) {
            code = c;
            break;
        }
    r.code = std::uint8_t(code);
    // A count of zero or less gives m = 0, a length of nothing, on code 7.
    if (count < 1) {
        r.n = 1;
        r.m = 0;
        return r;
    }
    int length = kTicks[std::size_t(code)] / 2;
    int g = std::gcd(count, length);
    r.n = length / g;
    r.m = count / g;
    return r;
}

std::string TupletText(std::uint16_t dm)
{
    int n = TupletN(dm);
    int m = TupletM(dm);
    if (n == 3 && m == 2)
        return "Triplets";
    if (n == 5 && m == 4)
        return "Quintuplets";
    if (n == 2 && m == 3)
        return "Duplets";
    return std::to_string(n) + " in the time of " + std::to_string(m);
}

// Tells whether the selected notes and rests form an unbroken run on one stave whose total length
// splits into k equal parts. The checks on the entries come first because the sorting and the slot
// lookups after them rely on valid indices.
bool SelectionLengthDivisible(const Score& score, EditSession& session, int k)
{
    // Entries count from 1, so the vector must hold one more element than SelectionCount.
    if (k <= 0 || session.SelectionCount < 2 || int(session.Selection.size()) <= session.SelectionCount)
        return false;
    const int stave = session.Selection[1].stave;
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return false;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= session.SelectionCount; ++i) {
        const TSelectionEntry& e = session.Selection[std::size_t(i)];
        if (e.stave != stave || e.object < 1 || e.object >= ObjectSlots
            || !IsNoteObject(s.objects[e.object]))
            return false;
    }
    // This reorders the caller's selection, and it stays reordered even when the answer is false.
    // Afterwards entry 1 is the leftmost, which x0 below depends on.
    SortSelectionByX(score, session);

    ByteSet selected;
    for (int i = 1; i <= session.SelectionCount; ++i)
        selected.set(session.Selection[std::size_t(i)].object);
    const int x0 = s.objects[session.Selection[1].object].x;
    // For each entry after the first, an unselected note of the same stem and size strictly
    // between x0 and that entry breaks the run. Notes of another stem or size belong to a
    // different line of music and do not count.
    for (int j = 2; j <= session.SelectionCount; ++j) {
        const TScoreObject& entry = s.objects[session.Selection[std::size_t(j)].object];
        bool havePrevious = false;
        int previousX = 0;
        for (int i = 1; i <= s.nobj && i <= MaxObjects; ++i) {
            const TScoreObject& o = s.objects[i];
            if (!IsNoteObject(o))
                continue;
            // A further note of a chord stands where the chord's first was tested.
            bool chordMember = havePrevious && o.x == previousX;
            havePrevious = true;
            previousX = o.x;
            if (chordMember || selected.test(std::size_t(i)))
                continue;
            if (o.note.s == entry.note.s && o.note.nsize == entry.note.nsize && o.x > x0
                && o.x < entry.x)
                return false;
        }
    }
    // Units come from the duration code alone, without dots or tuplets. Three notes of code 3 give
    // 96, which divides by 3; two give 64, which does not.
    int units = 0;
    for (int i = 1; i <= session.SelectionCount; ++i)
        units += NoteValueUnits(s.objects[session.Selection[std::size_t(i)].object].note.d);
    return units % k == 0;
}

// Gives the plain notes at x with this stem the highest duration code found among them, which is
// the shortest value: codes 2 and 3 both become 3. Rests and the other stem at the same x are left
// alone. Both loops stop at the first object past x, so the stave must be in x order.
void UnifyChordNoteValues(Score& score, int stave, int x, std::uint8_t stem)
{
    TStave& s = score.Stave(stave);
    const int last = std::min<int>(s.nobj, MaxObjects);
    std::uint8_t longestCode = 0;
    bool any = false;
    for (int i = 1; i <= last; ++i) {
        const TScoreObject& o = s.objects[i];
        if (o.x > x)
            break;
        if (o.x == x && IsPlainNote(o) && o.note.s == stem) {
            longestCode = std::max(longestCode, o.note.d);
            any = true;
        }
    }
    if (!any)
        return;
    for (int i = 1; i <= last; ++i) {
        TScoreObject& o = s.objects[i];
        if (o.x > x)
            break;
        if (o.x == x && IsPlainNote(o) && o.note.s == stem)
            o.note.d = longestCode;
    }
}

// Returns a position, not a distance: the x of the nearest following note or bar line on any stave
// of the system, or x itself when nothing follows.
int GapToNextNote(const Score& score, int x, int stave)
{
    StaveRange system = GetStaveGroup(score, stave);
    long long best = LLONG_MAX;
    for (int n = system.first; n <= system.last; ++n) {
        if (!score.Staves[n])
            continue;
        const TStave& s = score.Stave(n);
        for (int i = 1; i <= s.nobj && i <= MaxObjects; ++i) {
            const TScoreObject& o = s.objects[i];
            // A whole-bar rest stands in the middle of its bar (Tidy Tools
            // puts one there), and a grace note before the first beat takes
            // that beat's time: neither says where the bar begins.
            if (o.x <= x || (o.typ != otNote && o.typ != otBarline)
                || (o.typ == otNote && (IsFullBarRest(score, o.note) || IsGraceNote(s, i))))
                continue;
            // A bar line stands for the note just before it; one nearer
            // than that (the close of a narrow bar) for one halfway to it.
            const int candidate = o.typ == otNote ? o.x : std::max(o.x - 10, x + (o.x - x + 1) / 2);
            // Seen from x = 100, a bar line at 130 counts as 120 and one at 106 as 103. The first
            // match ends this stave's scan, as later objects in x order cannot be nearer.
            best = std::min<long long>(best, candidate - x);
            break;
        }
    }
    return best == LLONG_MAX ? x : int(x + best);
}

std::uint32_t TimeSigAtStaveStart(Score& score, int stave)
{
    // The x lies at the far left end of the int range, before any ordinary object position.
    return TimeSigInForceAt(score, stave, -2147483647);
}

// ---------------------------------------------------------------------------
// Bars

std::uint32_t MakeTimeSig(int numerator, int denominator)
{
    // Numerator in the low byte, denominator in the next: 6/8 packs to 0x0806. The top byte stays
    // 0, which BarQuarters needs in order to read the two numbers.
    return std::uint32_t(numerator & 0xFF) | std::uint32_t(denominator & 0xFF) << 8;
}

bool EmptyBarLastsABar(int barlineType)
{
    return barlineType == blNormal || barlineType == blDouble || barlineType == blFinal || barlineType == blDotted
        || barlineType == blDoubleDotted || barlineType == blHalf;
}

double BarQuarters(std::uint32_t packed)
{
    // Anything in the top byte makes the bar four quarters long, whatever the lower bytes hold.
    if ((packed >> 24) != 0)
        return 4.0;
    int numerator = int(packed & 0xFF);
    int denominator = int((packed >> 8) & 0xFF);
    // Keeps the division defined for a signature without a denominator.
    if (denominator == 0)
        denominator = 1;
    // 6/8 gives 6 * 4 / 8 = 3 quarters.
    return numerator * 4.0 / denominator;
}

// Must cover the same codes as GlyphDigitValue, which answers 0 both for a zero glyph and for a
// code that is no digit. Callers therefore ask here first.
bool IsDigitGlyph(std::uint8_t code)
{
    return (code >= 8 && code <= 18) || (code >= 169 && code <= 178)
           || (code >= 181 && code <= 199) || (code >= 244 && code <= 253);
}

int GlyphDigitValue(std::uint8_t code)
{
    if (code >= 8 && code <= 17)
        return code - 8;
    // A single glyph that is worth 16, unlike the one-digit glyphs around it.
    if (code == 18)
        return 16;
    if (code >= 169 && code <= 178)
        return code - 169;
    // This run has no zero, so its first code, 181, is already 1.
    if (code >= 181 && code <= 189)
        return code - 180;
    if (code >= 190 && code <= 199)
        return code - 190;
    if (code >= 244 && code <= 253)
        return code - 244;
    return 0;
}

namespace {

// The count the digit glyphs and number texts just above multi-bar rest
// `object` spell (0 when none does), and which objects spell it.
long long CountOverMultiRest(const TStave& s, int object, ByteSet* read)
{
    // The search window reaches one rest width to either side of the rest and from the stave's sy
    // up to six gaps above it.
    const TScoreObject& rest = s.objects[object];
    const int w = SymbolWidth(SymMultiBarRest);
    const int x0 = rest.x;
    const std::int32_t bottom = s.sy;
    const std::int32_t top = bottom - 6 * StaveGapTable[0];
    long long count = 0;
    // Objects are in x order after packing, so the candidates run left to
    // right and form the count's decimal digits in that order.
    for (int i = 1; i <= s.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = s.objects[i];
        if (i == object || o.x < x0 - w || o.x >= x0 + w || o.y < top || o.y > bottom)
            continue;
        long long value;
        if (o.typ == otSymbolRow && IsDigitGlyph(o.sy))
            value = GlyphDigitValue(o.sy);
        else if (o.typ == otPageText && !(o.piece.tatt >> tfContinuation & 1))
            value = TextNumber(o.piece.text.view());
        else
            continue;
        // A text that is not a number is the user's own (a "tacet", say): it
        // is no digit of the count and stays.
        if (value < 0)
            continue;
        // Each piece found moves the earlier ones up a decimal place, so glyphs 1 and 2 give 12.
        // The cap lets the result fit the 16-bit field in which MultiRestBarCount stores it.
        count = std::min(count * 10 + value, 65535LL);
        if (read)
            read->set(std::size_t(i));
    }
    return count;
}

} // namespace

// The first call reads the count from the objects above the rest, clears those objects and stores
// the number in the rest; later calls return the stored number. Use ShownMultiRestBarCount where
// the score must stay unchanged.
int MultiRestBarCount(Score& score, int stave, int object)
{
    TStave& s = score.Stave(stave);
    TScoreObject& rest = s.objects[object];
    if (rest.row.spare != 0)
        return rest.row.spare;
    ByteSet read;
    long long count = CountOverMultiRest(s, object, &read);
    // Clearing waits until the whole count has been read, since it destroys the digits.
    for (int i = 1; i <= s.nobj && i <= MaxObjects; ++i)
        if (read.test(std::size_t(i)))
            ClearObject(s.objects[i]);
    // Zero in spare means "not yet read", so a rest without digits is stored as 1 and is not
    // searched again.
    if (count == 0)
        count = 1;
    rest.row.spare = std::uint16_t(count);
    return int(count);
}

// Gives the same number as MultiRestBarCount but stores and clears nothing, so until the count is
// stored each call searches anew.
int ShownMultiRestBarCount(const Score& score, int stave, int object)
{
    const TStave& s = score.Stave(stave);
    if (s.objects[object].row.spare != 0)
        return s.objects[object].row.spare;
    return int(std::max(CountOverMultiRest(s, object, nullptr), 1LL));
}

void CacheMultiRestCounts(Score& score, int stave)
{
    TStave* s = stave >= 0 && stave <= score.NStaves ? score.Staves[stave].get() : nullptr;
    if (!s)
        return;
    for (int i = 1; i <= std::min<int>(s->nobj, MaxObjects); ++i)
        if (s->objects[i].typ == otSymbolRow && s->objects[i].sy == SymMultiBarRest)
            MultiRestBarCount(score, stave, i);
}

// ---------------------------------------------------------------------------
// Objects

int CurveLastPoint(const Score& score, int stave, int object)
{
    // 0 is no valid slot, so it can report both a bad index and an object that is not a curve.
    if (!ValidObject(score, stave, object))
        return 0;
    const TStave& s = score.Stave(stave);
    if (s.objects[object].typ != otCurve)
        return 0;
    int point = object;
    // A damaged chain may loop: no chain has more points than the stave has slots.
    for (int steps = 0; steps < ObjectSlots; ++steps) {
        // Follows the c_lf links until one is empty or out of range; a curve without such a link
        // is its own last point.
        int previous = s.objects[point].curve.c_lf;
        if (previous == 0 || previous >= ObjectSlots)
            break;
        point = previous;
    }
    return point;
}

int VoltaBracketX(const Score& score, int stave, int object)
{
    if (!ValidObject(score, stave, object))
        return -1;
    return VoltaBracketX(score.Stave(stave).objects[object]);
}

// Recognises a volta bracket by its shape: a line without arrow, level to within one unit, at
// least 10 long, with a leg at its left end. The result is the x of that left end, or -1 for any
// other object.
int VoltaBracketX(const TScoreObject& o)
{
    if (o.typ != otLine)
        return -1;
    const TLineData& l = o.line;
    if (l.arrowtype != 0 || std::abs(l.rely) > 1 || std::abs(l.relx) < 10 || l.legdir != 1
        || l.ltyp != 0)
        return -1;
    // The left end depends on the drawing direction. A line drawn rightwards starts there and
    // needs bit value 2 in wend; one drawn leftwards ends there and needs 4. With x = 200 and relx
    // = -60 the result is 140.
    if ((l.relx > 0 && !(l.wend & 2)) || (l.relx < 0 && !(l.wend & 4)))
        return -1;
    return l.relx > 0 ? o.x : o.x + l.relx;
}

// Asked of the left note of a beamed pair, it returns the btrem of the note at the other end of
// its right beam link. That partner must be beamed back and have tremolo bars, else the result is
// 0.
std::uint8_t BeamedTremoloBars(const Score& score, int stave, int note)
{
    if (!ValidObject(score, stave, note))
        return 0;
    const TScoreObject& o = score.Stave(stave).objects[note];
    if (!IsPlainNote(o) || o.note.b_rt == 0)
        return 0;
    // A cross-stave beam keeps its partner's index in the neighbouring stave's slots, so the stave
    // has to be settled before b_rt is looked up. Going above the first or below the last stave is
    // caught by ValidObject.
    int partnerStave = stave;
    if (o.note.boup)
        partnerStave = stave - 1;
    else if (o.note.bodn)
        partnerStave = stave + 1;
    if (!ValidObject(score, partnerStave, o.note.b_rt))
        return 0;
    const TScoreObject& p = score.Stave(partnerStave).objects[o.note.b_rt];
    if (IsPlainNote(p) && p.note.b_lf != 0 && p.note.tbars != 0)
        return p.note.btrem;
    return 0;
}

std::uint8_t NoteTremoloValue(const Score& score, int stave, int note)
{
    if (!ValidObject(score, stave, note))
        return 0;
    const TScoreObject& o = score.Stave(stave).objects[note];
    return IsPlainNote(o) && o.note.tbars != 0 ? o.note.strem : 0;
}

// True only for a real change of length: 3 in 2 qualifies, while 4 in 4 or a pair with a zero does
// not.
bool TwoValuesDiffer(const TNoteData& note)
{
    int n = TupletN(note.dm);
    int m = TupletM(note.dm);
    return n != 0 && m != 0 && n != m;
}

bool StaveChannelBit(const Score& score, int stave, int k)
{
    // The marks are those of the last BuildStavePlayMarks and go by object index, so they are
    // stale once objects are added, removed or reordered. A negative k must be refused before the
    // cast, which would turn it into a huge index.
    return k >= 0 && score.Stave(stave).playMarks.test(std::size_t(k));
}

void BuildStavePlayMarks(Score& score, int stave)
{
    TStave& s = score.Stave(stave);
    // Cleared before the early return below, so a stave without closing tremolo notes ends with no
    // marks.
    s.playMarks.clear();
    const int count = std::min<int>(s.nobj, MaxObjects);
    // A chord is every non-rest note at one x: the x of the closing notes
    // first, then every note at one of them, so that no note scans the whole
    // stave and the objects need not be in x order.
    std::vector<int> closing;
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = s.objects[i];
        // The same three conditions under which BeamedTremoloBars gets a non-zero value from a
        // partner.
        if (IsPlainNote(o) && o.note.b_lf != 0 && o.note.tbars != 0 && o.note.btrem != 0)
            closing.push_back(o.x);
    }
    if (closing.empty())
        return;
    // The binary search needs sorted values; an x listed twice for two notes of a chord does no
    // harm.
    std::sort(closing.begin(), closing.end());
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = s.objects[i];
        if (IsPlainNote(o) && std::binary_search(closing.begin(), closing.end(), int(o.x)))
            s.playMarks.set(std::size_t(i));
    }
}

// ---------------------------------------------------------------------------
// Units and page

std::int8_t WrapStep7(int count, int step)
{
    // A step past either end lands on the opposite end, however large it is: 7 + 1 and 6 + 3 both
    // give -7, and -7 - 1 gives 7.
    int r = count + step;
    if (r > 7)
        r = -7;
    else if (r < -7)
        r = 7;
    return std::int8_t(r);
}

double UsableWidthInches(const TPageRecord& page)
{
    return page.width - page.leftMargin - page.rightMargin - page.gutter;
}

double UsableHeightInches(const TPageRecord& page)
{
    return page.height - page.topMargin - page.bottomMargin - page.headerMargin - page.footerMargin;
}

std::int64_t UsableWidthPixels(const Score& score, const TPageRecord& page, double staveSize)
{
    if (staveSize <= 0)
        return 0;
    // Four stave gaps make the stave's height, so dividing them by its size in inches gives pixels
    // per inch. Margins wider than the page give a negative width, which is not clamped here.
    return RoundHalfEven(UsableWidthInches(page) * (4.0 * StaveGap(score, 0) / staveSize));
}

TPageImageSize PageImageSizeFor(const TPageRecord& page, double staveSize, int colourBits)
{
    TPageImageSize size;
    // Written as a negation so that a NaN size is refused as well as zero and negative ones; the
    // default size is returned.
    if (!(staveSize > 0))
        return size;
    const double scale = 4.0 * StaveGapTable[0] / staveSize;
    // A side beyond the int range cannot be a bitmap anyway.
    auto side = [](double inches, double pixelsPerInch) {
        const double px = inches * pixelsPerInch;
        // The negated test also catches NaN. Checking before the conversion matters, since casting
        // an out-of-range double to int is undefined.
        if (!(px < 2147483647.0))
            return 2147483647;
        return px <= 0 ? 0 : int(RoundHalfEven(px));
    };
    size.width = side(UsableWidthInches(page), scale);
    size.height = side(UsableHeightInches(page), scale);
    // The product is formed in 64 bits because two int sides can exceed 32. At 1000 by 800 and 24
    // bits it is 2,400,000 bytes; no padding of rows is added.
    if (size.width > 0 && size.height > 0)
        size.bytes = std::int64_t(size.width) * std::int64_t(size.height) * colourBits / 8;
    return size;
}

double PageBitmapScale(const TPageRecord& page, int colourDepthBits)
{
    double width = page.width - page.leftMargin - page.rightMargin - page.gutter;
    double height = page.height - page.topMargin - page.bottomMargin - page.footerMargin
                    - page.headerMargin;
    double area = double(colourDepthBits) * width * height / 131072.0;
    // The root makes the result grow with the side, not the area: 8 by 8 inches at 32 bits gives
    // sqrt(2048 / 131072) = 0.125, and 16 by 16 gives 0.25. Width and height are tested separately
    // because two negative sides would multiply to a positive area.
    return width > 0 && height > 0 && area > 0 ? std::sqrt(area) : 0.0;
}

// ---------------------------------------------------------------------------
// Anchor points

void ObjectAnchorPoint(Score& score, int stave, int object, Point& point)
{
    // On a bad index point keeps the caller's value, so it should be set beforehand.
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave] || object < 1 || object > MaxObjects)
        return;
    const TScoreObject& o = score.Stave(stave).objects[object];
    // A kind of object may supply its own anchor function; those without one are anchored at their
    // stored position.
    if (const auto anchor = ObjectKind(o.typ).anchorPoint)
        anchor(score, stave, object, o, point);
    else
        point = {o.x, o.y};
}
