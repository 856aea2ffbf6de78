#pragma once

// Copies of a band of staves, for a change the user shapes over several
// events before it is made: a drag keeps the objects it moves in copies
// while the score keeps its own staves until the drop, and stave-edit mode
// keeps the stave as it was when the mode began, to tell at its end whether
// anything changed and to save that state for undo.
//
// The copies change places with the score's staves by exchanging the stave
// pointers, so a band that stands in for the score for a moment (while the
// feedback of a drag is drawn from it) costs nothing to put in and take out.

#include "model/edit_transaction.h"
#include "model/score.h"

#include <memory>
#include <optional>
#include <vector>

class StaveCopies {
public:
    StaveCopies() = default;
    // Copies staves first..last of the score (stave 0 is the page-level
    // stave); staves that do not exist are skipped.
    StaveCopies(Score& score, int first, int last);

    bool Empty() const { return copies_.empty(); }
    int First() const { return first_; }
    int Last() const { return first_ + int(copies_.size()) - 1; }

    // The copies and the score's staves change places.
    void Exchange();
    // Whether any copy differs from the score's stave in what the score
    // keeps: the layout that drawing caches in objects does not count.
    bool DifferFromScore() const;

    // Opens an edit for a change already made to the score, whose staves as
    // they were are the copies: the copies stand in the score while the
    // edit writes its undo records, then the score's staves return (also
    // when the write fails, which throws std::system_error).
    void OpenEditAsBefore(EditSession& session, std::optional<EditTransaction>& edit, UndoScope scope);

    // While it lives, the copies stand in the score in place of its own
    // staves; whatever is done to the score meanwhile stays in the copies.
    class Standing {
    public:
        explicit Standing(StaveCopies& copies) : copies_(copies) { copies_.Exchange(); }
        ~Standing() { copies_.Exchange(); }
        Standing(const Standing&) = delete;
        Standing& operator=(const Standing&) = delete;

    private:
        StaveCopies& copies_;
    };

private:
    Score* score_ = nullptr;   // the score the copies were taken from
    int first_ = 0;
    std::vector<std::unique_ptr<TStave>> copies_;
};
