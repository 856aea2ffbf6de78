#include "files/pair_writer.h"

#include "files/object_records.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/score.h"

#include <algorithm>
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
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "%g", double(v));
            line += ' ';
            line += pair.key;
            line += ' ';
            line += buffer;
            line += ';';
        }
        break;
    }
    case PairForm::JoinedText: {
        // For people reading the file: the whole text of a chain's head.
        const TScoreObject& o = *static_cast<const TScoreObject*>(record);
        if (o.piece.tatt & (1u << tfContinuation))
            break;
        const std::string joined = JoinedObjectTextOf(Stave(context.stave), context.index);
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
        if (LeftOutAtZero(pair) && recordSize >= 4) {
            // The four bytes read lie inside the record, the field among them.
            const std::size_t width = ZeroWidth(pair.kind);
            const std::size_t at = std::min<std::size_t>(pair.offset, recordSize - 4);
            std::uint8_t bits[4] = {};
            for (std::size_t k = 0; k < width && pair.offset - at + k < 4; ++k)
                bits[pair.offset - at + k] = step.action == Action::FlagBits ? step.mask : 0xFF;
            std::memcpy(&step.zeroBits, bits, sizeof bits);
            step.zeroAt = std::uint16_t(at);
        }
        steps_.push_back(step);
    }
}

void PairWriter::Put(std::string_view text)
{
    if (text.size() > PieceSize) {
        Line().append(text);
        return;
    }
    std::memcpy(Room(text.size()), text.data(), text.size());
    to_ += text.size();
}

void PairWriter::PutNumber(std::int64_t value)
{
    char* to = Room(20);
    to_ = std::to_chars(to, to + 20, value).ptr;
}

void PairPlan::Append(PairWriter& out, const void* record, const PairContext& context) const
{
    constexpr std::size_t StepRoom = sizeof(Step::prefix) + ValueRoom;
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    for (const Step& step : steps_) {
        if (step.zeroBits) {
            std::uint32_t word;
            std::memcpy(&word, bytes + step.zeroAt, sizeof word);
            if ((word & step.zeroBits) == 0)
                continue;
        }
        if (step.writeIf && !step.writeIf(record))
            continue;
        if (step.action == Action::Other) {
            AppendOther(out.Line(), *step.pair, record, context);
            continue;
        }
        const std::int32_t v = LoadValue(bytes + step.offset, step.kind);
        bool flag = false;
        switch (step.action) {
        case Action::Number:
        case Action::Hex:
            if (step.unlessDefault && v == step.def)
                continue;
            break;
        case Action::Flag: flag = v != 0; break;
        case Action::FlagOne: flag = v == 1; break;
        case Action::FlagBits: flag = (v & step.mask) != 0; break;
        case Action::Letter:
            if (step.unlessDefault && AlignmentLetter(v) == 'L')
                continue;
            break;
        default: break;
        }
        switch (step.action) {
        case Action::Flag:
        case Action::FlagOne:
        case Action::FlagBits:
            if (step.unlessDefault && flag == (step.def != 0))
                continue;
            break;
        default: break;
        }
        char* to = out.Room(StepRoom);
        std::memcpy(to, step.prefix, sizeof step.prefix);
        to += step.prefixSize;
        switch (step.action) {
        case Action::Number: to = std::to_chars(to, to + ValueRoom, v).ptr; break;
        case Action::Hex:
            *to++ = '$';
            to = PutHexDigits(to, std::uint32_t(v));
            break;
        case Action::Flag:
        case Action::FlagOne:
        case Action::FlagBits: *to++ = flag ? 'Y' : 'N'; break;
        case Action::Letter: *to++ = AlignmentLetter(v); break;
        case Action::Duration: to = PutWord(to, DurationWord(v)); break;
        case Action::Clef: to = PutWord(to, ClefWord(v)); break;
        case Action::Ratio: {
            const std::uint16_t ratio = std::uint16_t(v);
            to = std::to_chars(to, to + 3, ratio & 0xFF).ptr;
            *to++ = '/';
            to = std::to_chars(to, to + 3, ratio >> 8).ptr;
            break;
        }
        case Action::Other: break;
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
        typePairs_.push_back(std::string(" typ=") + kind->keyword + ";");
    }
}

std::string_view SavePlans::TypePair(const TScoreObject& object) const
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
