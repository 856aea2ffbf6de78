#include "playback/bar_check.h"

#include "model/curve_chains.h"
#include "model/fonts.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/packing.h"
#include "model/strings.h"
#include "model/systems.h"
#include "model/text_compare.h"
#include "model/utilities.h"
#include "playback/stave_voices.h"
#include "playback/working_staves.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

using namespace playback;

std::vector<TBadBarEntry> BadBarList(1);

int BadBarCount()
{
    return int(BadBarList.size()) - 1;
}

namespace {

constexpr double BarTolerance = 0.001;

void AddEntry(const TBadBarEntry& entry)
{
    // Room for a hundred entries more whenever the list is full.
    if (BadBarList.size() == BadBarList.capacity())
        BadBarList.reserve(BadBarList.size() + 100);
    BadBarList.push_back(entry);
}

// The time each voice of a stave's two-voice passages takes within a bar.
// A passage ends where the bar timing finds its voices level again (its
// notes lose the two-voice flag: a voice that stops just where the other
// goes on alone has joined it); at the bar line both voices should have
// taken the same time, else one of them is short (a long one pushes the bar
// grid and is listed for that). The bar grid alone misses a short voice:
// the bar lasts as long as its longest voice.
class VoiceClocks {
public:
    void Take(const TTimedRecord& r)
    {
        // Each stave of the part holds an upper voice (an odd number) and a
        // lower one; the numbers go round past 255 in a part of more than
        // 127 staves, so the stave tells the pairs apart.
        std::array<Clock, 2>& pair = pairs_[r.stave];
        if (!r.twoVoices) {
            pair.fill(Clock{});
            return;
        }
        Clock& c = pair[r.voice % 2 == 1 ? 0 : 1];
        // The notes of a chord start together: they count once.
        if (c.notes > 0 && std::abs(c.lastStart - r.time) <= BarTolerance) {
            c.time += std::max(0.0, r.length - c.lastLength);
            c.lastLength = std::max(c.lastLength, r.length);
        } else {
            c.time += r.length;
            c.lastLength = r.length;
        }
        c.lastStart = r.time;
        ++c.notes;
    }
    // At a bar line: how much shorter the shortest voice of a passage was
    // than the other (0 when they agree), and the clocks start again.
    double ShortfallAtBarline()
    {
        double shortfall = 0;
        for (auto& [stave, pair] : pairs_) {
            if (pair[0].notes > 0 && pair[1].notes > 0)
                shortfall = std::max(shortfall, std::abs(pair[0].time - pair[1].time));
            pair.fill(Clock{});
        }
        return shortfall > BarTolerance ? shortfall : 0;
    }

private:
    struct Clock {
        double time = 0;
        double lastStart = 0;
        double lastLength = 0;
        int notes = 0;
    };
    std::map<std::uint16_t, std::array<Clock, 2>> pairs_;   // the upper voice and the lower, by stave
};

// The length of the timed part's opening bar: the time its first bar line
// is expected at, after music before it; 0 when no note comes before it.
double OpeningBarOf(const BarTimeline& timeline)
{
    bool music = false;
    for (int i = 1; i <= timeline.RecordCount(); ++i) {
        const TTimedRecord& r = timeline.records[std::size_t(i)];
        if (r.kind == tkNote)
            music = true;
        else if (r.kind == tkBarline)
            return music ? r.time : 0;
    }
    return 0;
}

// The opening system timed as one part: the upbeat the piece opens with,
// the length of its opening bar (the upbeat, or a whole bar) and when the
// first note of each of its staves starts.
struct OpeningTiming {
    double upbeat = 0;
    double bar = 0;
    std::map<int, double> firstNote;   // by stave
};

OpeningTiming TimeOpeningSystem(Score& score, const EditSession& session, NoteHeadSet heads)
{
    OpeningTiming opening;
    const int top = OpeningMusicSystem(score);
    if (top < 1)
        return opening;
    const StaveRange system = GetStaveGroup(score, top);
    StaveStartSignatures signatures(score);
    BarTimeline timeline;
    timeline.sigBefore = [&signatures](int stave) { return signatures.Before(stave); };
    WorkingStaves working(score);
    working.Cover(system.first, system.last);
    for (int k = system.first + 1; k <= system.last; ++k)
        if (StaveOrNull(score, k)) {
            CopyBarlinesBetween(score, system.first, k, false);
            PackStave(score, session, k, false);
        }
    CollectStaveRangeTimes(score, session, timeline, system.first, system.last, heads, false);
    BuildXToTimeMap(timeline, system.first, system.last);
    AssignBarStartTimes(score, timeline, system.first, system.last, 0);
    opening.upbeat = timeline.upbeat;
    opening.bar = OpeningBarOf(timeline);
    for (int i = 1; i <= timeline.RecordCount(); ++i)
        if (const TTimedRecord& r = timeline.records[std::size_t(i)]; r.kind == tkNote) {
            const auto [at, added] = opening.firstNote.emplace(r.stave, r.time);
            if (!added)
                at->second = std::min(at->second, r.time);
        }
    return opening;
}

// A part of the opening system whose music before the first bar line ends
// before the system's opening bar does is short there: the score plays it
// against the system's other staves, where the part timed alone takes it
// for an upbeat of its own. A part that enters later in that bar and fills
// it is not.
void ListShortOpeningBar(const BarTimeline& timeline, const StaveRange& part, const OpeningTiming& opening,
                         bool noTimeSig)
{
    const double own = OpeningBarOf(timeline);
    double start = -1;
    for (int s = part.first; s <= part.last; ++s)
        if (const auto at = opening.firstNote.find(s); at != opening.firstNote.end())
            start = start < 0 ? at->second : std::min(start, at->second);
    if (own <= BarTolerance || start < 0 || start + own >= opening.bar - BarTolerance)
        return;
    AddEntry({std::uint16_t(part.first), 1, own, opening.bar - start, std::uint8_t(noTimeSig ? 1 : 0)});
}

// How long the timed part's music after its last bar line lasts, in
// crotchets (records sorted by x); 0 when none stands there.
double MusicAfterLastBarline(const BarTimeline& timeline)
{
    double start = -1, end = 0;
    for (int i = 1; i <= timeline.RecordCount(); ++i) {
        const TTimedRecord& r = timeline.records[std::size_t(i)];
        if (r.kind == tkBarline) {
            start = -1;
            end = 0;
        } else if (r.kind == tkNote) {
            start = start < 0 ? r.time : std::min(start, r.time);
            end = std::max(end, r.time + r.length);
        }
    }
    return start < 0 ? 0 : end - start;
}

} // namespace

std::vector<BadBar> FindBadBars(const BarTimeline& timeline, int stave, bool noTimeSig)
{
    std::vector<BadBar> found;
    double lastOnset = 0;
    double barExpected = 0;
    double previousBarExpected = 0;
    double lastOffset = 0;
    bool pending = false;
    int bar = 0;
    bool seen = false;
    std::int32_t closedAt = 0;   // the bar line that closed the bar being checked
    VoiceClocks voices;
    double shortVoice = 0;   // of the bar that the last bar line closed
    for (int i = 1; i <= timeline.RecordCount(); ++i) {
        const TTimedRecord& r = timeline.records[std::size_t(i)];
        if (r.kind == tkBarline) {
            if (seen) {
                ++bar;
                pending = true;
                previousBarExpected = barExpected;
                barExpected = r.time;
                closedAt = r.x;
                shortVoice = voices.ShortfallAtBarline();
            } else {
                seen = true;
            }
        } else if (r.kind == tkNote || r.kind == tkEnd) {
            seen = true;
            if (r.kind == tkNote)
                voices.Take(r);
            if (!pending)
                continue;
            const double t = r.time;
            const double expected = barExpected - previousBarExpected;
            if (std::abs(t - barExpected - lastOffset) > BarTolerance && std::abs(t - lastOnset) > BarTolerance) {
                found.push_back({{std::uint16_t(stave), std::uint8_t(std::min(bar, 255)), t - lastOnset, expected,
                                  std::uint8_t(noTimeSig ? 1 : 0)},
                                 closedAt});
                lastOffset = t - barExpected;
            } else if (shortVoice > 0) {
                // The bar is as long as it should be, but one of its voices
                // falls short of it.
                found.push_back({{std::uint16_t(stave), std::uint8_t(std::min(bar, 255)), expected - shortVoice, expected,
                                  std::uint8_t(noTimeSig ? 1 : 0)},
                                 closedAt});
            }
            lastOnset = t;
            pending = false;
        }
    }
    return found;
}

int CompareBarTimes(const BarTimeline& timeline, int stave, bool noTimeSig)
{
    const std::vector<BadBar> found = FindBadBars(timeline, stave, noTimeSig);
    for (const BadBar& bad : found)
        AddEntry(bad.entry);
    return int(found.size());
}

CheckPagesResult CheckPages(Score& score, const EditSession& session, int first, int last, bool braces, bool showProgress, NoteHeadSet heads,
                            bool barsThrough)
{
    BadBarList.assign(1, TBadBarEntry{});
    BadBarList.reserve(101);
    CheckPagesResult result;
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    const std::uint8_t terminology = session.Window().Options().Terminology;

    std::unique_ptr<ProgressBox> progress;
    if (showProgress)
        if (MessageBoxes* boxes = GetMessageBoxes()) {
            progress = boxes->OpenProgress(ProgressKind::Checking, "Check " + BarWordLower(terminology) + " lengths");
            progress->EnableCancel(true);
            progress->SetCancelled(false);
            progress->SetDetail("No errors found");
        }

    StaveStartSignatures signatures(score);
    BarTimeline timeline;
    timeline.sigBefore = [&signatures](int stave) { return signatures.Before(stave); };
    const OpeningTiming opening = TimeOpeningSystem(score, session, heads);
    const int openingTop = OpeningMusicSystem(score);
    // Music after a system's last bar line opens a bar that the next
    // system's first bar completes, as a performance plays them one after
    // the other: the next system's staves are timed on from the longest.
    int systemTop = 0;
    double carried = 0;
    double systemTail = 0;
    for (int p = first; p <= last;) {
        const StaveRange system = GetStaveGroup(score, p);
        const StaveRange part = GetJoinedStaveRange(score, p, barsThrough, braces);
        if (system.first != systemTop) {
            carried = systemTop != 0 ? systemTail : 0;
            systemTail = 0;
            systemTop = system.first;
        }
        {
            // The part's own copies take the work; the user's staves come
            // back as the block ends, also when an exception leaves it.
            WorkingStaves working(score);
            working.Cover(part.first, part.last);
            for (int k = part.first; k <= part.last; ++k)
                if (k != system.first && StaveOrNull(score, k)) {
                    CopyBarlinesBetween(score, system.first, k, false);
                    PackStave(score, session, k, false);
                }
            ResetTimingLists(timeline);
            timeline.upbeat = opening.upbeat;
            timeline.carried = carried;
            CollectStaveRangeTimes(score, session, timeline, part.first, part.last, heads, braces);
            BuildXToTimeMap(timeline, part.first, part.last);
            const bool noTimeSig = !AssignBarStartTimes(score, timeline, part.first, part.last, 0);
            systemTail = std::max(systemTail, MusicAfterLastBarline(timeline));
            if (system.first == openingTop)
                ListShortOpeningBar(timeline, part, opening, noTimeSig);
            CompareBarTimes(timeline, part.first, noTimeSig);
        }
        if (progress) {
            progress->SetText(StringPrintf("Checking page %d %s %d", int(score.Stave(p).pagen), StaveWordLower(terminology).c_str(), p));
            progress->SetPercent(int(std::lround((p - first + 1) * 100.0 / (last - first + 1))));
            progress->SetDetail(StringPrintf("Errors found : %d", BadBarCount()));
            if (progress->Cancelled()) {
                result.aborted = true;
                break;
            }
        }
        p = std::max<int>(part.last, p) + 1;
    }
    ClearTimedRecords(timeline);
    result.count = BadBarCount();
    return result;
}

double OpeningUpbeat(Score& score, const EditSession& session, NoteHeadSet heads)
{
    return TimeOpeningSystem(score, session, heads).upbeat;
}

bool RangeHasBrace(const Score& score, int first, int last)
{
    for (int s = std::max(first, 1); s <= std::min<int>(last, score.NStaves); ++s)
        if (const TStave* st = StaveOrNull(score, s); st && st->brace)
            return true;
    return false;
}

namespace {

// Bar lines of the top stave up to the object `until` (or left of x), as
// the check counts them: one that opens the stave before any note counts
// for nothing.
int CountCheckedBars(const TStave& top, int until, int x)
{
    int bars = 0;
    bool seen = false;
    for (int i = 1; i <= ObjectCount(top) && i <= until; ++i) {
        const TScoreObject& o = top.objects[i];
        if (o.x >= x)
            break;
        if (o.typ == otBarline) {
            if (seen)
                ++bars;
            seen = true;
        } else if (o.typ == otNote || IsMultiRestObject(o)) {
            seen = true;
        }
    }
    return bars;
}

} // namespace

int BarNumberAtX(const Score& score, int stave, int x)
{
    const TStave* top = StaveOrNull(score, GetStaveGroup(score, stave).first);
    return top ? CountCheckedBars(*top, MaxObjects, x) + 1 : 0;
}

int CheckedBarClosedBy(const Score& score, int topStave, int index)
{
    const TStave* top = StaveOrNull(score, topStave);
    if (!top || index < 1 || index > ObjectCount(*top) || top->objects[index].typ != otBarline)
        return 0;
    return CountCheckedBars(*top, index, INT_MAX);
}

double ExpectedBarlineTime(Score& score, const EditSession& session, int topStave, int index)
{
    if (!StaveOrNull(score, topStave) || index < 1 || index > ObjectCount(score.Stave(topStave))
        || score.Stave(topStave).objects[index].typ != otBarline)
        return -1;
    StaveStartSignatures signatures(score);
    BarTimeline timeline;
    timeline.sigBefore = [&signatures](int stave) { return signatures.Before(stave); };
    timeline.upbeat = OpeningUpbeat(score, session, AllNoteHeads);
    WorkingStaves working(score);
    working.Cover(topStave, topStave);
    CollectStaveRangeTimes(score, session, timeline, topStave, topStave, AllNoteHeads, false);
    BuildXToTimeMap(timeline, topStave, topStave);
    AssignBarStartTimes(score, timeline, topStave, topStave, 0);
    for (int i = 1; i <= timeline.RecordCount(); ++i) {
        const TTimedRecord& r = timeline.records[std::size_t(i)];
        if (r.kind == tkBarline && r.stave == topStave && r.object == index)
            return r.time;
    }
    return -1;
}

std::string BadBarLine(const Score& score, const TBadBarEntry& entry, std::uint8_t terminology)
{
    const int page = entry.stave >= 1 && entry.stave <= score.NStaves && score.Staves[entry.stave] ? score.Stave(entry.stave).pagen : 0;
    return StringPrintf("%s %d %s %d (page %d)", StaveWordCapital(terminology).c_str(), int(entry.stave), BarWordLower(terminology).c_str(),
                  int(entry.bar), page);
}

std::string BadBarCountText(int count)
{
    return count == 1 ? "1 error." : std::to_string(count) + " errors.";
}

std::string BadBarMessage(const TBadBarEntry& entry, std::uint8_t terminology)
{
    return StringPrintf(LoadStr(6200 + (entry.noTimeSig ? 1 : 0)).c_str(), BarWordLower(terminology).c_str(),
                  FormatMeasurement(entry.expected, terminology).c_str(), FormatMeasurement(entry.found, terminology).c_str());
}

std::string NoBadBarsMessage(bool aborted, std::uint8_t terminology)
{
    return StringPrintf("Congratulations! No %s length errors found.", BarWordLower(terminology).c_str())
         + (aborted ? " (but note that the process was aborted)" : "");
}
