// The recognition output reader: recursive descent over blank-separated
// tokens, one routine per section. Each list is "{ nof N" followed by N
// entries and "}"; an entry is keyword/value pairs up to its "}". The
// grammar is fixed, so the depth of the descent is too; what the file
// controls are the counts, which are checked against the tables before any
// row is stored, and the end of the text, which inside a section refuses
// the whole reading.
#include "interchange/recognition_output.h"

#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <type_traits>
#include <utility>

// Empties every table and the version, so that one output can serve several readings and a refused
// one leaves no rows behind.
void RecognitionOutput::Clear()
{
    pages.clear();
    systems.clear();
    staves.clear();
    slurs.clear();
    dynamics.clear();
    bars.clear();
    lyricLines.clear();
    clefs.clear();
    keySigs.clear();
    chords.clear();
    notes.clear();
    lyricElements.clear();
    texts.clear();
    version = 0;
    stavesToDelete.clear();
}

std::string MroCountText(MroCount which, int count)
{
    // Widened before the sign change, since the lowest int has no positive counterpart in its own
    // type.
    std::string digits = std::to_string(count < 0 ? -static_cast<long long>(count) : count);
    // Commas go in from the right so that earlier positions stay valid: 1234567 gets one at index
    // 4, then one at index 1, making 1,234,567. The minus sign is added afterwards and so never
    // counts as a digit. Time signature counts stay ungrouped.
    if (which != MroCount::TimeSigs)
        for (int at = int(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(std::size_t(at), ",");
    return count < 0 ? "-" + digits : digits;
}

namespace {

// The text ended inside a section, or a count does not fit its table.
struct DamagedOutput {};

// Characters past this limit are dropped before the line is split, so a token that crosses it is
// cut and any after it are not seen.
constexpr std::size_t LineLimit = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Tokens of the text, line by line. A line keeps at most 255 characters;
// lines that hold nothing but blanks and control characters are passed
// over.
class TokenSource {
public:
    // Only a view is kept, so the text must outlive the source.
    explicit TokenSource(std::string_view text) : text_(text) {}

    // The next token, lower-cased when asked. There is always one more
    // token in a sound file: the end of the text refuses the reading.
    std::string Next(bool lower)
    {
        for (;;) {
            while (at_ < line_.size() && IsBlank(line_[at_]))
                ++at_;
            if (at_ < line_.size())
                break;
            // Loops that wait for a word or a closing brace have no end test of their own; this
            // throw is what stops them when the text runs out.
            if (!NextLine())
                throw DamagedOutput{};
        }
        std::string token;
        // Inside quotes blanks are kept and a doubled quote stands for one, so "say ""hi""" yields
        // say "hi". A missing closing quote ends the token at the end of the line, and an empty
        // pair gives an empty token.
        if (line_[at_] == '"') {
            ++at_;
            while (at_ < line_.size()) {
                const char c = line_[at_++];
                if (c != '"') {
                    token += c;
                } else if (at_ < line_.size() && line_[at_] == '"') {
                    token += '"';
                    ++at_;
                } else {
                    break;
                }
            }
        } else {
            // A quote in the middle of a bare word is an ordinary character; just a blank or the
            // line's end stops it.
            const std::size_t start = at_;
            while (at_ < line_.size() && !IsBlank(line_[at_]))
                ++at_;
            token.assign(line_.substr(start, at_ - start));
        }
        // Changes the letters A to Z and nothing else, so the result does not depend on the locale
        // and other bytes pass through unharmed.
        if (lower)
            std::transform(token.begin(), token.end(), token.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        return token;
    }

private:
    bool NextLine()
    {
        while (pos_ < text_.size()) {
            const platform::TextLineSpan span = platform::NextTextLine(text_, pos_);
            std::string_view line = text_.substr(pos_, span.end - pos_).substr(0, LineLimit);
            // Moved on before the line is judged, so that a blank line is passed over and not met
            // again.
            pos_ = span.next;
            // The cast matters where char is signed: bytes above 127 would otherwise be negative
            // and a line made of them would count as blank.
            if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; })) {
                line_ = line;
                at_ = 0;
                return true;
            }
        }
        return false;
    }

    std::string_view text_;
    // Start of the next line to fetch; at_ below is the place within the current line.
    std::size_t pos_ = 0;
    std::string_view line_;
    std::size_t at_ = 0;
};

// The whole token must be a number: 12 and +12 both give 12, while 12a, an empty token or a value
// beyond 32 bits gives MroNoNumber. Bad numbers are thus stored and do not stop the reading.
std::int32_t NumberOf(std::string_view token)
{
    // from_chars takes a minus sign but no plus, so the plus is removed first.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || error != std::errc() || end != token.data() + token.size())
        return MroNoNumber;
    return value;
}

// Two numbers with the separator between them; both MroNoNumber when
// either is not a number.
void SplitPair(std::string_view token, char separator, std::int32_t& first, std::int32_t& second)
{
    // Splits at the first separator. In 3/4/5 the second part is 4/5, which is no number, so the
    // whole pair is refused.
    const std::size_t at = token.find(separator);
    // Both are set before any early return, so a caller never keeps one half of a bad pair.
    first = second = MroNoNumber;
    if (at == std::string_view::npos)
        return;
    const std::int32_t a = NumberOf(token.substr(0, at));
    const std::int32_t b = NumberOf(token.substr(at + 1));
    if (a == MroNoNumber || b == MroNoNumber)
        return;
    first = a;
    second = b;
}

// The code is the word's place in its list, so reordering a list changes what is stored. The match
// is exact, and callers pass words already lower-cased.
template <std::size_t N>
std::uint8_t WordCode(const std::string& word, const char* const (&words)[N])
{
    for (std::size_t k = 0; k < N; ++k)
        if (word == words[k])
            return std::uint8_t(k);
    return MroUnknownWord;
}

// The order is the code that AddBuiltClef compares with its clef shapes.
const char* const ClefWords[] = {"treble", "bass", "alto", "trebleup8", "trebledown8"};
// The rests from breverest on must stay together and in order of length, since DurationOf
// subtracts the first rest's code to get a duration.
const char* const NoteWords[] = {"breve",        "sbreve",       "minim",       "solid",         "grace",
                                 "minimgrace",   "breverest",    "sbreverest",  "minimrest",     "crotchetrest",
                                 "quaverrest",   "squaverrest",  "dsquaverrest", "hdsquaverrest", "multibarrest"};
// AddBuiltAccidental uses these places as indexes into its offsets and sign types.
const char* const AccidentalWords[] = {"none",       "sharp",      "flat",         "natural",
                                       "doublesharp", "doubleflat", "naturalsharp", "naturalflat"};
// The first two are hairpins, which have two ends; the others are marks placed at a single point.
// Their order also serves the glyph table in AddBuiltDynamic.
const char* const DynamicWords[] = {"hairpincresc", "hairpindim", "dyn_pppp", "dyn_ppp", "dyn_pp",
                                    "dyn_p",        "dyn_mp",     "dyn_mf",   "dyn_f",   "dyn_ff",
                                    "dyn_fff",      "dyn_ffff",   "dyn_fp",   "dyn_sf",  "dyn_fz",
                                    "dyn_sfz",      "dyn_sffz",   "dyn_sfp",  "dyn_sfpp"};

// The first letter alone decides, so "double" and "d" both give 1. An empty word is tested before
// its front is read.
std::uint8_t BarlineCode(const std::string& word)
{
    static constexpr std::string_view letters = "sdlrbt";
    const std::size_t at = word.empty() ? std::string_view::npos : letters.find(word.front());
    return at == std::string_view::npos ? MroUnknownWord : std::uint8_t(at);
}

// Descends through the nested sections, with a Key method for each kind of entry. List appends a
// row to its table and passes the row's number down, and the Key method takes the value that
// belongs to a key it knows. Everything lands in out_; the reader itself keeps little more than
// its place in the text.
class Reader {
public:
    Reader(std::string_view text, RecognitionOutput& out, RecognitionReadWatcher* watcher)
        : tokens_(text), out_(out), watcher_(watcher)
    {
    }

    void ReadFile()
    {
        // Whatever stands before the header is skipped word by word. A text without one runs to
        // its end and is refused.
        while (Word() != "fileheader") {
        }
        Expect();
        // The version is taken only when it comes first in the header; otherwise it stays at the 0
        // that Clear gave it, and lyrics then get the fixed height in AddRecognisedObjects.
        if (Word() == "version")
            out_.version = Integer();
        while (Word() != "score") {
        }
        ReadScore();
    }

private:
    // ---- tokens and values

    std::string Word() { return tokens_.Next(true); }
    // Keeps upper and lower case, for values that are text and not keywords.
    std::string Raw() { return tokens_.Next(false); }
    // A structural token: whatever comes is taken for the one expected.
    void Expect() { tokens_.Next(false); }
    std::int32_t Integer() { return NumberOf(tokens_.Next(false)); }
    bool Boolean()
    {
        // The first letter decides, so true, T and t all count as true and anything else as false.
        const std::string token = tokens_.Next(false);
        return !token.empty() && (token.front() == 't' || token.front() == 'T');
    }
    void Fraction(std::int32_t& first, std::int32_t& second) { SplitPair(tokens_.Next(false), '/', first, second); }
    // The file gives the vertical value first: 120,45 means y = 120 and x = 45. The swapped
    // arguments are deliberate, and callers still pass x before y.
    void Point(std::int32_t& x, std::int32_t& y) { SplitPair(tokens_.Next(false), ',', y, x); }

    void Show(MroCount which, int count)
    {
        // The watcher is optional.
        if (watcher_)
            watcher_->CountChanged(which, count);
    }

    // ---- lists

    // The list head "{ nof N": the count, which must fit the table and the
    // parent's count field (fieldLimit); first is the first child's number.
    template <typename Table>
    int ListHead(const Table& table, int fieldLimit, std::int32_t& first)
    {
        // Takes the opening brace and the nof word without looking at them.
        Expect();
        Expect();
        const std::int32_t count = Integer();
        // Subtracting from the capacity avoids a sum that could overflow. With room for 100 rows
        // and 90 in use, a count of 11 is refused before any of its rows is stored.
        if (count < 0 || count > fieldLimit || count > Table::capacity - table.count())
            throw DamagedOutput{};
        // Set even when the list is empty, so it means something only together with the count.
        first = table.count() + 1;
        return count;
    }

    // A list whose entries open with the given tokens (0, 1 or 2 of them)
    // and whose keys readKey reads into the new row; false from readKey
    // leaves the key unknown.
    template <typename Row, int Capacity, typename Count, typename ReadKey>
    void List(MroTable<Row, Capacity>& table, Count& countField, std::int32_t& firstField, int openingTokens,
              std::type_identity_t<std::int32_t Row::*> parentField, int parent, ReadKey readKey)
    {
        using Table = MroTable<Row, Capacity>;
        static_assert(sizeof(Count) == 1 || sizeof(Count) == 4);
        // A one-byte count field holds at most 255 whatever the table's capacity, so the cast
        // below never loses anything.
        const int limit = sizeof(Count) == 1 ? 255 : Table::capacity;
        // countField and firstField usually lie in a parent row. They stay valid while children
        // are added because the children go to a different table and the parent's own table does
        // not grow meanwhile.
        const int count = ListHead(table, limit, firstField);
        countField = Count(count);
        for (int k = 0; k < count; ++k) {
            for (int t = 0; t < openingTokens; ++t)
                Expect();
            // The row exists before its keys are read, so keys may come in any order and missing
            // ones keep the row's defaults.
            table.rows.emplace_back();
            const int n = table.count();
            // The back reference lets a builder climb from an item to its bar and stave. Systems
            // pass no field, as they do not record their page.
            if (parentField)
                table[n].*parentField = parent;
            BeginEntry(table, n);
            // A key that nobody knows is simply passed over, and the tokens of its value are then
            // tried as keys in their turn.
            for (std::string key = Word(); key != "}"; key = Word())
                readKey(n, key);
            EndEntry(table, n);
        }
        Expect();
    }

    // What an entry does as it begins and ends, by its table.
    template <typename Row, int Capacity>
    void BeginEntry(MroTable<Row, Capacity>& table, int n)
    {
        // Progress is reported as an entry begins, so the count shown already includes it. Texts
        // and lyric elements share one count, each adding the other table's size; row types not
        // named here report nothing.
        if constexpr (std::is_same_v<Row, MroSystem>)
            Show(MroCount::Systems, n);
        else if constexpr (std::is_same_v<Row, MroStave>)
            Show(MroCount::Staves, n);
        else if constexpr (std::is_same_v<Row, MroBar>)
            Show(MroCount::Bars, n);
        else if constexpr (std::is_same_v<Row, MroClef>)
            Show(MroCount::Clefs, n);
        else if constexpr (std::is_same_v<Row, MroKeySig>)
            Show(MroCount::KeySigs, n);
        else if constexpr (std::is_same_v<Row, MroNote>)
            Show(MroCount::Notes, n);
        else if constexpr (std::is_same_v<Row, MroSlur>)
            Show(MroCount::Slurs, n);
        else if constexpr (std::is_same_v<Row, MroText>)
            Show(MroCount::Words, n + out_.lyricElements.count());
        else if constexpr (std::is_same_v<Row, MroLyricElement>)
            Show(MroCount::Words, n + out_.texts.count());
        else if constexpr (std::is_same_v<Row, MroChord>)
            table[n].stemSlash = false;
    }

    // Done after all keys of the chord, because the node count may follow other beam keys. A beam
    // with one node is undone here, and AddBuiltNote then takes the duration from the chord's
    // flags.
    template <typename Row, int Capacity>
    void EndEntry(MroTable<Row, Capacity>& table, int n)
    {
        // A chord is beamed only when its beam has more than one node.
        if constexpr (std::is_same_v<Row, MroChord>)
            table[n].beamed = table[n].beamNodes > 1;
    }

    // The keys of a group inside an entry, up to its "}".
    template <typename ReadKey>
    void Group(ReadKey readKey)
    {
        // Unlike a list, a group has no count and adds no row: its keys fill fields of the entry
        // that holds it.
        for (std::string key = Word(); key != "}"; key = Word())
            readKey(key);
    }

    // ---- sections

    void ReadScore()
    {
        Expect();
        for (std::string key = Word(); key != "}"; key = Word()) {
            // The title is not stored but must be consumed here, or a title such as "pages" would
            // be taken for a key. The spacing value is read and dropped likewise.
            if (key == "title$")
                Raw();
            else if (key == "unitsperstavespacing")
                Integer();
            else if (key == "pages")
                ReadPages();
        }
    }

    void ReadPages()
    {
        Expect();
        Expect();
        std::int32_t count = Integer();
        if (count < 0)
            throw DamagedOutput{};
        // One page is kept; the watcher hears of the others, and the rows of all tables belong to
        // that page.
        if (count > 1) {
            count = 1;
            if (watcher_)
                watcher_->Warning(MroMorePagesText);
        }
        for (int k = 0; k < count; ++k) {
            Expect();
            Expect();
            out_.pages.rows.emplace_back();
            const int n = out_.pages.count();
            for (std::string key = Word(); key != "}"; key = Word())
                PageKey(n, key);
        }
        Expect();

        // Worked out after the page is complete, since the invented flag may stand anywhere in a
        // stave's entry.
        out_.stavesToDelete.clear();
        int kept = 0;
        for (int s = 1; s <= out_.staves.count(); ++s) {
            if (!out_.staves[s].invented)
                ++kept;
            else if (s <= 255)
                out_.stavesToDelete.set(std::size_t(s));
        }
        // Replaces the running count shown while reading: 12 staves of which 2 are invented end as
        // 10.
        Show(MroCount::Staves, kept);
    }

    // Keys not listed here are ignored, as in the other Key methods.
    void PageKey(int n, const std::string& key)
    {
        MroPage& page = out_.pages[n];
        if (key == "width")
            page.width = Integer();
        else if (key == "height")
            page.height = Integer();
        else if (key == "origwidth")
            page.origwidth = Integer();
        else if (key == "origheight")
            page.origheight = Integer();
        else if (key == "spacing")
            page.spacing = Integer();
        else if (key == "imagefpath$")
            page.imagepath = Raw();
        else if (key == "systems")
            List(out_.systems, page.systemCount, page.firstSystem, 2, nullptr, 0,
                 [this](int s, const std::string& k) { SystemKey(s, k); });
    }

    // Staves and slurs hang from the system side by side. A slur entry has no opening tokens and
    // its keys begin at once, while a stave entry has two.
    void SystemKey(int n, const std::string& key)
    {
        if (key == "top")
            out_.systems[n].top = Integer();
        else if (key == "left")
            out_.systems[n].left = Integer();
        else if (key == "width")
            out_.systems[n].width = Integer();
        else if (key == "height")
            out_.systems[n].height = Integer();
        else if (key == "staves")
            List(out_.staves, out_.systems[n].staveCount, out_.systems[n].firstStave, 2, &MroStave::system, n,
                 [this](int s, const std::string& k) { StaveKey(s, k); });
        else if (key == "slurs")
            List(out_.slurs, out_.systems[n].slurCount, out_.systems[n].firstSlur, 0, &MroSlur::system, n,
                 [this](int s, const std::string& k) { SlurKey(s, k); });
    }

    // The points are relative to the system's corner, which AddRecognisedObjects adds back through
    // the slur's system number. The radius keeps its sign, which later chooses the side of the
    // bulge.
    void SlurKey(int n, const std::string& key)
    {
        MroSlur& slur = out_.slurs[n];
        if (key == "leftpt")
            Point(slur.leftX, slur.leftY);
        else if (key == "rightpt")
            Point(slur.rightX, slur.rightY);
        else if (key == "radius")
            slur.radius = Integer();
    }

    // The row is looked up by number for each key, and the lists below fill count and first fields
    // within it. Dynamics open with one token where bars, lyric lines and texts have two.
    void StaveKey(int n, const std::string& key)
    {
        if (key == "top")
            out_.staves[n].top = Integer();
        else if (key == "left")
            out_.staves[n].left = Integer();
        else if (key == "width")
            out_.staves[n].width = Integer();
        else if (key == "size")
            out_.staves[n].size = Integer();
        else if (key == "invented")
            out_.staves[n].invented = Boolean();
        else if (key == "joinedtobelow")
            out_.staves[n].joinedToBelow = Boolean();
        else if (key == "bars")
            List(out_.bars, out_.staves[n].barCount, out_.staves[n].firstBar, 2, &MroBar::stave, n,
                 [this](int b, const std::string& k) { BarKey(b, k); });
        else if (key == "lyriclines")
            List(out_.lyricLines, out_.staves[n].lyricLineCount, out_.staves[n].firstLyricLine, 2, &MroLyricLine::stave, n,
                 [this](int l, const std::string& k) { LyricLineKey(l, k); });
        else if (key == "texts")
            List(out_.texts, out_.staves[n].textCount, out_.staves[n].firstText, 2, &MroText::stave, n,
                 [this](int t, const std::string& k) { TextKey(t, k); });
        else if (key == "dynamics")
            List(out_.dynamics, out_.staves[n].dynamicCount, out_.staves[n].firstDynamic, 1, &MroDynamic::stave, n,
                 [this](int d, const std::string& k) { DynamicKey(d, k); });
    }

    void DynamicKey(int n, const std::string& key)
    {
        // Single marks use c, hairpins use c0 and c1 as their ends, and r is the vertical place of
        // both. All are stored as they come, and the type decides later which ones count.
        MroDynamic& dynamic = out_.dynamics[n];
        if (key == "type")
            dynamic.kind = WordCode(Word(), DynamicWords);
        else if (key == "c")
            dynamic.c = Integer();
        else if (key == "c0")
            dynamic.c0 = Integer();
        else if (key == "c1")
            dynamic.c1 = Integer();
        else if (key == "r")
            dynamic.r = Integer();
    }

    // The style is cut to a byte, so it is never negative and style % 4 in AddBuiltText stays a
    // valid index. The text is cut to MroTextLength.
    void TextKey(int n, const std::string& key)
    {
        MroText& text = out_.texts[n];
        if (key == "abot")
            text.abot = Integer();
        else if (key == "c0")
            text.c0 = Integer();
        else if (key == "height")
            text.height = Integer();
        else if (key == "style")
            text.style = std::uint8_t(Integer());
        else if (key == "type")
            text.type = Integer();
        else if (key == "text$")
            text.text = Raw().substr(0, MroTextLength);
    }

    // Height and bottom edge belong to the line and are shared by its elements, which carry just
    // their horizontal places.
    void LyricLineKey(int n, const std::string& key)
    {
        if (key == "abot")
            out_.lyricLines[n].abot = Integer();
        else if (key == "height")
            out_.lyricLines[n].height = Integer();
        else if (key == "elements")
            List(out_.lyricElements, out_.lyricLines[n].elementCount, out_.lyricLines[n].firstElement, 2, &MroLyricElement::lyricLine, n,
                 [this](int e, const std::string& k) { LyricElementKey(e, k); });
    }

    void LyricElementKey(int n, const std::string& key)
    {
        // An extender is stored like a syllable and only its flag tells them apart;
        // AddRecognisedObjects leaves such elements out when it adds the words.
        MroLyricElement& element = out_.lyricElements[n];
        if (key == "extender")
            element.extender = Boolean();
        else if (key == "c0")
            element.c0 = Integer();
        else if (key == "c1")
            element.c1 = Integer();
        else if (key == "text$")
            element.text = Raw().substr(0, MroLyricTextLength);
        else if (key == "midc")
            element.midc = Integer();
        else if (key == "bar")
            element.bar = Integer();
        else if (key == "symbol")
            element.symbol = Integer();
    }

    void BarKey(int n, const std::string& key)
    {
        if (key == "bartime") {
            Fraction(out_.bars[n].timeNumerator, out_.bars[n].timeDenominator);
        } else if (key == "clefs") {
            List(out_.clefs, out_.bars[n].clefCount, out_.bars[n].firstClef, 2, &MroClef::bar, n,
                 [this](int c, const std::string& k) { ClefKey(c, k); });
        } else if (key == "keysigs") {
            List(out_.keySigs, out_.bars[n].keySigCount, out_.bars[n].firstKeySig, 2, &MroKeySig::bar, n,
                 [this](int c, const std::string& k) { KeySigKey(c, k); });
        } else if (key == "timesig") {
            // The presence of the section is what counts, even if it turns out to be empty.
            out_.bars[n].hasTimeSig = true;
            // Time signatures live in the bar rows and have no table whose size could be shown,
            // hence the separate counter.
            Show(MroCount::TimeSigs, ++timeSigs_);
            Group([this, n](const std::string& k) { TimeSigKey(n, k); });
        } else if (key == "chords") {
            List(out_.chords, out_.bars[n].chordCount, out_.bars[n].firstChord, 2, &MroChord::bar, n,
                 [this](int c, const std::string& k) { ChordKey(c, k); });
        } else if (key == "barline") {
            // Holds the bar's own number, which is at least 1, so any nonzero value means that a
            // bar line was given.
            out_.bars[n].barlinePresent = n;
            Group([this, n](const std::string& k) { BarlineKey(n, k); });
        }
    }

    void ClefKey(int n, const std::string& key)
    {
        MroClef& clef = out_.clefs[n];
        // An unknown shape becomes MroUnknownWord and the reading goes on; what to do with such a
        // clef is left to the builder.
        if (key == "shape")
            clef.shape = WordCode(Word(), ClefWords);
        else if (key == "centre")
            Point(clef.centreX, clef.centreY);
        else if (key == "pitchposn")
            clef.pitchPosition = Integer();
    }

    void KeySigKey(int n, const std::string& key)
    {
        // Stored without a range check; AddBuiltKeySig holds it to -7..7.
        if (key == "key")
            out_.keySigs[n].key = Integer();
        else if (key == "centre")
            Point(out_.keySigs[n].centreX, out_.keySigs[n].centreY);
    }

    // The number n is the bar's, not that of a time signature, so a second section in the same bar
    // would write over the first.
    void TimeSigKey(int n, const std::string& key)
    {
        MroBar& bar = out_.bars[n];
        if (key == "showasalpha")
            bar.showAsAlpha = Boolean();
        else if (key == "top")
            bar.top = Integer();
        else if (key == "bottom")
            bar.bottom = Integer();
        else if (key == "centre")
            Point(bar.centreX, bar.centreY);
        else if (key == "timeslice")
            Fraction(bar.sliceNumerator, bar.sliceDenominator);
    }

    void BarlineKey(int n, const std::string& key)
    {
        // Both edges of the line are kept; AddBuiltBarline places the object by the right one.
        MroBar& bar = out_.bars[n];
        if (key == "type")
            bar.barlineKind = BarlineCode(Word());
        else if (key == "leftlinex")
            bar.leftLineX = Integer();
        else if (key == "rightlinex")
            bar.rightLineX = Integer();
        else if (key == "invented")
            bar.invented = Boolean();
        else if (key == "trueend")
            bar.trueEnd = Boolean();
    }

    void ChordKey(int n, const std::string& key);
    void NoteKey(int n, const std::string& key);

    TokenSource tokens_;
    RecognitionOutput& out_;
    RecognitionReadWatcher* watcher_;
    // Counts over the whole text and is used for progress reports alone.
    int timeSigs_ = 0;
};

void Reader::ChordKey(int n, const std::string& key)
{
    MroChord& chord = out_.chords[n];
    // The fourteen yes-or-no keys share one table of words and member pointers, so adding such a
    // flag takes one new row. The table is static and built once.
    static const std::pair<const char*, bool MroChord::*> flags[] = {
        {"virtualstem", &MroChord::virtualStem}, {"stemup", &MroChord::stemUp},
        {"staccato", &MroChord::staccato},       {"staccatissimo", &MroChord::staccatissimo},
        {"tenuto", &MroChord::tenuto},           {"marcato", &MroChord::marcato},
        {"upbow", &MroChord::upBow},             {"downbow", &MroChord::downBow},
        {"trill", &MroChord::trill},             {"mordent", &MroChord::mordent},
        {"invmordent", &MroChord::invertedMordent}, {"pause", &MroChord::pause},
        {"accent", &MroChord::accent},           {"stemslash", &MroChord::stemSlash},
    };
    for (const auto& [word, field] : flags)
        if (key == word) {
            chord.*field = Boolean();
            // Leaves at once, because the value has been consumed and the key needs no further
            // tests.
            return;
        }
    if (key == "nofmmrestbars") {
        chord.multiBarRestBars = Integer();
    } else if (key == "naugdots") {
        chord.augmentationDots = Integer();
    } else if (key == "nflags") {
        chord.flagCount = Integer();
    } else if (key == "flagposn") {
        // Supplies the x from which PlaceChord derives the place of the whole chord.
        Point(chord.flagX, chord.flagY);
    } else if (key == "headend") {
        chord.headEnd = Integer();
    } else if (key == "tuplettransform") {
        Fraction(chord.tupletNumerator, chord.tupletDenominator);
    } else if (key == "beam") {
        // Provisional: EndEntry overwrites beamed from the node count when the chord closes.
        chord.beamed = true;
        chord.beamChord = n;
        // The inner keys use the names id, nofleft, nofnodes and nofright, which mean something
        // only within the beam group. The chord is fetched again by its number.
        Group([this, n](const std::string& k) {
            MroChord& c = out_.chords[n];
            if (k == "id")
                c.beamId = Integer();
            else if (k == "nofleft")
                c.beamsLeft = Integer();
            else if (k == "nofnodes")
                c.beamNodes = Integer();
            else if (k == "nofright")
                c.beamsRight = Integer();
        });
    } else if (key == "notes") {
        // The reference to the chord stays good while its notes are read, since they go into a
        // table of their own.
        List(out_.notes, chord.noteCount, chord.firstNote, 2, &MroNote::chord, n,
             [this](int e, const std::string& k) { NoteKey(e, k); });
    }
}

// p is kept as given, growing downward, and staveoffset counts from the chord's stave, so a note
// may belong to a neighbouring one. Unknown shapes and accidentals are stored as MroUnknownWord.
void Reader::NoteKey(int n, const std::string& key)
{
    MroNote& note = out_.notes[n];
    if (key == "shape")
        note.shape = WordCode(Word(), NoteWords);
    else if (key == "staveoffset")
        note.staveOffset = Integer();
    else if (key == "accid")
        note.accidental = WordCode(Word(), AccidentalWords);
    else if (key == "accid_dc")
        note.accidentalOffsetX = Integer();
    else if (key == "p")
        note.p = Integer();
    else if (key == "normalside")
        note.normalSide = Boolean();
}

} // namespace

MroReadStatus ReadRecognitionText(std::string_view text, RecognitionOutput& out, RecognitionReadWatcher* watcher)
{
    // Clearing here lets callers pass in an output that was used before.
    out.Clear();
    try {
        Reader(text, out, watcher).ReadFile();
    } catch (const DamagedOutput&) {
        // Rows stored before the damage was met are thrown away, so a caller sees a whole reading
        // or an empty one. The watcher may already have been told of counts from the lost part.
        // Other exceptions are not caught here.
        out.Clear();
        return MroReadStatus::Damaged;
    }
    return MroReadStatus::Read;
}

// Adds the file access to ReadRecognitionText. The reason is written only when the file could not
// be read; damaged contents are told by the status alone.
MroReadStatus ReadRecognitionOutput(const std::string& path, RecognitionOutput& out, RecognitionReadWatcher* watcher,
                                    std::string* reason)
{
    // Needed although the text reader clears as well, because an unreadable file returns before
    // that reader is reached.
    out.Clear();
    std::string text;
    std::string error;
    if (!platform::ReadOrdinaryFile(path, RecognitionOutputSizeLimit, text, error)) {
        if (reason)
            *reason = error;
        return MroReadStatus::Unreadable;
    }
    // The text lives in this function until the reading is over, as the token source needs.
    return ReadRecognitionText(text, out, watcher);
}
