/*
 * Keeps a band of staves beside the score and swaps the two by exchanging pointers. Slot k of the
 * copies stands for stave first_ + k, and the constructor, the exchange and the comparison all
 * rely on that pairing. The comparison takes the stave's own fields byte by byte and the objects
 * by the rule of their kind.
 */
#include "model/stave_copies.h"

#include "model/object_kinds.h"
#include "model/score.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

StaveCopies::StaveCopies(Score& score, int first, int last) : score_(&score), first_(first)
{
    // A missing stave still takes a null slot, so the slots after it keep their stave numbers.
    for (int s = first; s <= last && s <= score.NStaves; ++s)
        copies_.push_back(s >= 0 && score.Staves[s] ? std::make_unique<TStave>(score.Stave(s)) : nullptr);
}

void StaveCopies::Exchange()
{
    // Only pairs with both staves present change places, so a second call restores the first
    // state.
    for (std::size_t k = 0; k < copies_.size(); ++k)
        if (std::unique_ptr<TStave>& own = score_->Staves[std::size_t(first_) + k]; copies_[k] && own)
            std::swap(copies_[k], own);
}

namespace {

bool SameStoredObject(const TScoreObject& a, const TScoreObject& b)
{
    // A kind without its own rule, or two different kinds, falls back to comparing the whole
    // records as bytes.
    if (a.typ == b.typ && a.typ < ObjectTypeCount)
        if (const auto sameStored = ObjectKind(a.typ).sameStored)
            return sameStored(a, b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The stave's own fields and every object slot, as the score keeps them.
bool SameStoredStave(const TStave& a, const TStave& b)
{
    constexpr std::size_t head = offsetof(TStave, objects);
    constexpr std::size_t tail = head + sizeof(TStave::objects);
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    if (std::memcmp(pa, pb, head) != 0 || std::memcmp(pa + tail, pb + tail, sizeof(TStave) - tail) != 0)
        return false;
    for (std::size_t i = 0; i < std::size(a.objects); ++i)
        if (!SameStoredObject(a.objects[i], b.objects[i]))
            return false;
    return true;
}

} // namespace

bool StaveCopies::DifferFromScore() const
{
    for (std::size_t k = 0; k < copies_.size(); ++k) {
        const TStave* own = score_->Staves[std::size_t(first_) + k].get();
        if (copies_[k] && own && !SameStoredStave(*copies_[k], *own))
            return true;
    }
    return false;
}

void StaveCopies::OpenEditAsBefore(EditSession& session, std::optional<EditTransaction>& edit, UndoScope scope)
{
    // Must be built before the edit, which then sees the earlier staves; its destructor swaps back
    // even when emplace throws.
    Standing before(*this);
    edit.emplace(*score_, session, scope);
}
