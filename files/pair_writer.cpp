#include "files/pair_writer.h"

#include "files/object_records.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/score.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

// Whether a pair is left out when its field holds zero: it is written
// unless at its default, the default is zero, and zero means that default in
// its form (a zero flag byte is "N", an empty text is left out, a zero
// alignment is "L").
bool LeftOutAtZero(const RecordPair& pair)
{
    if (pair.when != WriteWhen::UnlessDefault || pair.def != 0 || pair.writeIf)
        return false;
    switch (pair.form) {
    case PairForm::Duration:
    case PairForm::Clef:
    case PairForm::Ratio:
    case PairForm::JoinedText: return false;
    default: return true;
    }
}

// The bytes of the field that tell zero: its width, or a text's length byte.
std::size_t ZeroWidth(FieldKind kind)
{
    switch (kind) {
    case FieldKind::U16:
    case FieldKind::S16: return 2;
    case FieldKind::S32:
    case FieldKind::F32: return 4;
    default: return 1;
    }
}

std::int32_t LoadValue(const std::uint8_t* at, FieldKind kind)
{
    switch (kind) {
    case FieldKind::U8: return at[0];
    case FieldKind::S8: return std::int8_t(at[0]);
    case FieldKind::U16: {
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case FieldKind::S16: {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case FieldKind::S32: {
        std::int32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    default: return 0;
    }
}

// The most a pair written in place adds beyond its prefix: an 11-character
// number ("-2147483648"), a keyword ("PERC1"), "$FFFFFFFF", "255/255", and
// the semicolon.
constexpr std::size_t ValueRoom = 12;

void PutText(std::string& line, std::string_view key, std::string_view escaped)
{
    line += ' ';
    line += key;
    line += " \"";
    line += escaped;
    line += "\";";
}

// The forms written through strings: texts and reals.
void AppendOther(std::string& line, const RecordPair& pair, const void* record, const PairContext& context)
{
    switch (pair.form) {
    case PairForm::Text: {
        const std::string escaped = EscapeText(LoadText(record, pair));
        if (!escaped.empty())
            PutText(line, pair.key, escaped);
        break;
    }
    case PairForm::Real: {
        float v;
        std::memcpy(&v, static_cast<const std::uint8_t*>(record) + pair.offset, sizeof v);
        const bool unlessDefault = pair.when == WriteWhen::UnlessDefault || pair.when == WriteWhen::VerboseOnly;
        if (!(unlessDefault && v == 0)) {
            // "%g" as the C locale writes it, whatever the user's.
            char buffer[40];
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, double(v), std::chars_format::general, 6);
            line += ' ';
            line += pair.key;
            line += ' ';
            line.append(buffer, written.ec == std::errc() ? written.ptr : buffer);
            line += ';';
        }
        break;
    }
    case PairForm::JoinedText: {
        // For people reading the file: the whole text of a chain's head.
        const TScoreObject& o = *static_cast<const TScoreObject*>(record);
        if (o.piece.tatt & (1u << tfContinuation))
            break;
        const std::string joined = JoinedObjectTextOf(*context.stave, context.index);
        if (joined != o.piece.text.view() && joined.size() <= 29) {
            const std::string escaped = EscapeText(joined);
            if (!escaped.empty())
                PutText(line, pair.key, escaped);
        }
        break;
    }
    default: break;
    }
}

// The decimal digits of the numbers below 100, two characters each.
struct DecimalPairs {
    char text[100][2];
};

constexpr DecimalPairs MakeDecimalPairs()
{
    DecimalPairs pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs.text[n][0] = char('0' + n / 10);
        pairs.text[n][1] = char('0' + n % 10);
    }
    return pairs;
}

constexpr DecimalPairs Decimals = MakeDecimalPairs();

} // namespace

// Most numbers of a record are positions and links below 10,000: written
// two digits at a time without measuring them first.
char* PutDecimal(char* to, std::int64_t value)
{
    if (value < 0 || value >= 10000)
        return std::to_chars(to, to + 20, value).ptr;
    const auto n = unsigned(value);
    if (n < 10) {
        *to = char('0' + n);
        return to + 1;
    }
    if (n < 100) {
        std::memcpy(to, Decimals.text[n], 2);
        return to + 2;
    }
    if (n < 1000) {
        *to = char('0' + n / 100);
        std::memcpy(to + 1, Decimals.text[n % 100], 2);
        return to + 3;
    }
    std::memcpy(to, Decimals.text[n / 100], 2);
    std::memcpy(to + 2, Decimals.text[n % 100], 2);
    return to + 4;
}

namespace {

char* PutWord(char* to, const char* word)
{
    while (*word)
        *to++ = *word++;
    return to;
}

char* PutHexDigits(char* to, std::uint32_t value)
{
    char digits[8];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[value & 15];
        value >>= 4;
    } while (value);
    while (n)
        *to++ = digits[--n];
    return to;
}

} // namespace

PairPlan::PairPlan(std::span<const RecordPair> pairs, std::size_t recordSize, bool verbose)
{
    steps_.reserve(pairs.size());
    for (const RecordPair& pair : pairs) {
        if (pair.when == WriteWhen::ReadOnly || (pair.when == WriteWhen::VerboseOnly && !verbose))
            continue;
        Step step;
        step.pair = &pair;
        step.writeIf = pair.writeIf;
        step.def = pair.def;
        step.offset = pair.offset;
        step.kind = pair.kind;
        step.mask = pair.mask;
        step.unlessDefault = pair.when == WriteWhen::UnlessDefault || pair.when == WriteWhen::VerboseOnly;
        char separator = ' ';
        switch (pair.form) {
        case PairForm::Number: step.action = Action::Number; break;
        case PairForm::Hex: step.action = Action::Hex; break;
        case PairForm::Flag: step.action = Action::Flag; separator = '='; break;
        case PairForm::FlagOne: step.action = Action::FlagOne; separator = '='; break;
        case PairForm::FlagBit: step.action = Action::FlagBits; separator = '='; break;
        case PairForm::GlobalBit:
            step.action = Action::FlagBits;
            step.mask = 1;
            separator = '=';
            break;
        case PairForm::Letter: step.action = Action::Letter; separator = '='; break;
        case PairForm::Duration: step.action = Action::Duration; break;
        case PairForm::Clef: step.action = Action::Clef; break;
        case PairForm::Ratio: step.action = Action::Ratio; break;
        default: step.action = Action::Other; break;
        }
        const std::size_t keySize = std::strlen(pair.key);
        if (keySize + 2 > sizeof step.prefix)
            throw std::logic_error(std::string("key too long for a pair plan: ") + pair.key);
        step.prefix[0] = ' ';
        std::memcpy(step.prefix + 1, pair.key, keySize);
        step.prefix[keySize + 1] = separator;
        step.prefixSize = std::uint8_t(keySize + 2);
        if (steps_.size() == 64)
            throw std::logic_error("more pairs in a table than a pair plan holds");
        const std::uint64_t bit = std::uint64_t(1) << steps_.size();
        if (LeftOutAtZero(pair) && recordSize >= 8) {
            // Kept by any byte of its field that is not zero.
            for (std::size_t b = pair.offset; b < pair.offset + ZeroWidth(pair.kind); ++b) {
                const std::size_t at = std::min<std::size_t>(b / 8 * 8, recordSize - 8);
                auto chunk = std::find_if(chunks_.begin(), chunks_.end(),
                                          [at](const ZeroChunk& c) { return c.at == at; });
                if (chunk == chunks_.end())
                    chunk = chunks_.insert(chunks_.end(), ZeroChunk{std::uint16_t(at), 0, {}});
                chunk->cover = std::uint8_t(chunk->cover | 1u << (b - at));
                chunk->steps[b - at] |= bit;
            }
        } else {
            always_ |= bit;
        }
        steps_.push_back(step);
    }
}

void PairWriter::PutNumber(std::int64_t value)
{
    to_ = PutDecimal(Room(20), value);
}

namespace {

// Bit k set when byte k of the eight bytes at `at` is not zero.
unsigned NonZeroBytes(const std::uint8_t* at)
{
    std::uint64_t w;
    std::memcpy(&w, at, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    // The high bit of each byte that is not zero, moved to the byte's low
    // bit, and the eight gathered into the top byte by one multiplication.
    const std::uint64_t high = (((w & low7) + low7) | w) & ~low7;
    return unsigned(((high >> 7) * 0x0102040810204080ull) >> 56);
}

} // namespace

void PairPlan::Append(PairWriter& out, const void* record, const PairContext& context) const
{
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    // The steps whose fields hold something, found eight bytes at a time.
    std::uint64_t live = always_;
    for (const ZeroChunk& chunk : chunks_) {
        for (unsigned set = NonZeroBytes(bytes + chunk.at) & chunk.cover; set != 0; set &= set - 1)
            live |= chunk.steps[std::countr_zero(set)];
    }
    // The key and its separator, copied whole into room for the value.
    auto start = [&out](const Step& step) {
        char* to = out.Room(sizeof step.prefix + ValueRoom);
        std::memcpy(to, step.prefix, sizeof step.prefix);
        return to + step.prefixSize;
    };
    for (; live != 0; live &= live - 1) {
        const Step& step = steps_[std::size_t(std::countr_zero(live))];
        if (step.writeIf && !step.writeIf(record))
            continue;
        if (step.action == Action::Other) {
            AppendOther(out.Line(), *step.pair, record, context);
            continue;
        }
        const std::int32_t v = LoadValue(bytes + step.offset, step.kind);
        char* to = nullptr;
        bool flag = false;
        switch (step.action) {
        case Action::Number:
            if (step.unlessDefault && v == step.def)
                continue;
            to = PutDecimal(start(step), v);
            break;
        case Action::Hex:
            if (step.unlessDefault && v == step.def)
                continue;
            to = start(step);
            *to++ = '$';
            to = PutHexDigits(to, std::uint32_t(v));
            break;
        case Action::Flag:
        case Action::FlagOne:
        case Action::FlagBits:
            flag = step.action == Action::Flag ? v != 0 : step.action == Action::FlagOne ? v == 1 : (v & step.mask) != 0;
            if (step.unlessDefault && flag == (step.def != 0))
                continue;
            to = start(step);
            *to++ = flag ? 'Y' : 'N';
            break;
        case Action::Letter:
            if (step.unlessDefault && AlignmentLetter(v) == 'L')
                continue;
            to = start(step);
            *to++ = AlignmentLetter(v);
            break;
        case Action::Duration: to = PutWord(start(step), DurationWord(v)); break;
        case Action::Clef: to = PutWord(start(step), ClefWord(v)); break;
        case Action::Ratio:
            to = PutDecimal(start(step), v & 0xFF);
            *to++ = '/';
            to = PutDecimal(to, (v >> 8) & 0xFF);
            break;
        case Action::Other: continue;
        }
        *to++ = ';';
        out.Advance(to);
    }
}

SavePlans::SavePlans(bool verbose)
    : verbose_(verbose),
      common_(CommonObjectPairs(), sizeof(TScoreObject), verbose),
      staveLine1_(StaveLine1Pairs(), sizeof(TStave), verbose),
      staveTracks_(StaveTrackPairs(), sizeof(TStave), verbose),
      staveLine2_(StaveLine2Pairs(), sizeof(TStave), verbose)
{
    kinds_.reserve(ObjectKindTable.size());
    typePairs_.reserve(ObjectKindTable.size());
    for (const TObjectKind* kind : ObjectKindTable) {
        kinds_.emplace_back(kind->pairs, sizeof(TScoreObject), verbose);
        const std::string pair = std::string(" typ=") + kind->keyword + ";";
        TypePairText text{};
        if (pair.size() > sizeof text.text)
            throw std::logic_error("type keyword too long: " + pair);
        std::memcpy(text.text, pair.data(), pair.size());
        text.size = pair.size();
        typePairs_.push_back(text);
    }
}

const SavePlans::TypePairText& SavePlans::TypePair(const TScoreObject& object) const
{
    // A type beyond the table is written as a clef, as the reader takes it.
    return typePairs_[object.typ < ObjectTypeCount ? std::size_t(object.typ) : std::size_t(otClef)];
}

const PairPlan& SavePlans::Kind(const TScoreObject& object) const
{
    return kinds_[object.typ < ObjectTypeCount ? std::size_t(object.typ) : std::size_t(otNothing)];
}

PairPlan KindPlan(const TScoreObject& object, bool verbose)
{
    return PairPlan(ObjectKind(object.typ).pairs, sizeof(TScoreObject), verbose);
}
