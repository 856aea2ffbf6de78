#include "interchange/abc_passes.h"

#include <algorithm>
#include <bit>
#include <map>

namespace {
namespace abc_passes_detail {

bool IsRepeatEnd(std::uint8_t type) { return type == abEndRepeat || type == abEndStartRepeat; }

// The passes of the ending opened at the event's bar line.
std::uint16_t PassesOf(const AbcNoteEvent& e)
{
    return e.endingPasses ? e.endingPasses : std::uint16_t(1u << std::min<int>(e.ending, 9));
}

int FirstPass(std::uint16_t passes) { return std::countr_zero(passes); }

// The most events of a head or an ending kept to be written again.
constexpr std::size_t MostKept = 4096;

} // namespace abc_passes_detail
} // namespace

using namespace abc_passes_detail;

void AbcRepeatPasses::Reset()
{
    NewSection();
}

void AbcRepeatPasses::NewSection()
{
    head_.clear();
    inHead_ = true;
    endings_.clear();
    recording_ = -1;
    placed_ = 0;
    written_ = 0;
    repeatEnds_ = 0;
    writingOut_ = false;
    tooLong_ = false;
}

AbcMusicLine AbcRepeatPasses::Line(AbcMusicLine line)
{
    std::vector<AbcNoteEvent>& events = line.events;
    const std::size_t count = events.size();
    // Where each event was kept (the head is -1, an ending its index; its
    // place there), for the slurs it closes.
    std::vector<int> keptIn(count, -2);
    std::vector<int> keptAt(count, 0);
    // The line's tuplets numbered over everything kept.
    std::map<int, int> keptTuplet;
    // The passes written out after an event: its index and the music.
    std::vector<std::pair<std::size_t, std::vector<Kept>>> insertions;
    for (std::size_t k = 0; k < count; ++k) {
        AbcNoteEvent& e = events[k];
        // The music of the head or of an ending is kept as read.
        std::vector<Kept>* keep = k == 0           ? nullptr
                                  : inHead_        ? &head_
                                  : recording_ >= 0 ? &endings_[std::size_t(recording_)].music
                                                    : nullptr;
        if (keep && keep->size() >= MostKept) {
            tooLong_ = true;
            keep->clear();
        } else if (keep && !tooLong_) {
            Kept kept{e, 0, 0};
            keptIn[k] = inHead_ ? -1 : recording_;
            keptAt[k] = int(keep->size());
            if (e.slurStart > 0 && std::size_t(e.slurStart) < k && keptIn[std::size_t(e.slurStart)] == keptIn[k])
                kept.slurBack = keptAt[k] - keptAt[std::size_t(e.slurStart)];
            if (e.tupletGroup > 0) {
                const auto [at, added] = keptTuplet.emplace(e.tupletGroup, tuplets_ + 1);
                tuplets_ += added;
                kept.tuplet = at->second;
            }
            keep->push_back(std::move(kept));
        }
        std::vector<Kept> after;
        Bar(e, after);
        if (!after.empty())
            insertions.emplace_back(k, std::move(after));
    }
    if (insertions.empty())
        return line;

    // The line with the passes written out: each copy's tuplets are tuplets
    // of their own on the line, and the slurs are counted where the events
    // went.
    int tuplets = 0;
    for (const AbcNoteEvent& e : events)
        tuplets = std::max(tuplets, e.tupletGroup);
    std::vector<int> placedAt(count, 0);
    std::vector<AbcNoteEvent> written;
    written.reserve(count);
    auto next = insertions.begin();
    for (std::size_t k = 0; k < count; ++k) {
        placedAt[k] = int(written.size());
        written.push_back(std::move(events[k]));
        if (next == insertions.end() || next->first != k)
            continue;
        std::map<int, int> copyTuplet;
        for (const Kept& kept : next->second) {
            AbcNoteEvent copy = kept.event;
            const int at = int(written.size());
            copy.slurStart = kept.slurBack > 0 ? at - kept.slurBack : 0;
            copy.tupletGroup = 0;
            if (kept.tuplet > 0) {
                const auto [group, added] = copyTuplet.emplace(kept.tuplet, tuplets + 1);
                tuplets += added;
                copy.tupletGroup = group->second;
            }
            // A copy of a whole pass starts the next copy's numbering afresh.
            if (copy.barType == abDouble)
                copyTuplet.clear();
            written.push_back(std::move(copy));
        }
        ++next;
    }
    for (std::size_t k = 1; k < count; ++k) {
        AbcNoteEvent& e = written[std::size_t(placedAt[k])];
        e.slurStart = e.slurStart > 0 ? placedAt[std::size_t(e.slurStart)] : 0;
    }
    events = std::move(written);
    return line;
}

void AbcRepeatPasses::Bar(AbcNoteEvent& e, std::vector<Kept>& after)
{
    const std::uint8_t type = e.barType;
    if (type == abNone)
        return;
    const bool opens = e.ending != 0;
    if (recording_ >= 0
        && (IsRepeatEnd(type) || opens || type == abDouble || type == abFinal || type == abStartRepeat)) {
        endings_[std::size_t(recording_)].closed = true;
        recording_ = -1;
        if (IsRepeatEnd(type)) {
            RepeatEnd(e, after);
        } else if (!opens) {
            // The last ending is closed: the section is over.
            NewSection();
            return;
        }
    } else if (IsRepeatEnd(type)) {
        // A repeat with no ending: the next section starts after it.
        NewSection();
        return;
    }
    if (opens)
        OpenEnding(e, after);
    else if (type == abStartRepeat || type == abEndStartRepeat)
        NewSection();
}

void AbcRepeatPasses::RepeatEnd(AbcNoteEvent& e, std::vector<Kept>& after)
{
    ++repeatEnds_;
    if (!writingOut_ || tooLong_)
        return;
    // The score goes back once: a later pass goes on after the repeat.
    if (repeatEnds_ > 1)
        e.barType = e.barType == abEndStartRepeat ? abStartRepeat : abDouble;
    WriteOutPasses(after);
}

void AbcRepeatPasses::OpenEnding(AbcNoteEvent& e, std::vector<Kept>& after)
{
    const std::uint16_t passes = PassesOf(e);
    inHead_ = false;
    writingOut_ = !tooLong_ && (writingOut_ || std::popcount(passes) > 1 || passes >= (1u << 3));
    endings_.push_back({passes, {}, false});
    recording_ = int(endings_.size()) - 1;
    if (!writingOut_ || (!FirstTwoPlaced() && FirstPass(passes) <= 2)) {
        // An ending of the score's own repeat: the first-time bar, the
        // second-time bar, or, played in both passes, the repeated
        // section's own end.
        if (writingOut_) {
            const bool both = (passes & 0b110) == 0b110;
            e.ending = both ? 0 : std::uint8_t(passes & 0b010 ? 1 : 2);
            e.endingPasses = both ? 0 : std::uint16_t(1u << e.ending);
            // The double bar that "|[1" is read as marks the ending alone.
            if (both && e.barType == abDouble)
                e.barType = abSingle;
        }
        placed_ = std::uint16_t(placed_ | (passes & 0b110));
        if (FirstTwoPlaced())
            written_ = std::max(written_, 2);
        return;
    }
    // A later pass: the section's head again, then this ending.
    if (IsRepeatEnd(e.barType) && repeatEnds_ > 1)
        e.barType = e.barType == abEndStartRepeat ? abStartRepeat : abDouble;
    e.ending = 0;
    e.endingPasses = 0;
    WriteAgain(head_, false, after);
    written_ = std::max(written_, FirstPass(passes));
}

void AbcRepeatPasses::WriteOutPasses(std::vector<Kept>& after)
{
    if (!FirstTwoPlaced())
        return;
    for (int pass = written_ + 1; pass <= 9; ++pass) {
        const auto ending = std::find_if(endings_.begin(), endings_.end(),
                                         [&](const Ending& x) { return x.closed && (x.passes >> pass & 1); });
        if (ending == endings_.end())
            return;
        WriteAgain(head_, false, after);
        WriteAgain(ending->music, true, after);
        written_ = pass;
    }
}

void AbcRepeatPasses::WriteAgain(const std::vector<Kept>& music, bool passEnd, std::vector<Kept>& after)
{
    for (std::size_t k = 0; k < music.size(); ++k) {
        Kept copy = music[k];
        AbcNoteEvent& e = copy.event;
        e.ending = 0;
        e.endingPasses = 0;
        if (e.barType == abStartRepeat)
            e.barType = abSingle;
        else if (IsRepeatEnd(e.barType))
            e.barType = abDouble;
        if (passEnd && k + 1 == music.size())
            e.barType = abDouble;
        else if (!passEnd && k + 1 == music.size() && e.barType == abDouble)
            e.barType = abSingle;
        after.push_back(copy);
    }
}
