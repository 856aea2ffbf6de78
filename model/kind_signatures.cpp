#include "model/kind_families.h"

#include "model/groups.h"
#include "model/hit_tests.h"
#include "model/horizontal_measures.h"
#include "model/lookups.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/signature_widths.h"
#include "model/symbols.h"

#include <algorithm>
#include <cstdlib>

// Clefs, key signatures, time signatures and the common-time sign.

namespace {

bool SameClef(const TScoreObject& a, const TScoreObject& b)
{
    // Equality is decided on the packed word, not field by field, so it sees just what
    // PackedDataWord puts there.
    return SameTimeSig(PackedDataWord(a), PackedDataWord(b));
}

bool SameTimesig(const TScoreObject& a, const TScoreObject& b)
{
    return SameTimeSigOrKind(PackedDataWord(a), PackedDataWord(b));
}

// These codes index the symbol metrics and SymbolOffsets, so changing one changes which glyph is
// measured. The normal digits start at 8, which puts the four at 12 and the nine at 17.
constexpr std::uint8_t SymGClef = 3;
constexpr std::uint8_t SymDigitFour = 12;
constexpr std::uint8_t SymTimeDigit = 16;
constexpr std::uint8_t SymDigitNine = 17;
constexpr std::uint8_t SymCommonTime = 19;
constexpr std::uint8_t SymCutTime = 20;
constexpr std::uint8_t SymSharp = 46;
constexpr std::uint8_t SymCommonTimeSmall = 238;

const SymbolBox& Box(std::uint8_t code)
{
    return LayoutSymbolMetrics(code);
}

// ---------------------------------------------------------------------------
// Clefs

// The glyph that stands for a clef in the edge rules: the small clefs
// measure as the G clef.
std::uint8_t ClefEdgeGlyph(const TScoreObject& o)
{
    const std::uint8_t code = ClefCode(o.clef);
    // Codes 4 to 7 are the small clefs: code 5, for example, gets the edges of glyph 3. Only the
    // two edge functions use this substitute; columns and rigid span measure the clef's own glyph.
    return code >= 4 && code <= 7 ? SymGClef : code;
}

int ClefLeftEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return o.x + Box(ClefEdgeGlyph(o)).left - 20;
}

int ClefRightEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return o.x + Box(ClefEdgeGlyph(o)).right - 20;
}

void MarkClefColumns(Score&, int, int, const TScoreObject& o, bool, std::vector<std::uint8_t>& columns)
{
    // The offset here is 21 where the edges use 20, and MarkClipped takes the place of
    // MarkColumns.
    const SymbolBox& b = Box(ClefCode(o.clef));
    MarkClipped(o.x + b.left - 21, o.x + b.right - 21, columns);
}

TColumnSpan ClefRigidSpan(Score&, int, int, const TScoreObject& o)
{
    const SymbolBox& box = SymbolMetrics(ClefCode(o.clef));
    return {o.x + box.left, o.x + box.right};
}

// ---------------------------------------------------------------------------
// Key signatures

int KeysigLeftEdge(Score&, int, int, const TScoreObject& o, bool)
{
    // The sharp's box gives the left edge for flat keys too, and for a key with no accidentals.
    return o.x + Box(SymSharp).left - 20;
}

int KeysigRightEdge(Score& score, int s, int i, const TScoreObject& o, bool useX)
{
    // The width is added to the left edge, so a change to the left edge moves the right one with
    // it. useX has to be passed on for both to be measured in the same way.
    return KeySigWidth(score, s, i, PackedKey(o.keysig)) + ObjectLeftEdge(score, s, i, useX);
}

void MarkKeysigColumns(Score& score, int s, int i, const TScoreObject& o, bool, std::vector<std::uint8_t>& columns)
{
    // At x 100 a key 24 wide marks columns from 110 to 139.
    MarkColumns(o.x + 10, o.x + KeySigWidth(score, s, i, PackedKey(o.keysig)) + 15, columns);
}

TColumnSpan KeysigRigidSpan(Score&, int, int, const TScoreObject& o)
{
    // Flats are counted at the width of a sharp, so ks -3 and 3 span the same; ks 0 gives an empty
    // span at x. The cast makes the product and the sum 64-bit, which keeps them from overflowing
    // an int.
    return {o.x, o.x + static_cast<long long>(std::abs(o.keysig.ks)) * SymbolWidth(SymSharp)};
}

// Halves are truncated towards zero.
void KeysigAnchor(Score&, int, int, const TScoreObject& o, Point& point)
{
    // This is the left side used by KeysigHitRects plus half the key's width, so the anchor lies
    // in the middle of the hit rectangle horizontally. Change the two together.
    point = {o.x - 20 + KeySignatureWidth(PackedKey(o.keysig)) / 2 + SymbolMetrics(SymSharp).left
                 + SymbolOffsets[SymSharp].x,
             o.y};
}

// The sharps of a long key reach above the stave, seven flats below it.
void WidenByKeysig(const Score&, TExtents& e, const TStave& stave, int i, int gap)
{
    const TScoreObject& o = stave.objects[i];
    // The test takes either sign, so three flats raise the top as well. With a gap of 7 the reach
    // is 35 / 2, truncated to 17, plus the glyph's own top. Passing e.maxy back leaves the lower
    // bound alone.
    if (std::abs(o.keysig.ks) > 2)
        e.Widen(o.y - (5 * gap) / 2 + SymbolMetrics(SymSharp).top, e.maxy);
    if (o.keysig.ks == -7)
        e.Widen(e.miny, o.y + (5 * gap) / 2 + SymbolMetrics(44).bottom);
}

void KeysigHitRects(Score& score, int s, int, TScoreObject& o, int, ObjectHitRects& rects)
{
    const int g = DoubleStaveGap(score, s);
    const int left = o.x - 20 + SymbolMetrics(SymSharp).left + SymbolOffsets[SymSharp].x;
    SetHitRect(rects, Rect{left, o.y - g, left + KeySignatureWidth(PackedKey(o.keysig)), score.Stave(s).sy + g});
}

// A key signature left of x 7 lies in the margin.
bool KeysigOffPaper(Score&, int, int, const TScoreObject& o, long long w, long long h)
{
    const long long x = o.x, y = o.y;
    // The limits themselves are still on the paper: x 7, x equal to w, y 0 and y equal to h all
    // return false.
    return x > w || x < 7 || y < 0 || y > h;
}

// ---------------------------------------------------------------------------
// Time signatures

int TimesigLeftEdge(Score&, int, int, const TScoreObject& o, bool)
{
    // The digit four stands for all time signatures here, whatever their figures or spec, so both
    // edges depend on x alone.
    return o.x + Box(SymDigitFour).left - 17;
}

int TimesigRightEdge(Score&, int, int, const TScoreObject& o, bool)
{
    return o.x + Box(SymDigitFour).right - 15;
}

// Forms beyond cut time measure as digits.
void MarkTimesigColumns(Score&, int, int, const TScoreObject& o, bool, std::vector<std::uint8_t>& columns)
{
    const int form = o.timesig.spec;
    // A spec of 0 also falls through to the digit nine, and all but forms 1 and 2 are shifted
    // right by 5.
    const std::uint8_t glyph = form == 1 ? SymCommonTime : form == 2 ? SymCutTime : SymDigitNine;
    const int shift = form == 1 || form == 2 ? 0 : 5;
    const SymbolBox& b = Box(glyph);
    const int offset = SymbolOffsets[glyph].x;
    MarkColumns(o.x + b.left + offset + shift, o.x + b.right + offset + shift, columns);
}

void TimesigHitRects(Score& score, int s, int, TScoreObject& o, int, ObjectHitRects& rects)
{
    const int g = DoubleStaveGap(score, s);
    // The half is truncated: a digit 15 wide gives 7 on either side of x, 14 in all.
    const int half = SymbolWidth(SymTimeDigit) / 2;
    SetHitRect(rects, Rect{o.x - half, o.y - g, o.x + half, o.y + g});
}

void CommonTimeHitRects(Score& score, int s, int, TScoreObject& o, int, ObjectHitRects& rects)
{
    const int g = DoubleStaveGap(score, s);
    // A stave with a nonzero size takes the small glyph. Left side and width must come from the
    // same code, or the rectangle would not fit the sign.
    const std::uint8_t code = score.Stave(s).size != 0 ? SymCommonTimeSmall : SymCommonTime;
    const int left = o.x - 20 + SymbolMetrics(code).left;
    SetHitRect(rects, Rect{left, o.y - g, left + SymbolWidth(code), o.y + g});
}

// ---------------------------------------------------------------------------
// Editing

void ToggleClefSize(Score&, int, int, TScoreObject& o)
{
    // The toggle must come first: ClefCode works from the clef's fields, and sy keeps the
    // resulting glyph code. Any other edit of those fields needs sy set again in the same way.
    ToggleByte(o.clef.csize);
    o.sy = ClefCode(o.clef);
}

// The keyboard entry's step after a clef, by its size; percussion and "none"
// clefs step as other symbols.
bool ClefEntryStep(const TScoreObject& o, int, int, int& width)
{
    const std::uint8_t code = ClefCode(o.clef);
    // Returning false leaves width untouched, so the caller must not read it then.
    if (code > 7)
        return false;
    width = code <= 3 ? 24 : 20;
    return true;
}

// Eight pixels a sharp or flat and a margin that grows with the spacing.
bool KeysigEntryStep(const TScoreObject& o, int, int level, int& width)
{
    static constexpr int keyMargin[5] = {8, 11, 14, 17, 21};
    // Three flats at level 2 step 8 * 3 + 11 = 35. The clamp keeps the index inside the table:
    // level 0 counts as 1 and level 9 as 5. A key without accidentals still steps by the margin.
    width = 8 * std::abs(int(o.keysig.ks)) + keyMargin[std::clamp(level, 1, 5) - 1];
    return true;
}

using namespace record_pairs;
using K = FieldKind;

const RecordPair ClefPairs[] = {
    Word("clef", PairForm::Clef, OBJECT_FIELD(clef.clef)),
    Num("csize", K::U8, OBJECT_FIELD(clef.csize)),
    Flag("8up", OBJECT_FIELD(clef.oct8up)),
    Flag("8dn", OBJECT_FIELD(clef.oct8dn)),
};

// ks is signed, negative for flats, and is written even when 0, so a key without accidentals stays
// explicit in the record.
const RecordPair KeysigPairs[] = {
    Always("ks", K::S8, OBJECT_FIELD(keysig.ks)),
    Flag("nat", OBJECT_FIELD(keysig.nat)),
};

const RecordPair TimesigPairs[] = {
    Always("top", K::U8, OBJECT_FIELD(timesig.top)),
    Always("bot", K::U8, OBJECT_FIELD(timesig.bot)),
    Flag("1fig", OBJECT_FIELD(timesig.onefig)),
    Num("spec", K::U8, OBJECT_FIELD(timesig.spec)),
};
std::uint8_t ClefGlyph(const TScoreObject& object) { return ClefCode(object.clef); }

} // namespace

// Both feedback forms are Glyph, and feedbackGlyph supplies the clef's own code for them, small
// clefs included. Unlike key and time signatures, a clef is not marked copiedToSystem.
const TObjectKind ClefKind = {
    .type = otClef,
    .name = "Clef",
    .keyword = "clef",
    .pairs = ClefPairs,
    .compactBytes = 4,
    .olderForm = TOlderFormId::Clef,
    .sameData = SameClef,
    .hitRects = GlyphHitRects,
    .selectedByRect = true,
    .offPaper = OffPageImage,
    .leftEdge = ClefLeftEdge,
    .rightEdge = ClefRightEdge,
    .markColumns = MarkClefColumns,
    .rigidSpan = ClefRigidSpan,
    .entryStep = ClefEntryStep,
    .widenExtents = WidenByOwnGlyph,
    .musical = true,
    .fillsBar = true,
    .openingSignature = true,
    .toggleSize = ToggleClefSize,
    .setAttribute = SetOwnAttribute,
    .visibilityOnly = true,
    .groupDrag = TGroupDrag::SystemColumn,
    .drawer = TDrawerId::Clef,
    .ghostForm = TFeedbackForm::Glyph,
    .movingForm = TFeedbackForm::Glyph,
    .feedbackGlyph = ClefGlyph,
    .dialog = TKindDialogId::Clef,
    .guideTopic = 5000,
};

// The hooks for edges, columns and anchor are the key's own because its width depends on ks; no
// single glyph could give it.
const TObjectKind KeysigKind = {
    .type = otKeysig,
    .name = "Keysig",
    .keyword = "ks",
    .pairs = KeysigPairs,
    .compactBytes = 3,
    .olderForm = TOlderFormId::Keysig,
    .sameData = SameKeySig,
    .hitRects = KeysigHitRects,
    .selectedByRect = true,
    .offPaper = KeysigOffPaper,
    .leftEdge = KeysigLeftEdge,
    .rightEdge = KeysigRightEdge,
    .markColumns = MarkKeysigColumns,
    .rigidSpan = KeysigRigidSpan,
    .entryStep = KeysigEntryStep,
    .anchorPoint = KeysigAnchor,
    .widenExtents = WidenByKeysig,
    .musical = true,
    .fillsBar = true,
    .openingSignature = true,
    .setAttribute = SetOwnAttribute,
    .visibilityOnly = true,
    .groupDrag = TGroupDrag::SystemColumn,
    .drawer = TDrawerId::Keysig,
    .ghostForm = TFeedbackForm::Drawer,
    .movingForm = TFeedbackForm::Drawer,
    .dialog = TKindDialogId::Keysig,
    .copiedToSystem = true,
    .transposes = TTransposeRole::Key,
    .guideTopic = 9000,
};

// No rigidSpan, entryStep or widenExtents is set here, so time signatures get the defaults of
// TObjectKind for these.
const TObjectKind TimesigKind = {
    .type = otTimesig,
    .name = "Timesig",
    .keyword = "ts",
    .pairs = TimesigPairs,
    .compactBytes = 4,
    .olderForm = TOlderFormId::Timesig,
    .sameData = SameTimesig,
    .hitRects = TimesigHitRects,
    .selectedByRect = true,
    .offPaper = OffPageImage,
    .leftEdge = TimesigLeftEdge,
    .rightEdge = TimesigRightEdge,
    .markColumns = MarkTimesigColumns,
    .musical = true,
    .fillsBar = true,
    .openingSignature = true,
    .timeSignature = true,
    .setAttribute = SetOwnAttribute,
    .visibilityOnly = true,
    .groupDrag = TGroupDrag::SystemColumn,
    .drawer = TDrawerId::Timesig,
    .ghostForm = TFeedbackForm::Drawer,
    .movingForm = TFeedbackForm::Glyph,
    .dialog = TKindDialogId::Timesig,
    .toolChoice = TToolChoiceId::Timesig,
    .copiedToSystem = true,
    .guideTopic = 10000,
};

// The sign has no pairs of its own, and its glyph follows from the stave's size. It counts as a
// time signature but, unlike Timesig, sets neither openingSignature nor fillsBar.
const TObjectKind CommonTimeKind = {
    .type = otCommonTime,
    .name = "CommonTime",
    .keyword = "ctime",
    .compactBytes = 1,
    .olderForm = TOlderFormId::CommonTime,
    .hitRects = CommonTimeHitRects,
    .selectedByRect = true,
    .musical = true,
    .timeSignature = true,
    .drawer = TDrawerId::CommonTime,
    .ghostForm = TFeedbackForm::Drawer,
    .movingForm = TFeedbackForm::Drawer,
    .toolChoice = TToolChoiceId::TimeSymbol,
    .copiedToSystem = true,
    .guideTopic = 10000,
};
