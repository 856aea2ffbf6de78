#include "interchange/part_builder.h"

#include "files/font_compaction.h"
#include "files/save_score.h"
#include "interchange/part_names.h"
#include "layout/pagination.h"
#include "model/curve_chains.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/selection_building.h"
#include "model/signature_widths.h"
#include "model/stave_moves.h"
#include "model/stem_directions.h"
#include "model/symbols.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "model/text_objects.h"
#include "model/text_utils.h"
#include "model/utilities.h"
#include "platform/files.h"
#include "playback/bar_timing.h"
#include "playback/performance.h"
#include "playback/stave_voices.h"
#include "playback/timed_events.h"
#include "playback/value_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The snapshot

PartSnapshot::~PartSnapshot()
{
    if (!fileName_.empty()) {
        std::error_code ignored;
        fs::remove(fileName_, ignored);
    }
}

bool PartSnapshot::Take(std::string& error)
{
    if (fileName_.empty())
        fileName_ = platform::MakeTempFileName("SCV", "", error);
    if (fileName_.empty())
        return false;
    settings_ = score_.ScoreSettings;
    fonts_ = score_.FontTable;
    systems_ = score_.SystemList;
    staveCount_ = score_.NStaves;
    top_ = -1;
    for (int s = 0; s <= MaxStaves; ++s)
        if (score_.Staves[s])
            top_ = s;
    std::ofstream out(fileName_, std::ios::binary | std::ios::trunc);
    for (int s = 0; s <= top_ && out; ++s) {
        const char present = score_.Staves[s] ? 1 : 0;
        out.write(&present, 1);
        if (present)
            out.write(reinterpret_cast<const char*>(score_.Staves[s].get()), sizeof(TStave));
    }
    out.flush();
    if (!out) {
        error = "The score could not be kept in " + fileName_;
        return false;
    }
    return true;
}

bool PartSnapshot::Restore()
{
    if (top_ < 0 && fileName_.empty())
        return false;
    std::ifstream in(fileName_, std::ios::binary);
    if (!in)
        return false;
    // Read whole before anything is replaced, so that a short file leaves
    // the score as it is.
    std::vector<std::unique_ptr<TStave>> records(std::size_t(top_ + 1));
    for (int s = 0; s <= top_; ++s) {
        char present = 0;
        if (!in.read(&present, 1))
            return false;
        if (!present)
            continue;
        records[std::size_t(s)] = NewUnclearedStave();
        if (!in.read(reinterpret_cast<char*>(records[std::size_t(s)].get()), sizeof(TStave)))
            return false;
    }
    for (int s = 0; s <= MaxStaves; ++s)
        score_.Staves[s] = s <= top_ ? std::move(records[std::size_t(s)]) : nullptr;
    score_.ScoreSettings = settings_;
    score_.FontTable = fonts_;
    score_.SystemList = systems_;
    score_.NStaves = staveCount_;
    return true;
}

// ---------------------------------------------------------------------------
// Copying objects

namespace {

// The last object of the stave once nothing-objects count for nothing.
int Count(const TStave& stave) { return std::clamp<int>(stave.nobj, 0, MaxObjects); }

// Drops the Nothing objects of the record, renumbering the links of the
// others, so that the freed slots can be used again.
void SqueezeRecord(TStave& stave)
{
    std::uint8_t map[256] = {};
    map[255] = 255;
    int kept = 0;
    for (int i = 1; i <= Count(stave); ++i)
        if (stave.objects[i].typ != otNothing)
            map[i] = std::uint8_t(++kept);
    if (kept == Count(stave))
        return;
    for (int i = 1; i <= Count(stave); ++i) {
        if (stave.objects[i].typ == otNothing)
            continue;
        TScoreObject o = stave.objects[i];
        if (auto copyLinks = ObjectKind(o.typ).copyLinks)
            copyLinks(o, map);
        stave.objects[map[i]] = o;
    }
    for (int i = kept + 1; i <= Count(stave); ++i)
        ClearObject(stave.objects[i]);
    stave.nobj = std::uint8_t(kept);
}

void SetTextLink(TScoreObject& o, int link)
{
    if (o.typ == otFulltext)
        o.fulltext.flink = std::uint8_t(link);
    else if (IsTextPieceType(o.typ))
        o.piece.link = std::uint8_t(link);
}

// Copies the chain of objects (in link order) onto the target, linking each
// copy to the next one; the number that did not fit.
int AppendChain(const TStave& source, const std::vector<int>& chain, TStave& target, bool curve)
{
    int previous = 0;
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (!AppendObjectCopy(source, chain[k], target))
            return int(chain.size() - k);
        const int added = target.nobj;
        TScoreObject& copy = target.objects[added];
        if (curve) {
            copy.curve.c_lf = std::uint8_t(previous);
            copy.curve.c_rt = 0;
            if (previous)
                target.objects[previous].curve.c_rt = std::uint8_t(added);
        } else {
            SetTextLink(copy, 0);
            if (previous)
                SetTextLink(target.objects[previous], added);
        }
        previous = added;
    }
    return 0;
}

// The points of the curve chain from i along c_rt, each once.
std::vector<int> CurveChainOf(const TStave& stave, int i)
{
    std::vector<int> chain;
    ByteSet seen;
    while (i >= 1 && i <= Count(stave) && stave.objects[i].typ == otCurve && !seen.test(std::size_t(i))) {
        seen.set(std::size_t(i));
        chain.push_back(i);
        i = stave.objects[i].curve.c_rt;
    }
    return chain;
}

// Bar lines of the system's top stave onto a part stave; the number that
// did not fit.
int CopyBarlines(const TStave& top, TStave& target)
{
    CopyBarlineObjects(top, target, false);
    if (target.nobj < AddLimit)
        return 0;
    int missing = 0;
    for (int i = 1; i <= Count(top); ++i)
        if (top.objects[i].typ == otBarline && NoBarlineNear(target, top.objects[i].x))
            ++missing;
    return missing;
}

// Appends the score's whole-bar rest, which lasts the bar whatever its
// value, midway between x positions `from` and `to` on the stave's middle
// line. False when the stave has no room left.
bool AppendWholeBarRest(const Score& score, TStave& st, int from, int to)
{
    TScoreObject* rest = AppendObject(st, AddLimit);
    if (!rest)
        return false;
    rest->typ = otNote;
    rest->note.d = score.ScoreSettings.fullbarrest;
    rest->note.rest = 1;
    rest->x = std::int16_t((from + to) / 2);
    rest->y = st.sy;
    return true;
}

// The bar before the first bar line of a part's stave, empty where the
// part rests while another stave of the score's system plays, gets the
// score's whole-bar rest. In the score the other staves make it a bar;
// alone on its system the part would play a bar line with nothing before
// it as the stave's opening, and its music would come a bar early. A bar
// line that opens the score's system too (a repeat start) stays as it is.
// The number that did not fit is returned.
int FillEmptyOpeningBar(const Score& score, int first, int last, TStave& st)
{
    int firstBar = MaxInt;
    int start = 0;
    for (int i = 1; i <= Count(st); ++i)
        if (st.objects[i].typ == otBarline)
            firstBar = std::min<int>(firstBar, st.objects[i].x);
    if (firstBar == MaxInt)
        return 0;
    for (int i = 1; i <= Count(st); ++i) {
        const TScoreObject& o = st.objects[i];
        if ((o.typ == otNote || IsMultiBarRest(o)) && o.x < firstBar)
            return 0;
        if ((o.typ == otClef || o.typ == otKeysig || ObjectKind(o.typ).timeSignature) && o.x < firstBar)
            start = std::max<int>(start, o.x);
    }
    bool playedInScore = false;
    for (int s = first; s <= last && !playedInScore; ++s)
        for (int i = 1; i <= Count(score.Stave(s)); ++i) {
            const TScoreObject& o = score.Stave(s).objects[i];
            if ((o.typ == otNote || IsMultiBarRest(o)) && o.x < firstBar) {
                playedInScore = true;
                break;
            }
        }
    if (!playedInScore)
        return 0;
    return AppendWholeBarRest(score, st, start, firstBar) ? 0 : 1;
}

} // namespace

bool AppendObjectCopy(const TStave& source, int index, TStave& target)
{
    if (index < 1 || index > Count(source))
        return false;
    TScoreObject* copy = AppendObject(target, source.objects[index], AddLimit);
    if (!copy)
        return false;
    copy->y += target.sy - source.sy;
    return true;
}

bool IsCurveChainStart(const TStave& stave, int index)
{
    if (index < 1 || index > Count(stave))
        return false;
    const TScoreObject& o = stave.objects[index];
    return o.typ == otCurve && o.curve.c_lf == 0 && o.curve.c_rt != 0;
}

int CopyGlobalObjects(TStave& source, TStave& target)
{
    if (SameIgnoringBlanks(source.sname.str(), target.sname.str()))
        return 0;
    PropagateCurveGlobalFlag(source);
    for (int i = 1; i <= Count(source); ++i) {
        TScoreObject& o = source.objects[i];
        if (!IsPartNameText(o))
            continue;
        if (o.typ == otFulltext)
            o.fulltext.fatt |= std::uint8_t(1u << tfGlobal);
        else
            o.piece.tatt |= std::uint8_t(1u << tfGlobal);
        o.set(oaGlobal);
    }
    int dropped = 0;
    for (int i = 1; i <= Count(source); ++i) {
        const TScoreObject& o = source.objects[i];
        if (!CarriedIntoParts(o))
            continue;
        if (o.typ == otCurve) {
            // Points after the first come with their chain.
            if (IsCurveChainStart(source, i))
                dropped += AppendChain(source, CurveChainOf(source, i), target, true);
        } else if (ObjectKind(o.typ).staveText) {
            if (!IsUnselectableText(o))
                dropped += AppendChain(source, TextChainOf(source, i), target, false);
        } else if (!AppendObjectCopy(source, i, target)) {
            ++dropped;
        }
    }
    return dropped;
}

std::unique_ptr<TStave> BuildFillerStave(const Score& score, const std::string& name, std::uint32_t clefData, int keyShift,
                                         bool keepGlobals, std::uint16_t page, int source, std::int32_t y,
                                         int* dropped)
{
    auto stave = std::make_unique<TStave>();
    if (source >= 1 && source <= score.NStaves && score.Staves[source])
        *stave = *score.Staves[source];
    else
        InitStave(*stave);
    TStave& st = *stave;
    const std::int32_t dy = y - st.sy;
    st.sy = y;
    st.sname = name;
    st.pagen = page;
    st.showbn = keepGlobals;

    bool leadingClef = true, leadingKey = true, leadingTime = true;
    int headerWidth = 0;
    std::vector<int> bars;
    std::vector<bool> keep(std::size_t(Count(st)) + 1, false);
    std::vector<bool> decided(keep.size(), false);
    for (int i = 1; i <= Count(st); ++i) {
        TScoreObject& o = st.objects[i];
        o.y += dy;
        if (decided[std::size_t(i)])
            continue;
        bool kept = false;
        if (ObjectKind(o.typ).staveText) {
            kept = IsUnselectableText(o);
            if (!kept) {
                // A text head decides for its whole chain.
                const bool carried = keepGlobals && CarriedIntoParts(o);
                for (int k : TextChainOf(st, i)) {
                    keep[std::size_t(k)] = carried;
                    decided[std::size_t(k)] = true;
                }
                continue;
            }
        } else if (keepGlobals && CarriedIntoParts(o)) {
            kept = true;
        } else if (o.typ == otClef) {
            if (leadingClef) {
                std::memcpy(&o.clef, &clefData, sizeof o.clef);
                headerWidth = std::max(headerWidth, o.x + SymbolWidth(ClefCode(o.clef)) + 5);
                leadingClef = false;
            }
            kept = true;
        } else if (o.typ == otKeysig) {
            KeyRecord key;
            SetTransposedKey(keyShift, key, PackedKey(o.keysig));
            o.keysig.ks = key.ks;
            if (leadingKey) {
                headerWidth = std::max(headerWidth, o.x + KeySignatureWidth(PackedKey(o.keysig)) + 5);
                leadingKey = false;
            }
            kept = true;
        } else if (ObjectKind(o.typ).timeSignature) {
            if (leadingTime) {
                headerWidth = std::max(headerWidth, o.x + SymbolWidth(18) + 5);
                leadingTime = false;
            }
            kept = true;
        } else if (o.typ == otBarline) {
            bars.push_back(o.x);
            leadingClef = leadingKey = leadingTime = false;
            kept = true;
        } else if (o.typ == otNote) {
            leadingClef = leadingKey = leadingTime = false;
        }
        keep[std::size_t(i)] = kept;
        decided[std::size_t(i)] = true;
    }
    for (int i = 1; i <= Count(st); ++i)
        if (!keep[std::size_t(i)])
            ClearObject(st.objects[i]);
    SqueezeRecord(st);

    int previous = headerWidth;
    for (int x : bars) {
        if (!AppendWholeBarRest(score, st, previous, x) && dropped)
            ++*dropped;
        previous = x;
    }
    RecalcStaveExtents(score, st);
    return stave;
}

std::unique_ptr<TStave> ExtractVoiceStave(Score& score, const EditSession& session, int s, int voice)
{
    if (s < 1 || s > score.NStaves || !score.Staves[s])
        return nullptr;
    BarTimeline timeline;
    CollectStaveTimes(score, session, timeline, s);
    // The timing packs a lower stave of a system with the top stave's bar
    // lines and drops them again afterwards; the records name the objects
    // as they stood with the bar lines, so the stave is put that way again.
    const StaveRange system = GetStaveGroup(score, s);
    if (s != system.first) {
        CopyBarlinesBetween(score, system.first, s, false);
        PackStave(score, session, s, false);
    }
    auto out = std::make_unique<TStave>(score.Stave(s));
    TStave& st = *out;
    std::uint8_t voices[ObjectSlots] = {};
    bool shared[ObjectSlots] = {};
    for (int r = 1; r <= timeline.RecordCount(); ++r) {
        const TTimedRecord& record = timeline.records[std::size_t(r)];
        if (record.kind == tkNote && record.stave == s && record.object >= 1 && record.object <= MaxObjects) {
            voices[record.object] = std::uint8_t(record.voice);
            shared[record.object] = record.twoVoices != 0;
        }
    }
    std::uint8_t stems[ObjectSlots] = {};
    for (int i = 1; i <= Count(st); ++i)
        stems[i] = st.objects[i].note.s;
    SplitTwoNoteChords(st);
    // Both notes of a split chord, the one whose stem stayed too, now
    // belong to the voice of their stems.
    std::vector<int> splitAt;
    for (int i = 1; i <= Count(st); ++i)
        if (st.objects[i].typ == otNote && st.objects[i].note.s != stems[i])
            splitAt.push_back(st.objects[i].x);
    for (int i = 1; i <= Count(st); ++i) {
        // Copied out of the packed record: std::find takes a reference.
        const int x = st.objects[i].x;
        if (st.objects[i].typ == otNote && std::find(splitAt.begin(), splitAt.end(), x) != splitAt.end()) {
            voices[i] = st.objects[i].note.s == stemDown ? 2 : 1;
            shared[i] = true;
        }
    }

    int position = 0;
    bool noted = false;
    for (int i = Count(st); i >= 1; --i) {
        TScoreObject& o = st.objects[i];
        if (o.typ == otNote) {
            if (shared[i] && voices[i] != voice) {
                ClearObject(o);
            } else if (o.note.rest) {
                o.note.p = 0;
                o.y = st.sy;
            } else {
                position = o.note.p;
                noted = true;
            }
        } else if (o.typ == otAccidental) {
            if (!noted || o.accidental.ap != position) {
                ClearObject(o);
                position = 0;
                noted = true;
            } else {
                position = o.accidental.ap;
            }
        }
    }
    SqueezeRecord(st);
    return out;
}

// ---------------------------------------------------------------------------
// Parts

std::string PartFileName(const std::string& folder, const std::string& scoreName, const std::string& partName,
                         int voice)
{
    std::string part = ReplaceCharsWithDash(TrimBlanks(partName, true, true), InvalidFileNameChars());
    if (voice > 0)
        part += " " + std::to_string(voice);
    const std::string stem = fs::path(scoreName).stem().string();
    return (fs::path(folder) / (stem + " (" + part + ").SCV")).string();
}

namespace {

struct PartSystem {
    int first = 0;     // the system's staves
    int last = 0;
    int stave = 0;     // the part's first stave in it; 0 when missing
};

// The systems of the score with the stave of the name in each.
std::vector<PartSystem> FindPartSystems(const Score& score, const std::string& name)
{
    std::vector<PartSystem> systems;
    for (int j = 1; j <= SystemCount(score); ++j) {
        PartSystem p;
        p.first = score.SystemList[std::size_t(j)].firstStave;
        p.last = score.SystemList[std::size_t(j)].lastStave;
        p.stave = FindStaveNamed(score, name, p.first, p.last);
        systems.push_back(p);
    }
    return systems;
}

// How far above its middle line a part's stave reaches with what it holds,
// the objects the top stave of its system carries into every part among
// them: a "D.C. al Fine" written high over the top stave's chord names
// stands as high over the part's stave.
std::int32_t ReachAbove(const Score& score, TStave& stave)
{
    RecalcStaveExtents(score, stave);
    return stave.sy - stave.miny;
}

// Where the next system of a part goes: below the last stave built, by the
// separation and the reach of the reference stave below its middle line, or
// above it where that is further (chord names typed high over it, or what
// the part's first stave of the system carries from the top stave, reaching
// above), so that what stands over the system stays clear of the system
// before. The first goes where the score's first stave stands, lower only
// when what stands above the part's stave (chord names over a lower stave)
// reaches higher than the score's first system does: it then begins where
// that system begins instead of above the top of the page.
std::int32_t NextSystemY(const Score& score, const std::vector<std::unique_ptr<TStave>>& built, int reference,
                         int separation, std::int32_t above)
{
    const TStave& lead = score.Stave(reference);
    // Copied out of the packed record: std::max takes references.
    const std::int32_t reach = std::max(lead.sy - lead.miny, above);
    if (built.empty()) {
        const TStave& first = score.Stave(1);
        const std::int32_t top = first.sy;
        return std::max(top, first.miny + reach);
    }
    return separation + built.back()->maxy + std::max(lead.maxy - lead.sy, reach);
}

// Makes the built staves the score: staves 1..k, each packed.
bool InstallPart(Score& score, const EditSession& session, std::vector<std::unique_ptr<TStave>>& built)
{
    if (built.empty() || built.size() > std::size_t(MaxStaves))
        return false;
    const int k = int(built.size());
    for (int s = 1; s <= k; ++s)
        score.Staves[s] = std::move(built[std::size_t(s - 1)]);
    score.NStaves = std::uint16_t(k);
    for (int s = 1; s <= k; ++s) {
        PackStave(score, session, s, false);
        RecalcStaveExtents(score, score.Stave(s));
    }
    return true;
}

// The overwrite question of an existing part file.
int AskOverwrite(const std::string& fileName)
{
    if (!fs::exists(fileName))
        return mrYes;
    const int answer = AskQuestion("Warning", "The file " + fileName + " exists. Is it OK to overwrite it?",
                                   QuestionButtons::YesNoAbort, mrNo);
    if (answer == mrAbort)
        InformationBox("Part extraction aborted. No further files produced.");
    return answer;
}

PartOutcome WritePart(Score& score, EditSession& session, FrameSettings& settings, const std::string& fileName,
                      int fontCount)
{
    switch (AskOverwrite(fileName)) {
    case mrYes: break;
    case mrAbort: return PartOutcome::Aborted;
    default: return PartOutcome::Done;
    }
    score.ScoreSettings.xtst = 2;
    const bool written = SaveScoreText(score, session, settings, fileName, 0, score.NStaves, fontCount, 1, false, false);
    score.ScoreSettings.xtst = 1;
    return written ? PartOutcome::Done : PartOutcome::Failed;
}

bool Skipped(const Score& score, const PartJob& job, int i)
{
    return (i >= 0 && std::size_t(i) < job.skip.size() && job.skip[std::size_t(i)]) || score.Stave(i).xtnl == 0;
}

// The part's stave that ends its system: joined to nothing below, and
// breaking the page where the score's system does. The score keeps that
// break on the system's last stave, which belongs to one part only.
void EndPartSystem(const Score& score, const PartSystem& system, TStave& stave)
{
    stave.join = stave.brackdown = stave.bracket = stave.brace = stave.bthru = 0;
    stave.pagebreak = score.Stave(system.last).pagebreak;
}

// The score's system p as the score plays it: its events (from index 1, as
// the performance numbers them) and its columns. Its top stave's tempo
// marks are timed at their columns: the delay a part's copy of a mark
// carries is worked out afresh for each part.
struct SystemTiming {
    std::vector<TPlayEvent> events;
    TxtoTarray columns;

    int Count() const { return int(events.size()) - 1; }
    const TPlayEvent& Event(int k) const { return events[std::size_t(k)]; }
};

bool HoldsTempoMark(const TStave& stave)
{
    for (int i = 1; i <= Count(stave); ++i)
        if (stave.objects[i].typ == otTempo)
            return true;
    return false;
}

std::optional<SystemTiming> TimeSystem(Score& score, const EditSession& session, const PartSystem& p)
{
    TStave& top = score.Stave(p.first);
    for (int i = 1; i <= Count(top); ++i)
        if (top.objects[i].typ == otTempo)
            top.objects[i].tempo.tafter = 0;
    PerformanceOptions o = PerformanceOptions::WholeScore(score, {}, false);
    o.firstStave = std::uint16_t(p.first);
    o.lastStave = std::uint16_t(p.last);
    o.extent = 2;
    o.continueToEnd = false;
    o.timingOnly = true;
    o.quiet = true;
    o.graceNotes = score.ScoreSettings.playgracenotes;
    o.proximity = score.ScoreSettings.proximity;
    if (!BuildPerformance(score, session, o))
        return std::nullopt;
    return SystemTiming{PlayEvents, PlayXtoTMap};
}

// Stands the notes of the score's system p where its performance times
// them: in a bar that adds up on every stave, each at the column of its time
// (playback/value_timing.h). A part's staves are timed on their own by
// where their notes stand, so they are taken from there: a note typed close
// after the one before it would sound with it in the part, after it in the
// score.
void StandSystemAsPlayed(Score& score, const EditSession& session, const PartSystem& p)
{
    playback::StaveStartSignatures signatures(score);
    LineUpByValues(score, session, p.first, p.last, score.ScoreSettings.proximity,
                   [&signatures](int stave) { return signatures.Before(stave); });
}

// A tempo mark of a system's top stave sounds with the column of the score
// it stands over, which the part's staves first..last of the system may
// not share: the mark then stands inside a note of the part. Each mark is
// timed as the score plays, and the copies the part takes carry how long
// after the part's last column before the mark it sounds.
void CarryTempoMarkTimes(Score& score, const SystemTiming& timing, const PartSystem& p, int first, int last)
{
    TStave& top = score.Stave(p.first);
    if (first < p.first || last < first)
        return;
    for (int k = 1; k <= timing.Count(); ++k) {
        const TPlayEvent& mark = timing.Event(k);
        if (mark.kind != pkTempo || mark.stave != p.first)
            continue;
        // The part's last column at or before the mark.
        bool found = false;
        double column = 0;
        std::int32_t columnKey = 0;
        for (int n = 1; n <= timing.Count(); ++n) {
            const TPlayEvent& e = timing.Event(n);
            if (e.kind != pkNote || e.repeatMarker || e.stave < first || e.stave > last
                || e.positionKey > mark.positionKey)
                continue;
            if (!found || e.positionKey > columnKey) {
                found = true;
                columnKey = e.positionKey;
                column = e.startTime;
            }
        }
        if (!found || mark.startTime <= column)
            continue;
        // The build read working copies of the staves, whose objects may
        // stand in another order: the mark is known by where it stands.
        for (int i = 1; i <= Count(top); ++i)
            if (TScoreObject& o = top.objects[i]; o.typ == otTempo && o.x == mark.positionKey % SystemKeyStep)
                SetTempoMarkDelay(o.tempo, mark.startTime - column);
    }
}

} // namespace

// A rest a part's stave takes where its voice waits in the score.
struct WaitingRest {
    int stave = 0;
    int x = 0;
    std::uint8_t d = durCrotchet;
    std::uint8_t s = 0;   // the voice of the note that ends the wait
};

// The rest values from the longest down that fill `length` crotchets, none
// of them the score's whole-bar rest (which would last its bar); empty when
// no such row of plain values fills it exactly.
std::vector<std::uint8_t> RestValuesFilling(const Score& score, double length)
{
    constexpr double Near = 1e-6;
    std::vector<std::uint8_t> values;
    for (int d = durSemibreve; d < DurationCount && length > Near; ++d) {
        if (d == score.ScoreSettings.fullbarrest)
            continue;
        TNoteData n{};
        n.d = std::uint8_t(d);
        const double value = NoteLength(n);
        while (length > value - Near) {
            values.push_back(std::uint8_t(d));
            length -= value;
        }
    }
    if (length > Near)
        values.clear();
    return values;
}

// In the score a voice of the part's staves first..last waits where a note
// of another stave of the system (not of the part) outlasts its previous
// note, or where it comes in after the system's first column: the part
// alone would play its next note at once. The rests that keep the part's
// notes where the score plays them, each standing at the score's column of
// its time, or just after the rest before it where the score has none.
std::vector<WaitingRest> WaitingRests(const Score& score, const SystemTiming& timing, const PartSystem& p, int first,
                                      int last)
{
    constexpr double Near = 1e-6;
    std::vector<WaitingRest> rests;
    if (first < p.first || last < first)
        return rests;
    const TxtoTarray& columns = timing.columns;
    // A bar starts at the system's first column and at the first column
    // after each bar line of the system's top stave.
    std::vector<std::int32_t> barColumns;
    if (columns.size() > 1)
        barColumns.push_back(columns[1].key);
    const std::int32_t system = columns.size() > 1 ? columns[1].key / SystemKeyStep * SystemKeyStep : 0;
    for (int i = 1; i <= Count(score.Stave(p.first)); ++i)
        if (const TScoreObject& o = score.Stave(p.first).objects[i]; o.typ == otBarline) {
            const auto after = std::upper_bound(columns.begin() + 1, columns.end(), system + o.x,
                                                [](std::int32_t k, const TPlayXtoTRow& row) { return k < row.key; });
            if (after != columns.end())
                barColumns.push_back(after->key);
        }
    const auto BarStartsAt = [&barColumns](std::int32_t key) {
        return std::find(barColumns.begin(), barColumns.end(), key) != barColumns.end();
    };
    // The bar length of the top stave's time signature in force at key.
    std::vector<std::pair<std::int32_t, double>> barLengths;
    for (int k = 1; k <= timing.Count(); ++k)
        if (const TPlayEvent& e = timing.Event(k); e.kind == pkTimeSig && e.stave == p.first)
            barLengths.emplace_back(e.positionKey, e.soundingLength);
    std::sort(barLengths.begin(), barLengths.end());
    // A system without a time signature plays its bars in 4/4.
    const std::uint32_t before = playback::TimeSigBeforeStave(score, p.first);
    const double opening = TimeSigTop(before) == 0 && (before >> 24) == 0 ? 4.0 : BarQuarters(before);
    const auto BarLengthAt = [&barLengths, opening](std::int32_t key) {
        double length = opening;
        for (const auto& [at, bar] : barLengths)
            if (at <= key)
                length = bar;
        return length;
    };
    const auto rowTime = [](const TxtoTarray& map, std::int32_t key) {
        const auto at = std::lower_bound(map.begin() + 1, map.end(), key,
                                         [](const TPlayXtoTRow& row, std::int32_t k) { return row.key < k; });
        return at != map.end() && at->key == key ? at->time : -1.0;
    };
    // The part's notes, voice by voice, in the order the time map walks them;
    // and when the system's first note or rest begins: the bar the timing
    // fills before it (an event lettered as a rest, without the rest flag),
    // empty on every stave, is no wait.
    std::vector<TPlayEvent> notes;
    double musicStarts = -1;
    for (int k = 1; k <= timing.Count(); ++k) {
        const TPlayEvent& e = timing.Event(k);
        if (e.kind != pkNote || e.repeatMarker)
            continue;
        if (const double start = rowTime(columns, e.positionKey);
            !(e.letter == 'Z' && !e.note.rest) && start >= 0 && (musicStarts < 0 || start < musicStarts))
            musicStarts = start;
        if (e.stave >= first && e.stave <= last)
            notes.push_back(e);
    }
    // The columns as the part's staves alone would time them.
    PlayEvents.assign(1, TPlayEvent{});
    PlayEvents.insert(PlayEvents.end(), notes.begin(), notes.end());
    BuildPlayTimeMap();
    const TxtoTarray alone = PlayXtoTMap;
    std::stable_sort(notes.begin(), notes.end(), [](const TPlayEvent& a, const TPlayEvent& b) {
        return a.voiceSlot != b.voiceSlot ? a.voiceSlot < b.voiceSlot : a.positionKey < b.positionKey;
    });
    std::vector<WaitingRest> voiceRests;
    for (std::size_t k = 0; k < notes.size();) {
        const int slot = notes[k].voiceSlot;
        double previousStart = std::max(musicStarts, 0.0);
        double previousLength = 0;
        std::int32_t lastKey = notes[k].positionKey / SystemKeyStep * SystemKeyStep;
        bool noteAtKey = false;
        bool filled = true;
        voiceRests.clear();
        for (; k < notes.size() && notes[k].voiceSlot == slot; ++k) {
            const TPlayEvent& e = notes[k];
            const double start = rowTime(columns, e.positionKey);
            if (e.positionKey > lastKey) {
                const double t = previousStart + previousLength;
                // Only where the part alone would come in early: another
                // voice of the part may keep the column's time.
                if (start > t + Near && rowTime(alone, e.positionKey) < start - Near) {
                    // The wait, cut where the bars it crosses start: each
                    // piece stands at the score's column of its time.
                    std::vector<std::pair<double, std::int32_t>> marks{{t, -1}};
                    for (std::size_t r = 1; r < columns.size(); ++r) {
                        const TPlayXtoTRow& row = columns[r];
                        if (row.key <= lastKey || row.key >= e.positionKey || row.time < t - Near
                            || row.time > start - Near)
                            continue;
                        if (row.time < t + Near)
                            marks.front().second = row.key;
                        else if (BarStartsAt(row.key))
                            marks.emplace_back(row.time, row.key);
                    }
                    marks.emplace_back(start, e.positionKey);
                    std::int32_t x = lastKey;
                    for (std::size_t m = 0; m + 1 < marks.size() && filled; ++m) {
                        if (marks[m].second > x)
                            x = marks[m].second;
                        // A wait of a whole bar takes the score's whole-bar rest.
                        const double length = marks[m + 1].first - marks[m].first;
                        const bool wholeBar = (m > 0 || BarStartsAt(marks[m].second))
                                              && (m + 2 < marks.size() || BarStartsAt(e.positionKey))
                                              && std::abs(length - BarLengthAt(x)) < Near;
                        const std::vector<std::uint8_t> values
                            = wholeBar ? std::vector<std::uint8_t>{score.ScoreSettings.fullbarrest}
                                       : RestValuesFilling(score, length);
                        filled = !values.empty();
                        // The rests of a piece share out the room to the next.
                        if (x <= lastKey)
                            x = lastKey + 1;
                        const std::int32_t end = m + 2 < marks.size() ? marks[m + 1].second : e.positionKey;
                        const std::int32_t from = x;
                        for (std::size_t k = 0; k < values.size() && filled; ++k) {
                            x = std::max<std::int32_t>(x, from + std::int32_t((end - from) * std::int64_t(k)
                                                                              / std::int64_t(values.size())));
                            filled = x < end;
                            if (filled)
                                voiceRests.push_back({e.stave, x % SystemKeyStep, values[k], e.note.s});
                            ++x;
                        }
                    }
                }
                noteAtKey = false;
                previousStart = start;
            }
            lastKey = e.positionKey;
            if (!e.note.rest || !noteAtKey)
                previousLength = e.ornaments ? 0.0 : e.writtenLength;
            noteAtKey = noteAtKey || !e.note.rest;
        }
        if (filled)
            rests.insert(rests.end(), voiceRests.begin(), voiceRests.end());
    }
    return rests;
}

// Adds the rests of stave s to its copy; the number that did not fit.
int AddWaitingRests(const std::vector<WaitingRest>& rests, int s, TStave& stave)
{
    int dropped = 0;
    for (const WaitingRest& w : rests) {
        if (w.stave != s)
            continue;
        TScoreObject* rest = AppendObject(stave, AddLimit);
        if (!rest) {
            ++dropped;
            continue;
        }
        rest->typ = otNote;
        rest->note.d = w.d;
        rest->note.rest = 1;
        rest->note.s = w.s;
        rest->x = std::int16_t(w.x);
        rest->y = stave.sy;
    }
    return dropped;
}

PartOutcome ExtractOnePart(Score& score, EditSession& session, FrameSettings& settings, int i, PartJob& job)
{
    if (i < 1 || i > score.NStaves || Skipped(score, job, i))
        return PartOutcome::Done;
    const std::string name = TrimBlanks(score.Stave(i).sname.str(), true, true);
    int fontCount = 0;
    CompactFontTable(score, fontCount);
    StackStavesOnOnePage(score);
    BuildSystemList(score);

    const StaveRange system1 = GetStaveGroup(score, 1);
    const int count = std::clamp<int>(score.Stave(i).xtnl, 1, system1.last - i + 1);
    const int lead = FindStaveNamed(score, name, system1.first, system1.last);
    const int keyShift = score.Stave(i).xpose;
    std::vector<std::uint32_t> clefs(std::size_t(count) + 1, 0);
    std::vector<std::unique_ptr<TStave>> built;
    for (const PartSystem& p : FindPartSystems(score, name)) {
        // The part's first stave of the system takes what the top stave
        // carries before it is placed, so that the system goes low enough
        // for it.
        std::unique_ptr<TStave> head;
        std::vector<WaitingRest> waiting;
        std::int32_t above = 0;
        if (p.stave) {
            StandSystemAsPlayed(score, session, p);
            if (const std::optional<SystemTiming> timing = TimeSystem(score, session, p)) {
                const int last = std::min(p.stave + count - 1, p.last);
                CarryTempoMarkTimes(score, *timing, p, p.stave, last);
                waiting = WaitingRests(score, *timing, p, p.stave, last);
            }
            head = std::make_unique<TStave>(score.Stave(p.stave));
            job.dropped += CopyBarlines(score.Stave(p.first), *head);
            job.dropped += CopyGlobalObjects(score.Stave(p.first), *head);
            above = ReachAbove(score, *head);
        }
        std::int32_t y = NextSystemY(score, built, p.stave ? p.stave : p.first, job.separation, above);
        for (int m = 1; m <= count; ++m) {
            // A member missing from a smaller system is filled in like a
            // missing part.
            const int s = p.stave ? p.stave + m - 1 : 0;
            const bool present = p.stave && s <= p.last;
            if (present) {
                if (m > 1)
                    y += score.Stave(s).sy - score.Stave(s - 1).sy;
                auto stave = m == 1 ? std::move(head) : std::make_unique<TStave>(score.Stave(s));
                SetStaveRecordY(*stave, y);
                stave->pagen = 1;
                stave->showbn = m == 1;
                job.dropped += AddWaitingRests(waiting, s, *stave);
                job.dropped += FillEmptyOpeningBar(score, p.first, p.last, *stave);
                built.push_back(std::move(stave));
            } else {
                if (m > 1 && p.stave)
                    y += job.separation + 40;   // below the members that are there
                built.push_back(BuildFillerStave(score, name, clefs[std::size_t(m)], keyShift, m == 1, 1, p.first, y,
                                                 &job.dropped));
                y += job.separation + 40;
            }
            TStave& stave = *built.back();
            clefs[std::size_t(m)] = LastClefOfStave(score, stave);
            if (m == count) {
                EndPartSystem(score, p, stave);
            } else {
                // The part's staves of one system stay one system, also
                // where the score's system ended after this one.
                stave.join = 1;
                stave.brackdown = stave.bracket = stave.pagebreak = 0;
                if (!present && lead > 0 && lead + m - 1 <= score.NStaves) {
                    stave.brace = score.Stave(lead + m - 1).brace;
                    stave.bthru = score.Stave(lead + m - 1).bthru;
                }
            }
        }
    }
    if (!InstallPart(score, session, built))
        return PartOutcome::Failed;
    ReplaceTextOnStave(score, 1, "[partname]", name);
    return WritePart(score, session, settings, PartFileName(job.folder, job.scoreName, name), fontCount);
}

PartOutcome ExtractTwoVoiceParts(Score& score, EditSession& session, FrameSettings& settings, int i, PartJob& job,
                                 PartSnapshot& snapshot)
{
    if (i < 1 || i > score.NStaves || Skipped(score, job, i))
        return PartOutcome::Done;
    const std::string name = TrimBlanks(score.Stave(i).sname.str(), true, true);
    for (int voice = 1; voice <= 2; ++voice) {
        if (voice == 2 && !snapshot.Restore())
            return PartOutcome::Failed;
        // The fonts are numbered before the part is built, so that writing
        // it never renumbers them under the texts.
        int fontCount = 0;
        CompactFontTable(score, fontCount);
        BuildSystemList(score);
        std::uint32_t clef = 0;
        std::vector<std::unique_ptr<TStave>> built;
        for (const PartSystem& p : FindPartSystems(score, name)) {
            std::unique_ptr<TStave> stave;
            if (p.stave) {
                StandSystemAsPlayed(score, session, p);
                if (HoldsTempoMark(score.Stave(p.first)))
                    if (const std::optional<SystemTiming> timing = TimeSystem(score, session, p))
                        CarryTempoMarkTimes(score, *timing, p, p.stave, p.stave);
                stave = ExtractVoiceStave(score, session, p.stave, voice);
                job.dropped += CopyBarlines(score.Stave(p.first), *stave);
                job.dropped += CopyGlobalObjects(score.Stave(p.first), *stave);
                const std::int32_t above = ReachAbove(score, *stave);
                SetStaveRecordY(*stave, NextSystemY(score, built, p.stave, job.separation, above));
            } else {
                const std::int32_t y = NextSystemY(score, built, p.first, job.separation, 0);
                stave = BuildFillerStave(score, name, clef, 0, true, 1, p.first, y, &job.dropped);
            }
            clef = LastClefOfStave(score, *stave);
            EndPartSystem(score, p, *stave);
            built.push_back(std::move(stave));
        }
        if (!InstallPart(score, session, built))
            return PartOutcome::Failed;
        ByteSet all;
        for (int k = 1; k <= AddLimit; ++k)
            all.set(std::size_t(k));
        for (int s = 1; s <= score.NStaves; ++s)
            AutoStemDirections(score, s, all);
        ReplaceTextOnStave(score, 1, "[partname]", name + " " + std::to_string(voice));
        const PartOutcome outcome
            = WritePart(score, session, settings, PartFileName(job.folder, job.scoreName, name, voice), fontCount);
        if (outcome != PartOutcome::Done)
            return outcome;
    }
    return PartOutcome::Done;
}
