#include "interchange/abc_header.h"
#include "platform/ascii.h"

#include "model/messages.h"
#include "model/number_utils.h"
#include "model/records.h"
#include "model/text_replace.h"
#include "model/text_utils.h"
#include "model/utilities.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace {
namespace abc_header_detail {

struct Decoration {
    const char* name;
    std::uint8_t code;
};

// The decorations a music line may name between two "!".
constexpr Decoration Decorations[] = {
    {"nil", 254},          {"none", 254},        {"trill", 166},      {"fermata", 65},
    {"emphasis", 76},      {"lowermordent", 130}, {"uppermordent", 129}, {"segno", 116},
    {"coda", 115},         {"upbow", 126},       {"downbow", 127},    {"roll", 254},
    {"mordent", 130},      {"accent", 76},       {"pralltriller", 129}, {"invertedmordent", 66},
    {"tenuto", 254},       {"0", 244},           {"1", 245},          {"2", 246},
    {"3", 247},            {"4", 248},           {"5", 249},          {"+", 254},
    {"wedge", 74},         {"open", 133},        {"thumb", 254},      {"snap", 254},
    {"turn", 136},         {"breath", 125},      {"D.S.", 214},       {"D.C.", 213},
    {"p", 139},            {"pp", 138},          {"mp", 140},         {"mf", 141},
    {"f", 142},            {"ff", 143},          {"sf", 144},         {"fz", 145},
};

const Decoration* FindDecorationRow(const std::string& name)
{
    for (const Decoration& row : Decorations) {
        const std::string_view listed(row.name);
        if (listed.size() == name.size()
            && std::equal(listed.begin(), listed.end(), name.begin(), [](char a, char b) {
                   return AsciiLower(a) == AsciiLower(b);
               }))
            return &row;
    }
    return nullptr;
}

// The characters of a music line that stand for a symbol before any U:
// field changes them.
constexpr std::pair<char, std::uint8_t> DefaultSymbolLetters[] = {
    {'H', 65}, {'L', 76}, {'M', 130}, {'O', 115}, {'P', 129}, {'S', 116}, {'T', 166}, {'u', 126}, {'v', 127}, {'~', 136},
};

// The field's value: what follows its letter and colon.
std::string FieldValue(const std::string& field) { return field.size() > 2 ? field.substr(2) : std::string(); }


bool ReadNumber(const std::string& text, int& value) { return ParseWholeNumber(TrimmedAbcText(text), value); }

// "n/d" with both numbers readable.
bool ReadFraction(const std::string& text, int& numerator, int& denominator)
{
    const std::size_t slash = text.find('/');
    return slash != std::string::npos && ReadNumber(text.substr(0, slash), numerator)
           && ReadNumber(text.substr(slash + 1), denominator);
}

// The words of the text, split at white space as a stream reads words in
// the classic locale (the program never sets another), without a stream.
std::vector<std::string> Words(const std::string& text)
{
    constexpr std::string_view space = " \t\n\v\f\r";
    std::vector<std::string> words;
    for (std::size_t at = text.find_first_not_of(space); at != std::string::npos;) {
        const std::size_t end = text.find_first_of(space, at);
        words.emplace_back(text, at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? end : text.find_first_not_of(space, end);
    }
    return words;
}

// A free-standing accidental of a K: field ("^c", "__e", "=f"): its value
// and letter.
bool KeyAccidentalWord(const std::string& word, int& accidental, char& letter)
{
    struct Mark {
        const char* text;
        int value;
    };
    static constexpr Mark marks[] = {{"^^", 2}, {"__", -2}, {"^", 1}, {"_", -1}, {"=", 0}};
    for (const Mark& mark : marks) {
        const std::string_view m(mark.text);
        if (word.size() != m.size() + 1 || word.compare(0, m.size(), m) != 0)
            continue;
        const char c = AsciiUpper(word.back());
        if (c < 'A' || c > 'G')
            return false;
        accidental = mark.value;
        letter = c;
        return true;
    }
    return false;
}

// The words of a K: field's value, with the accidentals written straight
// after the key name ("C^f^c", "Dmix_b") words of their own. Only a word
// that begins with a key name's capital letter is split: the settings
// (clef=, middle=...) are written in small letters.
std::vector<std::string> KeyFieldWords(const std::string& field)
{
    std::vector<std::string> words;
    for (std::string& word : Words(FieldValue(field))) {
        const std::size_t mark = word.find_first_of("^_=");
        // The key name's letter may be small ("K:am^g"); a word of small
        // letters before "=" is a setting ("clef=bass").
        const std::size_t equals = word.find('=');
        const bool setting = equals != std::string::npos
                             && std::all_of(word.begin(), word.begin() + std::ptrdiff_t(equals),
                                            [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        const char first = words.empty() && !setting ? AsciiUpper(word[0]) : word[0];
        if (first < 'A' || first > 'H' || mark == std::string::npos) {
            words.push_back(std::move(word));
            continue;
        }
        words.push_back(word.substr(0, mark));
        // Each accidental runs from its first mark to the letter after it.
        for (std::size_t at = mark; at < word.size();) {
            std::size_t end = word.find_first_not_of("^_=", at);
            end = end == std::string::npos ? word.size() : end + 1;
            const std::size_t next = word.find_first_of("^_=", end);
            words.push_back(word.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next == std::string::npos ? word.size() : next;
        }
    }
    return words;
}

// "transpose=n": n semitones (a whole number, within what a stave holds).
std::optional<int> TransposeWord(const std::string& word)
{
    constexpr std::string_view key = "transpose=";
    int value = 0;
    if (!word.starts_with(key) || !ParseWholeNumber(word.substr(key.size()), value) || value < -127 || value > 127)
        return std::nullopt;
    return value;
}

// A clef word of a K: field: treble, bass, alto or tenor, optionally with
// the line of the clef (a C clef on the fourth line is the tenor clef, on
// any other the alto; G and F clefs keep their own lines) and an octave
// figure "+8" or "-8".
std::optional<AbcClef> ClefWord(std::string word)
{
    AbcClef clef;
    if (word.size() > 2 && (word.ends_with("-8") || word.ends_with("+8"))) {
        clef.octave = word[word.size() - 2] == '-' ? -1 : 1;
        word.resize(word.size() - 2);
    }
    char line = 0;
    if (!word.empty() && word.back() >= '1' && word.back() <= '5') {
        line = word.back();
        word.pop_back();
    }
    if (word == "treble")
        clef.kind = ckTreble;
    else if (word == "bass")
        clef.kind = ckBass;
    else if (word == "alto")
        clef.kind = line == '4' ? ckTenor : ckAlto;
    else if (word == "tenor")
        clef.kind = line == 0 || line == '4' ? ckTenor : ckAlto;
    else
        return std::nullopt;
    return clef;
}

int ModeOffset(const std::string& mode)
{
    static constexpr std::pair<const char*, int> modes[] = {
        {"M", -3}, {"MIN", -3}, {"MAJ", 0}, {"LYD", 1}, {"ION", 0}, {"MIX", -1}, {"DOR", -2}, {"AEO", -3}, {"PHR", -4}, {"LOC", -5},
    };
    for (const auto& [name, offset] : modes)
        if (mode == name)
            return offset;
    return 0;
}

std::optional<int> TonicValue(const std::string& tonic)
{
    static constexpr std::pair<const char*, int> tonics[] = {
        {"A", 3},  {"Ab", -4}, {"B", 5},  {"Bb", -2}, {"C", 0},  {"Cb", -7}, {"C#", 7},  {"D", 2}, {"Db", -5},
        {"D#", 9}, {"E", 4},   {"Eb", -3}, {"F", -1}, {"F#", 6}, {"G", 1},   {"G#", 8}, {"Gb", -6},
    };
    for (const auto& [name, value] : tonics)
        if (tonic == name)
            return value;
    return std::nullopt;
}

// The duration code of a unit note length; none for a length the notes
// cannot have.
std::optional<int> UnitCodeOf(int numerator, int denominator)
{
    if (numerator == 2 && denominator == 1)
        return 0;
    if (numerator != 1)
        return std::nullopt;
    for (int code = 1, d = 1; code <= 7; ++code, d *= 2)
        if (denominator == d)
            return code;
    return std::nullopt;
}

// The escapes of accented letters, replaced in this order.
struct Escape {
    const char* text;
    unsigned char byte;
};
constexpr Escape AccentEscapes[] = {
    {"\\`A", 0xC0}, {"\\`E", 0xC8}, {"\\`I", 0xCC}, {"\\`O", 0xD2}, {"\\`U", 0xD9},
    {"\\`a", 0xE0}, {"\\`e", 0xE8}, {"\\`i", 0xEC}, {"\\`o", 0xF2}, {"\\`u", 0xF9},
    {"\\'A", 0xC1}, {"\\'E", 0xC9}, {"\\'I", 0xCD}, {"\\'O", 0xD3}, {"\\'U", 0xDA}, {"\\'Y", 0xDD},
    {"\\'a", 0xE1}, {"\\'e", 0xE9}, {"\\'i", 0xED}, {"\\'o", 0xF3}, {"\\'u", 0xFA}, {"\\'y", 0xFD},
    {"\\^A", 0xC2}, {"\\^E", 0xCA}, {"\\^I", 0xCE}, {"\\^O", 0xD4}, {"\\^U", 0xDB}, {"\\^Y", 'Y'},
    {"\\^a", 0xE2}, {"\\^e", 0xEA}, {"\\^i", 0xEE}, {"\\^o", 0xF4}, {"\\^u", 0xFB}, {"\\^y", 'y'},
    {"\\\"A", 0xC4}, {"\\\"E", 0xCB}, {"\\\"I", 0xCF}, {"\\\"O", 0xD6}, {"\\\"U", 0xDC}, {"\\\"Y", 0x9F},
    {"\\\"a", 0xE4}, {"\\\"e", 0xEB}, {"\\\"i", 0xEF}, {"\\\"o", 0xF6}, {"\\\"u", 0xFC}, {"\\\"y", 0xFF},
    {"\\~A", 0xC3}, {"\\~O", 0xD5}, {"\\~N", 0xD1}, {"\\~a", 0xE3}, {"\\~o", 0xF5}, {"\\~n", 0xF1},
    {"\\oA", 0xC5}, {"\\oa", 0xE5}, {"\\AE", 0xC6}, {"\\Ae", 0xC6}, {"\\ae", 0xE6}, {"\\ss", 0xDF},
    {"\\O", 0xD8},  {"\\o", 0xF8},  {"\\vZ", 0x8E}, {"\\vz", 0x9E}, {"\\=D", 0xD0}, {"\\=d", 0xF0},
    {"\\vS", 0x8A}, {"\\vs", 0x9A}, {"\\,C", 0xC7}, {"\\,c", 0xE7}, {"\\cC", 0xC7}, {"\\cc", 0xE7},
    {"\\?", 0xBF},  {"\\!", 0xA1},  {"\\%", '%'},
};

} // namespace abc_header_detail
} // namespace

using namespace abc_header_detail;

void AbcHeaderState::ResetTune()
{
    *this = AbcHeaderState(0);
}

AbcHeaderState::AbcHeaderState(int)
{
    symbolLetters.fill(AbcNoSymbol);
    for (const auto& [letter, code] : DefaultSymbolLetters)
        symbolLetters[std::size_t(letter)] = code;
}

std::string* AbcHeaderState::TextField(char letter)
{
    for (int k = 0; k < AbcTextFieldCount; ++k)
        if (AbcTextFieldLetters[k] == letter)
            return &textFields[std::size_t(k)];
    return nullptr;
}

int AbcClefPositionShift(const AbcClef& clef)
{
    switch (clef.kind) {
    case ckBass: return 12;
    case ckAlto: return 6;
    case ckTenor: return 8;
    default: return 0;
    }
}

int ParseAbcKey(AbcHeaderState& state, const std::string& field, int& key)
{
    state.keyAccidentals.fill(std::nullopt);
    state.fieldClef.reset();
    state.fieldTranspose.reset();
    key = 0;
    const bool opening = !state.keyFieldRead;
    state.keyFieldRead = true;
    // The tonic and mode: the words that are neither accidentals, clefs
    // nor key=value settings; the first holds the tonic, and the mode runs
    // on in it or follows in the next ("Am", "A minor").
    std::vector<std::string> words;
    for (const std::string& word : KeyFieldWords(field)) {
        int accidental = 0;
        char letter = 0;
        if (KeyAccidentalWord(word, accidental, letter)) {
            state.keyAccidentals[std::size_t(letter - 'A')] = accidental;
            continue;
        }
        if (const std::optional<AbcClef> clef = ClefWord(word.starts_with("clef=") ? word.substr(5) : word)) {
            state.fieldClef = clef;
            continue;
        }
        if (const std::optional<int> transpose = TransposeWord(word))
            state.fieldTranspose = transpose;
        else if (word.find('=') == std::string::npos)
            words.push_back(word);
    }
    if (state.fieldTranspose) {
        if (state.currentVoice >= 0)
            state.voices[std::size_t(state.currentVoice)].transpose = state.fieldTranspose;
        else
            state.keyTranspose = *state.fieldTranspose;
    }
    // The clef is the chosen voice's from here on, or that of the music
    // outside voices.
    if (state.fieldClef) {
        if (state.currentVoice >= 0)
            state.voices[std::size_t(state.currentVoice)].clef = state.fieldClef;
        else
            state.keyClef = *state.fieldClef;
    }
    // A field of a clef or a transposition only leaves the key as it was,
    // the pipes' too.
    if (words.empty())
        return AbcKeyUnknown;
    const std::string& text = words[0];
    // "none": music without a key, written and played with no sharps or
    // flats.
    if (AsciiLower(text) == "none")
        return AbcFieldRead;
    std::size_t tonicLength = text.size() > 1 && (text[1] == '#' || text[1] == 'b') ? 2 : 1;
    std::string tonic = text.substr(0, tonicLength);
    const std::string written = text.size() > tonicLength || words.size() < 2 ? text.substr(tonicLength) : words[1];
    // Tune books write the tonic's letter in either case ("K:bm", "K:f#m");
    // only the pipes' keys tell "HP" from "Hp" by case.
    if (tonic[0] >= 'a' && tonic[0] <= 'g')
        tonic[0] = AsciiUpper(tonic[0]);
    if (tonic == "H") {
        // The highland pipes: "HP" in the pipes' own key, which opens
        // bagpipe music, "Hp" their two sharps written out; both play the
        // two sharps.
        if (!written.empty() && (written[0] == 'P' || written[0] == 'p')) {
            key = AbcPipesKey;
            if (opening && written[0] == 'P')
                state.bagpipeMode = true;
            return AbcFieldRead;
        }
        return AbcKeyUnknown;
    }
    const std::optional<int> value = TonicValue(tonic);
    if (!value)
        return AbcKeyUnknown;
    std::string mode = written.substr(0, 3);
    std::transform(mode.begin(), mode.end(), mode.begin(), [](char c) { return AsciiUpper(c); });
    key = *value + ModeOffset(mode);
    if (key < -7 || key > 7) {
        ErrorBox(field + " : key not supported");
        key = 0;
    }
    return AbcFieldRead;
}

namespace {

// The chosen voice's own setting, else the K: fields'.
template <class T>
T VoiceSetting(const AbcHeaderState& state, std::optional<T> AbcHeaderState::Voice::*setting, const T& keys)
{
    if (state.currentVoice >= 0)
        if (const std::optional<T>& own = state.voices[std::size_t(state.currentVoice)].*setting)
            return *own;
    return keys;
}

} // namespace

AbcClef AbcVoiceClef(const AbcHeaderState& state)
{
    return VoiceSetting(state, &AbcHeaderState::Voice::clef, state.keyClef);
}

int AbcVoiceTranspose(const AbcHeaderState& state)
{
    return VoiceSetting(state, &AbcHeaderState::Voice::transpose, state.keyTranspose);
}

AbcClef ParseAbcVoice(AbcHeaderState& state, const std::string& field, bool choose)
{
    const std::vector<std::string> words = Words(FieldValue(field));
    if (words.empty())
        return AbcVoiceClef(state);
    const auto known = std::find_if(state.voices.begin(), state.voices.end(),
                                    [&](const AbcHeaderState::Voice& v) { return v.id == words[0]; });
    const int voice = known != state.voices.end() ? int(known - state.voices.begin()) : int(state.voices.size());
    if (known == state.voices.end())
        state.voices.push_back({words[0], std::nullopt, std::nullopt, std::nullopt});
    for (std::size_t k = 1; k < words.size(); ++k) {
        if (const std::optional<AbcClef> clef = ClefWord(words[k].starts_with("clef=") ? words[k].substr(5) : words[k]))
            state.voices[std::size_t(voice)].clef = clef;
        else if (const std::optional<int> transpose = TransposeWord(words[k]))
            state.voices[std::size_t(voice)].transpose = transpose;
    }
    if (choose || state.currentVoice < 0)
        state.currentVoice = voice;
    return AbcVoiceClef(state);
}

int ParseAbcMeter(AbcHeaderState& state, const std::string& field, bool inHeader, AbcMeter& meter)
{
    const std::string value = TrimmedAbcText(FieldValue(field));
    std::string upper = value;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return AsciiUpper(c); });
    if (!value.empty() && upper[0] == 'N') {
        // "none": no time signature.
        meter = AbcMeter{0, 0, amFigures};
        state.meter = meter;
        if (!state.unitLengthSet)
            state.unitCode = 4;
        state.meterNumerator = 0;
        return AbcMeterUnreadable;
    }
    int numerator = 0;
    int denominator = 0;
    if (upper == "C") {
        meter = AbcMeter{4, 4, amCommon};
    } else if (upper == "C|") {
        meter = AbcMeter{2, 2, amCut};
    } else if (ReadFraction(value, numerator, denominator) && numerator >= 0 && numerator <= 255
               && denominator > 0 && denominator <= 255) {
        meter = AbcMeter{std::uint8_t(numerator), std::uint8_t(denominator), amFigures};
    } else {
        // A meter that cannot be read changes nothing.
        return AbcMeterUnreadable;
    }
    numerator = meter.numerator;
    denominator = meter.denominator;
    state.meter = meter;
    state.meterNumerator = numerator;
    if (meter.kind != amFigures && !state.unitLengthSet)
        state.unitCode = 4;
    if (inHeader && !state.unitLengthSet)
        state.unitCode = numerator == 0 || double(numerator) / denominator >= 0.75 ? 4 : 5;
    return AbcFieldRead;
}

int ParseAbcUnitLength(AbcHeaderState& state, const std::string& field)
{
    int numerator = 0;
    int denominator = 0;
    if (!ReadFraction(FieldValue(field), numerator, denominator))
        return AbcLengthUnreadable;
    state.unitLengthSet = true;
    const std::optional<int> code = UnitCodeOf(numerator, denominator);
    if (!code)
        return AbcLengthUnreadable;
    state.unitNumerator = numerator;
    state.unitDenominator = denominator;
    state.unitCode = *code;
    return AbcFieldRead;
}

int ParseAbcTempo(AbcHeaderState& state, const std::string& field)
{
    // Quoted words ("Allegro") name the tempo; the figures give it.
    std::string value;
    bool quoted = false;
    for (char c : FieldValue(field)) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted)
            value += c;
    }
    int bpm = 0;
    int numerator = 1;
    int denominator = 4;
    const std::size_t equals = value.find('=');
    if (equals != std::string::npos) {
        if (!ReadNumber(value.substr(equals + 1), bpm))
            return AbcTempoUnreadable;
        if (!ReadFraction(value.substr(0, equals), numerator, denominator) || numerator <= 0 || denominator <= 0)
            return AbcBeatUnreadable;
    } else if (!ReadNumber(value, bpm)) {
        return AbcTempoUnreadable;
    }
    state.tempo = int(RoundHalfEven(double(bpm) * 4 * numerator / denominator));
    return AbcFieldRead;
}

int ParseAbcUserSymbol(AbcHeaderState& state, const std::string& field)
{
    std::string text;
    for (char c : FieldValue(field))
        if (c != ' ')
            text += c;
    const char letter = text.empty() ? 0 : text[0];
    if (!((letter >= 'H' && letter <= 'Z') || (letter >= 'h' && letter <= 'w') || letter == '~'))
        return AbcSymbolLetterRefused;
    if (text.size() < 3 || text[1] != '=' || text[2] != '!')
        return AbcSymbolFormRefused;
    std::string name;
    for (char c : text.substr(2))
        if (c != '!')
            name += c;
    const Decoration* row = FindDecorationRow(name);
    if (!row)
        return AbcSymbolNameUnknown;
    state.symbolLetters[std::size_t(letter)] = row->code;
    return AbcFieldRead;
}

int ParseAbcTuneNumber(AbcHeaderState& state, const std::string& field, int& number)
{
    state.ResetTune();
    return ReadNumber(FieldValue(field), number) ? AbcFieldRead : AbcTuneNumberUnreadable;
}

int StoreAbcTextField(AbcHeaderState& state, const std::string& field)
{
    std::string* text = field.empty() ? nullptr : state.TextField(field[0]);
    // Notes and sources run on over lines of their own, and so does the
    // title, whose later lines are its subtitles; every other field is its
    // last line.
    if (text && (field[0] == 'N' || field[0] == 'S' || field[0] == 'T') && !text->empty())
        *text += "\n" + FieldValue(field);
    else if (text)
        *text = FieldValue(field);
    return AbcFieldRead;
}

std::string AbcTitleOf(const AbcHeaderState& state)
{
    const std::string& titles = state.textFields[0];
    return titles.substr(0, titles.find('\n'));
}

std::string WithoutAbcComment(const std::string& line)
{
    for (std::size_t at = line.find('%'); at != std::string::npos; at = line.find('%', at + 1))
        if (at == 0 || line[at - 1] != '\\')
            return line.substr(0, at);
    return line;
}

std::vector<bool> AbcBlockLines(const std::vector<std::string>& lines)
{
    // "%%beginNAME" opens a block, "%%endNAME" of the same name closes it.
    const auto blockName = [](const std::string& line, std::string_view directive) {
        const std::string text = TrimmedAbcText(line);
        if (!text.starts_with(directive))
            return std::string();
        std::size_t end = directive.size();
        while (end < text.size() && AsciiLower(text[end]) >= 'a' && AsciiLower(text[end]) <= 'z')
            ++end;
        if (end == directive.size() || (end < text.size() && text[end] != ' ' && text[end] != '\t'))
            return std::string();
        return text.substr(directive.size(), end - directive.size());
    };
    std::vector<bool> inBlock(lines.size(), false);
    std::string open;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (open.empty())
            open = blockName(lines[k], "%%begin");
        inBlock[k] = !open.empty();
        if (!open.empty() && blockName(lines[k], "%%end") == open)
            open.clear();
    }
    return inBlock;
}

std::string TrimmedAbcText(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string DecodeAbcTextEscapes(const std::string& text)
{
    if (text.find('\\') == std::string::npos)
        return text;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Read from the left, one escape at a time: "\\" is a backslash of
        // the text's own, which escapes nothing after it ("\\\"E" is a
        // backslash and the quote that closes a chord name, not an E with
        // umlaut).
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        const std::string_view rest = std::string_view(text).substr(i);
        const Escape* accent = nullptr;
        for (const Escape& escape : AccentEscapes)
            if (rest.starts_with(escape.text)) {
                accent = &escape;
                break;
            }
        if (accent) {
            out += char(accent->byte);
            i += std::char_traits<char>::length(accent->text) - 1;
            continue;
        }
        if (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            // Up to three octal digits; the character that ends a shorter
            // escape stays.
            int value = 0;
            std::size_t j = i + 1;
            for (; j < text.size() && j < i + 4 && text[j] >= '0' && text[j] <= '7'; ++j)
                value = value * 8 + (text[j] - '0');
            if ((value >= 32 && value <= 126) || (value >= 128 && value <= 255))
                out += char(value);
            i = j - 1;
            continue;
        }
        // Any other escape goes, with the character it escapes.
        ++i;
    }
    return out;
}

std::uint8_t FindAbcDecoration(const std::string& name)
{
    const Decoration* row = FindDecorationRow(name);
    return row ? row->code : AbcNoSymbol;
}

bool AbcDecorationListed(const std::string& name) { return FindDecorationRow(name) != nullptr; }
