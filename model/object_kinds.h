#pragma once

// What each object type is and does in the engine: one entry per type,
// found by ObjectKind(type). The entries live with their family, one file
// each: notes and rests (kind_notes.cpp), signatures and clefs
// (kind_signatures.cpp), bar lines (kind_barlines.cpp), lines and hairpins
// (kind_lines.cpp), curves (kind_curves.cpp), texts (kind_texts.cpp), shapes
// (kind_shapes.cpp) and symbols (kind_symbols.cpp). A rule that differs by
// type is a field here, filled in by the kinds it concerns; an empty field
// means the common behaviour its comment names. The layers above keep what
// they add by type in their own tables, which the entry does not reach:
// layout the geometry passes a kind names (layout/geometry_passes.h), the
// files the older binary format's handling of each form
// (files/compact_codec.h, files/binary_format.h, files/convert_older.h),
// drawing the drawers (render/gui/dispatch.h), the window the attribute
// dialogs and the choices offered in hand (window/gui/attribute_dialogs.cpp,
// window/tool_choice.cpp).

#include "model/geometry_utils.h"
#include "model/record_pairs.h"
#include "model/score.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Whether packing drops the objects that lie outside a stave's ends: an
// edit does, so that a note moved off the stave goes; a load keeps what the
// file placed there, where it is, and says so.
enum class StaveEnds : std::uint8_t { Bind, Ignored };

// The text bytes of a text object: its flags (TTextFlag bits), the link to
// the next piece of its chain and its font.
struct TTextBytes {
    std::uint8_t* flags;
    std::uint8_t* link;
    std::uint8_t* font;
};

// The vertical room a stave's objects take, widened object by object.
struct TExtents {
    std::int32_t miny;
    std::int32_t maxy;

    void Widen(std::int32_t lo, std::int32_t hi);
    // The ink box of a glyph whose bitmap row 32 lies at y plus the glyph's
    // offset.
    void WidenByGlyph(std::uint8_t code, std::int32_t y);
};

// An object's hit rectangles, normalised; the second is a text's melisma
// handle.
struct ObjectHitRects {
    bool hasFirst = false;
    Rect first;
    bool hasSecond = false;
    Rect second;
};

// A range of page columns, both ends included.
struct TColumnSpan {
    long long first;
    long long last;
};

// The passes by which layout computes what is drawn of an object beyond its
// record: chord layout (heads, stems, beam points) and the extent of a
// curve's spline. The passes themselves belong to layout
// (layout/geometry_passes.h); a kind names its pass.
enum class TGeometryPassId : std::uint8_t { None, Chord, Curve };

// How the older binary format keeps an object's type data beyond the bytes
// its compact record copies as they lie in memory, and how a record of an
// earlier version is brought up to date. The files layer resolves the form;
// None: the plain bytes are all, and nothing is converted.
enum class TOlderFormId : std::uint8_t {
    None,
    Clef,
    Keysig,
    Timesig,
    CommonTime,
    Barline,
    Note,
    Accidental,
    Line,
    Curve,
    SymbolRow,
    Arpeggio,
    TextPiece,
    Hairpin,
    Stavename,
};
constexpr std::size_t OlderFormCount = std::size_t(TOlderFormId::Stavename) + 1;

// The drawers of the objects, resolved by the drawing (render/gui/dispatch.h).
// None: the object draws nothing of its own.
enum class TDrawerId : std::uint8_t {
    None,
    Clef,
    Keysig,
    Timesig,
    CommonTime,
    Barline,
    Note,
    Accidental,
    Other,
    Line,
    Curve,
    SymbolRow,
    Hairpin,
    Shape,
    PageText,
    Footertext,
    Fulltext,
    SimpleText,
    Tempo,
};
constexpr std::size_t DrawerCount = std::size_t(TDrawerId::Tempo) + 1;

// How editing feedback draws an object of a kind: the ghost of a pending
// object, or the object while stave edit moves it. The drawing of each form
// belongs to the feedback (render/gui/feedback.h).
enum class TFeedbackForm : std::uint8_t {
    None,           // not drawn
    Glyph,          // one glyph (TObjectKind::feedbackGlyph); NoSymbol: as Drawer
    Drawer,         // the kind's drawer, on its stave
    SystemDrawer,   // the kind's drawer, on the first stave of its system
    GlyphRow,       // its symbol along its row
    Chord,          // a note with the chord at the insertion point, a rest alone
    Outline,        // the straight lines of TObjectKind::outline
    Anchored,       // the anchor mark and the curve through the point
    Shape,          // the shape itself
};

// The attribute dialog that Properties, and the altering of a selection's
// attributes, open for objects of a kind. The window maps each to its
// dialog (window/gui/attribute_dialogs.cpp). None: the kind has no dialog.
enum class TKindDialogId : std::uint8_t {
    None,
    Clef,
    Keysig,
    Timesig,
    Note,
    Accidental,
    Tempo,
    Line,
    Curve,
    Arpeggio,
    Hairpin,
    Text,   // over a selection only: a text in hand has none
};

// How a transposition moves an object of a kind (window/transposition.h).
enum class TTransposeRole : std::uint8_t {
    None,        // left alone
    Key,         // a key signature: moves round the circle of fifths
    Note,        // moves by letter names unless it is a rest
    Accidental,  // moves by letter names and is respelled
    Curve,       // its height follows the notes, octaves and clef changes too
    Ornament,    // its height follows the semitone steps only
    ChordName,   // its text is respelled when marked Transposable
};

// The single choice an object of a kind offers in hand before it is placed,
// and the byte it sets. The window maps each to what its dialog shows
// (window/tool_choice.cpp). None: nothing to choose.
enum class TToolChoiceId : std::uint8_t {
    None,
    Barline,            // the bar line's kind
    TimeSymbol,         // the time signature tool's symbol
    Timesig,            // a time signature: offered, with nothing to choose
    LineThickness,
    HairpinThickness,
    CurveThickness,     // and whether the curve is dotted
};

// What a drag of an object with Ctrl takes along: nothing more, every
// object of its type at its x in the system, or every object of its type at
// its y on the stave.
enum class TGroupDrag : std::uint8_t { None, SystemColumn, StaveRow };

// A handle of an object that the pointer takes in one of the later passes
// of the hit test (window/pointer_hits.h), after the bodies of every
// object: the handle part and the pass (2 or 3) that looks for it.
struct TKindHandle {
    std::uint8_t pass;
    std::uint8_t part;
};

// A straight line between two page points.
struct TSegment {
    int x1, y1, x2, y2;
};

// A drag of an object by the pointer: the pointer's step since the last
// move (dx, dy) and its way since the press (travel), the object as it was
// at the press, the handle held (pointer_hits.h) and whether Shift is held.
struct TPointerDrag {
    int dx;
    int dy;
    Point travel;
    const TScoreObject& start;
    int part;
    bool shift;
};

// The stave position of a note letter nearest `current`, for a clef kind
// and a stave of `lines` lines.
using PitchOfLetter = int (*)(const Score& score, int clefKind, char letter, int current, int lines);

// The band of the page a text of the page's own belongs to.
enum class TPageBand : std::uint8_t { None, Header, Footer };

struct TObjectKind {
    TObjectType type = otNothing;
    const char* name = "";     // as the user sees it
    const char* keyword = "";  // as the text score file names it

    // Files. The pairs of the type data in the text score file, in their
    // written order (model/record_pairs.h), and whether any of them is
    // written for this object (empty: always). The compact record of the
    // older binary format copies the first compactBytes data bytes as they
    // lie in memory; its form keeps the rest.
    std::span<const RecordPair> pairs = {};
    bool (*writesPairs)(const TScoreObject& object) = nullptr;
    std::uint8_t compactBytes = 0;
    TOlderFormId olderForm = TOlderFormId::None;

    // Packing. Whether packing keeps an object that lies on the page
    // (empty: kept), and what it undoes when it drops one; the repair of its links to other objects of the stave
    // after a load or an edit, object `index` of `count`; the object's own
    // flag bytes made to agree with its attributes; its links renumbered
    // through map (old index to new) after sorting.
    bool (*keptByPacking)(const TStave& stave, const TScoreObject& object) = nullptr;
    // Packing drops the object where it lies outside the stave's ends
    // (minx to maxx), unless told that the ends do not bind (StaveEnds).
    bool boundByStaveEnds = false;
    // Packing drops object `index` of stave s: partners elsewhere forget it.
    void (*dropLinks)(Score& score, int s, int index) = nullptr;
    void (*repairLinks)(Score& score, int s, TStave& stave, int index, int count) = nullptr;
    void (*syncFlags)(TStave& stave, TScoreObject& object) = nullptr;
    void (*renumberLinks)(TScoreObject& object, const std::uint8_t* map) = nullptr;
    // The packing order: how many pixels before its x the object sorts
    // (empty: none), and whether it goes first among objects of one key.
    int (*packLead)(const TScoreObject& object) = nullptr;
    bool packedFirst = false;
    // The object may carry the Global attribute; packing clears it on the
    // other kinds.
    bool mayBeGlobal = false;
    // A copied block: the object's links renumbered through the block's map
    // (links out of the block become 0). Empty: the type has no links.
    void (*copyLinks)(TScoreObject& object, const std::uint8_t* map) = nullptr;
    // Deleting object `index` of stave s: what goes with it (the tie marks of
    // its notes, the rest of its curve, its text's continuation pieces).
    void (*deleteParts)(Score& score, int s, int index) = nullptr;
    // The duplicate check: the type data of two objects of this type at the
    // same place agree. Empty: no object of the type is ever a duplicate.
    bool (*sameData)(const TScoreObject& a, const TScoreObject& b) = nullptr;
    // Two copies of the object agree in what the score keeps of it, whatever
    // drawing has worked out and cached in them since (a note's layout).
    // Empty: they agree byte for byte.
    bool (*sameStored)(const TScoreObject& a, const TScoreObject& b) = nullptr;
    // Tidying: the object has shrunk to nothing and can go (empty: never).
    bool (*hasNoSize)(const TScoreObject& object) = nullptr;

    // Text objects: their text bytes, and their text as stored and set (cut
    // to the length the kind keeps). Empty for every other type.
    TTextBytes (*textBytes)(TScoreObject& object) = nullptr;
    std::string_view (*text)(const TScoreObject& object) = nullptr;
    void (*setText)(TScoreObject& object, std::string_view text) = nullptr;
    // A piece of a text chain kept in the piece record (text, header and
    // footer text); a Fulltext keeps its chain in a record of its own.
    bool textPiece = false;
    // A text of the stave's music (Text and Fulltext: words, lyrics, chord
    // names, titles), which the text commands, lyrics and the role of texts
    // concern; header and footer texts belong to the page.
    bool staveText = false;
    // Header and footer texts: the band of every page they print in.
    TPageBand pageBand = TPageBand::None;

    // Pointing: how far a point is from the object (FarDistance when it
    // cannot be picked). Empty: the distance to its x and y, along the axes.
    int (*distance)(const Score& score, const EditSession& session, const Point& point, const TScoreObject& object) = nullptr;
    // The rectangles within which the pointer hits object `index` of stave
    // s in edit mode `mode`. Empty: none.
    void (*hitRects)(Score& score, int s, int index, TScoreObject& object, int mode, ObjectHitRects& rects) = nullptr;
    // A rectangle drawn round its point selects it (a curve is selected by
    // the rectangle only when it holds the whole curve).
    bool selectedByRect = false;
    // The object of its stave that it goes with when a rectangle selects:
    // a lyric syllable or chord name goes with the note it stands under or
    // over. Empty (or 0): it goes by its own point.
    int (*rectOwner)(Score& score, int s, int index, const TScoreObject& object) = nullptr;
    // Lying off a page image of w by h pixels (FindOffPaperObjects). Empty:
    // never off the paper.
    bool (*offPaper)(Score& score, int s, int index, const TScoreObject& object, long long w, long long h) = nullptr;

    // Horizontal measures (model/horizontal_measures.h). The left and right
    // edge of the object's ink; useX measures a note at its x rather than
    // at its head. Empty: the glyph box of its symbol.
    int (*leftEdge)(Score& score, int s, int index, const TScoreObject& object, bool useX) = nullptr;
    int (*rightEdge)(Score& score, int s, int index, const TScoreObject& object, bool useX) = nullptr;
    // The page columns its ink occupies (density, balancing); asCrotchets
    // measures a note as a plain crotchet. Empty: its symbol's glyph box.
    void (*markColumns)(Score& score, int s, int index, const TScoreObject& object, bool asCrotchets,
                        std::vector<std::uint8_t>& columns) = nullptr;
    // Spreading a block: lines, hairpins, curves and texts stretch with the
    // space; the ink of the others is rigid, over the columns rigidSpan
    // gives (empty: its symbol's glyph box).
    bool stretches = false;
    TColumnSpan (*rigidSpan)(Score& score, int s, int index, const TScoreObject& object) = nullptr;
    // The length justification stretches with the space (a line's or
    // hairpin's width, a text's melisma), read and written by value: the
    // field sits unaligned in the packed record. Empty: none.
    std::int16_t (*stretchedLength)(const TScoreObject& object) = nullptr;
    void (*setStretchedLength)(TScoreObject& object, std::int16_t length) = nullptr;
    // How far right justification counts the object. Empty: its right edge
    // and 5 pixels to spare.
    long long (*justifiedEnd)(Score& score, int s, int index, const TScoreObject& object) = nullptr;
    // The step the keyboard entry takes after the object at spacing `level`
    // 1..5, against notes of `referenceDuration`; false: the step of its
    // symbol (model/chord_layout.h, ObjectDrawWidth).
    bool (*entryStep)(const TScoreObject& object, int referenceDuration, int level, int& width) = nullptr;
    // Where the pointer goes for the object's handle `part` (pointer_hits.h);
    // false for a part it does not have. Empty: the object has no handles,
    // the pointer goes to its anchor point.
    bool (*handlePoint)(const TScoreObject& object, int part, Point& point) = nullptr;
    // The handles the pointer takes by the square of 5 pixels around their
    // handlePoint when no body is hit, in the order they are looked for.
    // Empty: the body alone.
    std::span<const TKindHandle> handles = {};
    // The point an object is anchored at (a kind may leave point as it is),
    // and the x and y on which aligning lines objects up. Empty: its x and y.
    void (*anchorPoint)(Score& score, int s, int index, const TScoreObject& object, Point& point) = nullptr;
    int (*alignX)(Score& score, int s, int index, const TScoreObject& object) = nullptr;
    int (*alignY)(Score& score, int s, int index, const TScoreObject& object) = nullptr;
    // Vertical room on its stave (stave gap `gap`). Empty: none.
    void (*widenExtents)(const Score& score, TExtents& extents, const TStave& stave, int index, int gap) = nullptr;
    // Objects that stand in the stave's musical time (clefs, signatures, bar
    // lines, notes, accidentals): they cannot lie beyond the stave's ends.
    bool musical = false;
    // Objects that fill a bar (notes, clefs, key and time signatures): a
    // stave whose last such object comes after its last bar line does not
    // end with a bar line.
    bool fillsBar = false;
    // Objects at which a stave's opening ends and its music begins (bar
    // lines, notes, accidentals).
    bool endsOpening = false;
    // The signatures a stave's opening carries and its measures count:
    // clefs, key signatures and time signatures in figures.
    bool openingSignature = false;
    // Time signatures in either form: in figures or the common time symbol.
    bool timeSignature = false;
    // What a voice sounds: its notes and rests and the accidentals set
    // before them.
    bool voiceMusic = false;
    // Tidying moves the object out of a stave's start area to where its
    // music begins (a text only as the head of its chain).
    bool movedByTidy = false;
    // Objects whose y is set freely rather than following a pitch or the
    // stave: moved, dragged or stepped by a key, they follow in y too.
    bool freelyPlaced = false;

    // Editing the focus object in place (window/note_editing.h). The size
    // key swaps the normal and small forms (empty: one size only). A letter
    // key (upper case in `letter`, H read as B) answers whether it changed
    // anything it means for the kind (empty: letters mean nothing). An
    // attribute key sets the attribute and the flags that mirror it (empty:
    // the kind takes none); a kind that takes visibility only is warned
    // about first, as hiding it makes print differ from playback. A drag by
    // the handle `part` (pointer_hits.h) moves the object or reshapes it
    // (empty: x follows, and y too for the freely placed kinds).
    void (*toggleSize)(Score& score, int s, int index, TScoreObject& object) = nullptr;
    bool (*letterKey)(Score& score, int s, int index, TScoreObject& object, char key, char letter, PitchOfLetter pitchOf) =
        nullptr;
    void (*setAttribute)(Score& score, int s, int index, TScoreObject& object, TObjectAttribute attribute, bool on) = nullptr;
    bool visibilityOnly = false;
    void (*dragBy)(TScoreObject& object, int dx, int dy, int part) = nullptr;
    // The up and down arrow keys. A kind with a stave position answers the
    // position one step up or down from its own on a stave of `lines` lines
    // (false: it stays where it is) and takes it with setPosition, its y
    // following; a kind without one moves keyStepPixels pixels a step.
    // Empty and 0: the keys move the freely placed kinds by pixels, as
    // MoveFocusBy does, and leave the others.
    bool (*keyStep)(const TScoreObject& object, int lines, bool up, int& position) = nullptr;
    void (*setPosition)(TScoreObject& object, int position) = nullptr;
    std::uint8_t keyStepPixels = 0;
    // The stave turns small (`small`) or back to normal size: the object's
    // y follows the new gap, the stave's y being staveY. Empty: it stays.
    void (*followStaveSize)(TScoreObject& object, std::int32_t staveY, int gap, bool small) = nullptr;
    // Dragged by the pointer, the object moves or is reshaped by the handle
    // it is held by. Empty: x follows the pointer, and y too for the freely
    // placed kinds while Shift is up; otherwise y stays where it was at the
    // press.
    void (*pointerDrag)(TScoreObject& object, const TPointerDrag& drag) = nullptr;
    // The page hint (string-table id, with id + 1) while the pointer moves
    // the object: what moving it changes beyond its place. 0: none.
    std::int32_t moveHint = 0;
    // Dragged with Ctrl, the objects of its group move with it.
    TGroupDrag groupDrag = TGroupDrag::None;

    // The layout pass that computes the object's geometry. None: its record
    // is all there is to draw.
    TGeometryPassId geometry = TGeometryPassId::None;
    // What draws it.
    TDrawerId drawer = TDrawerId::None;
    // On the editing screen the object shows in the erase colour rather
    // than its attribute colour (a shape drawn in white). Empty: never.
    bool (*screenErases)(const TScoreObject& object) = nullptr;

    // Editing feedback: how the ghost of a pending object of the kind is
    // drawn, and how the object is drawn while stave edit moves it. The
    // glyph of the Glyph form (empty: the object's own symbol), and the
    // lines of the Outline form, at most two (answers how many).
    TFeedbackForm ghostForm = TFeedbackForm::None;
    TFeedbackForm movingForm = TFeedbackForm::None;
    std::uint8_t (*feedbackGlyph)(const TScoreObject& object) = nullptr;
    int (*outline)(const TScoreObject& object, std::array<TSegment, 2>& lines) = nullptr;
    // Stave edit shows the object tied to its stave by a string.
    bool tiedByString = false;

    // The window: the attribute dialog of the kind, and the choice offered
    // for an object of it in hand.
    TKindDialogId dialog = TKindDialogId::None;
    TToolChoiceId toolChoice = TToolChoiceId::None;
    // Placed on one stave, it goes onto every stave of the system (key and
    // time signatures).
    bool copiedToSystem = false;
    // On the top stave of a system it tells every player how the music
    // goes (a tempo mark, a first- or second-time bar and its number, a
    // tempo word, the words of a repeat, a boxed rehearsal letter), so part
    // extraction gives it to every part, Global or not. Empty: only when
    // Global.
    bool (*sharedByParts)(const TScoreObject& object) = nullptr;
    // What a transposition does to it.
    TTransposeRole transposes = TTransposeRole::None;
    // The topic of the guide to good notation that tells of the kind (0:
    // the guide's start page).
    std::int32_t guideTopic = 0;
};

// The entries by type code (object_kinds.cpp).
extern const std::array<const TObjectKind*, ObjectTypeCount> ObjectKindTable;

// The entry of a type; a value outside the types gets Nothing's entry.
// Inline: packing and the duplicate check ask it for every object of a
// stave in each of their passes, and a call each time cost packing a fifth
// of its time.
inline const TObjectKind& ObjectKind(int type)
{
    return *ObjectKindTable[type >= 0 && type < ObjectTypeCount ? std::size_t(type) : std::size_t(otNothing)];
}

// The text bytes of any object; all null for objects that hold no text.
TTextBytes TextBytesOf(TScoreObject& object);
// The text of any object ("" for objects that hold no text), and a new one
// for it (nothing for those).
std::string_view TextOf(const TScoreObject& object);
void SetTextOf(TScoreObject& object, std::string_view text);
// Sets the attribute alone, with no flag mirroring it.
void SetOwnAttribute(Score& score, int s, int index, TScoreObject& object, TObjectAttribute attribute, bool on);

// Part extraction gives the object on a system's top stave to every part:
// it is Global, or its kind shares it with every part. A continuation
// piece of a text goes with its head.
bool CarriedIntoParts(const TScoreObject& object);

// The font slot of a text object; null for objects that hold no text.
const std::uint8_t* TextFontSlot(const TScoreObject& object);
