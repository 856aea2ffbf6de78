#include "files/object_records.h"

#include "model/object_kinds.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t MaxInt = 2147483647;

#define STV(member) std::uint16_t(offsetof(TStave, member))

using namespace record_pairs;
using W = WriteWhen;
using K = FieldKind;

bool MidiDiffers(const void* r)
{
    const TStave& s = *static_cast<const TStave*>(r);
    return s.midiD != s.midiU;
}

// The largest distance from the page origin, in page-image pixels, that a
// y coordinate read from a file may have: far beyond any page (or all the
// staves of a score laid on one long page), and small enough that the
// drawing's sums and its print scaling stay well inside 32 bits.
constexpr std::int32_t MaxPageCoordinate = 1 << 24;

// An object placed beyond what its x and y can hold is left out, and the
// load says how many were.
const RecordPair kCommon[] = {
    Position(Always("x", K::S16, OBJECT_FIELD(x)), INT16_MIN, INT16_MAX),
    Position(Always("y", K::S32, OBJECT_FIELD(y)), -MaxPageCoordinate, MaxPageCoordinate),
    Num("sy", K::U8, OBJECT_FIELD(sy), W::UnlessDefault, NoSymbol, NoSymbol),
    Hex("gaset", OBJECT_FIELD(gaset)),
};

// Stave header. Values that are not numbers give the fallbacks of the stave
// reader; midiD's fallback (the midiU read so far) is the reader's own.
const RecordPair kStaveLine1[] = {
    Checked(Always("sy", K::S32, STV(sy), MaxInt), -MaxPageCoordinate, MaxPageCoordinate),
    Checked(Always("miny", K::S32, STV(miny), MaxInt), -MaxPageCoordinate, MaxPageCoordinate),
    Checked(Always("maxy", K::S32, STV(maxy), MaxInt), -MaxPageCoordinate, MaxPageCoordinate),
    Always("minx", K::S16, STV(minx), MaxInt),
    Always("maxx", K::S16, STV(maxx), MaxInt),
    Text("sname", K::Str255, STV(sname)),
    Always("pagen", K::U16, STV(pagen), 1),
    Flag("pagebreak", STV(pagebreak)),
    Flag("endsec", STV(endsec)),
    Flag("invisible", STV(invisible)),
    Num("sbarn", K::U16, STV(sbarn)),
    Flag("showbn", STV(showbn)),
};

const RecordPair kStaveTracks[] = {
    Num("ptrack-4", K::U8, STV(ptrack) + 0),
    Num("ptrack-3", K::U8, STV(ptrack) + 1),
    Num("ptrack-2", K::U8, STV(ptrack) + 2),
    Num("ptrack-1", K::U8, STV(ptrack) + 3),
    Num("ptrack0", K::U8, STV(ptrack) + 4),
    Num("ptrack1", K::U8, STV(ptrack) + 5),
    Num("ptrack2", K::U8, STV(ptrack) + 6),
    Num("ptrack3", K::U8, STV(ptrack) + 7),
    Num("ptrack4", K::U8, STV(ptrack) + 8),
};

const RecordPair kStaveLine2[] = {
    Flag("join", STV(join)),
    Flag("bracket", STV(bracket)),
    Flag("brackdown", STV(brackdown)),
    Flag("brace", STV(brace)),
    Flag("sqbrace", STV(sqbrace)),
    Flag("bthru", STV(bthru)),
    Num("midiU", K::U8, STV(midiU)),
    If(Always("midiD", K::U8, STV(midiD)), MidiDiffers),
    Flag("uvol", STV(uvol)),
    Num("xpose", K::S8, STV(xpose)),
    Flag("ossia", STV(ossia)),
    Num("xtnl", K::S8, STV(xtnl), W::UnlessDefault, 0, MaxInt),
    Flag("xt2", STV(xt2)),
    Num("lines", K::U8, STV(lines), W::UnlessDefault, 5, 5),
    Checked(Num("size", K::U8, STV(size)), 0, 2),
    Checked(Always("nobj", K::U8, STV(nobj)), 0, MaxObjects),
};

#undef STV

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// The first eight bytes of a key as one number, the first byte lowest and
// missing bytes 0: most keys fit whole, so a lookup compares one number.
[[gnu::always_inline]] inline std::uint64_t KeyWord(std::string_view key)
{
    const auto byte = [key](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(key[i])) << (8 * i); };
    std::uint64_t word = 0;
    switch (std::min<std::size_t>(key.size(), 8)) {
    case 8: word |= byte(7); [[fallthrough]];
    case 7: word |= byte(6); [[fallthrough]];
    case 6: word |= byte(5); [[fallthrough]];
    case 5: word |= byte(4); [[fallthrough]];
    case 4: word |= byte(3); [[fallthrough]];
    case 3: word |= byte(2); [[fallthrough]];
    case 2: word |= byte(1); [[fallthrough]];
    case 1: word |= byte(0); break;
    default: break;
    }
    return word;
}

// A word of up to seven bytes as one number, its upper-case letters in
// lower case and its length in the last byte.
[[gnu::always_inline]] inline std::uint64_t LowerCasePackedWord(std::string_view word)
{
    std::uint64_t value = KeyWord(word);
    // All bytes at once: 0x80 marks each byte from 'A' up, and 0x80 again
    // each byte from 'Z' + 1 up, among the bytes below 0x80.
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t low7 = value & ones * 0x7F;
    const std::uint64_t fromA = (low7 + ones * (0x80 - 'A')) & ~value & ones * 0x80;
    const std::uint64_t pastZ = (low7 + ones * (0x80 - 'Z' - 1)) & ~value & ones * 0x80;
    value |= (fromA & ~pastZ) >> 2;
    return value | std::uint64_t(word.size()) << 56;
}

// The pairs by lower-case key. A load looks a key up for every pair of
// every object: a key of one byte (most of them: x, y, p, s, d) is an index,
// a longer key of up to eight bytes is one number, hashed with its length
// into an open-addressed table and compared as a number, without making a
// string of it; the few longer keys are looked for one by one. The first
// pair given a key keeps it.
class PairMap {
public:
    explicit PairMap(const std::vector<std::pair<std::string, const RecordPair*>>& pairs)
    {
        std::size_t size = 64;
        while (size < 2 * pairs.size())
            size *= 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        for (const auto& [key, pair] : pairs) {
            if (key.size() == 1) {
                const RecordPair*& slot = oneByte_[static_cast<unsigned char>(key[0])];
                if (!slot)
                    slot = pair;
                continue;
            }
            if (key.size() > 8) {
                if (!FindLong(key))
                    long_.emplace_back(key, pair);
                continue;
            }
            Slot& slot = slots_[SlotFor(KeyWord(key), key.size())];
            if (!slot.pair)
                slot = Slot{KeyWord(key), key.size(), pair};
        }
    }

    const RecordPair* Find(std::string_view key) const
    {
        if (key.size() == 1)
            return oneByte_[static_cast<unsigned char>(key[0])];
        if (key.size() > 8)
            return FindLong(key);
        return slots_[SlotFor(KeyWord(key), key.size())].pair;
    }

private:
    struct Slot {
        std::uint64_t word = 0;
        std::size_t size = 0;
        const RecordPair* pair = nullptr;
    };

    // The slot of a key of up to eight bytes, or the empty slot where it
    // would go.
    std::size_t SlotFor(std::uint64_t word, std::size_t size) const
    {
        const std::uint64_t hash = ((word ^ size) * 0x9E3779B97F4A7C15u) >> 32;
        std::size_t i = std::size_t(hash) & mask_;
        while (slots_[i].pair && (slots_[i].word != word || slots_[i].size != size))
            i = (i + 1) & mask_;
        return i;
    }

    [[gnu::noinline]] const RecordPair* FindLong(std::string_view key) const
    {
        for (const auto& [longKey, pair] : long_)
            if (longKey == key)
                return pair;
        return nullptr;
    }

    std::array<const RecordPair*, 256> oneByte_{};
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<std::pair<std::string, const RecordPair*>> long_;
};

// Made once, out of the way of the lookups.
[[gnu::noinline]] PairMap BuildObjectMap()
{
    std::vector<std::pair<std::string, const RecordPair*>> pairs;
    for (const RecordPair& p : kCommon)
        pairs.emplace_back(Lower(p.key), &p);
    for (int type = 0; type < ObjectTypeCount; ++type)
        for (const RecordPair& p : ObjectKind(type).pairs)
            pairs.emplace_back(Lower(p.key), &p);
    return PairMap(pairs);
}

[[gnu::noinline]] PairMap BuildStaveMap()
{
    std::vector<std::pair<std::string, const RecordPair*>> pairs;
    for (auto table : {std::span<const RecordPair>(kStaveLine1), std::span<const RecordPair>(kStaveTracks),
                       std::span<const RecordPair>(kStaveLine2)})
        for (const RecordPair& p : table)
            pairs.emplace_back(Lower(p.key), &p);
    return PairMap(pairs);
}

template <typename T>
T Load(const void* record, std::uint16_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof value);
    return value;
}

template <typename T>
void Store(void* record, std::uint16_t offset, T value)
{
    std::memcpy(static_cast<std::uint8_t*>(record) + offset, &value, sizeof value);
}

std::size_t Capacity(FieldKind kind)
{
    switch (kind) {
    case K::Str10: return 10;
    case K::Str80: return 80;
    case K::Str255: return 255;
    default: return 0;
    }
}

} // namespace

std::span<const RecordPair> CommonObjectPairs() { return kCommon; }

std::span<const RecordPair> StaveLine1Pairs() { return kStaveLine1; }
std::span<const RecordPair> StaveTrackPairs() { return kStaveTracks; }
std::span<const RecordPair> StaveLine2Pairs() { return kStaveLine2; }

const RecordPair* FindObjectPair(std::string_view lowerKey)
{
    static const PairMap map = BuildObjectMap();
    return map.Find(lowerKey);
}

const RecordPair* FindStavePair(std::string_view lowerKey)
{
    static const PairMap map = BuildStaveMap();
    return map.Find(lowerKey);
}

std::int32_t LoadField(const void* record, const RecordPair& pair)
{
    switch (pair.kind) {
    case K::U8: return Load<std::uint8_t>(record, pair.offset);
    case K::S8: return Load<std::int8_t>(record, pair.offset);
    case K::U16: return Load<std::uint16_t>(record, pair.offset);
    case K::S16: return Load<std::int16_t>(record, pair.offset);
    case K::S32: return Load<std::int32_t>(record, pair.offset);
    default: return 0;
    }
}

void StoreField(void* record, const RecordPair& pair, std::int32_t value)
{
    switch (pair.kind) {
    case K::U8:
    case K::S8: Store(record, pair.offset, std::uint8_t(value)); break;
    case K::U16:
    case K::S16: Store(record, pair.offset, std::uint16_t(value)); break;
    case K::S32: Store(record, pair.offset, value); break;
    case K::F32: Store(record, pair.offset, float(value)); break;
    default: break;
    }
}

std::string LoadText(const void* record, const RecordPair& pair)
{
    std::size_t capacity = Capacity(pair.kind);
    if (!capacity)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(record) + pair.offset;
    std::size_t len = std::min<std::size_t>(bytes[0], capacity);
    return std::string(reinterpret_cast<const char*>(bytes + 1), len);
}

bool StoreText(void* record, const RecordPair& pair, std::string_view text)
{
    std::size_t capacity = Capacity(pair.kind);
    if (!capacity)
        return text.empty();
    auto* bytes = static_cast<std::uint8_t*>(record) + pair.offset;
    std::size_t n = std::min(text.size(), capacity);
    bytes[0] = std::uint8_t(n);
    std::memcpy(bytes + 1, text.data(), n);
    std::memset(bytes + 1 + n, 0, capacity - n);
    return n == text.size();
}

void ResetObjectForType(TScoreObject& object, int type)
{
    // A fresh record of each type, made once: a load resets an object for
    // every record it reads.
    static const auto fresh = [] {
        std::array<TScoreObject, ObjectTypeCount> records;
        for (int t = 0; t < ObjectTypeCount; ++t) {
            TScoreObject& record = records[std::size_t(t)];
            std::memset(static_cast<void*>(&record), 0, sizeof record);
            record.typ = std::uint8_t(t);
            for (const RecordPair& p : ObjectKind(t).pairs)
                if (p.def != 0 && p.when != W::ReadOnly && p.form != PairForm::Text)
                    StoreField(&record, p, p.def);
        }
        return records;
    }();
    const std::int16_t x = object.x;
    const std::int32_t y = object.y;
    const std::uint8_t sy = object.sy;
    const std::uint8_t gaset = object.gaset;
    std::memcpy(static_cast<void*>(&object), &fresh[std::size_t(type)], sizeof object);
    object.x = x;
    object.y = y;
    object.sy = sy;
    object.gaset = gaset;
}

const char* const DurationWords[DurationWordCount] = {
    "2", "1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "0",
};

const char* DurationWord(int code)
{
    return code >= 0 && code < DurationWordCount ? DurationWords[code] : DurationWords[durCrotchet];
}

int DurationCodeOf(std::string_view keyword)
{
    // Every note of a file names its duration: a word of up to seven bytes
    // is compared as one number, its length in the last byte.
    static const auto words = [] {
        std::array<std::uint64_t, DurationWordCount> packed;
        for (int i = 0; i < DurationWordCount; ++i)
            packed[std::size_t(i)] = KeyWord(DurationWords[i]) | std::uint64_t(std::strlen(DurationWords[i])) << 56;
        return packed;
    }();
    if (keyword.size() >= 8) {
        for (int i = 0; i < DurationWordCount; ++i)
            if (keyword == DurationWords[i])
                return i;
        return durCrotchet;
    }
    const std::uint64_t word = KeyWord(keyword) | std::uint64_t(keyword.size()) << 56;
    for (int i = 0; i < DurationWordCount; ++i)
        if (words[std::size_t(i)] == word)
            return i;
    return durCrotchet;
}

const char* ClefWord(int kind)
{
    return kind >= 0 && kind < ClefKindCount ? ClefKeywords[kind] : ClefKeywords[ckNone];
}

int ClefKindOf(std::string_view keyword)
{
    std::string upper(keyword);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (int i = 0; i < ClefKindCount; ++i)
        if (upper == ClefKeywords[i])
            return i;
    return ckNone;
}

char AlignmentLetter(int align)
{
    return align >= 0 && align <= 2 ? "LCR"[align] : 'L';
}

int AlignmentOf(std::string_view letter)
{
    if (letter.empty())
        return 0;
    std::size_t at = std::string_view("LCR").find(letter);
    return at == std::string_view::npos ? 0 : int(at);
}

namespace {

// The type keywords, lower-cased and packed (LowerCasePackedWord), in an
// open-addressed table of 64 slots, 0 where none is; the first type of a
// keyword keeps it. The keywords are all shorter than eight bytes.
struct TypeKeyword {
    std::uint64_t word = 0;
    int type = 0;
};
constexpr std::size_t TypeKeywordSlots = 64;
using TypeKeywordTable = std::array<TypeKeyword, TypeKeywordSlots>;

std::size_t TypeKeywordSlot(std::uint64_t word)
{
    return std::size_t((word * 0x9E3779B97F4A7C15u) >> 58);
}

[[gnu::noinline]] TypeKeywordTable BuildTypeKeywordTable()
{
    TypeKeywordTable entries{};
    for (int t = 0; t < ObjectTypeCount; ++t) {
        const std::string_view keyword = ObjectKind(t).keyword;
        if (keyword.empty() || keyword.size() >= 8)
            continue;
        const std::uint64_t word = LowerCasePackedWord(keyword);
        std::size_t i = TypeKeywordSlot(word);
        while (entries[i].word != 0 && entries[i].word != word)
            i = (i + 1) % TypeKeywordSlots;
        if (entries[i].word == 0)
            entries[i] = TypeKeyword{word, t};
    }
    return entries;
}

} // namespace

int ObjectTypeOfKeyword(std::string_view keyword)
{
    // Every object record of a file names its type: the keyword is looked up
    // as one number.
    static const TypeKeywordTable table = BuildTypeKeywordTable();
    if (keyword.empty() || keyword.size() >= 8)
        return -1;
    const std::uint64_t word = LowerCasePackedWord(keyword);
    for (std::size_t i = TypeKeywordSlot(word); table[i].word != 0; i = (i + 1) % TypeKeywordSlots)
        if (table[i].word == word)
            return table[i].type;
    return -1;
}

std::string EscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (static_cast<unsigned char>(c)) {
        case 27: out += "`#"; break;
        case 28: out += "`n"; break;
        case 29: out += "`b"; break;
        case 30: out += "` "; break;
        case 34: out += "`Q"; break;
        case 96: out += "``"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string UnescapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '`' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char marker = text[++i];
        switch (marker) {
        case '#': out += char(27); break;
        case 'n': out += char(28); break;
        case 'b': out += char(29); break;
        case ' ': out += char(30); break;
        case 'Q': out += '"'; break;
        case '`': out += '`'; break;
        default:
            out += c;
            out += marker;
            break;
        }
    }
    return out;
}
