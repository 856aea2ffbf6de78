/*
 * Keeps computed stave layouts and hands them out again until a hash of the stave's input changes.
 * Of compares the hash and, on a difference, rebuilds the entry in a fixed order: chords, then
 * beam groups, which settle the unkept notes, then ties and tremolos, which skip those notes;
 * Placed adds the note placements later, on demand. The Kept functions read the one shared cache
 * and compute afresh what was left unkept. The same entries also hold two bare fingerprints per
 * stave, one of which lets LayOutStaveRecords skip staves whose records are up to date. An open
 * pass lets repeated requests skip the hash.
 */
#include "layout/stave_geometry.h"

#include "model/beam_links.h"
#include "model/object_access.h"
#include "model/score.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

// Everything of a note record before its layout fields is input to layout.
constexpr std::size_t NoteInputBytes = offsetof(TNoteData, leftLimit);

// Slots of a stave's entries: one per drawing target, the layout written
// into the records, and the geometry stored for a save.
constexpr int RecordSlot = 3;
// Both extra slots are cast to LayoutTarget to go through Find, so drawing targets must keep to
// the values 0 to 2. Their entries use only made and the fingerprint.
constexpr int StoredSlot = 4;
constexpr int SlotsPerStave = 5;

class Fingerprint {
public:
    void Add(std::uint64_t v)
    {
        h_ = (h_ ^ v) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    void AddBytes(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        while (n >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            Add(w);
            p += 8;
            n -= 8;
        }
        // The last 0 to 7 bytes go in zero-padded with their count in the top byte, so that a
        // short tail differs from a longer one ending in real zeros. 20 bytes make two full words,
        // then a 4-byte tail tagged 4.
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        Add(w ^ (std::uint64_t(n) << 56));
    }
    std::uint64_t Value() const { return h_; }

private:
    std::uint64_t h_ = 0xCBF29CE484222325ull;
};

const TNoteGeometry NoGeometry{};

bool LiveStave(const Score& score, int s) { return s >= 0 && s <= score.NStaves && score.Staves[s]; }

// Guards the links followed below: a link of 0, one past the stave's last object or one to
// something other than a note is refused.
bool IsNote(const Score& score, int s, int index)
{
    if (s < 1 || s > score.NStaves || !score.Staves[s])
        return false;
    const TStave& st = score.Stave(s);
    return index >= 1 && index <= st.nobj && index <= MaxObjects && st.objects[index].typ == otNote;
}

// As far as beam layout walks a chain (layout/beam_geometry.cpp).
constexpr int ChainGuard = 256;

// The first note of the beam chain of note `index` of stave s, walking back
// as beam layout does; -1 when the walk leaves the stave or leads nowhere
// on another one.
int ChainStartOnStave(const Score& score, int s, int index, bool& leaves)
{
    leaves = false;
    int i = index;
    // The step limit ends the walk even on links that form a loop; the note reached by then counts
    // as the start.
    for (int guard = 0; guard < ChainGuard && score.Stave(s).objects[i].note.b_lf; ++guard) {
        const int bs = BeamBackStave(score, s, i);
        // Tested before the link is followed, since an index on another stave means nothing among
        // this stave's objects.
        if (bs != s) {
            leaves = true;
            return -1;
        }
        const int back = score.Stave(s).objects[i].note.b_lf;
        if (!IsNote(score, s, back))
            return -1;
        i = back;
    }
    return i;
}

// Whether the chain from `start` on stave s stays on it, walking on as beam
// layout does.
bool ChainStaysOnStave(const Score& score, int s, int start)
{
    int i = start;
    for (int guard = 0; guard < ChainGuard; ++guard) {
        const TNoteData& n = score.Stave(s).objects[i].note;
        if (!n.b_rt)
            return true;
        if (BeamOnStave(score, s, i) != s)
            return false;
        // A right link to something other than a note ends the chain here; it does not make the
        // chain leave the stave.
        if (!IsNote(score, s, n.b_rt))
            return true;
        i = n.b_rt;
    }
    return true;
}

// The beam groups of stave s that lie on it, laid out for the target; the
// notes whose chain leaves the stave are marked unkept.
void LayOutBeamGroups(const Score& score, int s, LayoutTarget target, TStaveGeometry& g)
{
    const TStave& stave = score.Stave(s);
    const int count = std::min<int>(stave.nobj, MaxObjects);
    // By chain start: the group, None for a chain with no beams.
    constexpr std::int16_t Unseen = -2;
    std::vector<std::int16_t> groupOfStart;
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otNote || (!o.note.b_lf && !o.note.b_rt))
            continue;
        if (g.beamGroupOf.empty()) {
            g.beamGroupOf.assign(std::size_t(ObjectSlots), TStaveGeometry::None);
            groupOfStart.assign(std::size_t(ObjectSlots), Unseen);
        }
        bool leaves = false;
        const int start = ChainStartOnStave(score, s, i, leaves);
        // The first member met lays the group out for the whole chain: in a group of four notes
        // ComputeBeamGroup runs once, and the other three find its number under the same start.
        if (!leaves && start > 0 && groupOfStart[std::size_t(start)] == Unseen) {
            TBeamGroupGeometry group;
            if (!ChainStaysOnStave(score, s, start)) {
                // The start's slot stays Unseen in this case, so each later member walks the chain
                // again and is marked unkept too.
                leaves = true;
            } else if (ComputeBeamGroup(score, s, i, target, group)) {
                groupOfStart[std::size_t(start)] = std::int16_t(g.beamGroups.size());
                g.beamGroups.push_back(std::move(group));
            } else {
                groupOfStart[std::size_t(start)] = TStaveGeometry::None;
            }
        }
        if (leaves) {
            if (g.unkept.empty())
                g.unkept.assign(std::size_t(ObjectSlots), false);
            g.unkept[std::size_t(i)] = true;
            continue;
        }
        // A start of -1 that did not leave the stave means a link to no note; such a note keeps
        // None and has no group.
        if (start > 0)
            g.beamGroupOf[std::size_t(i)] = groupOfStart[std::size_t(start)];
    }
}

// The ties back of the notes of stave s, laid out for the target; a tie
// whose notes are unkept is left out.
void LayOutTies(const Score& score, int s, LayoutTarget target, TStaveGeometry& g)
{
    const TStave& stave = score.Stave(s);
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otNote || o.note.rest || o.note.t_lf == NoLink || o.note.t_lf == CrossSystemTie)
            continue;
        // Relies on LayOutBeamGroups having filled unkept. KeptTieBack tests the same two ends, so
        // a tie left out here is computed there.
        if (!g.Kept(i) || !g.Kept(o.note.t_lf))
            continue;
        const TTieGeometry tie = ComputeTieBack(score, s, i, target);
        if (!tie.present)
            continue;
        if (g.tieOf.empty())
            g.tieOf.assign(std::size_t(ObjectSlots), TStaveGeometry::None);
        g.tieOf[std::size_t(i)] = std::int16_t(g.ties.size());
        g.ties.push_back(tie);
    }
}

// Where the parts of the notes of stave s go for the target; unkept notes
// are left out.
void PlaceNotes(const Score& score, int s, LayoutTarget target, TStaveGeometry& g)
{
    const TStave& stave = score.Stave(s);
    const int count = std::min<int>(stave.nobj, MaxObjects);
    // One more than count, so that object numbers, which start at 1, index it directly. Rests,
    // unkept notes and other objects keep an empty placement.
    g.placements.assign(std::size_t(count) + 1, TNotePlacement{});
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ == otNote && !o.note.rest && g.Kept(i))
            g.placements[std::size_t(i)] = ComputeNotePlacement(score, s, i, target);
    }
}

// The tremolos of the notes of stave s, laid out for the target; those of
// unkept notes are left out.
void LayOutTremolos(const Score& score, int s, LayoutTarget target, TStaveGeometry& g)
{
    const TStave& stave = score.Stave(s);
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otNote || o.note.rest || (!o.note.strem && !o.note.btrem) || !g.Kept(i))
            continue;
        if (g.tremoloOf.empty())
            g.tremoloOf.assign(std::size_t(ObjectSlots), TStaveGeometry::None);
        g.tremoloOf[std::size_t(i)] = std::int16_t(g.tremolos.size());
        g.tremolos.push_back(TNoteTremolos{ComputeStemTremolo(score, s, i, target), ComputeTremoloBars(score, s, i, target)});
    }
}

// Shared empty results, so that the getters can return a reference even when there is nothing to
// give.
const TTieGeometry NoTie{};
const TNoteTremolos NoTremolos{};
const TNotePlacement NoPlacement{};

} // namespace

// Only notes enter the hash, each with its object number. Inserting another object before a note
// therefore changes the result through the shifted number, while editing that object in place does
// not.
std::uint64_t StaveLayoutFingerprint(const TStave& stave)
{
    Fingerprint f;
    f.Add(std::uint64_t(std::uint32_t(stave.sy)) | (std::uint64_t(stave.size) << 32)
          | (std::uint64_t(stave.lines) << 40));
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otNote)
            continue;
        // The number takes bits 0 to 15, x bits 16 to 31 and y bits 32 to 63. The unsigned casts
        // keep a negative x from spreading ones over the bits of y.
        f.Add(std::uint64_t(std::uint16_t(i)) | (std::uint64_t(std::uint16_t(o.x)) << 16)
              | (std::uint64_t(std::uint32_t(o.y)) << 32));
        // Stops short of the layout fields, so that writing those does not by itself look like a
        // change to the stave.
        f.AddBytes(&o.note, NoteInputBytes);
    }
    return f.Value();
}

const TNoteGeometry& TStaveGeometry::Note(int index) const
{
    if (index < 0 || std::size_t(index) >= notes.size())
        return NoGeometry;
    return notes[std::size_t(index)];
}

const TBeamGroupGeometry* TStaveGeometry::BeamGroup(int index) const
{
    if (index < 0 || std::size_t(index) >= beamGroupOf.size() || beamGroupOf[std::size_t(index)] == None)
        return nullptr;
    return &beamGroups[std::size_t(beamGroupOf[std::size_t(index)])];
}

const TTieGeometry& TStaveGeometry::TieBack(int index) const
{
    if (index < 0 || std::size_t(index) >= tieOf.size() || tieOf[std::size_t(index)] == None)
        return NoTie;
    return ties[std::size_t(tieOf[std::size_t(index)])];
}

const TNotePlacement& TStaveGeometry::Placement(int index) const
{
    if (index < 0 || std::size_t(index) >= placements.size())
        return NoPlacement;
    return placements[std::size_t(index)];
}

const TNoteTremolos& TStaveGeometry::Tremolos(int index) const
{
    if (index < 0 || std::size_t(index) >= tremoloOf.size() || tremoloOf[std::size_t(index)] == None)
        return NoTremolos;
    return tremolos[std::size_t(tremoloOf[std::size_t(index)])];
}

// Answers true for a number out of range as well, so it is no proof that the note exists.
bool TStaveGeometry::Kept(int index) const
{
    return index < 0 || std::size_t(index) >= unkept.size() || !unkept[std::size_t(index)];
}

// The made flag tells a filled entry from one Find has just created. checkedInPass is the pass in
// which the fingerprint was last compared, 0 when that was outside a pass.
struct TStaveGeometryCache::Entry {
    bool made = false;
    std::uint32_t checkedInPass = 0;
    TStaveGeometry geometry;
};

TStaveGeometryCache::TStaveGeometryCache() = default;
TStaveGeometryCache::~TStaveGeometryCache() = default;

// Needs s to be 0 or more, which the callers check. Each stave owns five neighbouring slots: stave
// 2 with target 1 is slot 2 * 5 + 1 = 11, and creating it grows entries_ to at least 12. Without
// create, an absent entry gives null.
TStaveGeometryCache::Entry* TStaveGeometryCache::Find(int s, LayoutTarget target, bool create)
{
    const std::size_t slot = std::size_t(s) * SlotsPerStave + std::size_t(target);
    if (slot >= entries_.size()) {
        if (!create)
            return nullptr;
        // Growing moves only the pointers, not the entries, so the reference Of holds survives
        // nested requests.
        entries_.resize(slot + 1);
    }
    if (!entries_[slot] && create)
        entries_[slot] = std::make_unique<Entry>();
    return entries_[slot].get();
}

const TStaveGeometry* TStaveGeometryCache::Of(const Score& score, int s, LayoutTarget target)
{
    if (!LiveStave(score, s))
        return nullptr;
    Entry& e = *Find(s, target, true);
    // Outside a pass both numbers can be 0, so without the test for 0 an old entry would be
    // returned unchecked.
    if (e.made && pass_ != 0 && e.checkedInPass == pass_)
        return &e.geometry;
    const TStave& stave = score.Stave(s);
    const std::uint64_t fingerprint = StaveLayoutFingerprint(stave);
    e.checkedInPass = pass_;
    if (e.made && e.geometry.fingerprint == fingerprint)
        return &e.geometry;

    ++layouts_;
    // Beams and ties read the chord layout of this stave through the cache
    // while it is made: one pass, so that they find it without a check.
    const TGeometryPass pass(*this);
    // Marked before it is filled, so that a nested request for this stave gets the entry as far as
    // it is made and does not start the layout again. The pass number is stored anew because the
    // line above may just have opened one.
    e.made = true;
    e.checkedInPass = pass_;
    TStaveGeometry& g = e.geometry;
    // Also clears placed, so that Placed makes the placements again from the new layout.
    g = TStaveGeometry{};
    g.fingerprint = fingerprint;
    g.notes.assign(std::size_t(ObjectSlots), TNoteGeometry{});
    ComputeStaveChordGeometry(score, s, target, g.notes);
    // Must come before the ties and tremolos: they ask Kept, which reads the marks set here.
    LayOutBeamGroups(score, s, target, g);
    LayOutTies(score, s, target, g);
    LayOutTremolos(score, s, target, g);
    return &g;
}

const TStaveGeometry* TStaveGeometryCache::Placed(const Score& score, int s, LayoutTarget target)
{
    const TStaveGeometry* kept = Of(score, s, target);
    if (!kept || kept->placed)
        return kept;
    // Placing reads the chord and beam layout through the cache: one pass.
    const TGeometryPass pass(*this);
    // Of has just checked or made this entry, so Find cannot return null here.
    TStaveGeometry& g = Find(s, target, false)->geometry;
    PlaceNotes(score, s, target, g);
    g.placed = true;
    return &g;
}

// Takes the two fingerprint slots along with the layouts, so LayOutStaveRecords no longer finds
// the stave recorded as done.
void TStaveGeometryCache::Forget(int s)
{
    for (int slot = 0; slot < SlotsPerStave; ++slot) {
        const std::size_t k = std::size_t(s) * SlotsPerStave + std::size_t(slot);
        if (s >= 0 && k < entries_.size())
            entries_[k].reset();
    }
}

bool TStaveGeometryCache::Holds(int s, LayoutTarget target)
{
    const Entry* e = s >= 0 ? Find(s, target, false) : nullptr;
    return e && e->made;
}

void TStaveGeometryCache::Forget(int s, LayoutTarget target)
{
    const std::size_t k = std::size_t(s) * SlotsPerStave + std::size_t(target);
    if (s >= 0 && k < entries_.size())
        entries_[k].reset();
}

std::uint64_t TStaveGeometryCache::RecordsFingerprint(int s)
{
    const Entry* e = s >= 0 ? Find(s, LayoutTarget(RecordSlot), false) : nullptr;
    return e && e->made ? e->geometry.fingerprint : 0;
}

void TStaveGeometryCache::SetRecordsFingerprint(int s, std::uint64_t fingerprint)
{
    if (s < 0)
        return;
    Entry& e = *Find(s, LayoutTarget(RecordSlot), true);
    e.made = true;
    e.geometry.fingerprint = fingerprint;
}

std::uint64_t TStaveGeometryCache::StoredFingerprint(int s)
{
    const Entry* e = s >= 0 ? Find(s, LayoutTarget(StoredSlot), false) : nullptr;
    return e && e->made ? e->geometry.fingerprint : 0;
}

void TStaveGeometryCache::SetStoredFingerprint(int s, std::uint64_t fingerprint)
{
    if (s < 0)
        return;
    Entry& e = *Find(s, LayoutTarget(StoredSlot), true);
    e.made = true;
    e.geometry.fingerprint = fingerprint;
}

void TStaveGeometryCache::ForgetAll() { entries_.clear(); }

TStaveGeometryCache& StaveGeometries()
{
    static TStaveGeometryCache cache;
    return cache;
}

TGeometryPass::TGeometryPass(TStaveGeometryCache& cache) : cache_(cache)
{
    // Only the outermost pass takes a new number; an inner one shares it, so staves already
    // checked stay checked.
    if (cache_.passDepth_++ == 0) {
        // 0 stands for no pass, so the counter skips it when it wraps around.
        if (++cache_.passCount_ == 0)
            ++cache_.passCount_;
        cache_.pass_ = cache_.passCount_;
    }
}

TGeometryPass::~TGeometryPass()
{
    // The entries keep their old pass number, which no longer matches because the next pass gets a
    // new one.
    if (--cache_.passDepth_ == 0)
        cache_.pass_ = 0;
}

TNoteGeometry KeptNoteGeometry(const Score& score, int stave, int index, LayoutTarget target)
{
    const TStaveGeometry* g = StaveGeometries().Of(score, stave, target);
    return g ? g->Note(index) : TNoteGeometry{};
}

// The result points either into the cache or at the caller's fresh, which must then live as long
// as the pointer is used. When the kept group is returned, fresh is left untouched.
const TBeamGroupGeometry* KeptBeamGroup(const Score& score, int stave, int index, LayoutTarget target, TBeamGroupGeometry& fresh)
{
    if (!IsNote(score, stave, index))
        return nullptr;
    const TNoteData& n = score.Stave(stave).objects[index].note;
    if (!n.b_lf && !n.b_rt)
        return nullptr;
    const TStaveGeometry* g = StaveGeometries().Of(score, stave, target);
    if (g && g->Kept(index))
        return g->BeamGroup(index);
    return ComputeBeamGroup(score, stave, index, target, fresh) ? &fresh : nullptr;
}

TTieGeometry KeptTieBack(const Score& score, int stave, int index, LayoutTarget target)
{
    if (!IsNote(score, stave, index))
        return TTieGeometry{};
    const TStaveGeometry* g = StaveGeometries().Of(score, stave, target);
    const int back = score.Stave(stave).objects[index].note.t_lf;
    if (g && g->Kept(index) && g->Kept(back))
        return g->TieBack(index);
    return ComputeTieBack(score, stave, index, target);
}

TNotePlacement KeptNotePlacement(const Score& score, int stave, int index, LayoutTarget target)
{
    if (!IsNote(score, stave, index))
        return TNotePlacement{};
    const TStaveGeometry* g = StaveGeometries().Placed(score, stave, target);
    if (g && g->Kept(index))
        return g->Placement(index);
    return ComputeNotePlacement(score, stave, index, target);
}

TNoteTremolos KeptTremolos(const Score& score, int stave, int index, LayoutTarget target)
{
    if (!IsNote(score, stave, index))
        return TNoteTremolos{};
    const TStaveGeometry* g = StaveGeometries().Of(score, stave, target);
    if (g && g->Kept(index))
        return g->Tremolos(index);
    return TNoteTremolos{ComputeStemTremolo(score, stave, index, target), ComputeTremoloBars(score, stave, index, target)};
}

bool LayOutStaveRecords(Score& score, int s)
{
    if (!LiveStave(score, s))
        return false;
    TStaveGeometryCache& cache = StaveGeometries();
    TStave& stave = score.Stave(s);
    const int count = std::min<int>(stave.nobj, MaxObjects);
    bool allLaidOut = true;
    for (int i = 1; i <= count && allLaidOut; ++i) {
        const TScoreObject& o = stave.objects[i];
        allLaidOut = o.typ != otNote || o.note.rest || o.note.validated;
    }
    // A note not laid out settles it without the fingerprint.
    if (allLaidOut && cache.RecordsFingerprint(s) == StaveLayoutFingerprint(stave))
        return false;

    LayoutChordsBetween(score, s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Taken again after the layout, since moving beam links changes fields the fingerprint covers;
    // the value from before would make the next call lay the stave out once more.
    cache.SetRecordsFingerprint(s, StaveLayoutFingerprint(stave));
    return true;
}

void LayOutStaveRecords(Score& score, const EditDamage& damage)
{
    // Clamps the band to the score: damage 3 to 9 with NStaves 5 runs over 3 to 5, and a band
    // whose last is below its first runs over nothing. Absent staves inside it are passed over by
    // the call below.
    const int first = damage.page ? 0 : std::max(damage.first, 0);
    const int last = damage.page ? int(score.NStaves) : std::min(damage.last, int(score.NStaves));
    for (int s = first; s <= last; ++s)
        LayOutStaveRecords(score, s);
}
