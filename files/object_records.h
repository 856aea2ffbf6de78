#pragma once

// The key tables of the text score format: the pairs every object record
// starts with, the pairs of each object type (its kind's, model/object_kinds.h)
// and those of the stave header. The writer walks a table to write a record
// and the reader looks keys up in the same tables to store them, so every
// field is written and read through one entry (model/record_pairs.h).

#include "model/record_pairs.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The pairs of every record before the type: x, y, sy, gaset.
std::span<const RecordPair> CommonObjectPairs();

// Stave header pairs in their written order: line 1 (then the writer's
// own sheader pair), the nine playback tracks, and line 2.
std::span<const RecordPair> StaveLine1Pairs();
std::span<const RecordPair> StaveTrackPairs();
std::span<const RecordPair> StaveLine2Pairs();

// Looks a lower-case key up among the object record pairs (common pairs and
// the pairs of every type: a key is stored whatever the slot's type) or the
// stave header pairs; null when the key is not one of them.
const RecordPair* FindObjectPair(std::string_view lowerKey);
const RecordPair* FindStavePair(std::string_view lowerKey);

// Reading and storing a field as a 32-bit integer, in its width.
std::int32_t LoadField(const void* record, const RecordPair& pair);
void StoreField(void* record, const RecordPair& pair, std::int32_t value);
std::string LoadText(const void* record, const RecordPair& pair);
// Keeps at most the field's capacity: false when the text was cut to fit.
bool StoreText(void* record, const RecordPair& pair, std::string_view text);

// Clears an object slot for a type, as reading its `typ` pair does: every
// byte but x, y, the symbol code and the attribute set becomes 0, then every
// field of the type takes its table default (a note's duration 1/4, a
// hairpin's depth 1 and volume 127, a curve's gradient 90).
void ResetObjectForType(TScoreObject& object, int type);

// Keyword tables of word pairs. Duration codes 0..8 ("2" .. "1/64", "0");
// clef kinds 0..6; alignment letters "LCR".
inline constexpr int DurationWordCount = 9;
extern const char* const DurationWords[DurationWordCount];
// The keyword of a code; an unknown code gives that of the crotchet, which
// is also what the reader makes of an unknown keyword.
const char* DurationWord(int code);
// The code of a keyword; 3 for one not in the table.
int DurationCodeOf(std::string_view keyword);
const char* ClefWord(int kind);
// Compared without regard to case; 4 (none) for one not in the table.
int ClefKindOf(std::string_view keyword);
char AlignmentLetter(int align);
// 0 for L, 1 for C, 2 for R (the value's position in "LCR"), 0 for anything
// else.
int AlignmentOf(std::string_view letter);

// The type code of a type keyword (compared in lower case); -1 for a
// keyword not in the table.
int ObjectTypeOfKeyword(std::string_view keyword);

// Text escapes of the format: codes 27, 28, 29, 30, the double quote and
// the backtick become a backtick and a marker.
std::string EscapeText(std::string_view text);
std::string UnescapeText(std::string_view text);
