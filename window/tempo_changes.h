#pragma once

// "Change beats per minute" of tempo marks: the input box "Tempo change"
// asks "New Beats/min", starting from the first mark's value; a number of
// 1 to 255 goes to every absolute tempo mark among the objects, in one edit.

#include <utility>
#include <vector>

struct EditSession;
struct Score;

// The objects as (stave, index) pairs; true when the marks were changed.
bool ChangeTempoBeats(Score& score, EditSession& session, const std::vector<std::pair<int, int>>& objects);
