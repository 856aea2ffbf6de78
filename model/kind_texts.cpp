#include "model/kind_families.h"

#include "model/hit_tests.h"
#include "model/object_queries.h"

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

void RepairPieceLink(int, TStave& st, int i, int count)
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

void RepairFulltextLink(int, TStave& st, int i, int count)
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
int ChainedTextDistance(const Point& point, const TScoreObject& o)
{
    return IsUnselectableText(o) ? FarDistance : ManhattanDistance(point, o.x, o.y);
}

} // namespace

const TObjectKind TextKind = {
    .type = otText,
    .name = "Text",
    .keyword = "texto",
};

const TObjectKind PageTextKind = {
    .type = otPageText,
    .name = "Text",
    .keyword = "text",
    .repairLinks = RepairPieceLink,
    .syncFlags = SyncPageTextFlags,
    .renumberLinks = RenumberPieceLink,
    .textBytes = PieceBytes,
    .distance = ChainedTextDistance,
};

const TObjectKind HeadertextKind = {
    .type = otHeadertext,
    .name = "Headertext",
    .keyword = "htext",
    .repairLinks = RepairPieceLink,
    .renumberLinks = RenumberPieceLink,
    .textBytes = PieceBytes,
    .distance = ChainedTextDistance,
};

const TObjectKind FootertextKind = {
    .type = otFootertext,
    .name = "Footertext",
    .keyword = "ftext",
    .repairLinks = RepairPieceLink,
    .renumberLinks = RenumberPieceLink,
    .textBytes = PieceBytes,
    .distance = ChainedTextDistance,
};

const TObjectKind FulltextKind = {
    .type = otFulltext,
    .name = "Fulltext",
    .keyword = "ltext",
    .repairLinks = RepairFulltextLink,
    .syncFlags = SyncFulltextFlags,
    .renumberLinks = RenumberFulltextLink,
    .textBytes = FulltextBytes,
    .distance = ChainedTextDistance,
};

// Stave names are placed by the stave, not by the user.
const TObjectKind StavenameKind = {
    .type = otStavename,
    .name = "Stavename",
    .keyword = "sname",
    .distance = CannotBePicked,
};

const TObjectKind TempoKind = {
    .type = otTempo,
    .name = "Tempo",
    .keyword = "tempo",
};
