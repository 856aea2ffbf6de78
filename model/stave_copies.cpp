#include "model/stave_copies.h"

#include "model/score.h"

#include <cstring>
#include <utility>

StaveCopies::StaveCopies(Score& score, int first, int last) : score_(&score), first_(first)
{
    for (int s = first; s <= last && s <= score.NStaves; ++s)
        copies_.push_back(s >= 0 && score.Staves[s] ? std::make_unique<TStave>(score.Stave(s)) : nullptr);
}

void StaveCopies::Exchange()
{
    for (std::size_t k = 0; k < copies_.size(); ++k)
        if (std::unique_ptr<TStave>& own = score_->Staves[std::size_t(first_) + k]; copies_[k] && own)
            std::swap(copies_[k], own);
}

bool StaveCopies::DifferFromScore() const
{
    for (std::size_t k = 0; k < copies_.size(); ++k) {
        const TStave* own = score_->Staves[std::size_t(first_) + k].get();
        if (copies_[k] && own && std::memcmp(copies_[k].get(), own, sizeof(TStave)) != 0)
            return true;
    }
    return false;
}

void StaveCopies::OpenEditAsBefore(EditSession& session, std::optional<EditTransaction>& edit, UndoScope scope)
{
    Standing before(*this);
    edit.emplace(*score_, session, scope);
}
