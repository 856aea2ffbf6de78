#include "interchange/abc_reflow.h"

#include "interchange/abc_header.h"
#include "interchange/abc_music_line.h"
#include "model/number_utils.h"
#include "model/stave_size.h"
#include "model/text_replace.h"
#include "model/text_utils.h"
#include "model/utilities.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Re-breaking works on bars: the music is cut after every bar line into
// pieces, each with the number of notes, rests and chords it holds (its
// width at the density is that count, plus one for the bar line, times the
// spacing unit), and the pieces are laid into lines greedily, a line closed
// as soon as the next bar would pass the printable width. Bar lines made of
// several characters are turned into single codes first so that a bar ends
// at one character, and back again afterwards.

namespace {
namespace abc_reflow_detail {

constexpr char RepeatStartCode = 1;   // "|:"
constexpr char RepeatEndCode = 2;     // ":|"
constexpr char RepeatBothCode = 3;    // "::"
constexpr char DoubleBarCode = 4;     // "||"
constexpr char FinalBarCode = 14;     // "|]"
constexpr char LastBarCode = 25;
constexpr char ForcedBreak = '*';
constexpr double WidthFactor = 5.0 / 3.0;
// Room at the start of a stave (clef, key and time) in units.
constexpr int StaveStartRoom = 50;
constexpr int StaveEndRoom = 5;
// Line spacing of the stave size code 0, times the four spaces of a stave.
constexpr double UnitsPerStaveSize = 4 * 8;
constexpr double MillimetresPerInch = 25.4;
// The smallest standard size that prints legibly ("Very small: pocket
// editions"); a stave any smaller makes a long line one stave too small to
// read.
constexpr double SmallestProposedStaveSize = StandardStaveSizes[7];

// A bar line that opens ending d, and a double bar that does: codes 17..25
// and 5..13.
char EndingCode(char digit) { return char(digit - 32); }
char FirstEndingCode(char digit) { return char(digit - 44); }
bool IsBarCode(char c) { return c >= 1 && c <= LastBarCode; }

// Halves go to the even neighbour.
int Nearest(double value) { return int(std::nearbyint(value)); }

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool IsComment(const std::string& line) { return !line.empty() && line[0] == '%'; }

bool IsMusicLine(const std::string& line) { return !line.empty() && !IsComment(line) && !IsAbcHeaderLine(line); }

std::string WithoutTrailingBlanks(const std::string& line) { return TrimBlanks(line, false, true); }

// Where a comment begins on a line ("%" outside double quotes); npos for
// none.
std::size_t CommentStart(const std::string& line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == '%' && !quoted)
            return i;
    }
    return std::string::npos;
}

// With "!" as the forced end-of-line mark: a "!" that a later one closes
// around a decoration name ("!trill!": no blank or bar line between) stays;
// any other "!" is a forced end of line.
void MarkLoneExclamations(std::string& line)
{
    for (std::size_t i = line.find('!'); i != std::string::npos; i = line.find('!', i + 1)) {
        const std::size_t close = AbcDecorationEnd(line, i);
        if (close != std::string::npos) {
            i = close;
            continue;
        }
        line[i] = ForcedBreak;
    }
}

// A line ending in "\" continues on the next one, unless that is a field
// line; then every "\" goes, and with "!" as the mark lone "!"s become "*".
void JoinAbcContinuationLines(std::vector<std::string>& lines, char endLineChar)
{
    std::size_t first = 0;
    while (first < lines.size() && !IsMusicLine(lines[first]))
        ++first;
    if (first == lines.size())
        first = 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string line = WithoutTrailingBlanks(lines[i]);
        if (line.empty() || line.back() != '\\')
            continue;
        line.pop_back();
        if (i + 1 < lines.size() && !IsAbcHeaderLine(lines[i + 1])) {
            line += lines[i + 1];
            lines.erase(lines.begin() + std::ptrdiff_t(i + 1));
        }
        lines[i] = line;
    }
    for (std::size_t i = first; i < lines.size(); ++i) {
        RemoveChar('\\', lines[i]);
        if (endLineChar == '!')
            MarkLoneExclamations(lines[i]);
    }
}

// Every bar line as one character.
std::string EncodeBars(std::string line)
{
    ReplaceAll(line, "[|", "||");
    for (char d = '1'; d <= '9'; ++d) {
        const std::string digit(1, d);
        // An end repeat that opens an ending keeps its repeat.
        ReplaceAll(line, ":|[" + digit, ":|" + digit);
        ReplaceAll(line, ":| [" + digit, ":|" + digit);
        ReplaceAll(line, "|[" + digit, "||" + digit);
        ReplaceAll(line, "| [" + digit, "||" + digit);
    }
    for (char d = '1'; d <= '9'; ++d) {
        const std::string digit(1, d);
        ReplaceAll(line, "||" + digit, std::string(1, FirstEndingCode(d)));
        ReplaceAll(line, "|" + digit, std::string(1, EndingCode(d)));
    }
    ReplaceAll(line, ":||:", "::");
    ReplaceAll(line, ":|]", ":|");
    ReplaceAll(line, "[|:", "|:");
    ReplaceAll(line, "|:", std::string(1, RepeatStartCode));
    ReplaceAll(line, ":|", std::string(1, RepeatEndCode));
    ReplaceAll(line, "::", std::string(1, RepeatBothCode));
    ReplaceAll(line, "||", std::string(1, DoubleBarCode));
    ReplaceAll(line, "|]", std::string(1, FinalBarCode));
    return line + ' ';
}

std::string DecodeBars(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == RepeatStartCode)
            out += "|:";
        else if (c == RepeatEndCode)
            out += ":|";
        else if (c == RepeatBothCode)
            out += "::";
        else if (c == DoubleBarCode)
            out += "||";
        else if (c == FinalBarCode)
            out += "|]";
        else if (c >= FirstEndingCode('1') && c <= FirstEndingCode('9'))
            out += "||" + std::string(1, char(c + 44));
        else if (c >= EndingCode('1') && c <= EndingCode('9'))
            out += "|" + std::string(1, char(c + 32));
        else
            out += c;
    }
    return out;
}

// The music up to and including a bar line, and what it holds.
struct BarPiece {
    std::string text;
    int count = 0;
    // The piece must begin a new line.
    bool forced = false;
};

class BarCutter {
public:
    explicit BarCutter(char chordChar) : chordChar_(chordChar) {}

    // A music line after its bars were encoded; the text after its last bar
    // line runs on into the next line.
    void Cut(const std::string& line)
    {
        quoted_ = false;
        chord_ = false;
        char previous = 0;
        for (char c : line) {
            Add(c, previous);
            previous = c;
        }
    }

    std::vector<BarPiece> Finish()
    {
        if (!IsBlank(piece_.text))
            Store();
        return std::move(pieces_);
    }

private:
    void Add(char c, char previous)
    {
        piece_.text += c;
        if (c == '"') {
            quoted_ = !quoted_;
            return;
        }
        if (quoted_)
            return;
        if (IsBarCode(c) || c == '|' || c == ForcedBreak) {
            EndPiece(c);
            return;
        }
        // A chord counts once, whatever it holds.
        if (chordChar_ == '+' && c == '+') {
            piece_.count += chord_ ? 0 : 1;
            chord_ = !chord_;
            return;
        }
        if (chordChar_ == '[' && (c == '[' || c == ']')) {
            piece_.count += c == '[' && !chord_ ? 1 : 0;
            chord_ = c == '[';
            return;
        }
        if (chord_)
            return;
        const bool note = (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g') || c == 'z' || c == 'Z' || c == 'x'
                          || c == 'X';
        // "^^" and "__" are one accidental.
        const bool accidental = (c == '^' || c == '_' || c == '=') && previous != c;
        if (note || accidental)
            ++piece_.count;
    }

    void EndPiece(char c)
    {
        chord_ = false;
        if (c != ForcedBreak) {
            Store();
            return;
        }
        // A forced end of line straight after a bar line goes onto that
        // bar; one inside a bar ends the line there and keeps the notes
        // before it.
        piece_.text.pop_back();
        if (IsBlank(piece_.text)) {
            if (!pieces_.empty())
                pieces_.back().text += ForcedBreak;
            piece_ = {};
        } else {
            piece_.text += ForcedBreak;
            Store();
        }
        forceNext_ = true;
    }

    void Store()
    {
        piece_.forced = forceNext_;
        forceNext_ = false;
        pieces_.push_back(std::move(piece_));
        piece_ = {};
    }

    char chordChar_;
    bool quoted_ = false;
    bool chord_ = false;
    bool forceNext_ = false;
    BarPiece piece_;
    std::vector<BarPiece> pieces_;
};

// A line whose first "::" ends it closes with ":|", and the next line
// opens with "|:".
void FixAbcRepeatLineBreaks(std::vector<std::string>& lines)
{
    for (std::string& line : lines)
        line = TrimBlanks(line, true, true);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        if (line.size() < 2 || line.find("::") != line.size() - 2)
            continue;
        line.replace(line.size() - 2, 2, ":|");
        if (i + 1 < lines.size())
            lines[i + 1].insert(0, "|:");
    }
}

} // namespace abc_reflow_detail
} // namespace

bool IsAbcHeaderLine(const std::string& line)
{
    const std::string text = RemoveBlanks(line);
    return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

int AbcSpacingUnit(bool highDensity) { return highDensity ? 15 : 22; }

int EstimateAbcLineWidth(const std::string& line, bool highDensity)
{
    using namespace abc_reflow_detail;
    AbcHeaderState state;
    AbcReaderOptions options;
    options.highDensity = highDensity;
    const int events = CountAbcMusicLineEvents(state, line, options);
    return Nearest((events * AbcSpacingUnit(highDensity) + StaveStartRoom) * WidthFactor);
}

double AbcPrintableWidth(const TPageRecord& page)
{
    return page.width - page.leftMargin - page.gutter - page.rightMargin;
}

std::int64_t AbcStaveRightEnd(const TPageRecord& page, double staveSize)
{
    using namespace abc_reflow_detail;
    return RoundHalfEven(AbcPrintableWidth(page) * UnitsPerStaveSize / staveSize) - StaveEndRoom;
}

double ProposeAbcStaveSize(const std::vector<std::string>& lines, bool highDensity, const TPageRecord& page)
{
    using namespace abc_reflow_detail;
    int widest = 0;
    const std::vector<bool> textBlock = AbcBlockLines(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (textBlock[i] || !IsMusicLine(lines[i]))
            continue;
        std::string line = WithoutTrailingBlanks(lines[i]);
        if (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
            line.pop_back();
            line += WithoutTrailingBlanks(lines[++i]);
        }
        for (const std::string& printed : AbcPrintedLines(line))
            widest = std::max(widest, EstimateAbcLineWidth(printed, highDensity));
    }
    return std::max(AbcPrintableWidth(page) * UnitsPerStaveSize / (widest + StaveEndRoom), SmallestProposedStaveSize);
}

std::string AbcStaveSizeText(double inches, bool millimetres)
{
    using namespace abc_reflow_detail;
    return RealToStr(1, millimetres ? 1 : 3, millimetres ? inches * MillimetresPerInch : inches);
}

double ProposedAbcStaveSizeAsShown(const std::vector<std::string>& lines, bool highDensity, const TPageRecord& page,
                                   bool millimetres)
{
    using namespace abc_reflow_detail;
    const std::string text = AbcStaveSizeText(ProposeAbcStaveSize(lines, highDensity, page), millimetres);
    double shown = 0;
    std::from_chars(text.data(), text.data() + text.size(), shown);
    return millimetres ? shown / MillimetresPerInch : shown;
}

std::vector<std::string> ReflowAbcLines(const std::vector<std::string>& lines, const AbcReflowOptions& options,
                                        const TPageRecord& page)
{
    using namespace abc_reflow_detail;
    if (!(options.staveSize > 0))
        return lines;
    std::vector<std::string> input = lines;
    JoinAbcContinuationLines(input, options.endLineChar);

    // Field lines before the music and comments stay as they are, ahead of
    // the music.
    std::vector<std::string> out;
    BarCutter cutter(options.chordChar);
    bool inMusic = false;
    for (std::size_t i = 0; i < input.size(); ++i) {
        std::string line = input[i];
        const bool field = IsAbcHeaderLine(line);
        if (IsComment(line) || (field && !inMusic)) {
            out.push_back(line);
            continue;
        }
        if (field) {
            // The fields travel with the bar they precede.
            line = "[" + TrimBlanks(line, true, true) + "]";
            while (i + 1 < input.size() && IsAbcHeaderLine(input[i + 1]))
                line += " [" + TrimBlanks(input[++i], true, true) + "]";
            if (i + 1 < input.size() && !IsComment(input[i + 1]))
                line += input[++i];
        }
        inMusic = inMusic || !line.empty();
        // A comment at the end of a music line would swallow the bars
        // joined after it: it goes with the other comments.
        if (const std::size_t comment = CommentStart(line); comment != std::string::npos) {
            out.push_back(line.substr(comment));
            line = WithoutTrailingBlanks(line.erase(comment));
        }
        cutter.Cut(EncodeBars(line));
    }

    const int unit = AbcSpacingUnit(options.highDensity);
    const std::int64_t pageWidth = AbcStaveRightEnd(page, options.staveSize);
    std::string current;
    int used = 0;
    for (const BarPiece& piece : cutter.Finish()) {
        const double width = (piece.count + 1) * unit * WidthFactor;
        if (!piece.forced && pageWidth > used + width) {
            current += piece.text;
            used += Nearest(width);
            continue;
        }
        // An empty line would end the tune for every ABC reader.
        if (!IsBlank(current))
            out.push_back(DecodeBars(current));
        current = piece.text;
        used = Nearest(width);
    }
    if (!IsBlank(current))
        out.push_back(DecodeBars(current));
    FixAbcRepeatLineBreaks(out);
    return out;
}
