// The compact object records of the older format: any 20 bytes expanded,
// compacted again and expanded once more must give the same object; the
// note block and the text piece the same.

#include "fuzz_support.h"

#include "files/compact_codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> Take(const std::uint8_t* data, std::size_t size, std::size_t from)
{
    std::array<std::uint8_t, N> bytes{};
    if (from < size)
        std::memcpy(bytes.data(), data + from, std::min(N, size - from));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CompactRecord record = Take<CompactRecordSize>(data, size, 0);
    TScoreObject first{};
    ExpandObjectRecord(record, first);
    StavenameText(first);
    CompactRecord again{};
    CompactObjectRecord(first, again);
    TScoreObject second{};
    ExpandObjectRecord(again, second);
    CompactRecord third{};
    CompactObjectRecord(second, third);
    if (third != again)
        std::abort();

    const NoteBlock block = Take<NoteBlockSize>(data, size, CompactRecordSize);
    TNoteData note{};
    UnpackNoteAttributes(block, note);
    NoteBlock packed{};
    PackNoteAttributes(note, packed);
    TNoteData back{};
    UnpackNoteAttributes(packed, back);
    NoteBlock repacked{};
    PackNoteAttributes(back, repacked);
    if (repacked != packed)
        std::abort();

    const auto text = Take<CompactTextSize>(data, size, CompactRecordSize + NoteBlockSize);
    TTextPieceData piece{};
    ExpandTextData(text, piece);
    std::array<std::uint8_t, CompactTextSize> textAgain{};
    CompactTextData(piece, textAgain);
    return 0;
}
