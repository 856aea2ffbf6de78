#include "interchange/abc_music_line.h"
#include "platform/ascii.h"

#include "model/text_replace.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

namespace {
namespace abc_line_detail {

// The single characters the line is rewritten with before it is read.
constexpr char DoubleSharp = 30;
constexpr char DoubleFlat = 31;
constexpr char TripleLonger = 28;
constexpr char TripleShorter = 29;
constexpr char DoubleLonger = char(187);
constexpr char DoubleShorter = char(171);

// The accidentals "^/" and "_/": a quarter tone up and down.
constexpr int QuarterSharp = 3;
constexpr int QuarterFlat = -3;

// Lengths and counts are kept within what a stave's records hold.
constexpr int MaxLengthFigure = 255;

bool IsNoteLetter(char c) { return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'); }
bool IsRestLetter(char c) { return c == 'z' || c == 'Z' || c == 'x'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsTupletFigure(char c) { return c >= '2' && c <= '9'; }
bool IsCountFigure(char c) { return c >= '1' && c <= '9'; }

// The line without its comment and line ending, its multi-character marks
// made single (":||" an end repeat, as ":|]" is), and a bar line opening an
// ending ("|[1", "| [1") read as a double bar that opens it; an end repeat
// keeps its repeat (":|[2"). A "%" within a quoted text is the text's own
// (written "\%" in the tune, and decoded before the line gets here).
std::string PreparedLine(const std::string& line)
{
    std::size_t comment = 0;
    for (bool quoted = false; comment < line.size() && (quoted || line[comment] != '%'); ++comment)
        quoted ^= line[comment] == '"';
    std::string text = line.substr(0, comment);
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    ReplaceAll(text, ":||:", "::");
    ReplaceAll(text, ":||", ":|");
    ReplaceAll(text, ":|]", ":|");
    ReplaceAll(text, "[|:", "|:");
    ReplaceAll(text, "[|", "||");
    ReplaceAll(text, "^^", std::string(1, DoubleSharp));
    ReplaceAll(text, "__", std::string(1, DoubleFlat));
    ReplaceAll(text, ">>>", std::string(1, TripleLonger));
    ReplaceAll(text, "<<<", std::string(1, TripleShorter));
    ReplaceAll(text, ">>", std::string(1, DoubleLonger));
    ReplaceAll(text, "<<", std::string(1, DoubleShorter));
    // An ending's bracket is the only '[' these look for (none of the
    // replacements above makes one).
    for (char d = '1'; d <= '9' && text.find('[') != std::string::npos; ++d) {
        const std::string digit(1, d);
        ReplaceAll(text, ":| [" + digit, ":|" + digit);
        ReplaceAll(text, ":|[" + digit, ":|" + digit);
        ReplaceAll(text, "| [" + digit, "|[" + digit);
        ReplaceAll(text, "|[" + digit, "||" + digit);
    }
    return text;
}

// Events kept while a line is only counted: those of an open chord, which
// its closing goes back over, and the last; older ones are let go in
// batches of this many.
constexpr std::size_t CountedEventsKept = 1024;

class LineReader {
public:
    // With countOnly the events are counted, and only the ones the reading
    // still goes back to are kept.
    LineReader(AbcHeaderState& state, const AbcReaderOptions& options, AbcMusicLine& out, bool countOnly = false)
        : state_(state), options_(options), out_(out), countOnly_(countOnly)
    {
    }

    void Read(const std::string& text)
    {
        s_ = text;
        for (i_ = 0; i_ < s_.size(); ++i_)
            Step();
        if (!countOnly_)
            ApplyBrokenRhythm();
    }

    // The events read, the ones let go included.
    int Count() const { return dropped_ + out_.Count(); }

private:
    AbcNoteEvent& Current() { return out_.events.back(); }
    // The event of that number (counted from 1 over the whole line).
    AbcNoteEvent& Event(int k) { return out_.events[std::size_t(k - dropped_)]; }

    // Whether another event may be added; at the limit the reading stops
    // where it would begin.
    bool Room()
    {
        if (options_.eventLimit <= 0 || Count() < options_.eventLimit)
            return true;
        out_.cut = true;
        i_ = s_.size();
        return false;
    }

    void Add(const AbcNoteEvent& e)
    {
        out_.events.push_back(e);
        // Outside a chord nothing goes back past the event just added.
        if (countOnly_ && chordState_ == 0 && out_.events.size() > CountedEventsKept) {
            const int gone = int(out_.events.size()) - 2;
            out_.events.erase(out_.events.begin() + 1, out_.events.end() - 1);
            dropped_ += gone;
        }
    }
    char At(std::size_t k) const { return k < s_.size() ? s_[k] : '\0'; }

    void Step()
    {
        const char c = s_[i_];
        if (inQuotes_) {
            if (c == '"')
                inQuotes_ = false;
            else if (state_.annotations.back().size() < AbcAnnotationMax)
                state_.annotations.back() += c;
            return;
        }
        if (IsNoteLetter(c) || IsRestLetter(c)) {
            if (IsRestLetter(c))
                beam_ = false;
            StartEvent(c);
            state_.annotations.clear();
            lengthDigits_ = true;
            octaveMarks_ = IsNoteLetter(c);
            return;
        }
        // Octave marks follow their note's letter straight away; one
        // anywhere else (a slur's direction written after "(") moves no note.
        const bool octaveMark = octaveMarks_ && (c == '\'' || c == ',');
        octaveMarks_ = octaveMark;
        if (IsDigit(c)) {
            ReadLengthDigit(c);
            return;
        }
        const bool lengthGoesOn = c == '/' || c == '\'' || c == ',';
        lengthDigits_ = lengthGoesOn && lengthDigits_;
        switch (c) {
        case '\'':
            if (octaveMark)
                Current().octave += 1;
            break;
        case ',':
            if (octaveMark)
                Current().octave -= 1;
            break;
        case '/':
            // "{/" marks an acciaccatura, "^/" and "_/" a quarter-tone sharp
            // and flat: no length of the note before.
            if (i_ > 0 && (s_[i_ - 1] == '{' || s_[i_ - 1] == '^' || s_[i_ - 1] == '_')) {
                lengthDigits_ = false;
                acciaccatura_ = acciaccatura_ || s_[i_ - 1] == '{';
                break;
            }
            Current().lengthDenominator = std::min(Current().lengthDenominator * 2, MaxLengthFigure);
            slash_ = true;
            firstDigit_ = true;
            break;
        case '>': Current().longer = 1; break;
        case '<': Current().shorter = 1; break;
        case DoubleLonger: Current().longer = 2; break;
        case DoubleShorter: Current().shorter = 2; break;
        case TripleLonger: Current().longer = 3; break;
        case TripleShorter: Current().shorter = 3; break;
        case '-': Tie(); break;
        case '.': staccato_ = true; break;
        case '~':
            if (options_.tildeIsRoll)
                roll_ = true;
            else
                state_.pendingDecoration = state_.symbolLetters[std::size_t('~')];
            break;
        case '!': ReadDecorationName(); break;
        case '"':
            inQuotes_ = true;
            state_.annotations.emplace_back();
            break;
        case '(': OpenBracket(); break;
        case ')':
            // A slur around a single note would tie the note to itself.
            if (slurStart_ != 0 && slurStart_ < Count())
                Current().slurStart = slurStart_;
            slurStart_ = 0;
            break;
        case '{':
            grace_ = true;
            acciaccatura_ = false;
            break;
        case '}':
            grace_ = false;
            acciaccatura_ = false;
            beam_ = false;
            break;
        case '[': OpenSquareBracket(); break;
        case ']':
            if (options_.chordChar == '[')
                CloseChord();
            break;
        case '+':
            if (options_.chordChar != '+')
                ReadDecorationName();
            else if (chordState_ == 0)
                OpenChord();
            else
                CloseChord();
            break;
        case '|':
            beam_ = false;
            ReadBarLine();
            break;
        case ':':
            beam_ = false;
            ReadRepeatBar();
            break;
        case ' ':
        case '\t': beam_ = false; break;
        case 'V':
        case 'W':
            // Voices and words are not read: the rest of the line goes,
            // unless a U: field made the letter a decoration.
            if (state_.symbolLetters[std::size_t(c)] != AbcNoSymbol)
                state_.pendingDecoration = state_.symbolLetters[std::size_t(c)];
            else
                i_ = s_.size();
            break;
        case DoubleSharp:
        case DoubleFlat:
        case '=':
        case '^':
        case '_':
            // The note that follows reads its accidental.
            break;
        default:
            if (c >= 33 && c <= 126 && state_.symbolLetters[std::size_t(c)] != AbcNoSymbol)
                state_.pendingDecoration = state_.symbolLetters[std::size_t(c)];
            break;
        }
    }

    // A "-" ties the note it follows; after a chord's closing bracket (and
    // its length), every note of the chord.
    void Tie()
    {
        int k = out_.Count();
        if (k < 1)
            return;
        if (chordState_ == 0 && out_.events[std::size_t(k)].chordState != 0)
            while (k > 1 && out_.events[std::size_t(k)].chordState == 2) {
                out_.events[std::size_t(k)].tie = true;
                --k;
            }
        out_.events[std::size_t(k)].tie = true;
    }

    void StartEvent(char c)
    {
        if (!Room())
            return;
        AbcNoteEvent e;
        e.decoration = state_.pendingDecoration;
        const bool rest = IsRestLetter(c);
        e.letter = rest ? 'Z' : AsciiUpper(c);
        e.octave = c >= 'A' && c <= 'G' ? 4 : 5;
        e.invisible = c == 'x';
        e.wholeBars = c == 'Z';
        if (grace_) {
            e.tupletP = e.tupletQ = 1;
        } else if (chordState_ == 2) {
            // A chord takes one place of a tuplet, all its notes with it.
            e.tupletP = chordTupletP_;
            e.tupletQ = chordTupletQ_;
        } else if (tupletLeft_ > 0) {
            e.tupletP = std::uint8_t(tupletP_);
            e.tupletQ = std::uint8_t(tupletQ_);
            e.tupletGroup = chordState_ == 0 ? tupletGroups_ : 0;
            if (chordState_ <= 1)
                --tupletLeft_;
        } else {
            tupletP_ = tupletQ_ = 1;
        }
        if (chordState_ == 1) {
            chordTupletP_ = e.tupletP;
            chordTupletQ_ = e.tupletQ;
        }
        slash_ = false;
        firstDigit_ = true;
        if (!rest) {
            switch (i_ > 0 ? s_[i_ - 1] : '\0') {
            case '=': e.accidental = 0; break;
            case '^': e.accidental = 1; break;
            case '_': e.accidental = -1; break;
            case DoubleSharp: e.accidental = 2; break;
            case DoubleFlat: e.accidental = -2; break;
            case '/':
                if (i_ > 1 && (s_[i_ - 2] == '^' || s_[i_ - 2] == '_')) {
                    e.accidental = s_[i_ - 2] == '^' ? QuarterSharp : QuarterFlat;
                    break;
                }
                [[fallthrough]];
            default: e.accidental = state_.keyAccidentals[std::size_t(e.letter - 'A')]; break;
            }
        }
        e.beamOn = beam_;
        e.grace = grace_;
        e.acciaccatura = grace_ && acciaccatura_;
        e.unitCode = std::uint8_t(state_.unitCode);
        e.staccato = staccato_;
        staccato_ = false;
        e.annotations = state_.annotations;
        e.chordState = std::uint8_t(chordState_);
        if (chordState_ == 1)
            chordState_ = 2;
        e.roll = options_.tildeIsRoll && roll_;
        roll_ = false;
        beam_ = true;
        state_.pendingDecoration = AbcNoSymbol;
        Add(e);
    }

    // A digit after a note, a rest, an octave mark or "/" (or after another
    // such digit) is part of the note's length; others mean nothing.
    void ReadLengthDigit(char c)
    {
        if (!lengthDigits_)
            return;
        const int digit = c - '0';
        if (firstDigit_ && digit == 0)
            return;
        int& figure = slash_ ? Current().lengthDenominator : Current().lengthNumerator;
        figure = firstDigit_ ? digit : std::min(figure * 10 + digit, MaxLengthFigure);
        firstDigit_ = false;
    }

    // A decoration named between two "!" or two "+": the next note's. A "!"
    // that opens none breaks the line where the book is printed; the stave
    // reads on, and no beam crosses it. A lone "+" means nothing. A name
    // that no decoration has is passed over, and kept to be told.
    void ReadDecorationName()
    {
        const std::size_t end = AbcDecorationEnd(s_, i_);
        if (end == std::string::npos) {
            if (s_[i_] == '!')
                beam_ = false;
            return;
        }
        const std::string name = s_.substr(i_ + 1, end - i_ - 1);
        const std::uint8_t code = FindAbcDecoration(name);
        if (!AbcDecorationListed(name))
            KeepUnknown(s_.substr(i_, end - i_ + 1));
        else if (code != AbcNoSymbol || name == "nil" || name == "none")
            state_.pendingDecoration = code;
        i_ = end;
    }

    // A decoration no one has, as written, once, up to the most told; a
    // line only counted keeps none.
    void KeepUnknown(const std::string& written)
    {
        std::vector<std::string>& unknown = out_.unknownDecorations;
        if (countOnly_ || std::find(unknown.begin(), unknown.end(), written) != unknown.end())
            return;
        if (unknown.size() < AbcUnknownDecorationsTold)
            unknown.push_back(written);
        else
            out_.moreUnknownDecorations = true;
    }

    void OpenBracket()
    {
        const char p = At(i_ + 1);
        if (!IsDigit(p)) {
            slurStart_ = Count() + 1;
            return;
        }
        // A tuplet mark: "(p", "(p:q", "(p:q:r" or "(p::r".
        ++i_;
        slurStart_ = 0;
        if (!IsTupletFigure(p))
            return;
        ++tupletGroups_;
        const int figure = p - '0';
        int q = AbcDefaultTupletSpan(figure, options_.shownMeterNumerator);
        int r = figure;
        // q and r may be 1: "(3:2:1x" is one note of a triplet.
        if (At(i_ + 1) == ':') {
            const char second = At(i_ + 2);
            if (IsCountFigure(second)) {
                if (At(i_ + 3) == ':') {
                    if (!IsCountFigure(At(i_ + 4)))
                        return;
                    q = second - '0';
                    r = At(i_ + 4) - '0';
                    i_ += 4;
                } else {
                    q = second - '0';
                    i_ += 2;
                }
            } else if (second == ':') {
                if (IsCountFigure(At(i_ + 3))) {
                    r = At(i_ + 3) - '0';
                    i_ += 3;
                } else {
                    i_ += 2;
                }
            } else {
                return;
            }
        }
        tupletP_ = figure;
        tupletQ_ = q;
        tupletLeft_ = r;
    }

    void OpenSquareBracket()
    {
        const char field = At(i_ + 1);
        if (std::isalpha(static_cast<unsigned char>(field)) && At(i_ + 2) == ':') {
            ReadInlineField(field);
            return;
        }
        // An ending written on its own ("[2" at the start of a line) opens
        // at the bar line before it.
        if (field >= '1' && field <= '9') {
            AbcNoteEvent& e = EndingBarEvent();
            if (e.barType == abNone)
                e.barType = abSingle;
            OpenEnding(e, ReadEndingPasses());
            return;
        }
        // An ending named in quotes at a bar line: ["2."], ["Final"].
        if (field == '"' && (Count() == 0 || Current().barType != abNone)) {
            OpenNamedEnding();
            return;
        }
        if (options_.chordChar == '[')
            OpenChord();
    }

    // The event whose bar line an ending written on its own opens at: the
    // last, or, past the key, meter and clef changes that stand after it, the
    // one before them (the line's start at the latest). The bar line stays
    // before the changes, and the ending takes no bar of its own after them.
    AbcNoteEvent& EndingBarEvent()
    {
        std::size_t k = out_.events.size() - 1;
        while (k > 0 && IsAbcSignatureChange(out_.events[k]) && out_.events[k].barType == abNone)
            --k;
        return out_.events[k];
    }

    // The passes of the ending whose first figure follows i_: one figure,
    // or a list of figures and ranges ("1,2", "1-3", "1,3-4"); i_ moves to
    // its last figure.
    std::uint16_t ReadEndingPasses()
    {
        std::uint16_t passes = 0;
        int from = 0;
        for (;;) {
            const int figure = At(i_ + 1) - '0';
            for (int p = from ? from : figure; p <= figure; ++p)
                passes = std::uint16_t(passes | 1u << p);
            ++i_;
            const char mark = At(i_ + 1);
            const char next = At(i_ + 2);
            if ((mark != ',' && mark != '-') || next < '1' || next > '9')
                return passes;
            from = mark == '-' ? figure : 0;
            ++i_;
        }
    }

    // Tune books often leave out the repeat end that closes a first ending
    // ("|1 ... |2"); a player repeats there all the same, so the bar line
    // that opens the next ending is that repeat end.
    void OpenEnding(AbcNoteEvent& e, std::uint16_t passes)
    {
        int number = 1;
        while (number < 9 && !(passes >> number & 1))
            ++number;
        int last = 9;
        while (last > number && !(passes >> last & 1))
            --last;
        e.ending = std::uint8_t(number);
        e.endingPasses = passes;
        state_.lastEnding = last;
        if (number > 1 && state_.firstEndingOpen && !IsRepeatEnd(e.barType))
            e.barType = e.barType == abStartRepeat ? abEndStartRepeat : abEndRepeat;
        state_.firstEndingOpen = number == 1;
    }

    static bool IsRepeatEnd(std::uint8_t type) { return type == abEndRepeat || type == abEndStartRepeat; }

    // The quoted name of an ending: one that begins with its number ("2.",
    // "1.2") is that ending; one named in words ("Final", "last time") is
    // the ending after the last one opened, the second after a first, and
    // its words stand over its first note.
    void OpenNamedEnding()
    {
        const std::size_t close = s_.find('"', i_ + 2);
        const std::string name = s_.substr(i_ + 2, close == std::string::npos ? std::string::npos : close - i_ - 2);
        i_ = close == std::string::npos ? s_.size() : close;
        AbcNoteEvent& e = EndingBarEvent();
        if (e.barType == abNone)
            e.barType = abSingle;
        if (!name.empty() && name[0] >= '1' && name[0] <= '9') {
            OpenEnding(e, std::uint16_t(1u << (name[0] - '0')));
            return;
        }
        OpenEnding(e, std::uint16_t(1u << std::clamp(state_.lastEnding + 1, 2, 9)));
        state_.annotations.push_back(("^" + name).substr(0, AbcAnnotationMax));
    }

    void OpenChord()
    {
        chordState_ = 1;
        chordFirst_ = Count() + 1;
    }

    // The chord ends; a length written after it applies to each of its
    // notes. The chord lasts as its first note; each note keeps its own
    // length, but the score takes a chord's time from its lowest note (the
    // last at its x): that one takes the first note's length.
    void CloseChord()
    {
        chordState_ = 0;
        int numerator = 1;
        int denominator = 1;
        bool slash = false;
        bool first = true;
        for (;; ++i_) {
            const char c = At(i_ + 1);
            if (c == '/') {
                denominator = std::min(denominator * 2, MaxLengthFigure);
                slash = true;
                first = true;
            } else if (IsDigit(c) && !(first && c == '0')) {
                int& figure = slash ? denominator : numerator;
                figure = first ? c - '0' : std::min(figure * 10 + (c - '0'), MaxLengthFigure);
                first = false;
            } else {
                break;
            }
        }
        const AbcNoteEvent* opening = nullptr;
        int lowest = INT_MAX;
        for (int k = chordFirst_; k >= 1 && k <= Count(); ++k) {
            AbcNoteEvent& e = Event(k);
            if (e.chordState == 0)
                continue;
            e.lengthNumerator = std::min(e.lengthNumerator * numerator, MaxLengthFigure);
            e.lengthDenominator = std::min(e.lengthDenominator * denominator, MaxLengthFigure);
            if (e.chordState == 1)
                opening = &e;
            if (e.letter != 'Z')
                lowest = std::min(lowest, Step(e));
        }
        for (int k = chordFirst_; opening && k >= 1 && k <= Count(); ++k) {
            AbcNoteEvent& e = Event(k);
            if (e.chordState != 0 && e.letter != 'Z' && Step(e) == lowest) {
                e.lengthNumerator = opening->lengthNumerator;
                e.lengthDenominator = opening->lengthDenominator;
            }
        }
    }

    // A note's place on the scale: a step for each letter, seven an octave.
    static int Step(const AbcNoteEvent& e)
    {
        return int(std::string_view("CDEFGAB").find(e.letter)) + 7 * e.octave;
    }

    // "[K:...]", "[L:...]" and "[M:...]" change the key, the unit length or
    // the meter from here on; "[V:...]" goes on in the clef of that voice
    // (the stave's own clef when it comes before the line's first note);
    // other inline fields are passed over.
    void ReadInlineField(char field)
    {
        const std::size_t end = std::min(s_.find(']', i_), s_.size());
        const std::string text = s_.substr(i_ + 1, end - i_ - 1);
        i_ = end;
        AbcNoteEvent change;
        if (field == 'K') {
            int key = 0;
            const bool keyRead = ParseAbcKey(state_, text, key) == AbcFieldRead;
            if (state_.fieldClef) {
                AbcNoteEvent clef;
                clef.clefChange = state_.fieldClef;
                AddChange(clef);
            }
            if (!keyRead)
                return;
            change.keyChange = true;
            change.keyValue = key;
        } else if (field == 'L') {
            ParseAbcUnitLength(state_, text);
            return;
        } else if (field == 'V') {
            const AbcClef before = AbcVoiceClef(state_);
            const AbcClef clef = ParseAbcVoice(state_, text, true);
            if (Count() == 0) {
                out_.openingClef = clef;
                return;
            }
            if (clef == before)
                return;
            change.clefChange = clef;
        } else if (field == 'M') {
            // The meter shown at later stave starts stays the header's.
            const AbcMeter kept = state_.meter;
            AbcMeter meter;
            const int code = ParseAbcMeter(state_, text, false, meter);
            state_.meter = kept;
            if (code != AbcFieldRead || meter.numerator == 0)
                return;
            change.meterValue = meter.Packed();
        } else {
            return;
        }
        AddChange(change);
    }

    // A signature change as the next event.
    void AddChange(const AbcNoteEvent& change)
    {
        if (Room())
            Add(change);
    }

    // The bar line of a second bar line written straight after the first,
    // with no note between: it replaces the first, but a repeat end stays
    // (":| |2" ends the repeat and opens the ending), and an end repeat
    // straight before a start repeat is one bar line.
    static std::uint8_t JoinedBar(std::uint8_t before, int type)
    {
        const bool repeatEnd = before == abEndRepeat || before == abEndStartRepeat;
        if (before == abEndRepeat && type == abStartRepeat)
            return abEndStartRepeat;
        if (repeatEnd && (type == abSingle || type == abDouble || type == abFinal))
            return before;
        return std::uint8_t(type);
    }

    // Ends a bar line on the last event: its type and the ending it opens.
    // An ending opened at a bar line that this one follows with no note
    // between ("[1 |]") stays open at this one.
    void SetBar(int type, std::size_t consumed)
    {
        i_ += consumed;
        AbcNoteEvent& e = Current();
        e.barType = JoinedBar(e.barType, type);
        if (IsRepeatEnd(e.barType))
            state_.firstEndingOpen = false;
        if (consumed > 0 && At(i_ + 1) >= '1' && At(i_ + 1) <= '9')
            OpenEnding(e, ReadEndingPasses());
    }

    void ReadBarLine()
    {
        const char next = At(i_ + 1);
        if (next >= '1' && next <= '9') {
            Current().barType = JoinedBar(Current().barType, abSingle);
            OpenEnding(Current(), ReadEndingPasses());
        } else if (next == ':') {
            SetBar(abStartRepeat, 1);
        } else if (next == ']') {
            SetBar(abFinal, 1);
        } else if (next == '|') {
            SetBar(abDouble, 1);
        } else {
            SetBar(abSingle, 0);
        }
    }

    void ReadRepeatBar()
    {
        const char next = At(i_ + 1);
        if (next == ':')
            SetBar(abEndStartRepeat, 1);
        else if (next == '|')
            SetBar(abEndRepeat, 1);
    }

    // The broken rhythm of a note or chord lengthens or shortens it and the
    // next note or chord, passing over grace notes between them.
    void ApplyBrokenRhythm()
    {
        static constexpr int factors[] = {1, 3, 7, 15};
        for (int k = 1; k < Count(); ++k) {
            const AbcNoteEvent& e = out_.events[std::size_t(k)];
            const int longer = e.longer & 3;
            const int shorter = e.shorter & 3;
            if (longer == 0 && shorter == 0)
                continue;
            int next = k + 1;
            while (next <= Count()
                   && (out_.events[std::size_t(next)].grace || out_.events[std::size_t(next)].chordState == 2))
                ++next;
            if (next > Count())
                continue;
            int first = k;
            while (first > 1 && out_.events[std::size_t(first)].chordState == 2)
                --first;
            int last = next;
            while (last < Count() && out_.events[std::size_t(last + 1)].chordState == 2)
                ++last;
            const auto scale = [&](int from, int to, int factor, int halvings) {
                for (int j = from; j <= to; ++j) {
                    AbcNoteEvent& n = out_.events[std::size_t(j)];
                    n.lengthNumerator *= factor;
                    n.lengthDenominator <<= halvings;
                }
            };
            scale(first, k, factors[longer], longer + shorter);
            scale(next, last, factors[shorter], longer + shorter);
        }
    }

    AbcHeaderState& state_;
    const AbcReaderOptions& options_;
    AbcMusicLine& out_;
    const bool countOnly_;
    int dropped_ = 0;   // events let go while counting
    std::string s_;
    std::size_t i_ = 0;
    int tupletGroups_ = 0;
    int tupletP_ = 1;
    int tupletQ_ = 1;
    int tupletLeft_ = 0;
    // The ratio of the first note of the chord being read.
    std::uint8_t chordTupletP_ = 1;
    std::uint8_t chordTupletQ_ = 1;
    int slurStart_ = 0;
    int chordState_ = 0;
    int chordFirst_ = 0;
    bool grace_ = false;
    // The grace group was opened "{/": its notes are acciaccaturas.
    bool acciaccatura_ = false;
    bool staccato_ = false;
    bool inQuotes_ = false;
    bool octaveMarks_ = false;   // an octave mark here belongs to the note just read
    bool roll_ = false;
    bool beam_ = false;
    bool slash_ = false;
    // The characters read since the last note belong to its length.
    bool lengthDigits_ = false;
    bool firstDigit_ = true;
};

} // namespace abc_line_detail
} // namespace

using namespace abc_line_detail;

namespace {

// The line read into `out`, or only counted (countOnly); the number of its
// events.
int ReadMusicLine(AbcHeaderState& state, const std::string& line, const AbcReaderOptions& options,
                  AbcMusicLine& out, bool countOnly)
{
    out.spacingUnit = options.highDensity ? 15 : 22;
    // Most notes take two characters or more: room for them all at once,
    // or for as many as may be read.
    std::size_t room = countOnly ? CountedEventsKept : line.size() / 2;
    if (options.eventLimit > 0)
        room = std::min(room, std::size_t(options.eventLimit));
    out.events.reserve(room + 2);
    out.events.emplace_back();
    state.pendingDecoration = AbcNoSymbol;
    // Words, voices and parts written as field lines are reported, not read.
    if (line.size() >= 2 && line[1] == ':') {
        const char field = AsciiUpper(line[0]);
        if (field == 'W' || field == 'V' || field == 'P') {
            out.flags = std::string(1, field);
            return 0;
        }
    }
    LineReader reader(state, options, out, countOnly);
    reader.Read(PreparedLine(line));
    return reader.Count();
}

} // namespace

AbcMusicLine ParseAbcMusicLine(AbcHeaderState& state, const std::string& line, const AbcReaderOptions& options)
{
    AbcMusicLine out;
    ReadMusicLine(state, line, options, out, false);
    return out;
}

int CountAbcMusicLineEvents(AbcHeaderState& state, const std::string& line, const AbcReaderOptions& options)
{
    AbcMusicLine out;
    return ReadMusicLine(state, line, options, out, true);
}

namespace {

// The text starts with a field: a letter and a colon ("K:D", "M:6/8").
bool StartsWithField(std::string_view text)
{
    return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

// A field whose value is words, in which a "!" is a word's own.
bool IsTextField(std::string_view text)
{
    return StartsWithField(text) && std::string_view("ABCDFGHNORSTWwZ").find(text[0]) != std::string_view::npos;
}

} // namespace

std::size_t AbcDecorationEnd(const std::string& line, std::size_t at)
{
    const std::size_t end = line.find(line[at], at + 1);
    if (end == std::string::npos || end == at + 1 || line.find_first_of(" \t|", at + 1) < end
        || StartsWithField(std::string_view(line).substr(at + 1)))
        return std::string::npos;
    return end;
}

namespace {

// The text holds a note or rest: a letter outside quotes, decorations and
// inline fields.
bool HoldsANote(const std::string& text)
{
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '!') {
            const std::size_t end = AbcDecorationEnd(text, i);
            if (end != std::string::npos)
                i = end;
        } else if (c == '[' && i + 2 < text.size() && text[i + 2] == ':') {
            const std::size_t end = text.find(']', i);
            if (end == std::string::npos)
                return false;
            i = end;
        } else if (abc_line_detail::IsNoteLetter(c) || abc_line_detail::IsRestLetter(c)) {
            return true;
        }
    }
    return false;
}

std::string_view TrimmedLeft(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view Trimmed(std::string_view text)
{
    text = TrimmedLeft(text);
    return text.substr(0, text.find_last_not_of(" \t") + 1);
}

// Joins a part without notes (bar lines, fields) to the one beside it.
void JoinPart(std::string& to, const std::string& part, bool after)
{
    if (to.empty() || part.empty())
        to = after ? to + part : part + to;
    else
        to = after ? to + ' ' + part : part + ' ' + to;
}

} // namespace

std::vector<std::string> AbcPrintedLines(const std::string& line)
{
    const std::string_view start = TrimmedLeft(line);
    if (IsTextField(start))
        return {line};
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '!' && !quoted) {
            const std::size_t end = AbcDecorationEnd(line, i);
            if (end == std::string::npos) {
                parts.emplace_back();
                continue;
            }
            parts.back().append(line, i, end - i);
            i = end;
        }
        parts.back() += line[i];
    }
    // A field is a line of its own. A part with no note in it (a bar line
    // alone, an inline field) stays with the music before it, or before the
    // first notes with those.
    std::vector<std::string> printed;
    std::string before;
    int lastMusic = -1;
    for (const std::string& part : parts) {
        const std::string_view trimmed = Trimmed(part);
        if (StartsWithField(trimmed)) {
            printed.emplace_back(trimmed);
        } else if (HoldsANote(part)) {
            printed.push_back(part);
            lastMusic = int(printed.size()) - 1;
            if (!before.empty())
                JoinPart(printed.back(), before, false);
            before.clear();
        } else if (lastMusic < 0 || lastMusic + 1 < int(printed.size())) {
            JoinPart(before, part, true);
        } else {
            JoinPart(printed.back(), part, true);
        }
    }
    // What holds no note after the last notes stays with them.
    if (lastMusic >= 0)
        JoinPart(printed[std::size_t(lastMusic)], before, true);
    else if (printed.empty() || !before.empty())
        printed.push_back(before);
    return printed;
}

int AbcDefaultTupletSpan(int p, int shownMeterNumerator)
{
    switch (p) {
    case 2:
    case 4:
    case 8: return 3;
    case 3:
    case 6: return 2;
    default: return shownMeterNumerator > 0 && shownMeterNumerator % 3 == 0 ? 3 : 2;
    }
}
