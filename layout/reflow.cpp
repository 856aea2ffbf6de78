#include "layout/reflow.h"
#include "platform/ascii.h"

#include "layout/bar_numbers.h"
#include "layout/bar_splitting.h"
#include "layout/justify.h"
#include "layout/multibar_rests.h"
#include "layout/pagination.h"
#include "layout/courtesy_signs.h"
#include "layout/reflow_edits.h"
#include "layout/squeeze.h"
#include "layout/stave_starts.h"
#include "layout/system_tidy.h"
#include "layout/x_to_time.h"
#include "model/blocks.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/measures.h"
#include "model/musical_state.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/primitives.h"
#include "model/program_settings.h"
#include "model/score_window.h"
#include "model/selection.h"
#include "model/system_checks.h"
#include "model/text_objects.h"
#include "model/tidy.h"
#include "model/undo_ring.h"
#include "model/utilities.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The gap between systems when the user cancels the question of it.
constexpr int ReflowSystemGap = 30;

constexpr const char* OutsideObjectsText =
    "There are objects which appear to be attached to the wrong stave.\n\nShall I continue anyway?";
constexpr const char* NoBarlinesText =
    "There is at least one stave with no barlines on it.\n\nAll staves must have a barline on it somewhere since "
    "this process moves bars (measures) around the score.";
constexpr const char* SystemSizesText =
    "I cannot reflow in this case. All the systems must contain the same number of staves.";
constexpr const char* StaveNamesText =
    "While all systems are the same size, some of the staves within them have different stave names. This could "
    "cause confusion for you if parts are mixed up in a Reflow operation.\n\nAre you sure you want to continue?";
constexpr const char* OffStaveText = "There is an illegal %s off the %s of stave %d. You will need to fix this to proceed.";
constexpr const char* RaggedText =
    "The left edges of the work are rather ragged (not at the same position).\n\nShall I still continue?";
constexpr const char* LeftEndsSetText = "Left ends of all staves have been set to the leftmost (except system 1)";
constexpr const char* SameCountText =
    "You have chosen the same number of systems as already exist.\n\nDo you want to reflow anyway?";
constexpr const char* ImmobileTextText =
    "There is Immobile text on %s %d.\n\nThis would not be moved when the %s moves to different staves.\n\nShall I "
    "go ahead?";
constexpr const char* RepeatBarsFixedText = " instances of double-sided repeat bars were fixed.";
constexpr const char* ChangesNotFixedText =
    "The music has not been reflowed, and nothing has been changed.\n\nThe reflow shows every change of clef, key "
    "or time signature at the end of the system before it: answer Yes to have those signs added, and the music is "
    "reflowed.";
constexpr const char* CurrentSystemsText = "Currently there are %d systems";
constexpr const char* BarTooWideText =
    "Bar %d needs %d pixels even at the closest spacing (%1.0f%%), more than a system holds (%d).\n\nNothing "
    "has been changed: make the staves longer or the stave size smaller.";
constexpr const char* BarTooFullText =
    "Bar %d holds too many objects (%d) to share a %s with the start of a system.\n\nNothing has been changed.";
constexpr const char* NoRoomForMarkerText =
    "The first %s of system %d is too full to mark the end of its last bar.\n\nNothing has been changed.";
constexpr const char* StaveOverflowText =
    "A %s of the new layout would hold more objects than a %s can.\n\nNothing has been changed.";

template <typename... Args>
std::string Format(const char* pattern, Args... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

std::string StaveWord(std::uint8_t terminology) { return terminology == 1 ? "staff" : "stave"; }
std::string BarWord(std::uint8_t terminology) { return terminology == 1 ? "measure" : "bar"; }

bool IsLinestart(const TScoreObject& o) { return o.has(oaLinestart); }

// A Text or Fulltext that stays where it is: immobile, or a continuation
// piece (which travels with its head).
bool IsStayingText(const TScoreObject& o)
{
    if (!ObjectKind(o.typ).staveText)
        return false;
    return (TextFlagsOf(o) & (2 | 128)) != 0;
}

// A text lies above its stave when its y is this far above the middle
// line (as the text roles have it).
constexpr int AboveStave = 16;
// A title stands centred over its system: its middle this near the
// middle of the stave (as the text roles have it).
constexpr int CentredReach = 100;

// Some bar line of the stave lies strictly between left and right.
bool ReachesOverBarline(const TStave& st, int left, int right)
{
    for (int k = 1; k <= st.nobj; ++k)
        if (st.objects[k].typ == otBarline && st.objects[k].x > left && st.objects[k].x < right)
            return true;
    return false;
}

// Text i of the system's top stave stands above the system as its heading:
// above the stave, and marked as a line start (immobile, or left of the
// clef), given the role of a title, author or copyright, or centred over
// the system and reaching over a bar line, which no text of one bar does.
bool IsHeading(const Score& score, int top, int i)
{
    const TStave& st = score.Stave(top);
    const TScoreObject& o = st.objects[i];
    if (!ObjectKind(o.typ).staveText || IsContinuationPiece(o) || o.y >= st.sy - AboveStave)
        return false;
    if (IsLinestart(o) || o.role == trTitle || o.role == trAuthor || o.role == trCopyright)
        return true;
    const int width = TextObjectWidth(score, top, i);
    return std::abs(o.x + width / 2 - (st.minx + st.maxx) / 2) < CentredReach
           && ReachesOverBarline(st, o.x, o.x + width);
}

// x of an object at the head of an old system, carried to a new one: as
// far from the new ends, in proportion, as it stood from the old ones.
int MapAcross(int x, int oldLeft, int oldRight, int newLeft, int newRight)
{
    if (oldRight <= oldLeft || newRight <= newLeft || (oldLeft == newLeft && oldRight == newRight))
        return x;
    return newLeft + int(RoundHalfEven(double(x - oldLeft) * double(newRight - newLeft) / double(oldRight - oldLeft)));
}

// The x of a text `width` wide carried from the old ends to the new: a
// text centred over the stave stays centred, one nearer an end keeps its
// edge on that side as far from that end, in proportion.
int MapTextAcross(int x, int width, int oldLeft, int oldRight, int newLeft, int newRight)
{
    const int centre = x + width / 2;
    if (std::abs(centre - (oldLeft + oldRight) / 2) < CentredReach)
        return MapAcross(centre, oldLeft, oldRight, newLeft, newRight) - width / 2;
    if (centre < (oldLeft + oldRight) / 2)
        return MapAcross(x, oldLeft, oldRight, newLeft, newRight);
    return MapAcross(x + width, oldLeft, oldRight, newLeft, newRight) - width;
}

// Marks the columns that the spaced texts (lyrics, chord names) of the
// system's staves take, with the gap after each, where their anchor lies
// in x1..x2; true when there were any.
bool MarkTextColumns(Score& score, StaveRange system, int x1, int x2, std::vector<std::uint8_t>& columns)
{
    bool any = false;
    for (int s = system.first; s <= system.last; ++s) {
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= st.nobj; ++i) {
            if (!IsSpacedText(score, s, i) || IsLinestart(st.objects[i]))
                continue;
            Point anchor{st.objects[i].x, st.objects[i].y};
            ObjectAnchorPoint(score, s, i, anchor);
            if (anchor.x < x1 || anchor.x > x2)
                continue;
            MarkClipped(st.objects[i].x, st.objects[i].x + TextObjectWidth(score, s, i) + SpacedTextGap, columns);
            any = true;
        }
    }
    return any;
}

std::vector<int> SystemTops(const Score& score, int first, int last)
{
    std::vector<int> tops;
    for (int s = first; s <= last; s = GetStaveGroup(score, s).last + 1)
        tops.push_back(s);
    return tops;
}

// Everything a reflow may change, kept so that an abandoned or failed
// reflow puts the score back exactly, whatever the undo ring holds.
class ScoreBackup {
public:
    ScoreBackup(Score& score, EditSession& session)
        : score_(score), session_(session), count_(score.NStaves), current_(session.CurStave)
    {
        for (int s = 1; s <= count_; ++s)
            staves_.push_back(std::make_unique<TStave>(score_.Stave(s)));
    }
    void Restore()
    {
        for (int s = count_ + 1; s <= MaxStaves && score_.Staves[s]; ++s)
            score_.Staves[s].reset();
        for (int s = 1; s <= count_; ++s) {
            if (!score_.Staves[s])
                score_.Staves[s] = std::make_unique<TStave>();
            score_.Stave(s) = *staves_[s - 1];
        }
        score_.NStaves = std::uint16_t(count_);
        session_.CurStave = std::uint16_t(current_);
    }

private:
    Score& score_;
    EditSession& session_;
    int count_;
    int current_;
    std::vector<std::unique_ptr<TStave>> staves_;
};

// x of the bar line that closes the last bar of the system's top stave;
// the stave's left end when it has none.
int LastBarlineXOf(const TStave& top)
{
    int x = top.minx;
    for (int i = 1; i <= top.nobj; ++i)
        if (top.objects[i].typ == otBarline)
            x = std::max<int>(x, top.objects[i].x);
    return x;
}

// Something of the system after its top stave's last bar line that would
// be left behind without a closing bar line there: a clef, key, time or
// note after it (CountEndObjects), or any other object that travels with
// bars.
bool SystemNeedsEndMarker(const Score& score, int top)
{
    if (CountEndObjects(score, top))
        return true;
    const int lastBar = LastBarlineXOf(score.Stave(top));
    const StaveRange system = GetStaveGroup(score, top);
    for (int s = system.first; s <= system.last; ++s) {
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ == otNothing || IsLinestart(o) || IsStayingText(o) || o.has(oaImmobile))
                continue;
            if (o.x > lastBar)
                return true;
        }
    }
    return false;
}

// Slots of the objects of stave s that a bar from x1 to x2 takes (x1 < x
// <= x2), counting a text head as its chain.
int SlotsBetween(const TStave& st, int x1, int x2)
{
    int slots = 0;
    for (int i = 1; i <= st.nobj; ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ == otNothing || IsLinestart(o) || IsContinuationPiece(o))
            continue;
        if (o.x > x1 && o.x <= x2)
            slots += IsTextPieceType(o.typ) ? int(TextChainOf(st, i).size()) : 1;
    }
    return slots;
}

// A new record with the stave's fields and no objects. Its object slots
// are filled as objects are appended, and the pages of the slots a stave
// never uses are not touched (see NewUnclearedStave).
std::unique_ptr<TStave> CopyStaveHeader(const TStave& stave)
{
    std::unique_ptr<TStave> record = NewUnclearedStave();
    const auto* from = reinterpret_cast<const unsigned char*>(&stave);
    auto* to = reinterpret_cast<unsigned char*>(record.get());
    constexpr std::size_t head = offsetof(TStave, objects);
    constexpr std::size_t tail = offsetof(TStave, objects) + sizeof(TStave::objects);
    std::memcpy(to, from, head);
    std::memcpy(to + tail, from + tail, sizeof(TStave) - tail);
    record->nobj = 0;
    return record;
}

int ChainSpare(const TScoreObject& o) { return std::uint8_t(o.spare); }

// The objects of the old last stave marked Immobile leave it for the
// reflow and come back on the new last stave.
void EraseImmobileObjects(TStave& st)
{
    for (int i = 1; i <= st.nobj; ++i)
        if (st.objects[i].has(oaImmobile))
            st.objects[i].typ = otNothing;
}

// The question of clef, key and time changes between systems, asked
// through the reflow's questions.
class ChangesQuestion : public SystemChangeQuestion {
public:
    explicit ChangesQuestion(ReflowQuestions& questions) : questions_(questions) {}
    bool FixFirst(const std::string& text) override { return questions_.Ask(ReflowQuestion::SystemChanges, text); }

private:
    ReflowQuestions& questions_;
};

} // namespace

// ---------------------------------------------------------------------------
// Measuring

int SpacingStyleForRatio(double ratio)
{
    if (ratio < 0.5)
        return 2;
    if (ratio < 0.55)
        return 1;
    return 0;
}

int BuildSystemBarInfo(Score& score, int pageWidth, int top, TBarInfoArray& bars, bool /*dense*/)
{
    const StaveRange system = GetStaveGroup(score, top);
    for (int s = system.first; s <= system.last; ++s) {
        MarkLinestartObjects(score.Stave(s));
        ClassifyStaveTexts(score, s);
    }
    const bool headed = MarkSystemHeadings(score, top) > 0;
    TStave& st = score.Stave(top);
    CountTextChainLines(st);

    const std::size_t firstBar = bars.size();
    int sum = 0;
    for (int i = 1; i <= st.nobj; ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ == otNothing)
            continue;
        if (!IsLinestart(o))
            sum += ChainSpare(o);
        if (o.typ != otBarline)
            continue;
        TBarInfo bar;
        bar.barlineX = o.x;
        bar.barlineIndex = std::uint8_t(i);
        bar.systemTop = std::uint16_t(top);
        bar.slotCount = std::uint16_t(sum);
        bar.keptStart = headed && bars.size() == firstBar;
        bars.push_back(bar);
        sum = 0;
    }
    if (bars.size() > firstBar) {
        TBarInfo& last = bars.back();
        const TStave& foot = score.Stave(system.last);
        last.pageBreak = foot.pagebreak != 0;
        last.sectionEnd = foot.endsec != 0;
        last.endsSection = last.pageBreak || last.sectionEnd;
    }

    // The chords are laid out once; each bar then counts its columns.
    const int musicStart = StavesMusicStart(score, system.first, system.last);
    for (int s = system.first; s <= system.last; ++s)
        LayOutChordsInRange(score, s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    const int width = std::max(pageWidth, 0);
    std::vector<std::uint8_t> columns(std::size_t(width) + 1, 0);
    for (std::size_t b = firstBar; b < bars.size(); ++b) {
        TBarInfo& bar = bars[b];
        bar.startX = b == firstBar ? musicStart : bars[b - 1].barlineX + 1;
        const int previousBar = b == firstBar ? st.minx : bars[b - 1].barlineX;
        // The lower staves of a system may be fuller than its top stave.
        for (int s = system.first + 1; s <= system.last; ++s)
            bar.slotCount = std::uint16_t(std::max<int>(bar.slotCount, SlotsBetween(score.Stave(s), previousBar, bar.barlineX)));
        int count = 0;
        MarkLaidOutColumns(score, system.first, system.last, bar.startX, bar.barlineX, DensityKinds, columns, width, count,
                           false, true);
        bar.minWidth = count;
        // With its lyrics and chord names, the bar keeps the columns they
        // take too, as the squeeze that fits the system keeps them.
        if (MarkTextColumns(score, system, previousBar + 1, bar.barlineX, columns))
            bar.textWidth = int(std::count_if(columns.begin(), columns.end(), [](std::uint8_t c) { return c != 0; }));
    }
    return int(bars.size() - firstBar);
}

int MarkSystemHeadings(Score& score, int top)
{
    TStave& st = score.Stave(top);
    int count = 0;
    for (int i = 1; i <= st.nobj; ++i)
        if (IsHeading(score, top, i)) {
            st.objects[i].set(oaLinestart);
            ++count;
        }
    return count;
}

// ---------------------------------------------------------------------------
// Choosing

int PlannedWidth(const TBarInfo& bar, double ratio)
{
    return std::max(int(RoundHalfEven(bar.minWidth / ratio)), int(bar.textWidth));
}

int CountSystemsForRatio(TBarInfoArray& bars, int stavesPerSystem, int firstCapacity, int laterCapacity,
                         double ratio)
{
    int system = 1;
    int used = 0;
    int slots = StaveStartSlots;
    bool empty = true;   // no bar in the system yet: the next one stays
    for (TBarInfo& bar : bars) {
        const int w = PlannedWidth(bar, ratio);
        const int capacity = system == 1 ? firstCapacity : laterCapacity;
        if (!empty && (bar.keptStart || used + w > capacity || slots + bar.slotCount > AddLimit)) {
            ++system;
            used = w;
            slots = StaveStartSlots + bar.slotCount;
        } else {
            used += w;
            slots += bar.slotCount;
        }
        empty = false;
        bar.newSystemStave = std::uint16_t((system - 1) * stavesPerSystem + 1);
    }
    return system;
}

bool BarsFitSystems(const TBarInfoArray& bars, int firstCapacity, int laterCapacity, double ratio, int& bar)
{
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const int w = PlannedWidth(bars[i], ratio);
        const int capacity = bars[i].newSystemStave == 1 ? firstCapacity : laterCapacity;
        if (w > capacity || StaveStartSlots + bars[i].slotCount > AddLimit) {
            bar = int(i);
            return false;
        }
    }
    return true;
}

int BuildReflowChoices(TBarInfoArray& bars, int stavesPerSystem, int currentSystems, int staveRightEnd,
                       int targetWidth, ReflowChoices& choices, double high, double low)
{
    const int firstTop = bars.empty() ? 1 : bars.front().systemTop;
    int minFirst = std::numeric_limits<int>::max();
    int endFirst = staveRightEnd;
    int minLater = std::numeric_limits<int>::max();
    int endLater = 0;
    bool later = false;
    for (const TBarInfo& bar : bars) {
        if (bar.systemTop == firstTop) {
            minFirst = std::min(minFirst, bar.startX);
            endFirst = std::max(endFirst, bar.barlineX);
        } else {
            later = true;
            minLater = std::min(minLater, bar.startX);
            endLater = std::max(endLater, bar.barlineX);
        }
    }
    if (minFirst == std::numeric_limits<int>::max())
        minFirst = 0;
    const int change = targetWidth - staveRightEnd;
    choices = ReflowChoices();
    choices.firstCapacity = endFirst + change - minFirst;
    // A score of one system has no later system to measure: its later
    // systems get the room of the first.
    choices.laterCapacity = later ? endLater + change - minLater : choices.firstCapacity;

    double x = low - 0.05;
    int previousCount = 0;
    long lastPercent = long(RoundHalfEven(100 * x - 1));
    int current = -1;
    while (x <= high + 0.011) {
        const int n = CountSystemsForRatio(bars, stavesPerSystem, choices.firstCapacity, choices.laterCapacity, x);
        const long percent = long(RoundHalfEven(100 * x));
        // A row where the count changes, but not again within the same
        // percent; and the first density that keeps the current count
        // always has its row.
        const bool keepsCount = n == currentSystems && current < 0;
        if (x >= low - 0.001 && ((n != previousCount && percent != lastPercent) || keepsCount)) {
            choices.ratios.push_back(x);
            choices.systemCounts.push_back(n);
            if (n == currentSystems)
                current = int(choices.ratios.size()) - 1;
            lastPercent = percent;
        }
        previousCount = n;
        x += 0.001;
    }
    // A count that no density changes still has its row, at the lowest.
    if (choices.ratios.empty()) {
        const int n = CountSystemsForRatio(bars, stavesPerSystem, choices.firstCapacity, choices.laterCapacity, low);
        choices.ratios.push_back(low);
        choices.systemCounts.push_back(n);
        if (n == currentSystems)
            current = 0;
    }

    // Too many rows: every fourth goes, from the last, but not those near
    // the current layout.
    while (choices.ratios.size() > 16) {
        for (int row = int(choices.ratios.size()); row >= 1; --row) {
            if (row % 4 != 1)
                continue;
            if (current >= 0 && std::abs(row - (current + 1)) <= 2)
                continue;
            choices.ratios.erase(choices.ratios.begin() + (row - 1));
            choices.systemCounts.erase(choices.systemCounts.begin() + (row - 1));
            if (current >= 0 && row - 1 < current)
                --current;
        }
    }

    for (std::size_t r = 0; r < choices.ratios.size(); ++r) {
        const char* pattern = int(r) == current ? "%1.0f%% (%d systems) [*]" : "%1.0f%% (%d systems)";
        choices.texts.push_back(Format(pattern, 100 * choices.ratios[r], choices.systemCounts[r]));
    }
    return current;
}

// ---------------------------------------------------------------------------
// Building the new systems

ReflowBuilder::ReflowBuilder(Score& score, int templateLast, int leftEnd, int style, int newSystems, int targetWidth)
    : score_(score), templateLast_(templateLast), leftEnd_(leftEnd), style_(style), targetWidth_(targetWidth),
      template_(templateLast + 1)
{
    records_.resize(std::size_t(templateLast) * std::size_t(newSystems));
    endX_.assign(records_.size() + 1, 0);
}

void ReflowBuilder::StartNewSystem(int f)
{
    const int perSystem = templateLast_;
    if (std::size_t(f + perSystem - 1) > records_.size()) {
        records_.resize(std::size_t(f + perSystem - 1));
        endX_.resize(records_.size() + 1, 0);
    }
    if (f == 1) {
        for (int t = 1; t <= perSystem; ++t) {
            TemplateState& state = template_[t];
            state.clef = GetStaveClef(score_, t);
            state.timeSig = StaveTimeSig(score_, t, 0, 0);
            const StartKey start = FindStartKey(score_, t);
            state.key = start.index > 0 ? start.ks : 99;
            state.timeWritten = false;
        }
    }
    for (int t = 1; t <= perSystem; ++t) {
        const int n = f + t - 1;
        auto record = CopyStaveHeader(score_.Stave(t));
        record->maxx = 32767;
        record->nobj = 0;
        // Page breaks and section ends go with the bars they follow.
        record->pagebreak = 0;
        record->endsec = 0;
        if (f > 1) {
            record->minx = std::int16_t(leftEnd_);
            const TStave& previous = *records_[n - 2];
            std::int32_t gap;
            if (score_.NStaves == 1)
                gap = 80;
            else if (t == 1)
                gap = score_.Stave(2).sy - score_.Stave(1).sy;
            else
                gap = score_.Stave(t).sy - score_.Stave(t - 1).sy;
            record->sy = previous.sy + gap;
        }
        records_[n - 1] = std::move(record);
    }
    // The titles and other texts of the page top stay with the first
    // system; everything else comes back with its bar.
    if (f == 1)
        CarryHeadTexts(1, 1);

    int widest = 0;
    for (int t = 1; t <= perSystem; ++t) {
        const int n = f + t - 1;
        TStave& record = *records_[n - 1];
        TemplateState& state = template_[t];
        std::uint32_t time = 0;
        if (f == 1 && !state.timeWritten) {
            time = state.timeSig;
            state.timeWritten = true;
        }
        int musicStart = 0;
        AddStaveStart(record, state.clef, state.key, time, style_, musicStart);
        RecalcStaveExtents(score_, record);
        endX_[n] = musicStart;
        widest = std::max(widest, musicStart);
    }
    for (int t = 1; t <= perSystem; ++t)
        endX_[f + t - 1] = widest;
    staveCount_ = f + perSystem - 1;
}

void ReflowBuilder::CarryHeadTexts(int top, int f)
{
    const TStave& old = score_.Stave(top);
    const TStave& record = *records_[std::size_t(f - 1)];
    std::array<std::uint8_t, ObjectSlots> map{};
    std::vector<int> kept;
    for (int i = 1; i <= old.nobj; ++i) {
        const TScoreObject& o = old.objects[i];
        if (ObjectKind(o.typ).staveText && IsLinestart(o) && !(TextFlagsOf(o) & 128))
            for (int piece : TextChainOf(old, i))
                if (!map[piece]) {
                    kept.push_back(piece);
                    map[piece] = std::uint8_t(kept.size());
                }
    }
    if (kept.empty())
        return;
    HeadTexts head;
    head.stave = f;
    for (int piece : kept) {
        TScoreObject o = old.objects[piece];
        if (o.typ == otFulltext)
            o.fulltext.flink = map[o.fulltext.flink];
        else
            o.piece.link = map[o.piece.link];
        if (!IsContinuationPiece(o))
            o.x = std::int16_t(
                MapTextAcross(o.x, TextObjectWidth(score_, top, piece), old.minx, old.maxx, record.minx, targetWidth_));
        o.y += record.sy - old.sy;
        head.objects.push_back(o);
    }
    heads_.push_back(std::move(head));
}

void PlaceHeadTexts(Score& score, const EditSession& session, const std::vector<HeadTexts>& heads)
{
    for (const HeadTexts& head : heads) {
        if (head.stave < 1 || head.stave > score.NStaves)
            continue;
        TStave& st = score.Stave(head.stave);
        const int base = st.nobj;
        for (const TScoreObject& text : head.objects) {
            TScoreObject* added = AppendObject(st, text, AddLimit);
            if (!added)
                break;
            std::uint8_t& link = added->typ == otFulltext ? added->fulltext.flink : added->piece.link;
            if (link)
                link = std::uint8_t(link + base <= AddLimit ? link + base : 0);
        }
        StaveRefresh(score, session, head.stave);
    }
}

bool ReflowBuilder::AssignBarToSystem(const TBarInfoArray& bars, std::size_t i)
{
    if (i >= bars.size())
        return oldSystem_ == 0 || CopyBarRun(oldSystem_, runFirst_, previousBarline_, newSystem_);
    const TBarInfo& bar = bars[i];
    const bool newSystem = bar.newSystemStave > newSystem_;
    const bool laterOld = oldSystem_ != 0 && bar.systemTop != oldSystem_;
    if (oldSystem_ != 0 && (newSystem || laterOld))
        if (!CopyBarRun(oldSystem_, runFirst_, previousBarline_, newSystem_))
            return false;
    if (newSystem) {
        runFirst_ = previousBarline_ + 1;
        StartNewSystem(bar.newSystemStave);
        if (laterOld && bar.keptStart)
            CarryHeadTexts(bar.systemTop, bar.newSystemStave);
    }
    if (laterOld || oldSystem_ == 0)
        runFirst_ = 1;
    oldSystem_ = bar.systemTop;
    newSystem_ = bar.newSystemStave;
    previousBarline_ = bar.barlineIndex;
    TStave& foot = *records_[std::size_t(bar.newSystemStave + templateLast_ - 2)];
    foot.pagebreak = foot.pagebreak || bar.pageBreak;
    foot.endsec = foot.endsec || bar.sectionEnd;
    return true;
}

bool ReflowBuilder::CopyBarRun(int a, int p, int q, int n)
{
    const TStave& top = score_.Stave(a);
    const int x1 = StaveBarlineAtOrBefore(top, top.objects[p].x) + 1;
    const int x2 = StaveBarlineAtOrAfter(top, top.objects[q].x);
    const StaveRange system = GetStaveGroup(score_, a);

    taken_.clear();
    int minX = std::numeric_limits<int>::max();
    int maxX = std::numeric_limits<int>::min();
    for (int s = system.first; s <= system.last; ++s) {
        const TStave& st = score_.Stave(s);
        std::array<bool, ObjectSlots> in{};
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ == otNothing || IsContinuationPiece(o))
                continue;
            if (o.x > x2)
                break;
            // A note goes with the bar its x lies in: its head never
            // reaches across a bar line, and laying out its chord again to
            // find the head would cost more than the whole copy.
            Point anchor{o.x, o.y};
            if (o.typ != otNote)
                ObjectAnchorPoint(score_, s, i, anchor);
            const bool inBar = (anchor.x >= x1 && anchor.x <= x2) || (s == a && i == p);
            if (!inBar || IsLinestart(o) || IsStayingText(o))
                continue;
            const std::vector<int> pieces = IsTextPieceType(o.typ) ? TextChainOf(st, i) : std::vector<int>{i};
            for (int piece : pieces) {
                if (in[piece])
                    continue;
                in[piece] = true;
                taken_.push_back({s, piece});
                const TScoreObject& t = st.objects[piece];
                if (IsUnselectableText(t))
                    continue;
                const int x = t.typ == otAccidental ? t.x - 3 : t.x;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    if (taken_.empty())
        return true;
    if (minX == std::numeric_limits<int>::max())
        minX = maxX = x1;
    // The first bars keep their x (titles and the page top were set out
    // round them) unless the new stave start reaches into them: a start
    // wider than the old one (a key signature added to it) moves them on as
    // far as every other system's bars stand from their start.
    const int gapDx = endX_[n] - minX + 13;
    const int dx = a == 1 && n == 1 ? std::max(0, gapDx) : gapDx;
    if (!CopyBarObjects(a, n, dx))
        return false;
    for (int t = 0; t < templateLast_; ++t)
        endX_[n + t] = maxX + dx;
    return true;
}

bool ReflowBuilder::CopyBarObjects(int a, int n, int dx)
{
    const StaveRange system = GetStaveGroup(score_, a);
    const int count = system.last - system.first + 1;
    // Old index -> new index per stave of the old system; 0 for objects
    // that stay.
    std::vector<std::array<std::uint8_t, ObjectSlots>> map(std::size_t(count) + 2);
    std::vector<std::array<bool, ObjectSlots>> in(std::size_t(count) + 2);
    for (auto& row : in)
        row.fill(false);
    for (const Taken& t : taken_)
        in[t.stave - system.first + 1][t.index] = true;
    auto selected = [&](int s, int i) {
        const int k = s - system.first + 1;
        return k >= 1 && k <= count && i >= 1 && i < ObjectSlots && in[k][i];
    };

    // Links to objects that do not travel are cut.
    for (const Taken& t : taken_) {
        TScoreObject& o = score_.Stave(t.stave).objects[t.index];
        if (o.typ != otNote || o.note.rest)
            continue;
        TNoteData& note = o.note;
        if (note.t_lf != 0 && note.t_lf != CrossSystemTie && !selected(t.stave, note.t_lf))
            note.t_lf = CrossSystemTie;
        if (note.t_rt != 0 && note.t_rt != CrossSystemTie && !selected(t.stave, note.t_rt))
            note.t_rt = CrossSystemTie;
        if (note.b_lf != 0 && !note.b_bup && !note.b_bdn && !selected(t.stave, note.b_lf))
            note.b_lf = 0;
        if (note.b_rt != 0 && !note.boup && !note.bodn && !selected(t.stave, note.b_rt))
            note.b_rt = 0;
    }

    // Appended in order, remembering the new indexes.
    for (const Taken& t : taken_) {
        const int k = t.stave - system.first + 1;
        TStave& target = *records_[n + k - 2];
        const TStave& old = score_.Stave(t.stave);
        TScoreObject* added = AppendObject(target, old.objects[t.index], AddLimit);
        if (!added)
            return false;
        TScoreObject& o = *added;
        map[k][t.index] = target.nobj;
        o.x = std::int16_t(IsUnselectableText(o) ? 0 : o.x + dx);
        o.y += target.sy - old.sy;
    }

    auto lookup = [&](int k, int index) -> std::uint8_t {
        if (k < 1 || k > count || index <= 0 || index >= ObjectSlots)
            return 0;
        return map[k][index];
    };
    for (const Taken& t : taken_) {
        const int k = t.stave - system.first + 1;
        TStave& target = *records_[n + k - 2];
        TScoreObject& o = target.objects[map[k][t.index]];
        const std::int32_t dy = target.sy - score_.Stave(t.stave).sy;
        TemplateState& state = template_[k];
        switch (o.typ) {
        case otClef:
            state.clef = PackClef(o.clef);
            break;
        case otKeysig:
            state.key = o.keysig.ks;
            break;
        case otNote: {
            TNoteData& note = o.note;
            if (note.b_lf)
                note.b_lf = lookup(note.b_bup ? k - 1 : note.b_bdn ? k + 1 : k, note.b_lf);
            if (note.b_rt)
                note.b_rt = lookup(note.boup ? k - 1 : note.bodn ? k + 1 : k, note.b_rt);
            if (note.t_lf != 0 && note.t_lf != CrossSystemTie)
                note.t_lf = lookup(k, note.t_lf);
            if (note.t_rt != 0 && note.t_rt != CrossSystemTie)
                note.t_rt = lookup(k, note.t_rt);
            for (TPoint32* point : {&note.stemStart, &note.stemEnd}) {
                if (point->x != 0 || point->y != 0) {
                    point->x += dx;
                    point->y += dy;
                }
            }
            break;
        }
        case otCurve:
            o.curve.c_rt = lookup(k, o.curve.c_rt);
            o.curve.c_lf = lookup(k, o.curve.c_lf);
            break;
        case otPageText:
        case otHeadertext:
        case otFootertext:
            o.piece.link = lookup(k, o.piece.link);
            break;
        case otFulltext:
            o.fulltext.flink = lookup(k, o.fulltext.flink);
            break;
        default:
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Immobile objects and titles

void MoveImmobileObjectsToLastStave(TStave& saved, TStave& last, std::vector<int>& moved)
{
    moved.clear();
    std::array<std::uint8_t, ObjectSlots> map{};
    std::vector<int> pieces;
    for (int i = 1; i <= saved.nobj; ++i) {
        const TScoreObject& o = saved.objects[i];
        if (o.typ == otNothing || !o.has(oaImmobile) || IsContinuationPiece(o))
            continue;
        const std::vector<int> chain = IsTextPieceType(o.typ) ? TextChainOf(saved, i) : std::vector<int>{i};
        for (int piece : chain)
            if (!map[piece] && last.nobj + int(pieces.size()) < AddLimit) {
                pieces.push_back(piece);
                map[piece] = std::uint8_t(last.nobj + pieces.size());
            }
    }
    const std::int32_t dy = last.sy - saved.sy;
    for (int piece : pieces) {
        TScoreObject* added = AppendObject(last, saved.objects[piece], AddLimit);
        if (!added)
            break;
        TScoreObject& o = *added;
        o.y += dy;
        if (o.typ == otFulltext)
            o.fulltext.flink = map[o.fulltext.flink];
        else if (IsTextPieceType(o.typ))
            o.piece.link = map[o.piece.link];
        saved.objects[piece].typ = otNothing;
        moved.push_back(piece);
    }
}

int OfferImmobileTitles(Score& score, EditSession& session, int stave, ReflowQuestions& questions)
{
    if (stave < 1 || stave > score.NStaves)
        return 0;
    ClassifyStaveTexts(score, stave);
    const TStave& st = score.Stave(stave);
    std::vector<int> texts;
    std::vector<std::string> lines;
    session.SelectionCount = 0;
    for (int i = 1; i <= st.nobj; ++i) {
        const TScoreObject& o = st.objects[i];
        if (!ObjectKind(o.typ).textPiece)
            continue;
        if (IsContinuationPiece(o) || (o.piece.tatt & 2))
            continue;
        if (o.role != 2 && o.role != 3 && o.role != 8)
            continue;
        std::string text = JoinedObjectText(score, stave, i);
        std::replace(text.begin(), text.end(), TextSpace, ' ');
        texts.push_back(i);
        lines.push_back(text);
        SelectionAdd(score, session, stave, i);
    }
    if (lines.empty())
        return 0;
    int marked = 0;
    for (int line : questions.ChooseTitlesToFix(lines)) {
        if (line < 0 || line >= int(texts.size()))
            continue;
        for (int piece : TextChainOf(st, texts[line]))
            score.Stave(stave).objects[piece].piece.tatt |= 2;
        ++marked;
    }
    if (marked > 0)
        session.Window().SetModified(true);
    return marked;
}

// ---------------------------------------------------------------------------
// The steps of a reflow

namespace {

// The checks before anything changes: a refusal, or a No, changes nothing.
bool ScoreCanReflow(Score& score, int first, int last, ReflowQuestions& questions)
{
    if (CountOutsideObjects(score, first, last, 1) > 0 && !questions.Ask(ReflowQuestion::OutsideObjects, OutsideObjectsText))
        return false;
    if (FindSystemWithoutBarlines(score, first, last) > 0) {
        questions.Refuse(NoBarlinesText);
        return false;
    }
    if (!LaterSystemsMatchSize(score, first, last)) {
        questions.Refuse(SystemSizesText);
        return false;
    }
    if (!SystemsHaveSize(score, first, last, 1) && !LaterSystemsMatchNames(score, first, last)
        && !questions.Ask(ReflowQuestion::StaveNames, StaveNamesText))
        return false;
    int stave = 0, index = 0, type = 0;
    const int side = FindObjectOffStave(score, first, last, stave, index, type);
    if (side != osNone) {
        std::string name = ObjectKind(type).name;
        for (char& c : name)
            c = AsciiLower(c);
        questions.Refuse(Format(OffStaveText, name.c_str(), side == osLeft ? "left" : "right", stave));
        return false;
    }
    return true;
}

// The clef, key and time changes between systems, which the user may fix
// first (false). Inside the reflow's own undo step; the staves are packed
// here.
bool AcceptSystemChanges(Score& score, EditSession& session, int first, int last, ReflowQuestions& questions)
{
    EditTransaction check(score, session, UndoScope::None());
    ChangesQuestion ask(questions);
    const TSystemChangeResult changes = CheckSystemChanges(score, session, check, first, last, true, ask);
    check.Cancel();
    if (changes == scDeclined)
        return false;
    for (int s = 1; s <= score.NStaves; ++s)
        StaveRefresh(score, session, s);
    return true;
}

// The left end of the systems after the first: where they all start, set
// to the leftmost when they are ragged and the user goes on. False when
// the user does not.
bool LineUpLeftEnds(Score& score, int perSystem, ReflowQuestions& questions, int& leftEnd)
{
    int lo = score.Stave(1).minx, hi = score.Stave(1).minx;
    if (perSystem < score.NStaves) {
        lo = hi = score.Stave(perSystem + 1).minx;
        for (int s = perSystem + 1; s <= score.NStaves; ++s) {
            lo = std::min<int>(lo, score.Stave(s).minx);
            hi = std::max<int>(hi, score.Stave(s).minx);
        }
    }
    leftEnd = lo;
    const bool ragged = score.NStaves > 2 && hi - lo > 50;
    if (!ragged)
        return true;
    if (!questions.Ask(ReflowQuestion::RaggedLeftEdges, RaggedText))
        return false;
    for (int s = perSystem + 1; s <= score.NStaves; ++s)
        score.Stave(s).minx = std::int16_t(lo);
    questions.Inform(LeftEndsSetText);
    return true;
}

// The bars made ready to move: the stave starts cleared, curves, lines and
// hairpins cut at bar lines, and the last bar of every system closed by a
// marker bar line, so that nothing after a system's last bar line is left
// behind. False when a system has no room for its marker.
bool CutIntoBars(Score& score, const EditSession& session, const std::vector<int>& tops, ReflowQuestions& questions)
{
    for (int s = 1; s <= tops.back(); ++s)
        ClearStaveStartArea(score, s);
    SplitObjectsAtBarlines(score, session, 1, score.NStaves);
    for (std::size_t k = 0; k < tops.size(); ++k) {
        if (!SystemNeedsEndMarker(score, tops[k]))
            continue;
        if (score.Stave(tops[k]).nobj >= AddLimit) {
            questions.Refuse(Format(NoRoomForMarkerText, StaveWord(session.Window().Options().Terminology).c_str(), int(k + 1)));
            return false;
        }
        AppendMarkerBarline(score, tops[k]);
    }
    return true;
}

TBarInfoArray MeasureBars(Score& score, int pageWidth, const std::vector<int>& tops, bool dense)
{
    TBarInfoArray bars;
    for (int top : tops)
        BuildSystemBarInfo(score, pageWidth, top, bars, dense);
    // The system after one that ends a section starts the next section.
    for (std::size_t i = 1; i < bars.size(); ++i)
        if (bars[i].systemTop != bars[i - 1].systemTop && bars[i - 1].endsSection)
            bars[i].keptStart = true;
    return bars;
}

// The user's choice of spacing: the row chosen, from 1, or 0 when the
// reflow is abandoned (no row can place every bar, Abort, or No to keeping
// the number of systems).
int ChooseSpacing(const Score& score, TBarInfoArray& bars, int perSystem, int currentSystems, const ReflowRequest& request,
                  ReflowQuestions& questions, ReflowChoices& choices, std::uint8_t terminology)
{
    const int currentRow =
        BuildReflowChoices(bars, perSystem, currentSystems, score.Stave(1).maxx, request.targetWidth, choices);

    // A bar that fits no system even at the closest spacing, or that holds
    // more objects than a stave has room for beside a system's start: no
    // choice can place it.
    const double closest = 0.75;
    CountSystemsForRatio(bars, perSystem, choices.firstCapacity, choices.laterCapacity, closest);
    int badBar = 0;
    if (!BarsFitSystems(bars, choices.firstCapacity, choices.laterCapacity, closest, badBar)) {
        const TBarInfo& bar = bars[std::size_t(badBar)];
        if (StaveStartSlots + bar.slotCount > AddLimit)
            questions.Refuse(Format(BarTooFullText, badBar + 1, int(bar.slotCount), StaveWord(terminology).c_str()));
        else
            questions.Refuse(Format(BarTooWideText, badBar + 1, PlannedWidth(bar, closest),
                                    100 * closest,
                                    bar.newSystemStave == 1 ? choices.firstCapacity : choices.laterCapacity));
        return 0;
    }
    ReflowChoiceRequest choice;
    choice.info = Format(CurrentSystemsText, currentSystems);
    choice.rows = choices.texts;
    choice.ratios = choices.ratios;
    choice.selected = std::max(currentRow, 0);
    choice.showSizes = request.showSizes;
    choice.oldStaveSize = request.oldStaveSize;
    choice.newStaveSize = request.newStaveSize;
    AverageSystemExtents(score, choice.systemHeight, choice.systemGap);
    const int row = questions.ChooseRow(choice);
    if (row < 1 || row > int(choices.ratios.size()))
        return 0;
    if (choices.systemCounts[row - 1] == currentSystems
        && !questions.Ask(ReflowQuestion::SameSystemCount, SameCountText))
        return 0;
    return row;
}

// The first stave from 2 on with immobile text that stays behind, -1 when
// none: a heading of its system goes with the system.
int FirstStaveLeavingImmobileText(const Score& score)
{
    for (int s = FirstStaveWithImmobileText(score, 2, score.NStaves); s > 0 && s <= score.NStaves; ++s) {
        const TStave& st = score.Stave(s);
        const bool top = GetStaveGroup(score, s).first == s;
        for (int i = 1; i <= st.nobj; ++i)
            if (IsImmobileText(st.objects[i]) && !(top && IsHeading(score, s, i)))
                return s;
    }
    return -1;
}

// Immobile text on a later stave stays behind: false when the user does
// not go ahead.
bool AcceptImmobileText(Score& score, ReflowQuestions& questions, std::uint8_t terminology)
{
    if (AnyStaveHasUnclassifiedText(score))
        ClassifyAllTexts(score);
    const int immobile = FirstStaveLeavingImmobileText(score);
    return immobile <= 0
           || questions.Ask(ReflowQuestion::ImmobileText,
                            Format(ImmobileTextText, StaveWord(terminology).c_str(), immobile, BarWord(terminology).c_str()));
}

// Key and time signatures after the first system travel with their bars;
// clefs keep their place at the line start.
void MarkLineStarts(Score& score, int perSystem)
{
    MarkAllLinestartObjects(score);
    for (int top : SystemTops(score, 1, score.NStaves))
        MarkSystemHeadings(score, top);
    for (int s = perSystem + 1; s <= score.NStaves; ++s) {
        TStave& st = score.Stave(s);
        for (int i = 1; i <= st.nobj; ++i) {
            TScoreObject& o = st.objects[i];
            if (ObjectKind(o.typ).openingSignature && o.typ != otClef)
                o.set(oaLinestart, false);
        }
    }
}

// The new systems, built and put in place of the old staves. False when a
// stave of the new layout would overflow (nothing is put in place then).
bool BuildSystems(Score& score, const TBarInfoArray& bars, int perSystem, int leftEnd, double ratio, int newSystems,
                  int targetWidth, ReflowQuestions& questions, std::vector<HeadTexts>& heads, std::uint8_t terminology)
{
    ReflowBuilder builder(score, perSystem, leftEnd, SpacingStyleForRatio(ratio), newSystems, targetWidth);
    builder.StartNewSystem(1);
    for (std::size_t i = 0; i <= bars.size(); ++i) {
        if (!builder.AssignBarToSystem(bars, i)) {
            questions.Refuse(Format(StaveOverflowText, StaveWord(terminology).c_str(), StaveWord(terminology).c_str()));
            return false;
        }
    }
    std::vector<std::unique_ptr<TStave>>& records = builder.Records();
    const int newCount = builder.StaveCount();
    for (int n = 0; n < newCount; ++n)
        LinkOpenTies(*records[std::size_t(n)]);
    for (int n = 1; n <= newCount; ++n)
        score.Staves[n] = std::move(records[std::size_t(n - 1)]);
    for (int n = newCount + 1; n <= MaxStaves && score.Staves[n]; ++n)
        score.Staves[n].reset();
    score.NStaves = std::uint16_t(newCount);
    heads = std::move(builder.Heads());
    return true;
}

// Signatures repeated by the new line starts and the marker bar lines go;
// double repeat bars split by a line end are mended.
void TidyNewStaves(Score& score, const EditSession& session, ReflowQuestions& questions)
{
    for (int n = 1; n <= score.NStaves; ++n)
        StaveRefresh(score, session, n);
    for (int n = 1; n <= score.NStaves; ++n) {
        RemoveDuplicateStartKeys(score, n);
        RemoveRepeatedTimeSigs(score, n);
    }
    RemoveMarkerBarlines(score, 1, score.NStaves);
    const int fixed = FixDoubleRepeatBars(score, session, 1, score.NStaves);
    if (fixed > 0)
        questions.Inform(std::to_string(fixed) + RepeatBarsFixedText);
    for (int n = 1; n <= score.NStaves; ++n)
        StaveRefresh(score, session, n);
}

// Every system fitted to the width; the last one only when it comes close.
void FitSystems(Score& score, EditTransaction& edit, int targetWidth)
{
    const std::vector<int> tops = SystemTops(score, 1, score.NStaves);
    for (std::size_t k = 0; k < tops.size(); ++k)
        FitSystemToWidth(score, edit, tops[k], targetWidth, k + 1 == tops.size() ? 0.75 : 0);
}

// The immobile objects set aside from the old last stave go to the new one.
void PutBackImmobileObjects(Score& score, const EditSession& session, TStave& savedLast)
{
    std::vector<int> moved;
    MoveImmobileObjectsToLastStave(savedLast, score.Stave(score.NStaves), moved);
    if (!moved.empty())
        StaveRefresh(score, session, score.NStaves);
}

// No stave reaches past the page image; the right end of the longest.
int KeepWithinPage(Score& score, EditSession& session)
{
    session.Window().AllocatePageImage();
    int largest = 0;
    LimitStaveRightEnds(score, 1, score.NStaves, session.Window().PageImageWidth() - 5, largest);
    session.CurStave = std::uint16_t(std::clamp<int>(session.CurStave, 1, score.NStaves));
    return largest;
}

// The bars numbered afresh, and the curves, lines and hairpins cut at bar
// lines joined again.
void RejoinBars(Score& score, const EditSession& session, const XToTimeQuery& times)
{
    RenumberAllBars(score, session, times);
    RejoinSplitObjects(score, session, 1, score.NStaves);
    RemoveZeroSizeObjects(score, session, 1, score.NStaves);
}

// The changes the new breaks bring are announced, time signatures
// included.
void AnnounceSystemChanges(Score& score, const EditSession& session, EditTransaction& edit, ReflowQuestions& questions)
{
    ChangesQuestion ask(questions);
    CheckSystemChanges(score, session, edit, 1, score.NStaves, false, ask);
}

// The systems that reach the longest right end are justified, and every
// system's start lined up.
void JustifyFullSystems(Score& score, EditSession& session, EditTransaction& edit, int largest, int lineLength)
{
    for (int top : SystemTops(score, 1, score.NStaves)) {
        const StaveRange system = GetStaveGroup(score, top);
        if (std::abs(score.Stave(top).maxx - largest) <= 20)
            Justify(score, edit, top, StavesStartAreaEnd(score, system.first, system.last, 10), false, false);
    }
    AlignSystemStarts(score, session, 1, score.NStaves, lineLength);
    for (int n = 1; n <= score.NStaves; ++n)
        RecalcStaveExtents(score, score.Stave(n));
}

void RepaginateReflowed(Score& score, EditSession& session)
{
    // The reflow's undo record covers the pages too: the repagination is
    // given a transaction closed already, which saves no undo record of
    // its own (that of every stave, dropped again by the reflow).
    EditTransaction pages(score, session, UndoScope::None());
    pages.Cancel();
    if (StrongRepaginate(score, pages, 0) == 0)
        StrongRepaginate(score, pages, ReflowSystemGap);
}

} // namespace

// ---------------------------------------------------------------------------
// The whole reflow

int ReflowScore(Score& score, EditSession& session, const ReflowRequest& request, ReflowQuestions& questions, const XToTimeQuery& times)
{
    const int first = std::max(1, request.first);
    const int last = request.last > 0 ? std::min<int>(request.last, score.NStaves) : score.NStaves;
    if (score.NStaves < 1 || first > last || !ScoreCanReflow(score, first, last, questions))
        return -1;

    // From here on the reflow is one edit transaction, and one undo step:
    // the steps below save no undo record that outlives it. An abandoned
    // reflow puts the staves back from the backup (whatever the undo ring
    // holds) and drops that step. The backup is taken after the
    // transaction has dropped the object in hand, so that it holds no
    // reserved slot to give back without its object.
    EditTransaction edit(score, session, UndoScope::WholeScore(score));
    ScoreBackup backup(score, session);
    const int undoSnapshot = UndoCount;
    auto abandon = [&]() {
        backup.Restore();
        UndoDiscard(UndoCount - undoSnapshot, &session.Window());
        edit.Cancel();
        return -1;
    };

    if (!session.Window().undoReplay)
        OfferImmobileTitles(score, session, 1, questions);
    if (!AcceptSystemChanges(score, session, first, last, questions)) {
        // A No here reads as "go on without them": say that it stopped.
        questions.Inform(ChangesNotFixedText);
        return abandon();
    }
    const int perSystem = GetStaveGroup(score, 1).last;
    int leftEnd = 0;
    if (!LineUpLeftEnds(score, perSystem, questions, leftEnd))
        return abandon();

    TStave savedLast = score.Stave(score.NStaves);
    EraseImmobileObjects(score.Stave(score.NStaves));
    const std::vector<int> tops = SystemTops(score, 1, score.NStaves);
    if (!CutIntoBars(score, session, tops, questions))
        return abandon();
    TBarInfoArray bars = MeasureBars(score, session.Window().PageImageWidth(), tops, request.dense);

    const std::uint8_t terminology = session.Window().Options().Terminology;
    ReflowChoices choices;
    const int row = ChooseSpacing(score, bars, perSystem, int(tops.size()), request, questions, choices, terminology);
    if (row == 0)
        return abandon();
    const double ratio = choices.ratios[row - 1];
    const int newSystems =
        CountSystemsForRatio(bars, perSystem, choices.firstCapacity, choices.laterCapacity, ratio);
    if (!AcceptImmobileText(score, questions, terminology))
        return abandon();

    MarkLineStarts(score, perSystem);
    std::vector<HeadTexts> heads;
    if (!BuildSystems(score, bars, perSystem, leftEnd, ratio, newSystems, request.targetWidth, questions, heads, terminology))
        return abandon();
    TidyNewStaves(score, session, questions);
    FitSystems(score, edit, request.targetWidth);
    PutBackImmobileObjects(score, session, savedLast);
    const int largest = KeepWithinPage(score, session);
    RejoinBars(score, session, times);
    AnnounceSystemChanges(score, session, edit, questions);
    JustifyFullSystems(score, session, edit, largest, request.lineLength);
    PlaceHeadTexts(score, session, heads);
    RepaginateReflowed(score, session);
    edit.ChangedPage();
    // The steps above saved their own undo records: the reflow is one step.
    UndoDiscard(UndoCount - undoSnapshot, &session.Window());
    return row;
}
