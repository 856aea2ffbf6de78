/*
 * Proposes the fields of an ABC tune from a score and writes finished tune lines into a book file.
 * ProposedAbcTuneFields collects the staves of the first system and lets GuessAbcTitleComposer
 * sort their texts into title, subtitles, origin and composer, in that order, each text being used
 * once. The writing functions build the complete new content in memory and hand it to WriteWhole.
 * Appending and inserting read the book first and follow the line ending it already uses.
 */
#include "interchange/abc_export.h"

#include "interchange/abc_book.h"
#include "interchange/abc_header.h"
#include "model/number_utils.h"
#include "model/object_creation.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "model/services.h"
#include "model/strings.h"
#include "model/text_objects.h"
#include "platform/ascii.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <climits>

namespace {
namespace abc_export_detail {

// Characters of a text that the title shows as a blank.
constexpr char TitleSpace = 30;
// How far a subtitle's centre may stand from the title's, and the origin's
// right end from the rightmost: a text placed by hand is rarely placed to
// the unit.
constexpr int PlacementSlack = 8;

// The number of an X: line, from its third character; MaxInt when it is
// not one.
int TuneNumberOfLine(const std::string& line)
{
    // INT_MAX marks an unreadable number, and callers must test for it before using the result.
    int number = 0;
    return ParseWholeNumber(AbcTuneNumberText(line), number) ? number : INT_MAX;
}

// The line ending a book already uses; a line feed for a book without any.
std::string LineEndingOf(const std::string& text)
{
    // The first ending found speaks for the whole book, even a mixed one. A carriage return needs
    // a look at the next character to tell "\r\n" from a bare "\r".
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos || text[at] == '\n')
        return "\n";
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

// Every line gets the ending, the last one included, so a nonempty list always ends with a
// complete line.
std::string Joined(const std::vector<std::string>& lines, const std::string& ending)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + ending;
    return text;
}

bool WriteWhole(const std::string& fileName, const std::string& content, std::string& error)
{
    std::string reason;
    if (platform::WriteFileAtomically(fileName, content, reason))
        return true;
    error = "The file " + fileName + " could not be written: " + reason;
    return false;
}

std::optional<std::string> ReadBook(const std::string& fileName, std::string& error)
{
    std::string reason;
    std::optional<std::string> text = ReadAbcBookText(fileName, reason);
    if (!text)
        error = "The file " + fileName + " could not be read.\n\n" + reason;
    return text;
}

// Texts whose role says what else they are: never a title or a composer.
bool NamesSomethingElse(const TScoreObject& o)
{
    switch (o.role) {
    case trLyrics:
    case trTempoWord:
    case trTempoValue:
    case trFootnotes:
    case trChordName:
    case trCopyright:
    case trDynamics:
    case trMusicFlow:
    case trRubric:
    case trRepeatNum: return true;
    default: return false;
    }
}

} // namespace abc_export_detail
} // namespace

using namespace abc_export_detail;

AbcTitleComposer GuessAbcTitleComposer(const std::vector<const TStave*>& firstSystem,
                                       const std::array<TFont, FontTableSize>& fonts, const TextMetrics* metrics)
{
    // The object pointer refers into the caller's staves, which must outlive the guess.
    struct Candidate {
        const TScoreObject* object;
        int size;
        int right;
        int centre;
        bool above;
        std::string text;
    };
    std::vector<Candidate> texts;
    // Heights grow downwards, so a text is above the system when its y is less than 16 units over
    // the first stave's position.
    const int top = firstSystem.empty() || !firstSystem.front() ? 0 : firstSystem.front()->sy - 16;
    for (const TStave* stave : firstSystem) {
        if (!stave)
            continue;
        // Objects are counted from 1, hence the inclusive upper bound.
        for (int i = 1; i <= ObjectCount(*stave); ++i) {
            const TScoreObject& o = stave->objects[i];
            const std::uint8_t* slot = TextFontSlot(o);
            // Chord names and the numbers of first- and second-time bars are
            // texts of the stave too, but never its title or composer.
            if (!slot || IsContinuationPiece(o) || IsUnselectableText(o) || IsChordSymbol(o)
                || NamesSomethingElse(o))
                continue;
            const TFont& font = fonts[*slot];
            std::string text = JoinedObjectTextOf(*stave, i);
            const int width = ScoreTextWidth(metrics, font, text);
            // Width and centre are worked out before the text is moved into the record.
            texts.push_back({&o, font.size, o.x + width, o.x + width / 2, o.y < top, std::move(text)});
        }
    }
    // The texts already taken for a field.
    std::vector<const Candidate*> taken;
    // Compares addresses, so two texts with the same wording stay distinct. It relies on the texts
    // list no longer growing, since that could move its elements and leave these pointers
    // dangling.
    const auto isTaken = [&taken](const Candidate& c) {
        return std::find(taken.begin(), taken.end(), &c) != taken.end();
    };
    const auto withRole = [&](int role) -> const Candidate* {
        for (const Candidate& c : texts)
            if (c.object->role == role && !isTaken(c))
                return &c;
        return nullptr;
    };
    const auto plain = [](std::string text) {
        std::replace(text.begin(), text.end(), TitleSpace, ' ');
        return text;
    };
    AbcTitleComposer guess;
    const Candidate* title = nullptr;
    // The strict comparisons leave the first of equals in place. Title texts of sizes 18, 24 and
    // 24 at heights 10, 30 and 20 give the third: it ties with the second in size but stands
    // higher.
    for (const Candidate& c : texts)
        if (c.object->role == trTitle
            && (!title || c.size > title->size || (c.size == title->size && c.object->y < title->object->y)))
            title = &c;
    // Without a Title role, size alone decides among the texts above the system, whatever other
    // role they have.
    if (!title)
        for (const Candidate& c : texts)
            if (c.above && (!title || c.size > title->size))
                title = &c;
    if (title) {
        guess.title = plain(title->text);
        taken.push_back(title);
        // The subtitles, from the top down.
        std::vector<const Candidate*> subtitles;
        // A Title role qualifies a text wherever it stands sideways; others must have their centre
        // within 8 units of the title's. Author texts are left for the composer.
        for (const Candidate& c : texts)
            if (&c != title && c.above && c.object->y > title->object->y && c.object->role != trAuthor
                && (c.object->role == trTitle || std::abs(c.centre - title->centre) <= PlacementSlack))
                subtitles.push_back(&c);
        // The stable sort keeps texts of equal height in the order in which the staves gave them.
        std::stable_sort(subtitles.begin(), subtitles.end(),
                         [](const Candidate* a, const Candidate* b) { return a->object->y < b->object->y; });
        for (const Candidate* c : subtitles) {
            guess.subtitles.push_back(plain(c->text));
            taken.push_back(c);
        }
    }
    // The origin ends the heading on the right, in brackets.
    int rightmost = INT_MIN;
    // Measured after title and subtitles are taken, so a wide title cannot push the limit beyond
    // the origin.
    for (const Candidate& c : texts)
        if (c.above && !isTaken(c) && c.object->role != trTitle)
            rightmost = std::max(rightmost, c.right);
    const Candidate* origin = nullptr;
    // The first three tests repeat those of the loop above, so rightmost has been set whenever the
    // subtraction is reached; INT_MIN less the slack would overflow. If the composer ends at 500,
    // "(Ireland)" ending at 495 passes the limit of 492. More than two characters are needed, so
    // "()" is no origin, and of several the lowest wins.
    for (const Candidate& c : texts)
        if (c.above && !isTaken(c) && c.object->role != trTitle && c.right >= rightmost - PlacementSlack && c.text.size() > 2
            && c.text.front() == '(' && c.text.back() == ')' && (!origin || c.object->y > origin->object->y))
            origin = &c;
    if (origin) {
        guess.origin = origin->text.substr(1, origin->text.size() - 2);
        taken.push_back(origin);
    }
    // A text with the author role counts even when it is not above the system. The fallback
    // considers just those above it that no other field has taken.
    const Candidate* composer = withRole(trAuthor);
    if (!composer)
        for (const Candidate& c : texts)
            if (!isTaken(c) && c.above && c.object->role != trTitle && (!composer || c.right > composer->right))
                composer = &c;
    if (composer)
        guess.composer = composer->text;
    return guess;
}

AbcTuneFields ProposedAbcTuneFields(const AbcScoreSource& score)
{
    AbcTuneFields fields;
    fields.number = 1;
    if (score.fonts) {
        // The texts of the first system.
        std::vector<const TStave*> firstSystem;
        for (std::size_t n = 0; n < score.staves.size(); ++n) {
            // A stave beyond the end of systemTops counts as a system of its own. Tops of 0, 0, 2
            // collect the first two staves and stop at the third.
            const std::size_t top = n < score.systemTops.size() ? score.systemTops[n] : n;
            if (top != 0)
                break;
            firstSystem.push_back(score.staves[n]);
        }
        const AbcTitleComposer guess = GuessAbcTitleComposer(firstSystem, *score.fonts, score.metrics);
        fields.title = guess.title;
        fields.composer = guess.composer;
        fields.subtitles = guess.subtitles;
        fields.origin = guess.origin;
    }
    // Bagpipe music is in the pipes' key, whatever its key signature.
    const std::string key = AbcPipeMusic(score) ? std::string("HP") : AbcKeyName(AbcFirstKey(score));
    // An empty key name falls back to C.
    fields.key = key.empty() ? "C" : key;
    fields.unitLength = DefaultAbcUnitLength(AbcFirstTimeSig(score)) == durQuaver ? "1/8" : "1/16";
    return fields;
}

std::vector<std::string> AbcKeyAlternatives(int key)
{
    // The names are in order of fifths, one step per sharp or flat. A mode's tonic is at key + 7 +
    // offset, which stays within 0 to 20 for keys -7 to 7. Key 2 gives index 10, "D", for major
    // and index 13, "Bm", for minor.
    static const char* const Fifths[] = {"Fb", "Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F",  "C",  "G",  "D",
                                         "A",  "E",  "B",  "F#", "C#", "G#", "D#", "A#", "E#", "B#"};
    struct Mode {
        int offset;
        const char* suffix;
    };
    static constexpr Mode Modes[] = {{1, ""}, {4, "m"}, {2, "Mix"}, {3, "Dor"}, {5, "Phr"}, {0, "Lyd"}, {6, "Loc"}};
    std::vector<std::string> names;
    // An unsupported key yields empty names instead of indexing outside the table, and the list
    // keeps one entry per mode.
    for (const Mode& mode : Modes)
        names.push_back(key >= -7 && key <= 7 ? std::string(Fifths[key + 7 + mode.offset]) + mode.suffix : "");
    if (key == 0)
        names.push_back("GHB");
    return names;
}

int LastAbcTuneNumber(const std::vector<std::string>& lines)
{
    // Searches from the end and stops at the first X: line met. If its number is unreadable or
    // negative the answer is 0, without trying earlier tunes.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (IsAbcTuneStart(*line)) {
            const int number = TuneNumberOfLine(*line);
            return number == INT_MAX || number < 0 ? 0 : number;
        }
    return 0;
}

int LastAbcTuneNumberInFile(const std::string& fileName)
{
    std::string error;
    const std::optional<std::string> book = ReadAbcBookText(fileName, error);
    // The reason for a failed read is dropped, so an unreadable book looks the same as one without
    // tunes.
    return book ? LastAbcTuneNumber(AbcBookLines(*book)) : 0;
}

std::optional<std::string> AbcTuneTitleOf(const std::vector<std::string>& lines, int number)
{
    // The book's tune list: every T: line is an entry, the first of a tune
    // under the number of its X: line, later ones (and those before any X:
    // line) under 0.
    int current = 0;
    for (const std::string& line : lines) {
        if (line.size() < 2 || line[1] != ':')
            continue;
        const char letter = AsciiUpper(line[0]);
        if (letter == 'X') {
            const int value = TuneNumberOfLine(line);
            if (value != INT_MAX)
                current = value;
        } else if (letter == 'T') {
            // Resetting current after a title makes the first T: line the one that answers for a
            // tune. For X:5 with titles A and B, number 5 finds A, while 0 finds B. A blank is put
            // before the text that follows the colon.
            if (current == number)
                return " " + DecodeAbcTextEscapes(line.substr(2));
            current = 0;
        }
    }
    return std::nullopt;
}

std::optional<std::string> AbcTuneTitleInFile(const std::string& fileName, int number)
{
    std::string error;
    const std::optional<std::string> book = ReadAbcBookText(fileName, error);
    return book ? AbcTuneTitleOf(AbcBookLines(*book), number) : std::nullopt;
}

std::string AbcBookBackupName(const std::string& bookFileName)
{
    // The path is split at its last slash so that the prefix lands on the file name and the copy
    // stays in the same directory. A name without a slash is prefixed as a whole.
    const std::size_t slash = bookFileName.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return bookFileName.substr(0, nameStart) + LoadStr(756) + bookFileName.substr(nameStart);
}

bool WriteAbcTuneFile(const std::string& fileName, const std::vector<std::string>& tune, std::string& error)
{
    return WriteWhole(fileName, Joined(tune, "\n"), error);
}

bool AppendAbcTune(const std::string& fileName, const std::vector<std::string>& tune, std::string& error)
{
    std::optional<std::string> book = ReadBook(fileName, error);
    if (!book)
        return false;
    const std::string ending = LineEndingOf(*book);
    std::string text = *book;
    // Closes an unfinished last line, which would otherwise run together with what is added.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        text += ending;
    // Looks at the book as read, not at the text just extended. "X:1\nK:C" becomes "X:1\nK:C\n\n"
    // before the tune, whereas a book already ending in an empty line, as every append leaves it,
    // gets no second one. An empty book has no lines, so the tune starts at its top.
    const std::vector<std::string> lines = AbcBookLines(*book);
    if (!lines.empty() && !lines.back().empty())
        text += ending;
    text += Joined(tune, ending) + ending;
    return WriteWhole(fileName, text, error);
}

bool InsertAbcTune(const std::string& fileName, int number, const std::vector<std::string>& tune,
                   std::string& error)
{
    std::optional<std::string> book = ReadBook(fileName, error);
    // The copy must succeed before the book is touched; if it fails, the book stays unchanged. Its
    // name depends on the book's name alone, so each insertion uses the same one.
    if (!book || !WriteWhole(AbcBookBackupName(fileName), *book, error))
        return false;
    std::vector<std::string> lines = AbcBookLines(*book);
    // Both stay 0 when no tune matches. Nothing is then removed, and the tune goes in before the
    // first line.
    std::size_t start = 0;
    std::size_t end = 0;   // one past the last line replaced
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // The first match is replaced and the search ends there, so later tunes with the same
        // number remain.
        if (!IsAbcTuneStart(lines[k]) || TuneNumberOfLine(lines[k]) != number)
            continue;
        start = k;
        end = k + 1;
        while (end < lines.size() && !IsAbcTuneStart(lines[end]))
            ++end;
        break;
    }
    std::vector<std::string> text(lines.begin(), lines.begin() + std::ptrdiff_t(start));
    text.insert(text.end(), tune.begin(), tune.end());
    // The lines replaced include blank ones that followed the old tune, so these two restore the
    // gap before the next X: line.
    text.insert(text.end(), 2, std::string());
    text.insert(text.end(), lines.begin() + std::ptrdiff_t(end), lines.end());
    // All lines are joined anew with one ending, so a book with mixed endings comes out uniform.
    return WriteWhole(fileName, Joined(text, LineEndingOf(*book)), error);
}
