#include "layout/neaten.h"

#include "layout/note_texts.h"
#include "model/blocks.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/messages.h"
#include "model/number_utils.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "model/symbols.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "model/text_objects.h"
#include "model/utilities.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int MaxColumnMembers = 200;
constexpr int RemovedLeft = 1073741823;

bool IsFullBarRestObject(const Score& score, const TScoreObject& o)
{
    return o.typ == otNote && o.note.rest && o.note.d == score.ScoreSettings.fullbarrest && o.note.dots == 0;
}

bool SystemHasNotes(const Score& score, int first, int last)
{
    for (int s = first; s <= last; ++s) {
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= ObjectCount(st); ++i)
            if (st.objects[i].typ == otNote || IsMultiBarRest(st.objects[i]))
                return true;
    }
    return false;
}

std::int16_t ClampX(long long x)
{
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

// A grace note: small, with no note of normal size and no rest up to 3
// pixels right of it.
bool IsGraceNote(const Score& score, int stave, int i)
{
    const TScoreObject& o = score.Stave(stave).objects[i];
    return o.typ == otNote && o.note.nsize != 0 && NoteWithin(score, stave, i, 3) == 0;
}

struct Column {
    int kind = ckGap;
    double time = -1;
    int left = 0;
    int right = 0;
    int left0 = 0;
    int right0 = 0;
    // How far the column's notes reach past its edges, where it was cut
    // apart from an overlapping column of the notes after (before) it: the
    // room between the two keeps that much more.
    int spillLeft = 0;
    int spillRight = 0;
    std::vector<StaveObject> members;
};

// The column list of one pass; 1-based like the staves' objects.
class ColumnPass {
public:
    ColumnPass(Score& score, int first, int last, int proximity, NeatenStepDisplay* steps, const ProgramOptions& options)
        : score_(score), first_(first), last_(last), proximity_(proximity), marks_(std::size_t(last - first + 1)),
          steps_(options.DebugOption('L') ? steps : nullptr), untimedFill_(options.DebugOption('I'))
    {
    }

    NeatenResult Run(int style, double ratio, const std::vector<XTimeRow>& rows);

private:
    int Count() const { return int(cols_.size()) - 1; }
    Column& Col(int k) { return cols_[std::size_t(k)]; }

    void AddToColumn(int kind, int stave, int i);
    bool HoldsEarlierNoteOfStave(const Column& c, int stave, int x) const;
    void SeparateSuccessiveNoteColumns();
    void TimeColumns(const std::vector<XTimeRow>& rows);
    void CollectTexts();
    int ColumnOfNote(int stave, int index) const;
    std::vector<double> RoomForTexts(const std::vector<double>& oldPts, const std::vector<double>& newPts,
                                     const std::vector<int>& timed, const std::vector<int>& leftPoint);
    void PlaceTexts();
    void SortColumns();
    void DropRemovedColumns();
    void Remove(int k);
    void MergeColumns(int kindA, int kindB, int newKind, int gap);
    int GraceGap(int i, int j, int gap);
    void ShiftObjects(int d, int amount);
    void AddStartGap(int k, int style);
    void CollectColumns();
    void ShowStep(const char* label);

    Score& score_;
    int first_;
    int last_;
    int proximity_;   // notes closer than this sound together
    std::vector<Column> cols_;
    std::vector<NoteText> texts_;
    std::vector<ByteSet> marks_;   // members of the column being shifted, by stave - first
    NeatenStepDisplay* steps_;     // none unless debug option "L" is set
    bool untimedFill_;             // debug option "I"
    bool tooComplexShown_ = false;
};

void ColumnPass::ShowStep(const char* label)
{
    if (!steps_)
        return;
    std::vector<NeatenColumnView> columns;
    columns.reserve(cols_.size());
    for (int k = 1; k <= Count(); ++k)
        columns.push_back({Col(k).kind, Col(k).time, Col(k).left, Col(k).right});
    steps_->ShowStep(first_, last_, columns, label);
}

void ColumnPass::AddToColumn(int kind, int stave, int i)
{
    if (kind == ckNote && IsGraceNote(score_, stave, i))
        kind = ckGrace;
    const TScoreObject& o = score_.Stave(stave).objects[i];
    const int left = ObjectLeftEdge(score_, stave, i, true);
    int right = ObjectRightEdge(score_, stave, i, true);
    if (kind == ckFirstKey && o.keysig.ks == 0)
        right = left + 1;
    for (int k = 1; k <= Count(); ++k) {
        Column& c = Col(k);
        if (c.kind != kind || !RangesOverlap(left, right, c.left, c.right))
            continue;
        if (kind == ckNote && HoldsEarlierNoteOfStave(c, stave, o.x))
            continue;
        if (int(c.members.size()) >= MaxColumnMembers) {
            // The object belongs to no column; one box says so for the
            // whole system, not one for each object refused.
            if (!tooComplexShown_)
                ErrorBox("system too complex to neaten");
            tooComplexShown_ = true;
            return;
        }
        c.left = std::min(c.left, left);
        c.right = std::max(c.right, right);
        c.left0 = c.left;
        c.right0 = c.right;
        c.members.push_back({stave, i});
        return;
    }
    Column c;
    c.kind = kind;
    c.left = c.left0 = left;
    c.right = c.right0 = right;
    c.members.push_back({stave, i});
    cols_.push_back(std::move(c));
}

// Two notes of one stave further apart than the proximity follow each
// other in time: however close they stand, they are no column together.
bool ColumnPass::HoldsEarlierNoteOfStave(const Column& c, int stave, int x) const
{
    for (const StaveObject& m : c.members)
        if (m.stave == stave && std::abs(score_.Stave(stave).objects[m.index].x - x) > proximity_)
            return true;
    return false;
}

// Note columns that overlap hold notes that follow each other on a stave:
// the boundary between them goes half way between the last x of the one
// and the first x of the other, so that each keeps its own notes and the
// map from old to new x stays in order.
void ColumnPass::SeparateSuccessiveNoteColumns()
{
    auto memberX = [this](const Column& c, bool last) {
        int x = last ? INT32_MIN : INT32_MAX;
        for (const StaveObject& m : c.members) {
            const int mx = score_.Stave(m.stave).objects[m.index].x;
            x = last ? std::max(x, mx) : std::min(x, mx);
        }
        return x;
    };
    for (int k = 1; k <= Count(); ++k) {
        for (int j = 1; j <= Count(); ++j) {
            Column& a = Col(k);
            Column& b = Col(j);
            if (j == k || a.kind != ckNote || b.kind != ckNote || a.left > b.left
                || !RangesOverlap(a.left, a.right, b.left, b.right))
                continue;
            const int lastOfA = memberX(a, true);
            const int firstOfB = memberX(b, false);
            if (lastOfA >= firstOfB)
                continue;
            const int boundary = (lastOfA + firstOfB) / 2;
            a.spillRight += a.right - std::min(a.right, boundary);
            b.spillLeft += std::max(b.left, boundary + 1) - b.left;
            a.right = a.right0 = std::min(a.right, boundary);
            b.left = b.left0 = std::max(b.left, boundary + 1);
        }
    }
}

// A row of the time map times the note column whose range holds its x; of
// two such columns, the one with a note nearest the row.
void ColumnPass::TimeColumns(const std::vector<XTimeRow>& rows)
{
    for (const XTimeRow& row : rows) {
        int best = 0;
        long long bestDistance = LLONG_MAX;
        for (int k = 1; k <= Count(); ++k) {
            const Column& c = Col(k);
            if (c.kind != ckNote || c.left0 > row.x || row.x > c.right0)
                continue;
            long long distance = LLONG_MAX - 1;
            for (const StaveObject& m : c.members)
                distance = std::min<long long>(distance, std::llabs(score_.Stave(m.stave).objects[m.index].x - row.x));
            if (distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        if (best)
            Col(best).time = row.time;
    }
}

// The lyric syllables and chord names of the system over or under their
// notes, and the hyphens between syllables.
void ColumnPass::CollectTexts()
{
    texts_ = CollectNoteTexts(score_, first_, last_);
}

int ColumnPass::ColumnOfNote(int stave, int index) const
{
    for (int k = 1; k <= Count(); ++k)
        for (const StaveObject& m : cols_[std::size_t(k)].members)
            if (m.stave == stave && m.index == index)
                return k;
    return 0;
}

// The new points, widened where the texts of a timed column would run into
// those of the columns before it on their line: the room it lacks goes into
// the gaps since the timed column before, in proportion to them. The
// system may then reach further right, up to the staves' right end; where
// that is too little, the gaps between texts that need no more room give
// some back, and only when nothing is left to give is the whole squeezed.
std::vector<double> ColumnPass::RoomForTexts(const std::vector<double>& oldPts, const std::vector<double>& newPts,
                                             const std::vector<int>& timed, const std::vector<int>& leftPoint)
{
    const int last = int(newPts.size()) - 1;
    // The texts of each timed column, as the timed column's left point
    // index and the texts' offsets from that point.
    struct Placed {
        int text;
        double offset;
    };
    std::vector<std::vector<Placed>> atPoint(newPts.size());
    std::vector<bool> timedLeft(newPts.size(), false);
    for (const int k : timed)
        if (leftPoint[std::size_t(k)] > 0)
            timedLeft[std::size_t(leftPoint[std::size_t(k)])] = true;
    bool any = false;
    for (int t = 0; t < int(texts_.size()); ++t) {
        const NoteText& text = texts_[std::size_t(t)];
        if (text.hyphen)
            continue;
        const int k = ColumnOfNote(text.stave, text.note);
        if (k == 0 || std::find(timed.begin(), timed.end(), k) == timed.end() || leftPoint[std::size_t(k)] == 0)
            continue;
        const int p = leftPoint[std::size_t(k)];
        const double noteX = score_.Stave(text.stave).objects[text.note].x;
        atPoint[std::size_t(p)].push_back({t, noteX + text.fromNote - oldPts[std::size_t(p)]});
        any = true;
    }
    if (!any)
        return newPts;
    auto hyphenBetween = [this](int a, int b) {
        for (const NoteText& h : texts_)
            if (h.hyphen && h.before == a && h.after == b)
                return true;
        return false;
    };

    // The points with every gap after the first column times f, each timed
    // column's texts clear of those before it.
    auto layout = [&](double f) {
        std::vector<double> q = newPts;
        struct Box {
            int text;
            double left, right;
        };
        std::vector<Box> boxes;
        int lastRight = 2;
        for (int i = 1; i <= last; ++i) {
            if (i >= 3)
                q[std::size_t(i)] = q[std::size_t(i - 1)] + (newPts[std::size_t(i)] - newPts[std::size_t(i - 1)]) * (i % 2 ? f : 1.0);
            if (i % 2 == 0 && timedLeft[std::size_t(i - 1)])
                lastRight = i;
            const std::vector<Placed>& here = atPoint[std::size_t(i)];
            if (here.empty())
                continue;
            double need = 0;
            for (const Placed& p : here) {
                const NoteText& t = texts_[std::size_t(p.text)];
                const double left = q[std::size_t(i)] + p.offset;
                for (const Box& b : boxes) {
                    const NoteText& u = texts_[std::size_t(b.text)];
                    if (u.stave != t.stave || !(u.top < t.bottom && t.top < u.bottom))
                        continue;
                    const double room = hyphenBetween(b.text, p.text) ? t.hyphenWidth + 2.0 * t.space : u.space;
                    need = std::max(need, b.right + room - left);
                }
            }
            if (need > 0 && i > 2) {
                std::vector<double> gaps;
                double total = 0;
                for (int j = lastRight + 1; j <= i; ++j) {
                    gaps.push_back(q[std::size_t(j)] - q[std::size_t(j - 1)]);
                    if (j % 2 == 1)
                        total += gaps.back();
                }
                double added = 0;
                for (int j = lastRight + 1; j <= i; ++j) {
                    if (j % 2 == 1)
                        added += total > 0 ? need * gaps[std::size_t(j - lastRight - 1)] / total : (j == i ? need : 0);
                    q[std::size_t(j)] += added;
                }
            }
            for (const Placed& p : here) {
                const double left = q[std::size_t(i)] + p.offset;
                boxes.push_back({p.text, left, left + texts_[std::size_t(p.text)].width});
            }
        }
        return q;
    };

    const double end = score_.Stave(first_).maxx;
    std::vector<double> q = layout(1.0);
    if (q[std::size_t(last)] <= end)
        return q;
    q = layout(0.0);
    if (q[std::size_t(last)] > end) {
        // Not even the texts' own room fits: everything is squeezed alike.
        const double span = q[std::size_t(last)] - q[2];
        if (span > 0)
            for (int k = 3; k <= last; ++k)
                q[std::size_t(k)] = q[2] + (q[std::size_t(k)] - q[2]) * (end - q[2]) / span;
        return q;
    }
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < 24; ++step) {
        const double f = (low + high) / 2;
        (layout(f)[std::size_t(last)] <= end ? low : high) = f;
    }
    return layout(low);
}

// Each text back where it stood against its note, its extender ending
// where the map took it; each hyphen in the middle of the gap between its
// syllables.
void ColumnPass::PlaceTexts()
{
    PlaceNoteTexts(score_, texts_);
}

// Merges and shifts keep the columns in order, so the list is nearly
// always sorted already: only a gap column just appended has to find its
// place.
void ColumnPass::SortColumns()
{
    auto byLeft = [](const Column& a, const Column& b) { return a.left < b.left; };
    if (!std::is_sorted(cols_.begin() + 1, cols_.end(), byLeft))
        std::stable_sort(cols_.begin() + 1, cols_.end(), byLeft);
}

// Removed columns sort after every other; dropping them keeps the order of
// the rest. Column 1 always stays.
void ColumnPass::DropRemovedColumns()
{
    cols_.erase(std::remove_if(cols_.begin() + 2, cols_.end(), [](const Column& c) { return c.kind == ckRemoved; }),
                cols_.end());
    SortColumns();
}

void ColumnPass::Remove(int k)
{
    Column& c = Col(k);
    c.kind = ckRemoved;
    c.left = c.right = RemovedLeft;
    c.members.clear();
}

// Places column d + 1 `amount` further right (or left): every object right
// of column d moves with it, those in the free space between the two are
// spread in proportion, and the columns after d follow.
void ColumnPass::ShiftObjects(int d, int amount)
{
    if (amount == 0 || d >= Count())
        return;
    const long long rd = Col(d).right;
    const long long ln = Col(d + 1).left;
    for (ByteSet& m : marks_)
        m.clear();
    for (const StaveObject& m : Col(d).members)
        marks_[std::size_t(m.stave - first_)].set(std::size_t(m.index));

    auto moved = [&](long long x, long long slack) -> long long {
        if (x >= rd && x <= ln)
            return ln == rd ? rd : x + RoundHalfEven(double(x - rd) * amount / double(ln - rd));
        if (x > rd + slack)
            return x + amount;
        return x;
    };

    for (int s = first_; s <= last_; ++s) {
        TStave& st = score_.Stave(s);
        const ByteSet& marked = marks_[std::size_t(s - first_)];
        for (int i = 1; i <= ObjectCount(st); ++i) {
            TScoreObject& o = st.objects[i];
            if (marked.test(std::size_t(i)) || IsImmobileText(o))
                continue;
            const int lead = o.typ == otKeysig ? 7 : 0;
            const long long slack = o.typ == otAccidental ? 3 : 0;
            const long long x = o.x - lead;
            const long long nx = moved(x, slack);
            const TObjectKind& kind = ObjectKind(o.typ);
            if (kind.stretchedLength && o.typ != otHairpin) {
                const long long length = kind.stretchedLength(o);
                if (length != 0 && (length > 0 || !kind.text))
                    kind.setStretchedLength(o, ClampX(moved(x + length, slack) - nx));
            }
            o.x = ClampX(nx + lead);
        }
    }
    for (int k = d + 1; k <= Count(); ++k) {
        Column& c = Col(k);
        if (c.kind == ckGap || c.kind == ckRemoved)
            continue;
        c.left += amount;
        c.right += amount;
    }
}

// A grace note before a note of the other stem direction keeps room for the
// heads to clear each other.
int ColumnPass::GraceGap(int i, int j, int gap)
{
    if (Col(i).kind != ckGrace || Col(j).kind != ckNote)
        return gap;
    auto note = [this](const StaveObject& m) -> const TScoreObject* {
        const TScoreObject& o = score_.Stave(m.stave).objects[m.index];
        return o.typ == otNote ? &o : nullptr;
    };
    int maxX = INT32_MIN;
    for (const StaveObject& m : Col(i).members)
        if (const TScoreObject* o = note(m))
            maxX = std::max<int>(maxX, o->x);
    bool up = false;
    bool beamedBack = false;
    int low = INT32_MAX;
    for (const StaveObject& m : Col(i).members)
        if (const TScoreObject* o = note(m); o && o->x == maxX) {
            beamedBack = beamedBack || o->note.b_lf != 0;
            if (o->note.s == stemUp) {
                up = true;
                low = std::min<int>(low, o->note.p);
            }
        }
    int minX = INT32_MAX;
    for (const StaveObject& m : Col(j).members)
        if (const TScoreObject* o = note(m))
            minX = std::min<int>(minX, o->x);
    bool down = false;
    int high = INT32_MIN;
    for (const StaveObject& m : Col(j).members)
        if (const TScoreObject* o = note(m); o && o->x == minX && o->note.s == stemDown) {
            down = true;
            high = std::max<int>(high, o->note.p);
        }
    if (!up || !down)
        return gap;
    int g = low <= high ? 4 : 2;
    if (!beamedBack && low <= high)
        g = 8;
    return std::max(gap, g);
}

void ColumnPass::MergeColumns(int kindA, int kindB, int newKind, int gap)
{
    for (bool merged = true; merged && Count() >= 2;) {
        merged = false;
        for (int i = 1; i < Count(); ++i) {
            if (Col(i).kind != kindA || Col(i + 1).kind != kindB)
                continue;
            const int g = GraceGap(i, i + 1, gap);
            ShiftObjects(i, Col(i).right + g - Col(i + 1).left);
            Column& a = Col(i);
            Column& b = Col(i + 1);
            b.kind = newKind;
            b.left = a.left;
            if (a.time >= 0)
                b.time = a.time;
            for (const StaveObject& m : a.members)
                if (int(b.members.size()) < MaxColumnMembers)
                    b.members.push_back(m);
            Remove(i);
            merged = true;
        }
        if (Col(2).kind == ckRemoved)
            break;
    }
    DropRemovedColumns();
}

void ColumnPass::AddStartGap(int k, int style)
{
    const int g = SpacingGap(Col(k).kind, Col(k + 1).kind, style);
    if (g <= 0)
        return;
    ShiftObjects(k, Col(k).right + g - Col(k + 1).left);
    Column gapColumn;
    gapColumn.kind = ckGap;
    gapColumn.left = gapColumn.left0 = Col(k).right;
    gapColumn.right = gapColumn.right0 = Col(k).right + g;
    cols_.push_back(std::move(gapColumn));
}

void ColumnPass::CollectColumns()
{
    int musicStart = MaxInt;
    for (int s = first_; s <= last_; ++s) {
        const TStave& st = score_.Stave(s);
        for (int i = 1; i <= ObjectCount(st); ++i) {
            const int t = st.objects[i].typ;
            if (t == otBarline || t == otNote || t == otAccidental || t == otOther) {
                musicStart = std::min<int>(musicStart, st.objects[i].x);
                break;
            }
        }
    }
    for (int s = first_; s <= last_; ++s) {
        PlaceFirstClef(score_, s);
        bool firstClef = true;
        bool firstKey = true;
        bool firstTime = true;
        const TStave& st = score_.Stave(s);
        for (int i = 1; i <= ObjectCount(st); ++i) {
            const TScoreObject& o = st.objects[i];
            const bool beforeMusic = o.x < musicStart;
            switch (o.typ) {
            case otClef:
                AddToColumn(firstClef && beforeMusic ? ckFirstClef : ckClef, s, i);
                firstClef = false;
                break;
            case otKeysig:
                AddToColumn(firstKey && beforeMusic ? ckFirstKey : ckKey, s, i);
                firstKey = false;
                break;
            case otTimesig:
                AddToColumn(firstTime && beforeMusic ? ckFirstTime : ckTime, s, i);
                firstTime = false;
                break;
            case otBarline:
                AddToColumn(ckBarline, s, i);
                break;
            case otSymbolRow:
                if (IsMultiBarRest(o))
                    AddToColumn(ckMultiRest, s, i);
                break;
            case otNote:
                if (!IsFullBarRestObject(score_, o))
                    AddToColumn(ckNote, s, i);
                firstClef = firstKey = firstTime = false;
                break;
            case otAccidental:
                AddToColumn(o.accidental.asz == 1 ? ckSmallAccidental : ckAccidental, s, i);
                break;
            default:
                break;
            }
        }
    }
}

// The merge steps in their order: kindA, kindB, the gap between them, the
// kind of the merged column and the label the step display shows after it.
struct MergeStep {
    int kindA;
    int kindB;
    int gap;
    int newKind;
    const char* label;
};
constexpr MergeStep MergesBeforeStartGaps[] = {
    {ckSmallAccidental, ckSmallAccidental, 0, ckSmallAccidental, "after merge small acc"},
    {ckSmallAccidental, ckGrace, 2, ckGrace, "after merge smallacc+grace"},
    {ckGrace, ckGrace, 2, ckGrace, "after merging gracenotes"},
    {ckGrace, ckBarline, 6, ckBarline, "after merging gracenotes-barline"},
    {ckGrace, ckNote, 0, ckNote, "after merge grace+note"},
    {ckClef, ckBarline, 3, ckBarline, "after combining clef-barline"},
    {ckFirstTime, ckTime, 5, ckFirstTime, "after combining First-TS"},
    {ckTime, ckTime, 5, ckTime, "after combining TSs"},
    {ckBarline, ckKey, 6, ckBarline, "after combining barline-KS"},
    {ckKey, ckNote, 0, ckNote, "after combining KS+note"},
    {ckBarline, ckTime, 3, ckBarline, "after combining barline-TS"},
    {ckAccidental, ckAccidental, 2, ckAccidental, "after merge accids"},
    {ckClef, ckNote, 5, ckNote, "after Clef+note"},
};

NeatenResult ColumnPass::Run(int style, double ratio, const std::vector<XTimeRow>& rows)
{
    cols_.assign(2, Column{});
    Column& start = Col(1);
    start.kind = ckStart;
    start.left = start.right = start.left0 = start.right0 = score_.Stave(first_).minx;
    CollectTexts();
    CollectColumns();
    SortColumns();
    SeparateSuccessiveNoteColumns();
    TimeColumns(rows);

    SortColumns();
    const int lastRight = cols_.back().right;
    const double total = rows.empty() ? 0.0 : rows.back().time + rows.back().longest - rows.front().time;
    if (cols_.back().kind != ckNote)
        cols_.back().time = total;

    ShowStep("start");
    for (const MergeStep& m : MergesBeforeStartGaps) {
        MergeColumns(m.kindA, m.kindB, m.newKind, m.gap);
        ShowStep(m.label);
    }
    const int count = Count();
    for (int k = 1; k < count; ++k) {
        AddStartGap(k, style);
        SortColumns();
    }
    ShowStep("after add padding");
    MergeColumns(ckAccidental, ckNote, ckNote, 2);
    ShowStep("after accid-note");
    MergeColumns(ckBarline, ckNote, ckNote, BarToNoteGap(style));
    ShowStep("after bar-note");

    DropRemovedColumns();
    for (int k = 2; k <= Count(); ++k) {
        Column& c = Col(k);
        if (c.left != Col(1).right)
            continue;
        Col(1).right = c.right;
        Col(1).spillRight = c.spillRight;
        Col(1).time = 0;
        Col(1).members.insert(Col(1).members.end(), c.members.begin(), c.members.end());
        Remove(k);
    }
    if (untimedFill_) {
        for (int k = Count() - 1; k >= 1; --k)
            if (Col(k).time < 0 && Col(k).kind != ckRemoved)
                Col(k).time = Col(k + 1).time;
        ShowStep("after merge -1s");
    }
    SortColumns();
    DropRemovedColumns();

    // The free space is what the columns leave between the system's start
    // and its last column; it is shared out between the timed columns.
    // Columns of different kinds may overlap (an accidental under the
    // notes before it): their room is counted once.
    long long fixed = 0;
    long long coveredTo = LLONG_MIN;
    for (int k = 1; k <= Count(); ++k) {
        const long long from = std::max<long long>(Col(k).left, coveredTo);
        if (Col(k).right > from)
            fixed += Col(k).right - from;
        coveredTo = std::max<long long>(coveredTo, Col(k).right);
    }
    const long long free = (long long)cols_.back().right - Col(1).left - fixed;
    if (free < 1)
        return NeatenResult::NoFreeSpace;
    if (!(total > 0))
        return NeatenResult::Untimed;
    const double unit = double(free) / total;

    std::vector<int> timed;
    for (int k = 1; k <= Count(); ++k)
        if (Col(k).time >= 0)
            timed.push_back(k);
    const int T = int(timed.size());
    if (T < 2)
        return NeatenResult::Untimed;

    std::vector<long long> finalPos(std::size_t(T) + 1);
    for (int n = 1; n <= T; ++n) {
        const long long dur = RoundHalfEven(unit * Col(timed[std::size_t(n - 1)]).time);
        const long long equal = RoundHalfEven(double(n - 1) * double(free) / double(T - 1));
        finalPos[std::size_t(n)] = RoundHalfEven(ratio * double(equal) + (1 - ratio) * double(dur));
    }
    ShowStep("ready to relocate");

    // Fixed points: every column keeps its width. Between two timed columns
    // the room the mixed spacing gives them is shared among the gaps around
    // the untimed columns standing there (a clef, key or time signature
    // inside the system) in proportion to the gaps they had, so that those
    // columns keep their own width instead of being squeezed into the room
    // of the notes' times. A column overlapping the one before it is no
    // fixed point of its own; it moves with the space it lies in.
    std::vector<double> oldPts{0.0};
    std::vector<double> newPts{0.0};
    int lastPushed = 0;
    std::vector<int> leftPoint(cols_.size(), 0);
    auto push = [&](int k, double newLeft) {
        const Column& c = Col(k);
        leftPoint[std::size_t(k)] = int(oldPts.size());
        oldPts.push_back(c.left);
        oldPts.push_back(c.right);
        newPts.push_back(newLeft);
        newPts.push_back(newLeft + (c.right - c.left));
        lastPushed = k;
    };
    push(1, Col(1).left);
    for (int n = 2; n <= T; ++n) {
        const int from = timed[std::size_t(n - 2)];
        const int to = timed[std::size_t(n - 1)];
        std::vector<int> between;
        for (int k = from + 1; k < to; ++k)
            if (Col(k).left >= Col(between.empty() ? from : between.back()).right && Col(k).right <= Col(to).left)
                between.push_back(k);
        between.push_back(to);
        std::vector<double> gaps;
        double oldRoom = 0;
        int before = from;
        for (const int k : between) {
            gaps.push_back(std::max(0, Col(k).left - Col(before).right));
            oldRoom += gaps.back();
            before = k;
        }
        const double room = double(std::max<long long>(0, finalPos[std::size_t(n)] - finalPos[std::size_t(n - 1)])
                                   + Col(from).spillRight + Col(to).spillLeft);
        for (std::size_t j = 0; j < between.size(); ++j) {
            const double share = oldRoom > 0 ? gaps[j] / oldRoom : 1.0 / double(between.size());
            push(between[j], newPts.back() + room * share);
        }
    }
    const double shift = newPts.back() - oldPts.back();
    for (int k = lastPushed + 1; k <= Count(); ++k)
        if (Col(k).left >= Col(lastPushed).right)
            push(k, Col(k).left + shift);

    // The system ends where it ended before, or at the staves' right end
    // when that is nearer.
    const int last = int(oldPts.size()) - 1;
    const double span = newPts[std::size_t(last)] - newPts[2];
    const double factor = span != 0 ? (std::min<int>(score_.Stave(first_).maxx, lastRight) - newPts[2]) / span : 1.0;
    if (factor != 1.0)
        for (int k = 3; k <= last; ++k)
            newPts[std::size_t(k)] =
                newPts[2] + double(RoundHalfEven((newPts[std::size_t(k)] - newPts[2]) * factor));
    newPts = RoomForTexts(oldPts, newPts, timed, leftPoint);

    auto mapX = [&](long long x) -> long long {
        if (x <= oldPts[1])
            return x;
        if (x >= oldPts[std::size_t(last)])
            return x - RoundHalfEven(oldPts[std::size_t(last)] - newPts[std::size_t(last)]);
        for (int k = 1; k < last; ++k) {
            const double a = oldPts[std::size_t(k)];
            const double b = oldPts[std::size_t(k + 1)];
            if (a <= double(x) && double(x) <= b) {
                if (b == a)
                    return RoundHalfEven(newPts[std::size_t(k)]);
                return RoundHalfEven((newPts[std::size_t(k + 1)] - newPts[std::size_t(k)]) / (b - a)
                                         * (double(x) - a)
                                     + newPts[std::size_t(k)]);
            }
        }
        return x;
    };
    for (int s = first_; s <= last_; ++s) {
        TStave& st = score_.Stave(s);
        for (int i = 1; i <= ObjectCount(st); ++i) {
            TScoreObject& o = st.objects[i];
            if (IsImmobileText(o))
                continue;
            const TObjectKind& kind = ObjectKind(o.typ);
            if (kind.stretchedLength) {
                const long long length = kind.stretchedLength(o);
                if (length != 0 && (length > 0 || !kind.text))
                    kind.setStretchedLength(o, ClampX(mapX(o.x + length) - mapX(o.x)));
            }
            o.x = ClampX(mapX(o.x));
        }
    }
    PlaceTexts();
    return NeatenResult::Neatened;
}

} // namespace

int SpacingGap(int leftKind, int rightKind, int style)
{
    struct Gap {
        int left;
        int right;
        int byStyle[3];
    };
    static constexpr Gap Gaps[] = {
        {ckFirstClef, ckFirstKey, {5, 7, 9}},   {ckFirstClef, ckFirstTime, {5, 7, 9}},
        {ckFirstClef, ckBarline, {18, 24, 32}}, {ckFirstClef, ckNote, {18, 24, 32}},
        {ckFirstClef, ckAccidental, {15, 20, 30}}, {ckFirstKey, ckFirstTime, {10, 14, 21}},
        {ckFirstKey, ckBarline, {16, 22, 30}},  {ckFirstKey, ckNote, {16, 22, 30}},
        {ckFirstKey, ckAccidental, {12, 16, 24}}, {ckFirstTime, ckBarline, {12, 16, 24}},
        {ckFirstTime, ckNote, {14, 18, 22}},    {ckFirstTime, ckAccidental, {10, 14, 21}},
    };
    style = std::clamp(style, 0, 2);
    if (leftKind == ckStart)
        return rightKind == ckFirstClef ? 8 : 16;
    for (const Gap& g : Gaps)
        if (g.left == leftKind && g.right == rightKind)
            return g.byStyle[style];
    return 0;
}

int BarToNoteGap(int style)
{
    return 5 * (std::clamp(style, 0, 2) + 1);
}

bool PlaceFirstClef(Score& score, int stave)
{
    TStave& st = score.Stave(stave);
    for (int i = 1; i <= ObjectCount(st); ++i) {
        TScoreObject& o = st.objects[i];
        switch (o.typ) {
        case otClef:
            o.x = ClampX(st.minx + 20);
            return true;
        case otKeysig:
        case otBarline:
        case otNote:
        case otAccidental:
        case otOther:
            return false;
        default:
            break;
        }
    }
    return false;
}

bool AccidentalNeedsWrongSideRoom(Score& score, int stave, int i)
{
    const TScoreObject& o = score.Stave(stave).objects[i];
    if (o.typ != otNote || o.note.s != stemDown)
        return false;
    NoteHeadX(score, stave, i);   // lays the chord out, which finds its wrong-side heads
    const TObjectSet chord = ChordMembers(score, stave, o.x, o.note.s);
    const TStave& st = score.Stave(stave);
    for (int j = 1; j <= ObjectCount(st); ++j)
        if (chord.test(std::size_t(j)) && st.objects[j].note.wrongSide
            && std::abs(st.objects[j].note.p - o.note.p) < 5)
            return true;
    return false;
}

void SnapAccidentalsToNotes(Score& score, int stave)
{
    TStave& st = score.Stave(stave);
    const int count = ObjectCount(st);
    for (int a = 1; a <= count; ++a) {
        if (st.objects[a].typ != otAccidental)
            continue;
        for (int j = a + 1; j <= count; ++j) {
            const TScoreObject& o = st.objects[j];
            if (o.typ == otBarline || o.typ == otAccidental)
                break;
            if (o.typ != otNote)
                continue;
            for (int k = j; k <= count && st.objects[k].typ == otNote && st.objects[k].x == o.x; ++k) {
                const TScoreObject& n = st.objects[k];
                if (n.note.rest || n.note.p != st.objects[a].accidental.ap)
                    continue;
                st.objects[a].x = ClampX(n.x - (AccidentalNeedsWrongSideRoom(score, stave, k) ? 10 : 0));
                break;
            }
            break;
        }
    }
}

std::vector<StaveObject> ShortenLeadingBarRests(Score& score, int first, int last)
{
    std::vector<StaveObject> rests;
    long long c = MaxInt;
    {
        const TStave& st = score.Stave(first);
        for (int i = 1; i <= ObjectCount(st); ++i)
            if (st.objects[i].typ == otBarline) {
                c = st.objects[i].x;
                break;
            }
    }
    auto fullBarRest = [&score](const TScoreObject& o) {
        return o.note.rest && o.note.d == score.ScoreSettings.fullbarrest;
    };
    for (int s = first; s <= last; ++s) {
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= ObjectCount(st); ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ == otNote && o.x < c && !fullBarRest(o))
                return rests;
        }
    }
    for (int s = first; s <= last; ++s) {
        TStave& st = score.Stave(s);
        for (int i = 1; i <= ObjectCount(st); ++i) {
            TScoreObject& o = st.objects[i];
            if (o.typ == otNote && o.x < c && fullBarRest(o)) {
                o.note.d = durCrotchet;
                rests.push_back({s, i});
                break;
            }
        }
    }
    return rests;
}

void RestoreLeadingBarRests(Score& score, const std::vector<StaveObject>& rests)
{
    for (const StaveObject& r : rests) {
        TNoteData& n = score.Stave(r.stave).objects[r.index].note;
        n.d = score.ScoreSettings.fullbarrest;
        n.rest = 1;
    }
}

void CentreLoneObjectsInBars(Score& score, const EditSession& session, int stave)
{
    const bool top = IsSystemTop(score, stave);
    if (!top) {
        CopyBarlinesBetween(score, SystemTopOf(score, stave), stave, false);
        PackStave(score, session, stave, false);
    }
    // A rest is alone in its bar when nothing else there is a note or rest:
    // in an overfull bar the notes after it would play after it in the
    // middle.
    TStave& st = score.Stave(stave);
    int count = 0;
    int lone = 0;
    bool others = false;
    int barStart = MusicStartXOf(score, stave);
    for (int i = 1; i <= ObjectCount(st); ++i) {
        TScoreObject& o = st.objects[i];
        if ((IsFullBarRestObject(score, o) || IsMultiBarRest(o)) && o.x >= st.minx && o.x <= st.maxx) {
            ++count;
            lone = i;
        } else if (o.typ == otNote) {
            others = true;
        } else if (o.typ == otBarline) {
            if (count == 1 && !others)
                st.objects[lone].x = ClampX((o.x + barStart) / 2);
            count = 0;
            others = false;
            barStart = o.x;
        }
    }
    if (count == 1 && !others)
        st.objects[lone].x = ClampX((st.maxx + barStart) / 2);
    if (!top)
        PackStave(score, session, stave, true);
}

NeatenResult SpacingPass(Score& score, int first, int last, int style, double ratio, int proximity,
                         const std::vector<XTimeRow>& rows, const ProgramOptions& options, NeatenStepDisplay* steps)
{
    ColumnPass pass(score, first, last, proximity, steps, options);
    return pass.Run(style, ratio, rows);
}

NeatenResult NeatenSystem(Score& score, EditSession& session, const XToTimeQuery& times, int stave, int proximity, double ratio,
                          NeatenStepDisplay* steps)
{
    if (stave < 1 || stave > score.NStaves)
        return NeatenResult::NoNotes;
    const StaveRange system = GetStaveGroup(score, stave);
    const int first = system.first;
    const int last = system.last;
    if (!SystemHasNotes(score, first, last))
        return NeatenResult::NoNotes;

    // A pass that cannot share out any space leaves the system as it was.
    std::vector<std::unique_ptr<TStave>> before;
    for (int s = first; s <= last; ++s)
        before.push_back(std::make_unique<TStave>(score.Stave(s)));

    const std::vector<StaveObject> rests = ShortenLeadingBarRests(score, first, last);
    // Notes that sound together by their staves' values come to stand
    // together first, so that the columns the spacing finds by x are those
    // of the times the notes sound at.
    times.LineUpByValues(score, session, first, last, proximity);
    const std::vector<XTimeRow> rows = times.NeatenTimes(score, session, first, last, proximity);
    for (int s = first; s <= last; ++s)
        SnapAccidentalsToNotes(score, s);
    const NeatenResult result = SpacingPass(score, first, last, score.ScoreSettings.neaten1, ratio, proximity, rows,
                                                 session.Window().Options(), steps);
    if (result != NeatenResult::Neatened) {
        for (int s = first; s <= last; ++s)
            score.Stave(s) = *before[std::size_t(s - first)];
        return result;
    }
    RestoreLeadingBarRests(score, rests);
    for (int s = first; s <= last; ++s)
        CentreLoneObjectsInBars(score, session, s);
    // Packing has renumbered the objects of the lower staves.
    session.SelectionCount = 0;
    return result;
}
