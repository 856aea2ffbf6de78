#pragma once

// The score's records: fixed-size, byte-copyable structures. An undo snapshot
// is a byte copy of a stave record, the object clipboard a copy of object
// records, so nothing here holds a pointer, and every field has the width
// that the files and the older binary format rely on.

#include "model/sets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// A counted string of at most N characters: one length byte, then the
// characters. Assigning a longer text keeps its first N characters.
template <std::size_t N>
struct ShortString {
    static_assert(N <= 255);
    std::uint8_t len;
    char chars[N];

    static constexpr std::size_t capacity() { return N; }
    std::string str() const { return std::string(chars, std::min<std::size_t>(len, N)); }
    std::string_view view() const { return std::string_view(chars, std::min<std::size_t>(len, N)); }
    bool empty() const { return len == 0; }
    void assign(std::string_view text)
    {
        std::size_t n = std::min(text.size(), N);
        std::memcpy(chars, text.data(), n);
        std::memset(chars + n, 0, N - n);
        len = std::uint8_t(n);
    }
    ShortString& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
};

#pragma pack(push, 1)

// ---------------------------------------------------------------------------
// Enumerations

enum TObjectType : std::uint8_t {
    otClef = 0,
    otKeysig = 1,
    otTimesig = 2,
    otCommonTime = 3,
    otBarline = 4,
    otNote = 5,
    otSymbol = 6,
    otAccidental = 7,
    otNothing = 8,
    otText = 9,
    otTie = 10,
    otLine = 11,
    otCurve = 12,
    otSymbolRow = 13,   // "~~~": a row of repeated glyphs
    otOther = 14,       // arpeggio (wavy line)
    otDynamic = 15,
    otPageText = 16,    // "Text": a page text piece
    otHairpin = 17,
    otDrawobject = 18,
    otSlur = 19,
    otHeadertext = 20,
    otFootertext = 21,
    otFulltext = 22,
    otStavename = 23,
    otArc = 24,
    otTempo = 25,
    otHairpinend = 26,
};
constexpr int ObjectTypeCount = 27;

// The name, file keyword and rules of each type are its entry in
// model/object_kinds.h.

// Bits of TScoreObject::gaset.
enum TObjectAttribute : std::uint8_t {
    oaGlobal = 0,
    oaInvisible = 1,
    oaLinestart = 2,
    oaReplicate = 3,
    oaImmobile = 4,
    oaTransposable = 5,
    oaTemporary = 6,
    oaIndelible = 7,
};
extern const char* const ObjectAttributeNames[8];
// The attributes listed to the user as special: Global, Invisible,
// Linestart, Replicate, Transposable, Indelible.
constexpr std::uint8_t SpecialAttributesMask = 0xBB;

// Bits of the text flags byte (tatt, fatt) of text objects.
enum TTextFlag : std::uint8_t {
    tfGlobal = 0,
    tfImmobile = 1,
    tfTransposable = 2,
    tfBoxed = 3,
    tfEvenPagesOnly = 4,
    tfOddPagesOnly = 5,
    tfContinuation = 7,   // a continuation piece of a chained text
};

enum TClefKind : std::uint8_t {
    ckTreble = 0,
    ckBass = 1,
    ckAlto = 2,
    ckTenor = 3,
    ckNone = 4,
    ckPercussion1 = 5,
    ckPercussion2 = 6,
};
constexpr int ClefKindCount = 7;
extern const char* const ClefKeywords[ClefKindCount];

enum TDuration : std::uint8_t {
    durBreve = 0,
    durSemibreve = 1,
    durMinim = 2,
    durCrotchet = 3,
    durQuaver = 4,
    durSemiquaver = 5,
    durDemisemiquaver = 6,
    durHemidemisemiquaver = 7,
};
constexpr int DurationCount = 8;
extern const char* const DurationKeywords[DurationCount];

enum TBarlineStyle : std::uint8_t {
    blNormal = 0,
    blDouble = 1,
    blRepeatStart = 2,
    blRepeatEnd = 3,
    blRepeatBoth = 4,
    blFinal = 5,
    blDotted = 6,
    blDoubleDotted = 7,
    blHalf = 8,
    blMarker = 9,   // temporary reflow marker; packing removes 9 and above
};

enum TStem : std::uint8_t { stemUp = 0, stemDown = 1, stemNone = 2, stemAuto = 3 };

// Head styles of a note's `head` byte.
enum TNoteHead : std::uint8_t {
    nhNormal = 0,
    nhCross = 1,
    nhDiamond = 2,
    nhWhite = 3,
    nhNone = 4,
    nhSlash = 5,
    nhCircle = 6,
    nhSquare = 7,
    nhXcircle = 8,
    nhTriangle = 9,
    nhDelta = 10,
};

enum TTextAlign : std::uint8_t { taLeft = 0, taCentre = 1, taRight = 2 };

enum TEditMode : std::uint8_t {
    emNone = 0,
    emMusic = 1,
    emBlock = 2,
    emBlockDrag = 3,
    emMultiSelect = 4,
    emDragObject = 5,
    emStaveEdit = 6,
    emText = 7,
    emSymbol = 8,
    emLine = 9,
    emCurve = 10,
    emHairpin = 11,
    emShape = 12,
    emDragStaves = 13,
    emPickStave = 14,
    emBlockCopy = 15,
    emBlockMove = 16,
    emCompress = 17,
    emTransient = 18,
    emPreview = 19,
    emHeader = 20,
    emFooter = 21,
    emPrinting = 22,
    emSaving = 23,
};

// Object index of "no link" and of a tie that crosses the system break.
constexpr std::uint8_t NoLink = 0;
constexpr std::uint8_t CrossSystemTie = 255;
constexpr std::uint8_t NoSymbol = 254;

// ---------------------------------------------------------------------------
// Type data of the object record, one layout per object type.

using Bool8 = std::uint8_t;   // booleans of records are bytes

struct [[gnu::packed]] TClefData {
    std::uint8_t clef;    // TClefKind
    std::uint8_t csize;   // 1: the small glyph of a clef change
    Bool8 oct8up;         // "8up": octave mark above
    Bool8 oct8dn;         // "8dn": octave mark below
};

struct [[gnu::packed]] TKeysigData {
    std::int8_t ks;       // sharps (positive) or flats (negative), -7..7
    Bool8 nat;            // naturals cancel the previous key
    std::uint8_t third;   // carried only by the compact record
};

struct [[gnu::packed]] TTimesigData {
    std::uint8_t top;
    std::uint8_t bot;
    Bool8 onefig;         // "1fig": show a single number
    std::uint8_t spec;    // 0 numbered, 1 common time, 2 cut time
};

struct [[gnu::packed]] TBarlineData {
    std::uint8_t btyp;    // TBarlineStyle
    Bool8 bind;
    std::uint16_t fbn;    // forced bar number, 0 none
    std::uint16_t bn;     // number assigned by bar numbering
    Bool8 show;
};

struct [[gnu::packed]] TAccidentalData {
    std::int8_t ap;       // pitch position
    std::int8_t atyp;     // -4..4, three-quarter flat .. three-quarter sharp
    std::uint8_t asz;     // 0 normal, 1 small
    Bool8 paren;          // "a()": courtesy accidental in parentheses
    std::int32_t datx;
};

struct [[gnu::packed]] TTieData {
    std::uint8_t note1;
    std::uint8_t note2;
};

struct [[gnu::packed]] TLineData {
    std::int16_t relx;    // far end relative to (x, y)
    std::int16_t rely;
    std::uint8_t ldep;    // thickness 0..5
    std::uint8_t ltyp;    // 0 solid, 1 dash, 2 wiggly, 3 with gap
    std::uint8_t seg;
    std::uint8_t gap;
    std::uint8_t leg;     // leg length
    std::uint8_t legdir;  // 0 none, 1 down, 2 up, 3 left, 4 right
    std::uint8_t wend;    // bit 1 left end, bit 2 right end carry a leg
    std::uint8_t lglobal; // bit 0: copy of the Global attribute
    std::uint8_t arrowtype;
    std::int16_t lineNo;
};

struct [[gnu::packed]] TCurveData {
    std::uint8_t cdep;    // thickness
    std::uint8_t c_rt;    // next point of the chain
    std::uint8_t c_lf;    // previous point
    std::int16_t cminy;   // vertical extent of the drawn curve
    std::int16_t cmaxy;
    std::uint8_t catt;    // bit 0 dotted, 1 editorial, 2 flatter
    std::uint8_t cglobal; // bit 0: copy of the Global attribute
    std::int8_t cgrad;    // end gradient in degrees, -90..90
    std::int16_t curveNo;
};

struct [[gnu::packed]] TSymbolRowData {
    std::uint8_t rot;
    std::uint8_t rep;     // repeat count
    std::int16_t repx;    // step between repetitions
    std::int16_t repy;
    std::uint8_t pad;
    std::uint16_t spare;  // at data +7, where the files keep it
};

struct [[gnu::packed]] TArpeggioData {
    std::int8_t ntw;      // bends of the wavy line
    Bool8 aup;
    Bool8 adn;
};

// Text, Headertext and Footertext pieces.
struct [[gnu::packed]] TTextPieceData {
    std::uint8_t font;    // FontTable index
    std::uint8_t link;    // next piece of the chain, 0 last
    std::uint8_t tatt;    // TTextFlag bits
    ShortString<10> text;
    std::int16_t emel;    // lyric extender follows when non-zero
};

struct [[gnu::packed]] THairpinData {
    std::int16_t hwid;    // length; 0 marks an empty hairpin
    std::int16_t high;    // opening height at the far end (x + hwid)
    std::uint8_t deep;    // thickness
    std::int16_t hairpinNo;
    std::int16_t hvol;    // end volume; 127 takes it from the next dynamic
    std::int16_t hopen;   // opening height at x: 0, a point; a piece that goes on
                          // over a system break is open where it meets the other
};

struct [[gnu::packed]] TDrawobjectData {
    std::uint8_t solid;
    std::uint8_t dwhite;
    std::uint8_t dglobal; // bit 0: copy of the Global attribute
    std::uint8_t dtyp;    // 0 circle, 1 square, 2 rectangle, 3 ellipse
    std::int16_t p1x;
    std::int16_t p1y;
};

struct [[gnu::packed]] TFulltextData {
    std::uint8_t ffnt;
    std::uint8_t flink;
    std::int16_t fangle;
    std::uint8_t fatt;    // TTextFlag bits
    ShortString<80> fstr;
    std::int16_t fmel;
};

struct [[gnu::packed]] TTempoData {
    Bool8 trel;           // relative tempo instead of beats per minute
    std::uint8_t tdur;
    std::uint8_t tdots;
    // A part's copy of a mark that stands between the part's notes: when
    // it sounds, in 24ths of a crotchet after the part's last column before
    // it; 0 at the column it stands over (model/tempo.h).
    std::uint8_t tafter;
    std::int32_t tbpm;    // at data +4, where the files keep it
    std::uint8_t tdur2;
    std::uint8_t tdots2;
    std::int16_t leftExtent;   // stored by the drawing of the mark
    std::int16_t rightExtent;
};

struct [[gnu::packed]] TPoint32 {
    std::int32_t x;
    std::int32_t y;
};

struct [[gnu::packed]] TNoteData {
    std::uint8_t d;       // TDuration
    std::int8_t p;        // stave position, 0 the middle line
    float m;              // reserved
    std::uint8_t dots;
    std::uint8_t s;       // TStem; doubles as the voice
    std::uint8_t b_lf;    // beam link back
    std::uint8_t b_rt;    // beam link on
    Bool8 rest;
    Bool8 cue;
    std::uint8_t emp;     // accent
    std::uint8_t stac;    // staccato
    std::uint8_t t_lf;    // tie link back, 255 from the previous system
    std::uint8_t t_rt;    // tie link on, 255 into the next system
    Bool8 t_ov;
    std::uint8_t nsize;
    std::int8_t linc;     // stem length adjustment
    Bool8 b_bup;          // beam-back partner on the stave above
    Bool8 b_bdn;          // ... below
    Bool8 boup;           // beam-on partner on the stave above
    Bool8 bodn;           // ... below
    Bool8 singleb;
    std::uint8_t head;
    Bool8 legato;
    Bool8 white;
    std::uint8_t tbars;
    Bool8 btrem;
    Bool8 strem;
    Bool8 flatb;
    std::uint8_t tieFlags;   // bit 0 dotted, bit 2 flat, bit 7 inverted
    std::uint16_t dm;        // tuplet ratio: n low byte, m high byte
    std::uint16_t bar;
    std::uint8_t xautosh;
    std::int16_t leftLimit;  // layout cache from here on
    std::int16_t rightLimit;
    std::int16_t headX;
    std::uint8_t layoutScratch[10];
    TPoint32 stemStart;
    TPoint32 stemEnd;
    TPoint32 beamPoint;
    std::int32_t fbx;        // free beam point
    std::int32_t fby;
    Bool8 showTail;
    Bool8 wrongSide;
    Bool8 validated;         // the chord at this note has been laid out
    Bool8 velocitySet;
    std::uint8_t velocity;
};

// The size (nsize) of a note drawn as an acciaccatura: a small quaver with
// its slash, read from and written to ABC as "{/".
constexpr std::uint8_t AcciaccaturaSize = 5;

constexpr std::size_t ObjectDataSize = 101;

// ---------------------------------------------------------------------------
// The object record.

struct [[gnu::packed]] TScoreObject {
    std::uint8_t gaset;   // TObjectAttribute bits
    std::int16_t x;
    std::int32_t y;
    std::uint8_t sy;      // symbol code of the glyph, 254 none
    std::int8_t spare;
    std::uint8_t role;    // text role
    std::uint8_t align;   // TTextAlign
    std::uint8_t typ;     // TObjectType
    union [[gnu::packed]] {
        std::uint8_t data[ObjectDataSize];
        TClefData clef;
        TKeysigData keysig;
        TTimesigData timesig;
        TBarlineData barline;
        TNoteData note;
        TAccidentalData accidental;
        TTieData tie;
        TLineData line;
        TCurveData curve;
        TSymbolRowData row;
        TArpeggioData arpeggio;
        TTextPieceData piece;
        THairpinData hairpin;
        TDrawobjectData draw;
        TFulltextData fulltext;
        TTempoData tempo;
    };

    bool has(TObjectAttribute a) const { return (gaset >> a) & 1; }
    void set(TObjectAttribute a, bool on = true)
    {
        gaset = on ? std::uint8_t(gaset | (1u << a)) : std::uint8_t(gaset & ~(1u << a));
    }
    TObjectType type() const { return TObjectType(typ); }
};

// ---------------------------------------------------------------------------
// The stave record.

constexpr int MaxStaves = 10000;
constexpr int ObjectSlots = 252;     // slot 0 scratch, 1..nobj in use
constexpr int MaxObjects = 251;      // nobj never exceeds this
constexpr int AddLimit = 250;        // adders refuse at this many objects

struct [[gnu::packed]] TStave {
    ShortString<255> sname;
    std::uint8_t midiU;
    std::uint8_t midiD;
    Bool8 uvol;
    std::int32_t sy;      // y of the middle line
    std::int32_t maxy;
    std::int32_t miny;
    std::int16_t maxx;    // right end of the lines
    std::int16_t minx;    // left end of the lines
    Bool8 brackdown;
    Bool8 bracket;
    Bool8 bthru;
    Bool8 brace;
    Bool8 sqbrace;
    Bool8 join;           // the next stave belongs to the same system
    Bool8 pagebreak;
    Bool8 endsec;
    std::uint16_t pagen;
    std::uint16_t sbarn;
    Bool8 showbn;
    std::uint8_t lines;
    std::uint8_t size;    // index into StaveGapTable
    Bool8 ossia;
    std::int8_t xpose;
    std::uint8_t nobj;
    TScoreObject objects[ObjectSlots];
    Bool8 xt2;
    std::int8_t xtnl;
    std::uint8_t ptrack[9];   // playback track bytes -4..4; use Ptrack()
    Bool8 unpitched;
    Bool8 twoVoices;
    Bool8 blockMark;
    double playOffset;
    std::uint8_t pipeStyle;
    std::uint16_t systemNo;
    std::uint16_t nextPartStave;
    std::uint16_t prevPartStave;
    Bool8 invisible;
    Bool8 startNumbered;
    Bool8 inRange;
    ByteSet playMarks;
    std::int8_t lastNote;
    Bool8 staveEdit;

    std::uint8_t& Ptrack(int i) { return ptrack[i + 4]; }
    std::uint8_t Ptrack(int i) const { return ptrack[i + 4]; }
};

#pragma pack(pop)

static_assert(std::is_trivial_v<TScoreObject>);
static_assert(std::is_trivially_copyable_v<TStave>);
static_assert(std::is_standard_layout_v<TStave>);

// The objects in use of a stave: nobj, clipped to MaxObjects for a record
// that claims more.
inline int ObjectCount(const TStave& stave) { return std::min<int>(stave.nobj, MaxObjects); }
// The objects in use that are objects: those of the type Nothing (cleared,
// waiting for packing) are not.
inline int ObjectsHeld(const TStave& stave)
{
    int held = 0;
    for (int i = 1; i <= ObjectCount(stave); ++i)
        held += stave.objects[i].typ != otNothing;
    return held;
}
static_assert(sizeof(TNoteData) <= ObjectDataSize);
static_assert(sizeof(TFulltextData) <= ObjectDataSize);
static_assert(sizeof(TScoreObject) == 1 + 2 + 4 + 5 + ObjectDataSize);
static_assert(sizeof(TScoreObject) == 113);
static_assert(sizeof(ShortString<255>) == 256);
static_assert(sizeof(ShortString<10>) == 11);
static_assert(sizeof(ShortString<80>) == 81);
static_assert(offsetof(TStave, objects) == 256 + 3 + 12 + 4 + 8 + 4 + 6);
static_assert(sizeof(TStave) == offsetof(TStave, objects) + ObjectSlots * sizeof(TScoreObject)
                                    + 2 + 9 + 3 + 8 + 1 + 6 + 3 + 32 + 2);

// The blank object: all zero except sy 254 and typ Nothing.
void ClearObject(TScoreObject& object);

// The one way an object is added to a stave: into slot nobj + 1, which
// becomes the last in use. Answers the new object, blank (ClearObject) or a
// copy of `object`; null, with the stave unchanged, when the stave already
// holds `limit` objects. No stave passes MaxObjects, its last slot; the
// editors, which keep a slot for the object in hand, pass AddLimit.
TScoreObject* AppendObject(TStave& stave, int limit = MaxObjects);
TScoreObject* AppendObject(TStave& stave, const TScoreObject& object, int limit = MaxObjects);
