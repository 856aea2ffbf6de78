#pragma once

// The clef, key signature and time signature in force. They are ordinary
// objects of a stave, and packing keeps a stave's objects in x order, so
// what is in force at a point is found by walking the object array.
//
// Packed values: a clef is its four data bytes with `clef` in the low byte
// (then `csize`, `8up`, `8dn`); a time signature `top` | `bot` << 8 |
// `1fig` << 16 | `spec` << 24, all zero for "none"; a key `ks` | `nat` << 8
// | third << 16.

#include "model/score.h"

#include <cstdint>
#include <optional>

constexpr std::uint32_t PackClef(const TClefData& c)
{
    return std::uint32_t(c.clef) | std::uint32_t(c.csize) << 8 | std::uint32_t(c.oct8up) << 16
         | std::uint32_t(c.oct8dn) << 24;
}
constexpr std::uint32_t PackTimeSig(int top, int bot, int onefig = 0, int spec = 0)
{
    return std::uint32_t(top & 0xFF) | std::uint32_t(bot & 0xFF) << 8 | std::uint32_t(onefig & 0xFF) << 16
         | std::uint32_t(spec & 0xFF) << 24;
}
constexpr std::uint32_t PackTimeSig(const TTimesigData& t)
{
    return PackTimeSig(t.top, t.bot, t.onefig, t.spec);
}
constexpr int TimeSigTop(std::uint32_t packed) { return int(packed & 0xFF); }
constexpr int TimeSigBot(std::uint32_t packed) { return int((packed >> 8) & 0xFF); }

// The clef kind of no clef, packed.
constexpr std::uint32_t NoClef = ckNone;

// ---------------------------------------------------------------------------
// Clefs

// The kind of the last Clef before the first object at x or beyond; 4 (none)
// when there is none.
int ClefInForceAt(const Score& score, const TStave& stave, int x);
// ClefInForceAt with none taken as treble.
int ClefInForceAtOrTreble(const Score& score, const TStave& stave, int x);
// The stave position of a note letter 'A'..'G' nearest to `current` under a
// clef kind, on a stave of `lines` lines (one line: current itself). On a
// bagpipe score the letters B to F keep the one position each has, with no
// octave search.
int NearestOctavePitch(const Score& score, int clefKind, char letter, int current, int lines);
// The first / last Clef of the stave, packed; (4, 0, 0, 0) when none.
std::uint32_t GetStaveClef(const Score& score, int n);
std::uint32_t LastClefOfStave(const Score& score, const TStave& stave);
std::uint32_t GetStaveLastClef(const Score& score, int n);
// The stave's opening Clef (one before any Note) takes the packed value,
// drawn at full size.
void SetStaveStartClef(Score& score, int n, std::uint32_t value);

// ---------------------------------------------------------------------------
// Key signatures

// ks, nat and the third byte of a Keysig.
struct KeyRecord {
    std::int8_t ks = 0;
    std::uint8_t nat = 0;
    std::uint8_t third = 1;
    bool operator==(const KeyRecord&) const = default;
};

struct FoundKey {
    int index = 0;
    KeyRecord key;
};
// The last Keysig of the stave and its index; (0, default key) when none.
FoundKey FindKeySig(const Score& score, int n);
// The key in force at the end of the stave.
int StaveKeySig(const Score& score, int n);
// The key in force as stave n begins, before any key signature of its own:
// the key at the end of the stave that carries its part in the previous
// system (PrevSystemStave); none in the first system, or when no stave
// there carries the part. A key change at the start of a system cancels
// that key.
std::optional<int> KeyBeforeStave(const Score& score, int n);
// The stave's opening Keysig: its ks and index; (0, 0) when a bar line,
// note or accidental comes first or there is none.
struct StartKey {
    int ks = 0;
    int index = 0;
    bool operator==(const StartKey&) const = default;
};
StartKey FindStartKey(const Score& score, int n);
int StaveStartKey(const Score& score, int n);
// The first Keysig before any Note gets ks.
void SetStaveStartKey(Score& score, int n, int ks);
// The key after transposing by `steps` semitones (signed byte); a key
// outside -7..7 is returned unchanged.
int TransposeKey(int ks, int steps);
// The key a stave that sounds `toTranspose` semitones from its written
// notes is written in, for the key `ks` written on a stave that sounds
// `fromTranspose` semitones from its own (a stave's xpose): the same
// sounding key, spelled as TransposeKey spells it. Whole octaves apart, the
// key stays as it is.
int KeyOnTransposedStave(int ks, int fromTranspose, int toTranspose);
// key := the packed key, with its ks transposed by steps.
void SetTransposedKey(int steps, KeyRecord& key, std::uint32_t packedKey);

// ---------------------------------------------------------------------------
// Time signatures

// The stave's opening Timesig; (num, den, 0, 0) when a bar line, note or
// accidental comes first, there is none or n names no stave.
std::uint32_t StaveTimeSig(const Score& score, int n, int num, int den);
// Walking back from the last object: the first Timesig left of x;
// (num, den, 0, 0) when none.
std::uint32_t LastTimeSigBefore(const Score& score, const TStave& stave, int num, int den, int x);
std::uint32_t StaveTimeSigBefore(const Score& score, int n, int num, int den, int x);
// The time signature in force at x on stave n: the stave's own left of x,
// then the same part in earlier systems, then staves of the same name and
// brace above the system, then any stave above it; 0 when none.
std::uint32_t TimeSigInForceAt(Score& score, int n, int x);
// The last time signature of stave n, or of the stave `step` staves up
// (and so on) while none is found.
std::uint32_t FindTimeSigBack(const Score& score, int n, int step);
bool IsCompoundTime(std::uint32_t packed);
