/*
 * Rewrites the beats value of tempo marks picked out of a list of stave and index pairs. TempoMark
 * is the one filter: the suggested value, the stave range of the edit and the final write all go
 * through it, so they agree on which objects count. The answer is asked for and checked before the
 * transaction opens, so a cancelled or bad answer leaves the score untouched.
 */
#include "window/tempo_changes.h"

#include "model/edit_transaction.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/records.h"
#include "model/score.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

namespace {
namespace tempo_changes_detail {

// Null for a missing stave, an index outside 1 to nobj, another object type or a mark with trel
// set.
TScoreObject* TempoMark(Score& score, const std::pair<int, int>& at)
{
    const auto [stave, index] = at;
    if (!StaveExists(score, stave) || index < 1 || index > score.Stave(stave).nobj)
        return nullptr;
    TScoreObject& o = score.Stave(stave).objects[index];
    return o.typ == otTempo && !o.tempo.trel ? &o : nullptr;
}

} // namespace tempo_changes_detail
} // namespace

using namespace tempo_changes_detail;

bool ChangeTempoBeats(Score& score, EditSession& session, const std::vector<std::pair<int, int>>& objects)
{
    const auto first = std::find_if(objects.begin(), objects.end(), [&score](const auto& at) { return TempoMark(score, at); });
    if (first == objects.end())
        return false;
    std::string text = std::to_string(TempoMark(score, *first)->tempo.tbpm);
    if (!InputQuery("Tempo change", "New Beats/min", text))
        return false;
    // At most nine digits: 999999999 still fits an int, so std::stoi cannot throw.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        ErrorBox("Bad number: only 0-9 allowed");
        return false;
    }
    const int beats = std::stoi(text);
    if (beats < 1 || beats > 255) {
        ErrorBox("Number out of range: must be 1-255 inclusive");
        return false;
    }
    int low = score.NStaves + 1;
    int high = 0;
    for (const auto& at : objects)
        if (TempoMark(score, at)) {
            low = std::min(low, at.first);
            high = std::max(high, at.first);
        }
    // The optional lets a failing constructor be caught here while the transaction outlives the
    // try block.
    std::optional<EditTransaction> edit;
    try {
        edit.emplace(score, session, UndoScope::Staves(low, high));
    } catch (const std::system_error& error) {
        ErrorBox(error.what());
        return false;
    }
    for (const auto& at : objects)
        if (TScoreObject* mark = TempoMark(score, at))
            mark->tempo.tbpm = beats;
    edit->Repaint(low, high);
    return true;
}
