#pragma once

// The compact forms of the older binary score format: a 20-byte object
// record and, inside it, the 14-byte bit-packed block of a note's data.
// Both carry less than the records in memory; what a round trip loses is
// part of the format:
//
//   - every object: the attribute set, the text role and alignment, and y
//     beyond 16 bits (y is stored as its low 16 bits, read back sign-extended);
//   - a Note: m, legato, the tie flags, bar and the whole layout cache; cue
//     comes back equal to "small note" (nsize 1), sizes 2 to 4 come back
//     normal, and an automatic stem comes back resolved;
//   - texts keep 10 characters and lose emel; stave names keep 13;
//   - a Hairpin comes back with hvol 127, starting from a point (hopen 0);
//   - Symbol, Fulltext, Arc, Tempo and Hairpinend keep no type data.
//
// All multi-byte fields are little-endian.

#include "model/records.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

constexpr std::size_t CompactRecordSize = 20;
constexpr std::size_t NoteBlockSize = 14;
constexpr std::size_t CompactTextSize = 14;   // the type data of a text piece

using CompactRecord = std::array<std::uint8_t, CompactRecordSize>;
using NoteBlock = std::array<std::uint8_t, NoteBlockSize>;

// Byte offsets inside the compact object record.
namespace compact {
constexpr std::size_t X = 0;
constexpr std::size_t Y = 2;
constexpr std::size_t Symbol = 4;
constexpr std::size_t Type = 5;
constexpr std::size_t Data = 6;   // 14 bytes of type data
} // namespace compact

// Characters kept by the compact record.
constexpr std::size_t CompactTextChars = 10;
constexpr std::size_t CompactStavenameChars = 13;

// Fills the whole object from a compact record.
void ExpandObjectRecord(const CompactRecord& record, TScoreObject& object);
// Writes all 20 bytes of the compact record of the object.
void CompactObjectRecord(const TScoreObject& object, CompactRecord& record);

// Fills the whole note data from a note block.
void UnpackNoteAttributes(const NoteBlock& block, TNoteData& note);
// Writes the 14 bytes of a note block; the note is not changed.
void PackNoteAttributes(const TNoteData& note, NoteBlock& block);

// The text part of Text, Headertext and Footertext pieces: font, link,
// flags, a length byte and up to 10 characters.
void ExpandTextData(std::span<const std::uint8_t, CompactTextSize> bytes, TTextPieceData& piece);
void CompactTextData(const TTextPieceData& piece, std::span<std::uint8_t, CompactTextSize> bytes);

void SetByteBit(std::uint8_t& byte, int n);

// The name a Stavename object carries in its type data: a counted string
// of up to 13 characters at the start of the data area.
std::string StavenameText(const TScoreObject& object);
void SetStavenameText(TScoreObject& object, std::string_view name);
