#pragma once

// The pairs of the text score file: each field of a record that the file
// carries is one pair, with its key, where it lives in the record, its
// width, its form in the file, its default and when it is written. The
// object kinds list the pairs of their type data (TObjectKind::pairs), the
// files layer those of the common object fields and of the stave header;
// the writer walks them and the reader looks keys up in them, so every
// field is written and read through one entry.

#include "model/records.h"

#include <cstddef>
#include <cstdint>

// How a pair looks in the file.
enum class PairForm : std::uint8_t {
    Number,      // " key 12;"
    Hex,         // " key $1F;" (bit sets)
    Flag,        // " key=Y;"; stores 1 or 0
    FlagOne,     // a flag that is Y only when the byte is exactly 1
    FlagBit,     // a flag of one bit of a byte; reading only sets the bit
    GlobalBit,   // a flag of bit 0 of a byte; reading sets or clears it
    Text,        // ' key "escaped";'
    Duration,    // " key 1/4;" (duration keyword)
    Clef,        // " key G;" (clef keyword)
    Letter,      // " key=C;" (alignment letter L, C, R)
    Ratio,       // " key 3/2;" (low byte / high byte)
    Real,        // " key 0.5;" (single-precision real)
    JoinedText,  // ' ftxt "...";': the joined text of a text chain
};

// Width and signedness of the field a pair stores into.
enum class FieldKind : std::uint8_t { U8, S8, U16, S16, S32, F32, Str10, Str80, Str255 };

enum class WriteWhen : std::uint8_t {
    Always,
    UnlessDefault,   // left out when the value equals the default
    VerboseOnly,     // only with the verbose-save debug option
    ReadOnly,        // an old key, accepted on reading and never written
    WriteOnly,       // written for people; on reading its value is passed over
};

struct RecordPair {
    const char* key;
    PairForm form;
    FieldKind kind;
    std::uint16_t offset;      // byte offset in the record (object or stave)
    std::uint8_t mask;         // FlagBit: the bit; GlobalBit: 1
    WriteWhen when;
    std::int32_t def;          // written default; also what a fresh record holds
    std::int32_t fallback;     // stored when the value read is not a number
    // Further condition on writing (and on nothing else); null for none.
    bool (*writeIf)(const void* record);
    bool fontRef;              // font numbers go through the font renumbering table
    std::int32_t checkLo;      // a value outside checkLo..checkHi refuses the file
    std::int32_t checkHi;      // (no check when checkHi < checkLo)
    // A position: a number outside checkLo..checkHi, however large, leaves
    // the object out instead of refusing the file.
    bool position;
};

// The byte offset of a field of the object record.
#define OBJECT_FIELD(member) std::uint16_t(offsetof(TScoreObject, member))

// The ways of making a pair that the tables use.
namespace record_pairs {

constexpr RecordPair Pair(const char* key, PairForm form, FieldKind kind, std::uint16_t offset, WriteWhen when,
                          std::int32_t def = 0, std::int32_t fallback = 0)
{
    return RecordPair{key, form, kind, offset, 0, when, def, fallback, nullptr, false, 0, -1, false};
}

// A number, left out at its default (0 unless told otherwise).
constexpr RecordPair Num(const char* key, FieldKind kind, std::uint16_t offset,
                         WriteWhen when = WriteWhen::UnlessDefault, std::int32_t def = 0, std::int32_t fallback = 0)
{
    return Pair(key, PairForm::Number, kind, offset, when, def, fallback);
}

// A number written whatever its value.
constexpr RecordPair Always(const char* key, FieldKind kind, std::uint16_t offset, std::int32_t fallback = 0)
{
    return Num(key, kind, offset, WriteWhen::Always, 0, fallback);
}

constexpr RecordPair Hex(const char* key, std::uint16_t offset)
{
    return Pair(key, PairForm::Hex, FieldKind::U8, offset, WriteWhen::UnlessDefault);
}

constexpr RecordPair Flag(const char* key, std::uint16_t offset, WriteWhen when = WriteWhen::UnlessDefault)
{
    return Pair(key, PairForm::Flag, FieldKind::U8, offset, when);
}

// A flag of one bit (FlagBit) or of bit 0 (GlobalBit).
constexpr RecordPair Bit(const char* key, PairForm form, std::uint16_t offset, std::uint8_t mask)
{
    RecordPair p = Pair(key, form, FieldKind::U8, offset, WriteWhen::UnlessDefault);
    p.mask = mask;
    return p;
}

constexpr RecordPair Text(const char* key, FieldKind kind, std::uint16_t offset)
{
    return Pair(key, PairForm::Text, kind, offset, WriteWhen::UnlessDefault);
}

// A keyword (duration, clef), always written.
constexpr RecordPair Word(const char* key, PairForm form, std::uint16_t offset, std::int32_t def = 0)
{
    return Pair(key, form, FieldKind::U8, offset, WriteWhen::Always, def);
}

constexpr RecordPair If(RecordPair p, bool (*writeIf)(const void*))
{
    p.writeIf = writeIf;
    return p;
}

constexpr RecordPair FontRef(RecordPair p)
{
    p.fontRef = true;
    return p;
}

constexpr RecordPair Checked(RecordPair p, std::int32_t lo, std::int32_t hi)
{
    p.checkLo = lo;
    p.checkHi = hi;
    return p;
}

// An object's position: beyond lo..hi the object cannot be drawn and is
// left out.
constexpr RecordPair Position(RecordPair p, std::int32_t lo, std::int32_t hi)
{
    p = Checked(p, lo, hi);
    p.position = true;
    return p;
}

// The object record a writing condition is asked about.
inline const TScoreObject& ObjectOf(const void* record) { return *static_cast<const TScoreObject*>(record); }

} // namespace record_pairs
