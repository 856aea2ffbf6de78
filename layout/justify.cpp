// How a system is spread across the paper, and why this way.
//
// Justify is a single linear scale about a fixed start x: the rightmost
// right edge of the system is mapped onto the staves' right end and every
// object right of the start moves by the same factor. A note is scaled by its
// own x (the stem is what the eye lines up across staves), any other object
// by its right edge, so that whatever the factor its ink cannot run into the
// note after it; a stemless note follows its stemmed partner so a
// chord of both does not come apart. Lines, hairpins and texts scale both
// ends, so they keep spanning what they spanned. The rule is crude but
// predictable, and it never reorders objects.
//
// Bar-boundary respacing (JustifySystemBars) is what bar balancing and bar
// moves use: it must stretch one bar without squeezing the glyphs in it. The
// system's page columns are first marked occupied where any object's ink
// lies, on every stave of the system; then each bar's old columns are walked
// left to right, an occupied column advancing the new position by one pixel
// and a free column by the ratio of new to old free space. The resulting
// column map moves every object, so heads, accidentals and dots keep their
// widths and only the white space between them grows or shrinks. A bar with
// no free column cannot change width and simply starts at its new boundary.
//
// Bar balancing then only has to choose the new boundaries: each bar gets a
// share of the line proportional to its occupied columns, a cheap stand-in
// for its musical content that needs no durations and works on any score.

#include "layout/justify.h"

#include "layout/note_texts.h"
#include "model/debug_options.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/number_utils.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/stave_scans.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "platform/paths.h"
#include "model/score_window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

StaveValueDrawer* g_valueDrawer = nullptr;

bool TextFlag(const TScoreObject& o, TTextFlag flag)
{
    if (o.typ == otPageText)
        return (o.piece.tatt >> flag) & 1;
    if (o.typ == otFulltext)
        return (o.fulltext.fatt >> flag) & 1;
    return false;
}

bool IsImmobileText(const TScoreObject& o)
{
    return ObjectKind(o.typ).staveText && TextFlag(o, tfImmobile);
}

std::int16_t ClampX(long long x)
{
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

// Lines, hairpins, texts and full texts carry a length that justification
// stretches with the space.
bool CarriesLength(const TScoreObject& o)
{
    return ObjectKind(o.typ).stretchedLength != nullptr;
}

// The length that a line, hairpin, text or full text carries.
int ObjectLength(TScoreObject& o)
{
    const auto length = ObjectKind(o.typ).stretchedLength;
    return length ? length(o) : 0;
}

void SetObjectLength(TScoreObject& o, long long length)
{
    if (const auto set = ObjectKind(o.typ).setStretchedLength)
        set(o, ClampX(length));
}

// The window drawn on wants the layout guides (debug option "H").
bool GuidesShown()
{
    const LayoutGuideDrawer* drawer = GetLayoutGuideDrawer();
    return drawer && drawer->Shown();
}

void GuideLine(int x1, int y1, int x2, int y2, std::uint32_t colour, int width)
{
    if (LayoutGuideDrawer* drawer = GetLayoutGuideDrawer())
        drawer->DrawLine(x1, y1, x2, y2, colour, width);
}

// A column map: entry c holds the new x of old column c.
struct ColumnMap {
    std::vector<std::int32_t> to;

    explicit ColumnMap(int W)
    {
        to.resize(std::size_t(std::max(W, 0)) + 1);
        for (std::size_t c = 0; c < to.size(); ++c)
            to[c] = std::int32_t(c);
    }
    int highest() const { return int(to.size()) - 1; }
    bool covers(long long x) const { return x >= 0 && x <= highest(); }
};

// Walks one bar's old columns [from, to), advancing pos by 1 for an occupied
// column and by step for a free one. Each column is mapped to where it
// starts, so that a bar's first column lands on the bar's new start and the
// next boundary on the bar's new end.
void MapBar(ColumnMap& map, const std::vector<std::uint8_t>& columns, int from, int to, double step,
            double& pos)
{
    for (int c = from; c < to; ++c) {
        const bool inside = map.covers(c);
        if (inside)
            map.to[std::size_t(c)] = std::int32_t(RoundHalfEven(pos));
        const bool occupied = inside && std::size_t(c) < columns.size() && columns[std::size_t(c)];
        pos += occupied ? 1.0 : step;
    }
}

int OccupiedBetween(const std::vector<std::uint8_t>& columns, int from, int to)
{
    int count = 0;
    for (int c = std::max(from, 0); c < to && std::size_t(c) < columns.size(); ++c)
        count += columns[std::size_t(c)] != 0;
    return count;
}

// The ratio of new to old free space of a bar; 1 when the old bar has no
// free column (nothing to stretch, and no division by zero).
double FreeSpaceStep(int oldWidth, int newWidth, int black)
{
    const int oldFree = oldWidth - black;
    if (oldFree == 0)
        return 1.0;
    return double(newWidth - black) / double(oldFree);
}

// Moves the objects of one stave through the map. Objects whose x the map
// does not cover stay where they are; a line end left of the map goes to
// 0 and one beyond it to the stave's right end. Text lengths are remapped
// only when positive when onlyPositiveTexts is set.
void ApplyColumnMap(Score& score, int n, const ColumnMap& map, bool onlyPositiveTexts)
{
    TStave copy = score.Stave(n);
    for (int i = 1; i <= ObjectCount(copy); ++i) {
        TScoreObject& o = copy.objects[i];
        if (o.typ == otNothing || IsImmobileText(o) || !map.covers(o.x))
            continue;
        const int oldX = o.x;
        const int newX = map.to[std::size_t(oldX)];
        auto mapEnd = [&](long long end) -> long long {
            if (end < 0)
                return 0;
            if (end > map.highest())
                return copy.maxx;
            return map.to[std::size_t(end)];
        };
        if (o.typ == otLine) {
            SetObjectLength(o, mapEnd(oldX + (long long)o.line.relx) - newX);
        } else if (ObjectKind(o.typ).staveText) {
            const int length = ObjectLength(o);
            if (!onlyPositiveTexts || length > 0)
                SetObjectLength(o, mapEnd(oldX + (long long)length) - newX);
        }
        o.x = ClampX(newX);
    }
    score.Stave(n) = copy;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        for (const std::string& line : lines)
            std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

std::string Format(const char* format, auto... args)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

} // namespace

// A log in the data folder; "" (no log) without one.
static std::string DataFolderLog(const char* name)
{
    const std::string data = platform::DataFolder();
    return data.empty() ? std::string() : data + "/" + name;
}

std::string LayoutLogPath() { return DataFolderLog("LAYOUT.LOG"); }

std::string BarsLogPath() { return DataFolderLog("Bars.LOG"); }

void SetStaveValueDrawer(StaveValueDrawer* drawer)
{
    g_valueDrawer = drawer;
}

// ---------------------------------------------------------------------------
// Justification

bool Justify(Score& score, EditTransaction& edit, int stave, int startX, bool messages, bool saveUndo)
{
    if (!StaveExists(score, stave))
        return true;
    const StaveRange system = GetStaveGroup(score, stave);
    bool anyObject = false;
    for (int n = system.first; n <= system.last; ++n)
        anyObject = anyObject || score.Stave(n).nobj > 0;
    if (!anyObject)
        return true;

    for (int n = system.first; n <= system.last; ++n)
        ClearNoteValidated(score, n);

    long long maxRight = startX;
    bool onPaper = true;
    const int pageWidth = edit.Window().PageImageWidth();
    for (int n = system.first; n <= system.last; ++n) {
        const TStave& s = score.Stave(n);
        for (int i = 1; i <= ObjectCount(s); ++i) {
            const TScoreObject& o = s.objects[i];
            if (o.typ == otNothing)
                continue;
            if (ObjectKind(o.typ).staveText && (TextFlag(o, tfImmobile) || TextFlag(o, tfContinuation)))
                continue;
            const auto justifiedEnd = ObjectKind(o.typ).justifiedEnd;
            const long long right = justifiedEnd ? justifiedEnd(score, n, i, o) : ObjectRightEdge(score, n, i, false) + 5LL;
            maxRight = std::max(maxRight, right);
            if (o.x > pageWidth)
                onPaper = false;
        }
    }

    // Also keeps the factor's division away from zero.
    if (maxRight == startX) {
        if (messages)
            ErrorBox("Nothing to do. Justify aborted.");
        return false;
    }

    if (saveUndo)
        edit.Save(UndoScope::System(score, stave));

    const double factor = double(score.Stave(stave).maxx - startX) / double(maxRight - startX);
    // The lyrics and chord names go where the music takes their notes, and
    // so does a word that reaches over a note: scaled by its own x alone,
    // a "rit." a little left of its note would fall behind it as the
    // system spreads.
    std::vector<NoteText> noteTexts = CollectNoteTexts(score, system.first, system.last);
    AddWordsOverNotes(score, system.first, system.last, noteTexts);
    auto scaled = [&](long long v) -> long long { return startX + RoundHalfEven(double(v - startX) * factor); };

    for (int n = system.first; n <= system.last; ++n) {
        TStave& s = score.Stave(n);
        // Stemless notes look for their partner where it stood before the
        // move: the stave as it was, kept only when there are any.
        std::unique_ptr<const TStave> before;
        for (int i = 1; i <= ObjectCount(s) && !before; ++i)
            if (s.objects[i].typ == otNote && s.objects[i].note.s == stemNone)
                before = std::make_unique<const TStave>(s);
        // A line, hairpin or text that opens on the ink of an object placed
        // by its right edge (a bracket just right of a wide bar line) keeps
        // its place against that object: scaled by its own x it would fall
        // behind it. Each such start, with the object and its old x.
        struct Opening {
            int object = 0;
            int at = 0;   // the object's x before the move
        };
        std::vector<Opening> openings(std::size_t(ObjectCount(s)) + 1);
        for (int i = 1; i <= ObjectCount(s); ++i) {
            const TScoreObject& o = s.objects[i];
            if (!CarriesLength(o) || IsImmobileText(o) || o.x <= startX)
                continue;
            for (int j = 1; j <= ObjectCount(s); ++j) {
                const TScoreObject& under = s.objects[std::size_t(j)];
                if (under.typ == otNothing || under.typ == otNote || CarriesLength(under) || under.x <= startX
                    || under.x > o.x || under.x < openings[std::size_t(i)].at)
                    continue;
                if (o.x <= ObjectRightEdge(score, n, j, false))
                    openings[std::size_t(i)] = {j, under.x};
            }
        }
        // Pass 1: everything but the objects that carry a length (lines,
        // hairpins and texts). Stemmed notes and rests are placed by their
        // x, other objects by their right edge.
        for (int i = 1; i <= ObjectCount(s); ++i) {
            TScoreObject& o = s.objects[i];
            if (o.typ == otNothing || CarriesLength(o) || o.x <= startX)
                continue;
            long long move;
            if (o.typ == otNote && o.note.s == stemNone) {
                // A stemless note keeps its place against the stemmed note
                // beside it.
                const int partner = StemmedNoteNearX(*before, o.x, 12);
                if (partner != INT_MIN)
                    move = partner > startX ? scaled(partner) - partner : 0;
                else
                    move = scaled(o.x) - o.x;
            } else {
                const long long reference = o.typ == otNote ? o.x : ObjectRightEdge(score, n, i, false);
                move = scaled(reference) - reference;
            }
            o.x = ClampX(o.x + move);
        }
        // Pass 2: lines, hairpins and movable texts, both ends scaled. A
        // centred text keeps its middle where the music takes the place
        // under it, its width as it is. The lyrics, chord names and words
        // over their notes then go back to those notes.
        for (int i = 1; i <= ObjectCount(s); ++i) {
            TScoreObject& o = s.objects[i];
            if (!CarriesLength(o) || IsImmobileText(o))
                continue;
            const long long x = o.x;
            const long long length = ObjectLength(o);
            const long long end = x + length;
            long long newX = x > startX ? scaled(x) : x;
            if (ObjectKind(o.typ).staveText && o.align == taCentre) {
                const long long half = TextObjectWidth(score, n, i) / 2;
                newX = x + half > startX ? scaled(x + half) - half : x;
            } else if (const Opening& on = openings[std::size_t(i)]; on.object != 0) {
                newX = s.objects[std::size_t(on.object)].x + (x - on.at);
            }
            long long newEnd = end > startX ? scaled(end) : end;
            if (length > 0)
                newEnd = std::max(newEnd, newX);
            o.x = ClampX(newX);
            // A text without an extender line keeps none.
            SetObjectLength(o, length == 0 ? 0 : newEnd - newX);
        }
    }

    PlaceNoteTexts(score, noteTexts);

    // Objects move along x in order: nothing to pack.
    edit.Repaint(system.first, system.last);
    if (!onPaper && messages)
        ErrorBox2("Objects have gone off the paper during this Justify.",
                  "You may like to Undo before the objects are lost.");
    return true;
}

bool JustifyCurrent(Score& score, EditSession& session, int startX, bool messages)
{
    if (!StaveExists(score, session.CurStave))
        return true;
    EditTransaction edit(score, session, UndoScope::None());
    if (!Justify(score, edit, session.CurStave, startX, messages)) {
        edit.Cancel();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Bar-boundary respacing

void JustifySystemBars(Score& score, int stave, int W, const BarlinePositions& oldList, const BarlinePositions& newList,
                       int firstBar, int lastBar, TTypeMask kinds)
{
    if (!StaveExists(score, stave) || W < 0)
        return;
    firstBar = std::clamp(firstBar, 0, 255);
    lastBar = std::clamp(lastBar, 0, 255);
    if (lastBar <= firstBar)
        return;
    const StaveRange system = GetStaveGroup(score, stave);
    const TStave& top = score.Stave(system.first);

    ColumnMap map(W);
    std::vector<std::uint8_t> columns(std::size_t(W) + 1, 0);

    BarlinePositions old = oldList;
    int start = MaxInt;
    for (int n = system.first; n <= system.last; ++n)
        start = std::min(start, MusicStartXOf(score, n));
    old[0] = start;

    int occupied = 0;
    MarkOccupiedColumns(score, system.first, system.last, top.minx, top.maxx - 1, kinds, columns, W, occupied, false,
                        true);
    columns.resize(std::size_t(W) + 1);

    const bool guides = GuidesShown();
    const int yTop = top.sy;
    const int yBottom = score.Stave(system.last).sy;
    if (guides) {
        for (int c = 0; c <= W; ++c)
            if (columns[std::size_t(c)])
                GuideLine(c, yTop - 20, c, yBottom + 24, 0x00FF00, 1);
        GuideLine(old[firstBar], yTop - 40, old[firstBar], yBottom + 40, 0x000080, 2);
    }

    double pos = newList[std::size_t(firstBar)];
    for (int i = firstBar + 1; i <= lastBar; ++i) {
        // Each bar starts on its new boundary, even after a bar that could
        // not take its new width (no columns, or no free ones).
        pos = newList[std::size_t(i - 1)];
        const int from = old[std::size_t(i - 1)];
        const int to = old[std::size_t(i)];
        const int black = OccupiedBetween(columns, from, to);
        const double step = FreeSpaceStep(to - from, newList[std::size_t(i)] - newList[std::size_t(i - 1)], black);
        MapBar(map, columns, from, to, step, pos);
    }
    // The last boundary itself.
    const int last = old[std::size_t(lastBar)];
    if (map.covers(last))
        map.to[std::size_t(last)] = std::int32_t(RoundHalfEven(pos));

    if (guides) {
        for (int i = firstBar; i <= lastBar; ++i)
            GuideLine(old[std::size_t(i)], yTop - 16, newList[std::size_t(i)], yTop - 36, 0xFF0000, 2);
    }

    for (int n = system.first; n <= system.last; ++n)
        ApplyColumnMap(score, n, map, false);
}

void JustifySystemBarsFrom(Score& score, int stave, int W, const BarlinePositions& oldList,
                           const BarlinePositions& newList, int count, TTypeMask kinds)
{
    if (!StaveExists(score, stave) || W < 0)
        return;
    count = std::min(count, 255);
    if (count < 2)
        return;

    // The lower staves of the system keep no bar lines of their own: their
    // music moves with the top stave's bars, column for column.
    const StaveRange system = GetStaveGroup(score, stave);
    ColumnMap map(W);
    std::vector<std::uint8_t> columns(std::size_t(W) + 1, 0);
    int occupied = 0;
    MarkOccupiedColumns(score, system.first, system.last, oldList[1], oldList[std::size_t(count)], kinds, columns, W,
                        occupied, false, true);
    columns.resize(std::size_t(W) + 1);

    double pos = newList[1];
    for (int i = 2; i <= count; ++i) {
        pos = newList[std::size_t(i - 1)];
        const int from = oldList[std::size_t(i - 1)];
        const int to = oldList[std::size_t(i)];
        const int black = OccupiedBetween(columns, from, to);
        const double step = FreeSpaceStep(to - from, newList[std::size_t(i)] - newList[std::size_t(i - 1)], black);
        MapBar(map, columns, from, to, step, pos);
    }
    for (int n = system.first; n <= system.last; ++n)
        ApplyColumnMap(score, n, map, true);
}

void BalanceSystemBars(Score& score, EditSession& session, int stave, TTypeMask kinds)
{
    if (!StaveExists(score, stave))
        return;
    const StaveRange system = GetStaveGroup(score, stave);
    const TStave& top = score.Stave(system.first);

    BarlinePositions old{};
    bool barFirst = false;
    old[0] = StavesMusicStartEx(score, system.first, system.last, barFirst);
    // A system that opens with a bar line: that bar line is the start.
    int count = barFirst ? -1 : 0;
    for (int i = 1; i <= ObjectCount(top); ++i) {
        if (top.objects[i].typ != otBarline)
            continue;
        ++count;
        if (count >= 0 && count <= 255)
            old[std::size_t(count)] = top.objects[i].x;
    }
    count = std::clamp(count, 0, 255);
    if (count < 1)
        return;

    std::array<int, 256> black{};
    long long total = 0;
    for (int k = 1; k <= count; ++k) {
        int c = 0;
        CountOccupiedColumns(score, session, system.first, system.last, old[std::size_t(k - 1)], old[std::size_t(k)] - 1, kinds,
                             false, c);
        black[std::size_t(k)] = c;
        total += c;
    }
    if (total == 0)
        return;

    BarlinePositions fresh = old;
    fresh[std::size_t(count)] = top.maxx;
    const long long width = (long long)fresh[std::size_t(count)] - fresh[0];
    // No room between the music start and the right end: nothing to share.
    if (width <= 0)
        return;
    const double ratio = double(total) / double(width);
    for (int k = 1; k < count; ++k)
        fresh[std::size_t(k)] = std::int32_t(fresh[std::size_t(k - 1)] + RoundHalfEven(black[std::size_t(k)] / ratio));

    if (session.Window().Options().DebugOption('H')) {
        std::vector<std::string> lines;
        for (int k = 0; k <= count; ++k)
            lines.push_back(Format("%4d%6d%6d%12d", k, old[std::size_t(k)], k == 0 ? 0 : black[std::size_t(k)],
                                   fresh[std::size_t(k)]));
        lines.push_back(Format("\tTot black%7lld", total));
        WriteLines(LayoutLogPath(), lines);
    }

    const int W = std::max({session.Window().PageImageWidth(), int(fresh[std::size_t(count)]), int(old[std::size_t(count)])});
    JustifySystemBars(score, stave, W, old, fresh, 0, count, kinds);
}

// ---------------------------------------------------------------------------
// Renumbering with statistics

void SyncSystemBarNumbers(Score& score, int first, int last)
{
    if (!StaveExists(score, first))
        return;
    const std::uint16_t number = score.Stave(first).sbarn;
    for (int n = first + 1; n <= std::min<int>(last, score.NStaves); ++n)
        if (score.Staves[n])
            score.Stave(n).sbarn = number;
}

void DrawBarDensities(const Score& score)
{
    if (!GuidesShown() || !g_valueDrawer)
        return;
    for (const TJustifyRecord& r : score.JustifyRecords)
        g_valueDrawer->DrawStaveValue(r.stave, r.endX, r.density);
}

void RenumberBarsWithStatistics(Score& score, const EditSession& session, int first, int last, bool keepNumbers, bool withTexts, bool redraw)
{
    if (!StaveExists(score, first))
        return;
    last = std::min<int>(last, score.NStaves);
    const bool collect = first == 1 && last == score.NStaves && !keepNumbers;
    if (collect)
        score.JustifyRecords.clear();

    std::uint16_t number = keepNumbers ? score.Stave(first).sbarn : 1;
    StaveRange system = GetStaveGroup(score, first);
    SyncSystemBarNumbers(score, system.first, system.last);

    const bool debugH = session.Window().Options().DebugOption('H');
    const int frequency = score.ScoreSettings.barnumfreq;
    while (system.first <= last) {
        TStave& top = score.Stave(system.first);
        top.sbarn = number;
        int start = StavesMusicStart(score, system.first, system.last);
        const int lastBar = LastBarlineIndex(score, system.first);
        bool seen = false;
        for (int i = 1; i <= ObjectCount(top); ++i) {
            TScoreObject& o = top.objects[i];
            if (o.typ == otBarline) {
                if (seen)
                    ++number;
                TBarlineData& bar = o.barline;
                bar.bn = keepNumbers && bar.fbn != 0 ? bar.fbn : number;
                bar.show = frequency != 0 && number % frequency == 0 && number != 1 && i != lastBar;
                if (collect && o.x > start) {
                    TJustifyRecord record;
                    record.stave = system.first;
                    record.startX = start;
                    record.endX = o.x;
                    record.width = o.x - start;
                    int count = 0;
                    SystemDensity(score, session.Window().PageImageWidth(), system.first, start, o.x, count, withTexts);
                    record.occupied = count;
                    record.density = double(count) / double(record.width);
                    score.JustifyRecords.push_back(record);
                }
                start = o.x;
                seen = true;
            } else if (o.typ == otNote) {
                seen = true;
            } else if (o.typ == otSymbolRow && o.sy == SymMultiBarRest) {
                const int bars = MultiRestBarCount(score, system.first, i);
                if (bars > 1)
                    number = std::uint16_t(number + bars - 1);
            }
        }
        SyncSystemBarNumbers(score, system.first, system.last);
        if (system.last >= score.NStaves)
            break;
        system = GetStaveGroup(score, system.last + 1);
    }

    if (redraw) {
        // The bar numbers of the page shown changed.
        EditDamage page;
        page.AddPage();
        session.Window().Repaint(page);
    }
    // After the page is drawn again, which would wipe them.
    if (collect)
        DrawBarDensities(score);

    if (debugH) {
        std::vector<std::string> lines;
        for (std::size_t k = 0; k < score.JustifyRecords.size(); ++k) {
            const TJustifyRecord& r = score.JustifyRecords[k];
            lines.push_back(Format("%4d%4d%6d%6d%6d%6d", int(k + 1), int(r.stave), r.startX, r.endX, r.width,
                               r.occupied)
                            + RealToStr(5, 2, r.density));
        }
        WriteLines(BarsLogPath(), lines);
    }
}

// ---------------------------------------------------------------------------
// Bar-line queries

void BarlineXList(const Score& score, int stave, BarlinePositions& list, int& count)
{
    list.fill(0);
    count = 0;
    if (!StaveExists(score, stave))
        return;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= ObjectCount(s) && count < 255; ++i)
        if (s.objects[i].typ == otBarline)
            list[std::size_t(++count)] = s.objects[i].x;

    int a = SystemFirstNoteX(score, stave);
    if (a == MaxInt)
        a = MaxInt - 100;
    if (count == 0) {
        // The whole stave is one bar, ending at the right end.
        list[1] = std::min<long long>(s.maxx, (long long)a - 15);
        count = 1;
        return;
    }
    if (a < list[1] && count < 255) {
        for (int k = count; k >= 1; --k)
            list[std::size_t(k + 1)] = list[std::size_t(k)];
        list[1] = a - 15;
        ++count;
    }
}

int LastBarlineIndex(const Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& s = score.Stave(stave);
    for (int i = ObjectCount(s); i >= 1; --i) {
        if (s.objects[i].typ == otBarline)
            return i;
        if (s.objects[i].typ == otNote)
            return 0;
    }
    return 0;
}

int CountBarlines(const TStave& stave)
{
    int count = 0;
    for (int i = 1; i <= ObjectCount(stave); ++i)
        count += stave.objects[i].typ == otBarline;
    return count;
}

bool EndsWithBarline(const Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return false;
    const TStave& s = score.Stave(stave);
    for (int i = ObjectCount(s); i >= 1; --i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ == otBarline)
            return true;
        if (ObjectKind(o.typ).fillsBar)
            return false;
    }
    return false;
}

int BarlineAtOrBefore(const Score& score, int stave, int x)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& s = score.Stave(stave);
    for (int i = ObjectCount(s); i >= 1; --i)
        if (s.objects[i].typ == otBarline && s.objects[i].x <= x)
            return s.objects[i].x;
    return MusicStartXOf(score, stave);
}

int NextBarlineAfterIndex(const Score& score, int stave, int i)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& s = score.Stave(stave);
    for (int k = std::max(i, 0) + 1; k <= ObjectCount(s); ++k)
        if (s.objects[k].typ == otBarline)
            return s.objects[k].x;
    return s.maxx;
}

int BarlineStyleAfter(const Score& score, int stave, int x)
{
    if (!StaveExists(score, stave))
        return blMarker;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= ObjectCount(s); ++i) {
        const TScoreObject& o = s.objects[i];
        const int style = o.barline.btyp;
        if (o.typ == otBarline && o.x >= x && (style == blRepeatStart || style == blRepeatEnd || style == blRepeatBoth))
            return style;
    }
    return blMarker;
}

int BarlineStyleBefore(const Score& score, int stave, int x)
{
    if (!StaveExists(score, stave))
        return blMarker;
    const TStave& s = score.Stave(stave);
    for (int i = ObjectCount(s); i >= 1; --i)
        if (s.objects[i].typ == otBarline && s.objects[i].x <= x)
            return s.objects[i].barline.btyp;
    return blMarker;
}

int NextBarlineInMask(const Score& score, int stave, int x, std::uint16_t styles)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= ObjectCount(s); ++i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ == otBarline && o.x >= x && o.barline.btyp < 16 && ((styles >> o.barline.btyp) & 1))
            return o.x;
    }
    return s.maxx;
}

int NextBarlineInMaskAfter(const Score& score, int stave, int x, std::uint16_t styles)
{
    return NextBarlineInMask(score, stave, x, styles);
}

void RescaleStaveBars(Score& score, int stave, int oldStart, int newStart)
{
    if (oldStart == newStart || stave < 1 || stave > score.NStaves)
        return;
    BarlinePositions oldList{};
    int count = 0;
    BarlineXList(score, stave, oldList, count);
    const int maxx = score.Stave(stave).maxx;
    std::vector<int> old(oldList.begin(), oldList.begin() + count + 1);
    const std::vector<int> moved = RescaledBarPositions(maxx, oldStart, newStart, old);
    if (moved.empty())
        return;
    BarlinePositions newList{};
    oldList[1] = oldStart;
    for (int k = 1; k <= count; ++k)
        newList[std::size_t(k)] = moved[std::size_t(k)];
    JustifySystemBarsFrom(score, stave, maxx, oldList, newList, count,
                          TypeBit(otClef) | TypeBit(otKeysig) | TypeBit(otTimesig) | TypeBit(otNote));
}
