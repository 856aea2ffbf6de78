#pragma once

// Writing the pairs of a record table (files/object_records.h) as the text
// score file holds them: " key 12;", " key=Y;", " key $1F;", ...
//
// A save writes some 200,000 object records, and a record writes few of its
// pairs (a note about six of its 37): most are left out because their field
// holds zero. Everything about a pair that does not depend on the record
// (whether it is written, its form, the field's width, the key with its
// separator) is worked out once, when the table's plan is made, so that a
// record costs a look at each field and the writing of what it holds.

#include "model/record_pairs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TScoreObject;
struct TStave;

// What writing a pair may need beyond its record: the verbose form's pairs,
// and for a text chain's joined text the object's place (its stave and
// index).
struct PairContext {
    bool verbose = false;
    const TStave* stave = nullptr;
    int index = 0;
};

// The decimal digits of a number at `to` (room for 20 characters); the end.
char* PutDecimal(char* to, std::int64_t value);

// A line's text put together in a piece on the stack and appended to the
// line in one copy when the piece fills or the writer is done: growing the
// line for each pair cost more than writing the pairs.
class PairWriter {
public:
    explicit PairWriter(std::string& line) : line_(line) {}
    ~PairWriter() { Flush(); }
    PairWriter(const PairWriter&) = delete;
    PairWriter& operator=(const PairWriter&) = delete;

    static constexpr std::size_t PieceSize = 512;
    // Where up to n (at most PieceSize) more bytes may be written; Advance
    // to the end of what was written.
    char* Room(std::size_t n)
    {
        if (std::size_t(piece_ + PieceSize - to_) < n)
            Flush();
        return to_;
    }
    void Advance(char* to) { to_ = to; }
    void Put(std::string_view text)
    {
        if (text.size() > PieceSize) {
            Line().append(text);
            return;
        }
        char* to = Room(text.size());
        std::memcpy(to, text.data(), text.size());
        to_ = to + text.size();
    }
    // The first `size` bytes of a fixed buffer, copied whole.
    template <std::size_t Padded>
    void PutPadded(const char (&text)[Padded], std::size_t size)
    {
        char* to = Room(Padded);
        std::memcpy(to, text, Padded);
        to_ = to + size;
    }
    void Put(char c) { *Room(1) = c, ++to_; }
    void PutNumber(std::int64_t value);
    // The line itself, the piece appended first, for what is written
    // through strings.
    std::string& Line()
    {
        Flush();
        return line_;
    }

private:
    void Flush()
    {
        line_.append(piece_, std::size_t(to_ - piece_));
        to_ = piece_;
    }

    std::string& line_;
    char piece_[PieceSize];
    char* to_ = piece_;
};

class PairPlan {
public:
    PairPlan() = default;
    // The plan of a table of pairs of records of recordSize bytes; pairs
    // written only in the verbose form are part of it when verbose is set.
    PairPlan(std::span<const RecordPair> pairs, std::size_t recordSize, bool verbose);

    // Appends the pairs the record writes, in the table's order.
    void Append(PairWriter& out, const void* record, const PairContext& context) const;
    void Append(std::string& line, const void* record, const PairContext& context) const
    {
        PairWriter out(line);
        Append(out, record, context);
    }

private:
    enum class Action : std::uint8_t {
        Number,
        Hex,
        Flag,       // Y when the field is not zero
        FlagOne,    // Y when the field is 1
        FlagBits,   // Y when a bit of the mask is set
        Letter,
        Duration,
        Clef,
        Ratio,
        Other,      // texts and reals, written through strings
    };
    struct Step {
        const RecordPair* pair = nullptr;
        bool (*writeIf)(const void* record) = nullptr;
        std::int32_t def = 0;
        std::uint16_t offset = 0;
        Action action = Action::Other;
        FieldKind kind = FieldKind::U8;
        std::uint8_t mask = 0;
        bool unlessDefault = false;
        std::uint8_t prefixSize = 0;
        char prefix[16] = {};   // blank, key, separator; copied whole
    };
    // Eight bytes of the record holding fields of pairs that zero leaves
    // out: the bytes that matter (cover, bit k for byte at + k) and the
    // steps each of them keeps when it is not zero.
    struct ZeroChunk {
        std::uint16_t at = 0;
        std::uint8_t cover = 0;
        std::uint64_t steps[8] = {};
    };

    std::vector<Step> steps_;   // at most 64
    std::vector<ZeroChunk> chunks_;
    std::uint64_t always_ = 0;   // the steps looked at whatever the fields hold
};

// The plans of a save: the pairs every object record starts with, those of
// each object type and those of the stave header.
class SavePlans {
public:
    explicit SavePlans(bool verbose);
    bool Verbose() const { return verbose_; }
    const PairPlan& Common() const { return common_; }
    // The plan of the object's type data, as ObjectKind finds its kind.
    const PairPlan& Kind(const TScoreObject& object) const;
    const PairPlan& StaveLine1() const { return staveLine1_; }
    const PairPlan& StaveTracks() const { return staveTracks_; }
    const PairPlan& StaveLine2() const { return staveLine2_; }
    // " typ=note;": the type pair of an object record.
    struct TypePairText {
        char text[24];
        std::size_t size;
    };
    const TypePairText& TypePair(const TScoreObject& object) const;

private:
    bool verbose_;
    PairPlan common_;
    std::vector<PairPlan> kinds_;
    PairPlan staveLine1_;
    PairPlan staveTracks_;
    PairPlan staveLine2_;
    std::vector<TypePairText> typePairs_;
};

// The plan of one object's type data, for a record written on its own.
PairPlan KindPlan(const TScoreObject& object, bool verbose);
