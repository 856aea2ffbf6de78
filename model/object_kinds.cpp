#include "model/object_kinds.h"

#include "model/hit_tests.h"
#include "model/kind_families.h"

#include <array>

namespace {

constexpr std::array<const TObjectKind*, ObjectTypeCount> Kinds = {
    &ClefKind,       &KeysigKind,     &TimesigKind,    &CommonTimeKind, &BarlineKind,    &NoteKind,
    &SymbolKind,     &AccidentalKind, &NothingKind,    &TextKind,       &TieKind,        &LineKind,
    &CurveKind,      &SymbolRowKind,  &OtherKind,      &DynamicKind,    &PageTextKind,   &HairpinKind,
    &DrawobjectKind, &SlurKind,       &HeadertextKind, &FootertextKind, &FulltextKind,   &StavenameKind,
    &ArcKind,        &TempoKind,      &HairpinendKind,
};

} // namespace

const TObjectKind& ObjectKind(int type)
{
    return type >= 0 && type < ObjectTypeCount ? *Kinds[std::size_t(type)] : NothingKind;
}

TTextBytes TextBytesOf(TScoreObject& object)
{
    const TObjectKind& kind = ObjectKind(object.typ);
    return kind.textBytes ? kind.textBytes(object) : TTextBytes{nullptr, nullptr, nullptr};
}

void SyncBit(std::uint8_t& a, int bitA, std::uint8_t& b, int bitB)
{
    if (((a >> bitA) & 1) || ((b >> bitB) & 1)) {
        a = std::uint8_t(a | (1u << bitA));
        b = std::uint8_t(b | (1u << bitB));
    }
}

int CannotBePicked(const Point&, const TScoreObject&)
{
    return FarDistance;
}
