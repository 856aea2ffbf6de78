#pragma once

// Per-stave geometry: the chord layout of every note of a stave for a
// drawing target, where the heads, flags and marks of its notes go, its beam
// groups, its ties and its tremolos, computed once and kept until the stave
// changes.
//
// Drawing asks for a note's geometry many times over (the note itself, its
// beam group from every member, its ties), and laying out a chord means
// sorting its voices, so the geometry is kept per stave and target. Whether
// a stave changed is told by a fingerprint of everything chord, beam and tie
// layout read of it (the stave's position, size and lines, and each note's
// place and record up to its layout fields): a kept layout is used only
// while the fingerprint is the one it was made from. Forget drops kept
// layouts outright, for load and undo, which replace staves wholesale.
//
// A beam group that crosses to the stave above or below depends on that
// stave too, and so do a tie and a tremolo on its notes; they are few, so
// they are not kept but laid out afresh each time they are asked for, and a
// change to either stave shows at once. The halves of a tie across the system break
// depend on the neighbouring system and are laid out afresh as well
// (layout/tie_geometry.h).
//
// Reading the records to take a fingerprint costs a little, so a drawing
// pass (TGeometryPass) takes each stave's fingerprint once: drawing does not
// change the records, so a stave that was checked in the pass stays good
// until the pass ends. Outside a pass every request checks.
//
// The records keep a layout of their own (the note objects' layout fields,
// which the editing code reads); LayOutStaveRecords brings it up to date
// with the screen layout, moving each voice's beam links onto its stem-end
// note. Loading runs it on every stave, and the score window on the staves
// each edit damaged, drawn or not, so drawing itself only reads.

#include "layout/beam_geometry.h"
#include "layout/note_placement.h"
#include "layout/tie_geometry.h"
#include "layout/tremolo_geometry.h"
#include "model/chord_layout.h"
#include "model/records.h"
#include "model/score.h"
#include "model/score_window.h"

#include <cstdint>
#include <memory>
#include <vector>

// A fingerprint of what chord layout reads from a stave.
std::uint64_t StaveLayoutFingerprint(const TStave& stave);

// A note's stem tremolo strokes and the two-note tremolo bars it ends.
struct TNoteTremolos {
    TTremoloStrokes stem;
    TTremoloBars bars;
};

struct TStaveGeometry {
    std::uint64_t fingerprint = 0;
    std::vector<TNoteGeometry> notes;   // by object index; laidOut only for notes
    // By object index up to the stave's last object: where each note's
    // head, flag and marks go, once `placed` (TStaveGeometryCache::Placed).
    std::vector<TNotePlacement> placements;
    bool placed = false;
    // The beam groups whose notes all lie on this stave, and by object
    // index the group a note belongs to (empty while the stave has none).
    std::vector<TBeamGroupGeometry> beamGroups;
    std::vector<std::int16_t> beamGroupOf;
    // The ties of notes back to their partners, and by object index the
    // note's tie (empty while the stave has none).
    std::vector<TTieGeometry> ties;
    std::vector<std::int16_t> tieOf;
    // The tremolos of the notes that have one, and by object index the
    // note's (empty while the stave has none).
    std::vector<TNoteTremolos> tremolos;
    std::vector<std::int16_t> tremoloOf;
    // By object index: the note's beam chain leaves the stave, so its beam
    // group and its ties are not kept (empty while no chain leaves it).
    std::vector<bool> unkept;

    static constexpr std::int16_t None = -1;

    // The geometry of object `index`; an empty one (laidOut false) for
    // anything that is not a laid-out note.
    const TNoteGeometry& Note(int index) const;
    // The kept beam group of object `index`; null for none.
    const TBeamGroupGeometry* BeamGroup(int index) const;
    // The kept tie of object `index` back to its partner; an absent one for
    // none.
    const TTieGeometry& TieBack(int index) const;
    // Where the parts of object `index` go; nothing for anything that is
    // not a note.
    const TNotePlacement& Placement(int index) const;
    // The kept tremolos of object `index`; none for none.
    const TNoteTremolos& Tremolos(int index) const;
    // Whether the beam group, ties and tremolos of object `index` are kept.
    bool Kept(int index) const;
};

class TStaveGeometryCache {
public:
    TStaveGeometryCache();
    ~TStaveGeometryCache();
    TStaveGeometryCache(const TStaveGeometryCache&) = delete;
    TStaveGeometryCache& operator=(const TStaveGeometryCache&) = delete;

    // The geometry of stave s for the target, laid out again when the stave
    // changed since it was kept. Null for a stave that does not exist. The
    // reference stays valid until the stave is laid out again or forgotten.
    const TStaveGeometry* Of(const Score& score, int s, LayoutTarget target);

    // The same with its notes placed: a save lays every stave out for its
    // beams alone, so the notes are placed only when drawing first asks.
    const TStaveGeometry* Placed(const Score& score, int s, LayoutTarget target);

    // Drops what is kept for stave s, or for every stave.
    void Forget(int s);
    void ForgetAll();
    // Whether stave s has a layout kept for the target, and dropping that
    // layout alone.
    bool Holds(int s, LayoutTarget target);
    void Forget(int s, LayoutTarget target);

    // The fingerprint stave s had when its records were last laid out (0
    // when they never were), and recording it.
    std::uint64_t RecordsFingerprint(int s);
    void SetRecordsFingerprint(int s, std::uint64_t fingerprint);

    // The fingerprint stave s had when its stored beam points and curve
    // extents were last written for a save (0 when they never were), and
    // recording it.
    std::uint64_t StoredFingerprint(int s);
    void SetStoredFingerprint(int s, std::uint64_t fingerprint);

    // How many times a stave has been laid out (for tests and benchmarks).
    long LayoutsMade() const { return layouts_; }

private:
    friend class TGeometryPass;
    struct Entry;
    Entry* Find(int s, LayoutTarget target, bool create);

    std::vector<std::unique_ptr<Entry>> entries_;   // by stave * 3 + target
    long layouts_ = 0;
    std::uint32_t pass_ = 0;       // the pass now open; 0 outside one
    std::uint32_t passCount_ = 0;
    int passDepth_ = 0;
};

// The one cache of the program's score.
TStaveGeometryCache& StaveGeometries();

// While one is alive, each stave's fingerprint is checked once. Passes nest;
// the outermost one counts. Open one only around code that does not change
// the records.
class TGeometryPass {
public:
    explicit TGeometryPass(TStaveGeometryCache& cache = StaveGeometries());
    ~TGeometryPass();
    TGeometryPass(const TGeometryPass&) = delete;
    TGeometryPass& operator=(const TGeometryPass&) = delete;

private:
    TStaveGeometryCache& cache_;
};

// The geometry of one note for the target through the program's cache; an
// empty one when the note does not exist.
TNoteGeometry KeptNoteGeometry(const Score& score, int stave, int index, LayoutTarget target);

// The beam group of note `index` for the target: the kept one, or one laid
// out afresh into `fresh` when it crosses staves; null when the note is in
// no group. The kept one stays valid as TStaveGeometryCache::Of says.
const TBeamGroupGeometry* KeptBeamGroup(const Score& score, int stave, int index, LayoutTarget target, TBeamGroupGeometry& fresh);

// The tie of note `index` back to its partner for the target: the kept one,
// or one laid out afresh when a note of it is beamed across staves.
TTieGeometry KeptTieBack(const Score& score, int stave, int index, LayoutTarget target);

// Where the head, flag and marks of note `index` go for the target: the
// kept placement, or one made afresh when the note is beamed across staves.
TNotePlacement KeptNotePlacement(const Score& score, int stave, int index, LayoutTarget target);

// The tremolos of note `index` for the target: the kept ones, or ones laid
// out afresh when a note of it is beamed across staves.
TNoteTremolos KeptTremolos(const Score& score, int stave, int index, LayoutTarget target);

// Brings the layout fields of stave s's note records up to date with its
// screen layout when any note is not laid out or the stave changed since
// they were last written; each voice's beam links move onto its stem-end
// note. Returns whether it wrote anything.
bool LayOutStaveRecords(Score& score, int s);
// The same for the staves of an edit's damage: its band of staves, or every
// stave when the whole page changed.
void LayOutStaveRecords(Score& score, const EditDamage& damage);
