#include "model/kind_families.h"

#include "model/fonts.h"
#include "model/help.h"
#include "model/hit_tests.h"
#include "model/horizontal_measures.h"
#include "model/measures.h"
#include "model/object_queries.h"
#include "model/primitives.h"
#include "model/services.h"
#include "model/tempo.h"
#include "model/tempo_marks.h"
#include "model/text_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Texts: the page texts, header and footer texts and full texts that chain
// their pieces, stave names, tempo marks and the old text type.

namespace {

constexpr std::uint8_t ContinuationBit = 1u << tfContinuation;

TTextBytes PieceBytes(TScoreObject& o)
{
    return {&o.piece.tatt, &o.piece.link, &o.piece.font};
}

TTextBytes FulltextBytes(TScoreObject& o)
{
    return {&o.fulltext.fatt, &o.fulltext.flink, &o.fulltext.ffnt};
}

// A text every part needs: the number of a first- or second-time bar, a
// tempo word, the words of a repeat (given their role, or read as such), a
// boxed rehearsal letter. A continuation piece goes with its head.
bool TextSharedByParts(std::uint8_t flags, const TScoreObject& o, std::string_view text)
{
    if (flags & ContinuationBit)
        return false;
    if (flags & (1u << tfBoxed))
        return true;
    if (o.role == trRepeatNum || o.role == trMusicFlow || o.role == trTempoWord)
        return true;
    return TempoOfWord(std::string(text)) > 0 || IsRepeatDirection(text);
}

bool PieceSharedByParts(const TScoreObject& o) { return TextSharedByParts(o.piece.tatt, o, o.piece.text.view()); }
bool FulltextSharedByParts(const TScoreObject& o)
{
    return TextSharedByParts(o.fulltext.fatt, o, o.fulltext.fstr.view());
}
// A tempo mark acts only on the top stave of its system.
bool TempoSharedByParts(const TScoreObject&) { return true; }

std::string_view PieceText(const TScoreObject& o) { return o.piece.text.view(); }
void SetPieceText(TScoreObject& o, std::string_view text) { o.piece.text = text; }
std::string_view FulltextText(const TScoreObject& o) { return o.fulltext.fstr.view(); }
void SetFulltextText(TScoreObject& o, std::string_view text) { o.fulltext.fstr = text; }

void RepairPieceLink(Score&, int, TStave& st, int i, int count)
{
    TScoreObject& o = st.objects[i];
    const int link = o.piece.link;
    if (link == 0)
        return;
    if (link > count || link == i || st.objects[link].typ != o.typ) {
        // Out of the stave, a loop of one, or a piece of another kind.
        o.piece.link = 0;
        return;
    }
    if (o.piece.text.len < o.piece.text.capacity()) {
        // Only a full piece continues.
        st.objects[link].typ = otNothing;
        o.piece.link = 0;
    }
}

void RepairFulltextLink(Score&, int, TStave& st, int i, int count)
{
    TScoreObject& o = st.objects[i];
    if (o.fulltext.flink > count || o.fulltext.flink == i)
        o.fulltext.flink = 0;
}

// A continuation piece carries no place of its own.
void SyncTextFlags(TScoreObject& o, std::uint8_t& flags, std::int32_t staveY)
{
    SyncBit(flags, tfGlobal, o.gaset, oaGlobal);
    SyncBit(flags, tfImmobile, o.gaset, oaImmobile);
    SyncBit(flags, tfTransposable, o.gaset, oaTransposable);
    if (flags & ContinuationBit) {
        o.x = 0;
        o.y = staveY;
    }
}

void SyncPageTextFlags(TStave& st, TScoreObject& o)
{
    SyncTextFlags(o, o.piece.tatt, st.sy);
}

void SyncFulltextFlags(TStave& st, TScoreObject& o)
{
    SyncTextFlags(o, o.fulltext.fatt, st.sy);
}

void RenumberPieceLink(TScoreObject& o, const std::uint8_t* map)
{
    o.piece.link = map[o.piece.link];
}

void RenumberFulltextLink(TScoreObject& o, const std::uint8_t* map)
{
    o.fulltext.flink = map[o.fulltext.flink];
}

// Continuation pieces are reached through their chain's head only.
int ChainedTextDistance(const Score&, const EditSession&, const Point& point, const TScoreObject& o)
{
    return IsUnselectableText(o) ? FarDistance : ManhattanDistance(point, o.x, o.y);
}

// ---------------------------------------------------------------------------
// Deleting and copying

// The pieces that follow a text go with it; the walk stops at a piece of
// another kind and at a piece met before.
void DeleteTextPieces(Score& score, int s, int i)
{
    TStave& st = *score.Staves[s];
    const std::uint8_t type = st.objects[i].typ;
    ByteSet met;
    met.set(std::size_t(i));
    int next = *TextBytesOf(st.objects[i]).link;
    while (TScoreObject* piece = ObjectAt(score, s, next)) {
        if (piece->typ != type || met.test(std::size_t(next)))
            break;
        met.set(std::size_t(next));
        next = *TextBytesOf(*piece).link;
        std::memset(static_cast<void*>(piece), 0, sizeof *piece);
        piece->typ = otNothing;
    }
}

void CopyTextLink(TScoreObject& o, const std::uint8_t* map)
{
    std::uint8_t& link = *TextBytesOf(o).link;
    if (link != 0)
        link = map[link];
}

// ---------------------------------------------------------------------------
// Measures

int TextRightEdge(Score& score, int s, int i, const TScoreObject& o, bool)
{
    return o.x + TextObjectWidth(score, s, i);
}

// A text takes part in spacing with its start only.
void MarkTextColumns(Score& score, int s, int i, const TScoreObject& o, bool, std::vector<std::uint8_t>& columns)
{
    if (IsSpacedText(score, s, i))
        MarkClipped(o.x, o.x, columns);
}

std::int16_t PieceMelisma(const TScoreObject& o)
{
    return o.piece.emel;
}

void SetPieceMelisma(TScoreObject& o, std::int16_t length)
{
    o.piece.emel = length;
}

std::int16_t FulltextMelisma(const TScoreObject& o)
{
    return o.fulltext.fmel;
}

void SetFulltextMelisma(TScoreObject& o, std::int16_t length)
{
    o.fulltext.fmel = length;
}

// By its melisma handle (part 2) the pointer lengthens or shortens the
// melisma line, never below nothing; by the text itself it moves the text,
// along x only while Shift is held.
void PointerDragMelismaText(TScoreObject& o, const TPointerDrag& d, std::int16_t (*length)(const TScoreObject&),
                            void (*setLength)(TScoreObject&, std::int16_t))
{
    if (d.part == 2) {
        setLength(o, ClampShort(std::max(0, length(o) + d.dx)));
        return;
    }
    o.x = ClampShort(o.x + d.dx);
    o.y = d.shift ? d.start.y : o.y + d.dy;
}

void PointerDragPageText(TScoreObject& o, const TPointerDrag& d)
{
    PointerDragMelismaText(o, d, PieceMelisma, SetPieceMelisma);
}

void PointerDragFulltext(TScoreObject& o, const TPointerDrag& d)
{
    PointerDragMelismaText(o, d, FulltextMelisma, SetFulltextMelisma);
}

// The middle of the text's box.
void TextMiddle(Score& score, int s, int i, const TScoreObject& o, Point& point)
{
    point = {o.x + TextObjectWidth(score, s, i) / 2, o.y + TextObjectHeight(score, s, i) / 2};
}

// How far beside its text a note may stand and still be the one the text
// is over: a syllable with an extender starts this far left of its note.
constexpr int OwnerSlack = 5;

// The note a lyric syllable or chord name stands under or over: of the
// stave's notes and rests within its width, the one nearest its middle. A
// hyphen between two syllables belongs to the syllable before it, so goes
// with that syllable's note: the last one left of its middle. 0 for other
// texts and for a text over no note.
int NoteOfText(Score& score, int s, int i, const TScoreObject& o)
{
    if ((o.role != trLyrics && o.role != trChordName) || IsContinuationPiece(o))
        return 0;
    const TStave& st = score.Stave(s);
    const int left = o.x;
    const int middle = left + TextObjectWidth(score, s, i) / 2;
    const int right = left + TextObjectWidth(score, s, i);
    const bool hyphen = JoinedObjectText(score, s, i) == "-";
    int best = 0;
    int bestDistance = 0;
    for (int k = 1; k <= st.nobj && k <= MaxObjects; ++k) {
        const TScoreObject& note = st.objects[k];
        if (note.typ != otNote)
            continue;
        if (hyphen) {
            if (note.x < middle && (best == 0 || note.x >= st.objects[best].x))
                best = k;
            continue;
        }
        if (note.x < left - OwnerSlack || note.x > right + OwnerSlack)
            continue;
        const int distance = std::abs(note.x - middle);
        if (best == 0 || distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

// Aligning measures the first `limit` characters of the joined text.
int AlignedTextWidth(const Score& score, int stave, int object, std::size_t limit)
{
    const TScoreObject& o = score.Stave(stave).objects[object];
    std::string text = JoinedObjectText(score, stave, object);
    if (text.size() > limit)
        text.resize(limit);
    return ScoreTextWidth(score.FontTable[*TextFontSlot(o)], text);
}

int PieceAlignX(Score& score, int s, int i, const TScoreObject& o)
{
    if (IsUnselectableText(o))
        return 0;
    return o.x + AlignedTextWidth(score, s, i, 244) / 2;
}

int FulltextAlignX(Score& score, int s, int i, const TScoreObject& o)
{
    return o.x + AlignedTextWidth(score, s, i, 174) / 2;
}

int TextAlignY(Score& score, int s, int i, const TScoreObject& o)
{
    return o.y + TextHeightIn(score.FontTable[*TextFontSlot(o)], JoinedObjectText(score, s, i)) / 2;
}

// The old text type measures its own piece.
void WidenByOldText(const Score& score, TExtents& e, const TStave& stave, int i, int)
{
    const TScoreObject& o = stave.objects[i];
    e.Widen(o.y, o.y + TextHeightIn(score.FontTable[o.piece.font], o.piece.text.view()));
}

// A text that starts its chain counts one line; header and footer texts lie
// outside the staves.
void WidenByHeadText(const Score& score, TExtents& e, const TStave& stave, int i, int)
{
    const TScoreObject& o = stave.objects[i];
    if ((TextFlagsOf(o) & ContinuationBit) == 0)
        e.Widen(o.y, o.y + TextHeightIn(score.FontTable[*TextFontSlot(o)], "Mg"));
}

// ---------------------------------------------------------------------------
// Pointing

// The text's box; the second rectangle is its melisma handle, at the
// length `melisma` reads.
void MelismaTextHitRects(const Score& score, int s, int i, TScoreObject& o, std::int16_t (*melisma)(const TScoreObject&),
                         ObjectHitRects& rects)
{
    const TTextBytes bytes = TextBytesOf(o);
    if (*bytes.flags & ContinuationBit)
        return;
    SetHitRect(rects, Rect{o.x, o.y, o.x + TextObjectWidth(score, s, i), o.y + TextObjectHeight(score, s, i)});
    const int length = melisma(o);
    if (length >= 1) {
        rects.hasSecond = true;
        rects.second = SquareAround(o.x + length, o.y + FontDotCentre(score, *bytes.font, 1), 5);
    }
}

void PieceHitRects(Score& score, int s, int i, TScoreObject& o, int, ObjectHitRects& rects)
{
    MelismaTextHitRects(score, s, i, o, PieceMelisma, rects);
}

void FulltextHitRects(Score& score, int s, int i, TScoreObject& o, int, ObjectHitRects& rects)
{
    MelismaTextHitRects(score, s, i, o, FulltextMelisma, rects);
}

// Header and footer texts are hit only in their own editing mode.
void HeadertextHitRects(Score& score, int s, int i, TScoreObject& o, int mode, ObjectHitRects& rects)
{
    if (mode == emHeader)
        PieceHitRects(score, s, i, o, mode, rects);
}

void FootertextHitRects(Score& score, int s, int i, TScoreObject& o, int mode, ObjectHitRects& rects)
{
    if (mode == emFooter)
        PieceHitRects(score, s, i, o, mode, rects);
}

// A text lies off the paper when its start does, or when its middle lies
// above the page.
bool PageTextOffPaper(Score& score, int s, int i, const TScoreObject& o, long long w, long long h)
{
    if (IsUnselectableText(o))
        return false;
    const long long x = o.x, y = o.y;
    if (x > w || x < 0 || y > h)
        return true;
    Point anchor{o.x, o.y};
    ObjectAnchorPoint(score, s, i, anchor);
    return 2LL * anchor.y - y < 0;
}

void WidenByTempo(const Score&, TExtents& e, const TStave& stave, int i, int)
{
    const std::int32_t y = stave.objects[i].y;
    e.Widen(y - 15, y + 15);
}

// The mark as it is drawn, from the middle of its "=".
void TempoHitRects(Score&, int, int, TScoreObject& o, int, ObjectHitRects& rects)
{
    const TTempoMarkGeometry g = TempoMarkGeometry(o.tempo, o.x);
    SetHitRect(rects, Rect{o.x + g.leftExtent, o.y - 5, o.x + g.rightExtent, o.y + 15});
}

int TempoAlignY(Score&, int, int, const TScoreObject& o)
{
    return o.y + 8;
}

// ---------------------------------------------------------------------------
// Editing

// Global shows in the text's own flags too, and on a full text Immobile.
void SetPageTextAttribute(Score&, int, int, TScoreObject& o, TObjectAttribute attribute, bool on)
{
    o.set(attribute, on);
    if (attribute == oaGlobal)
        SetFlagBit(o.piece.tatt, tfGlobal, on);
}

void SetFulltextAttribute(Score&, int, int, TScoreObject& o, TObjectAttribute attribute, bool on)
{
    o.set(attribute, on);
    if (attribute == oaGlobal)
        SetFlagBit(o.fulltext.fatt, tfGlobal, on);
    else if (attribute == oaImmobile)
        SetFlagBit(o.fulltext.fatt, tfImmobile, on);
}

using namespace record_pairs;
using K = FieldKind;

const RecordPair TextPiecePairs[] = {
    Text("text", K::Str10, OBJECT_FIELD(piece.text)),
    Num("link", K::U8, OBJECT_FIELD(piece.link)),
    FontRef(Always("font", K::U8, OBJECT_FIELD(piece.font))),
    Hex("tatt", OBJECT_FIELD(piece.tatt)),
    Num("emel", K::S16, OBJECT_FIELD(piece.emel)),
    Num("ttyp", K::U8, OBJECT_FIELD(role)),
    Pair("tal", PairForm::Letter, K::U8, OBJECT_FIELD(align), WriteWhen::UnlessDefault),
    Pair("ftxt", PairForm::JoinedText, K::U8, 0, WriteWhen::WriteOnly),
};

const RecordPair FulltextPairs[] = {
    Text("fstr", K::Str80, OBJECT_FIELD(fulltext.fstr)),
    FontRef(Always("ffnt", K::U8, OBJECT_FIELD(fulltext.ffnt))),
    Num("flink", K::U8, OBJECT_FIELD(fulltext.flink)),
    Num("fangle", K::S16, OBJECT_FIELD(fulltext.fangle)),
    Num("fmel", K::S16, OBJECT_FIELD(fulltext.fmel)),
    Num("ftyp", K::U8, OBJECT_FIELD(role)),
    Pair("fal", PairForm::Letter, K::U8, OBJECT_FIELD(align), WriteWhen::UnlessDefault),
    Hex("fatt", OBJECT_FIELD(fulltext.fatt)),
};

bool RelativeTempo(const void* r) { return ObjectOf(r).tempo.trel != 0; }
bool AbsoluteTempo(const void* r) { return ObjectOf(r).tempo.trel == 0; }

const RecordPair TempoPairs[] = {
    Word("tdur", PairForm::Duration, OBJECT_FIELD(tempo.tdur)),
    Num("tdots", K::U8, OBJECT_FIELD(tempo.tdots)),
    Flag("trel", OBJECT_FIELD(tempo.trel)),
    If(Word("tdur2", PairForm::Duration, OBJECT_FIELD(tempo.tdur2)), RelativeTempo),
    If(Num("tdots2", K::U8, OBJECT_FIELD(tempo.tdots2)), RelativeTempo),
    If(Num("tbpm", K::S32, OBJECT_FIELD(tempo.tbpm)), AbsoluteTempo),
    // Only a part's copy of a mark standing inside one of its notes holds it.
    Num("tafter", K::U8, OBJECT_FIELD(tempo.tafter)),
};

} // namespace

const TObjectKind TextKind = {
    .type = otText,
    .name = "Text",
    .keyword = "texto",
    .compactBytes = 14,
    .selectedByRect = true,
    .leftEdge = EdgeAtX,
    .rightEdge = TextRightEdge,
    .stretches = true,
    .widenExtents = WidenByOldText,
    .freelyPlaced = true,
    .drawer = TDrawerId::SimpleText,
    .movingForm = TFeedbackForm::Drawer,
    .tiedByString = true,
};

const TObjectKind PageTextKind = {
    .type = otPageText,
    .name = "Text",
    .keyword = "text",
    .pairs = TextPiecePairs,
    .olderForm = TOlderFormId::TextPiece,
    .repairLinks = RepairPieceLink,
    .syncFlags = SyncPageTextFlags,
    .renumberLinks = RenumberPieceLink,
    .mayBeGlobal = true,
    .copyLinks = CopyTextLink,
    .deleteParts = DeleteTextPieces,
    .textBytes = PieceBytes,
    .text = PieceText,
    .setText = SetPieceText,
    .textPiece = true,
    .staveText = true,
    .distance = ChainedTextDistance,
    .hitRects = PieceHitRects,
    .selectedByRect = true,
    .rectOwner = NoteOfText,
    .offPaper = PageTextOffPaper,
    .leftEdge = EdgeAtX,
    .rightEdge = TextRightEdge,
    .markColumns = MarkTextColumns,
    .stretches = true,
    .stretchedLength = PieceMelisma,
    .setStretchedLength = SetPieceMelisma,
    .justifiedEnd = JustifiedAtX,
    .anchorPoint = TextMiddle,
    .alignX = PieceAlignX,
    .alignY = TextAlignY,
    .widenExtents = WidenByHeadText,
    .freelyPlaced = true,
    .setAttribute = SetPageTextAttribute,
    .pointerDrag = PointerDragPageText,
    .drawer = TDrawerId::PageText,
    .movingForm = TFeedbackForm::Drawer,
    .tiedByString = true,
    .dialog = TKindDialogId::Text,
    .sharedByParts = PieceSharedByParts,
    .transposes = TTransposeRole::ChordName,
    .guideTopic = 12000,
};

const TObjectKind HeadertextKind = {
    .type = otHeadertext,
    .name = "Headertext",
    .keyword = "htext",
    .pairs = TextPiecePairs,
    .olderForm = TOlderFormId::TextPiece,
    .repairLinks = RepairPieceLink,
    .renumberLinks = RenumberPieceLink,
    .copyLinks = CopyTextLink,
    .deleteParts = DeleteTextPieces,
    .textBytes = PieceBytes,
    .text = PieceText,
    .setText = SetPieceText,
    .textPiece = true,
    .pageBand = TPageBand::Header,
    .distance = ChainedTextDistance,
    .hitRects = HeadertextHitRects,
    .selectedByRect = true,
    .markColumns = MarkTextColumns,
    .stretches = true,
    .anchorPoint = TextMiddle,
    .alignX = PieceAlignX,
    .alignY = TextAlignY,
    .freelyPlaced = true,
    .drawer = TDrawerId::PageText,
    .movingForm = TFeedbackForm::Drawer,
    .tiedByString = true,
    .dialog = TKindDialogId::Text,
    .guideTopic = 17000,
};

const TObjectKind FootertextKind = {
    .type = otFootertext,
    .name = "Footertext",
    .keyword = "ftext",
    .pairs = TextPiecePairs,
    .olderForm = TOlderFormId::TextPiece,
    .repairLinks = RepairPieceLink,
    .renumberLinks = RenumberPieceLink,
    .copyLinks = CopyTextLink,
    .deleteParts = DeleteTextPieces,
    .textBytes = PieceBytes,
    .text = PieceText,
    .setText = SetPieceText,
    .textPiece = true,
    .pageBand = TPageBand::Footer,
    .distance = ChainedTextDistance,
    .hitRects = FootertextHitRects,
    .selectedByRect = true,
    .markColumns = MarkTextColumns,
    .stretches = true,
    .anchorPoint = TextMiddle,
    .alignX = PieceAlignX,
    .alignY = TextAlignY,
    .freelyPlaced = true,
    .drawer = TDrawerId::Footertext,
    .movingForm = TFeedbackForm::Drawer,
    .tiedByString = true,
    .dialog = TKindDialogId::Text,
    .guideTopic = 17000,
};

const TObjectKind FulltextKind = {
    .type = otFulltext,
    .name = "Fulltext",
    .keyword = "ltext",
    .pairs = FulltextPairs,
    .repairLinks = RepairFulltextLink,
    .syncFlags = SyncFulltextFlags,
    .renumberLinks = RenumberFulltextLink,
    .mayBeGlobal = true,
    .copyLinks = CopyTextLink,
    .deleteParts = DeleteTextPieces,
    .textBytes = FulltextBytes,
    .text = FulltextText,
    .setText = SetFulltextText,
    .staveText = true,
    .distance = ChainedTextDistance,
    .hitRects = FulltextHitRects,
    .selectedByRect = true,
    .rectOwner = NoteOfText,
    .leftEdge = EdgeAtX,
    .rightEdge = TextRightEdge,
    .stretchedLength = FulltextMelisma,
    .setStretchedLength = SetFulltextMelisma,
    .justifiedEnd = JustifiedAtX,
    .anchorPoint = TextMiddle,
    .alignX = FulltextAlignX,
    .alignY = TextAlignY,
    .widenExtents = WidenByHeadText,
    .movedByTidy = true,
    .freelyPlaced = true,
    .setAttribute = SetFulltextAttribute,
    .pointerDrag = PointerDragFulltext,
    .groupDrag = TGroupDrag::StaveRow,
    .drawer = TDrawerId::Fulltext,
    .tiedByString = true,
    .dialog = TKindDialogId::Text,
    .sharedByParts = FulltextSharedByParts,
    .transposes = TTransposeRole::ChordName,
};

// Stave names are placed by the stave, not by the user.
const TObjectKind StavenameKind = {
    .type = otStavename,
    .name = "Stavename",
    .keyword = "sname",
    .olderForm = TOlderFormId::Stavename,
    .distance = CannotBePicked,
};

const TObjectKind TempoKind = {
    .type = otTempo,
    .name = "Tempo",
    .keyword = "tempo",
    .pairs = TempoPairs,
    .mayBeGlobal = true,
    .hitRects = TempoHitRects,
    .selectedByRect = true,
    .alignY = TempoAlignY,
    .widenExtents = WidenByTempo,
    .movedByTidy = true,
    .freelyPlaced = true,
    .setAttribute = SetOwnAttribute,
    .moveHint = TempoMoveHint,
    .drawer = TDrawerId::Tempo,
    .ghostForm = TFeedbackForm::Drawer,
    .tiedByString = true,
    .dialog = TKindDialogId::Tempo,
    .sharedByParts = TempoSharedByParts,
};
