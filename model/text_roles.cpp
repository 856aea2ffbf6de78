// The classifier that guesses the role of free texts from their place on
// the page, their font and their characters.

#include "model/text_objects.h"
#include "platform/ascii.h"

#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/services.h"
#include "model/tempo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

// Indexed by the TTextRole value, so the order must follow the enum. An entry left out at the end
// would be a null pointer.
const char* const TextRoleNames[TextRoleCount] = {
    "Not allocated", "Lyrics",      "Title",         "Author/Composer", "Tempo word",
    "Tempo value",   "Footnotes",   "Chord name",    "Copyright mark",  "Dynamics",
    "Music Flow",    "No change",   "Rubric",        "Repeat num",
};

namespace {

constexpr char CopyrightSign = '\xA9';   // "©"
constexpr char DegreeSign = '\xB0';      // "°", the diminished chord
constexpr char SharpGlyph = 27;
constexpr char NaturalGlyph = 28;
constexpr char FlatGlyph = 29;

bool Contains(const std::string& text, char c)
{
    return text.find(c) != std::string::npos;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHead(const TScoreObject& o)
{
    return ObjectKind(o.typ).staveText && !IsContinuationPiece(o);
}

// Null both for a number outside 0..MaxStaves and for a place that holds no stave, so callers need
// a single test.
TStave* ScoreStave(const Score& score, int n)
{
    return (n >= 0 && n <= MaxStaves) ? score.Staves[n].get() : nullptr;
}

// x plus half the width of the joined text in the text's font.
int TextCentreX(const Score& score, const TStave& st, int i)
{
    // The font number is read from the Fulltext fields, so the caller must have checked the type
    // first, as ClassifiedTextRole does.
    const TScoreObject& o = st.objects[i];
    const int width = ScoreTextWidth(score.FontTable[o.fulltext.ffnt], JoinedObjectTextOf(st, i));
    return o.x + width / 2;
}

// "Music by" gives "music"; a shorter text is taken whole.
std::string LowerFirstFive(const std::string& text)
{
    std::string s = text.substr(0, 5);
    for (char& c : s)
        c = AsciiLower(c);
    return s;
}

} // namespace

// A text that asks about its own y counts itself, so a result of 3 means two neighbours on its
// line.
int CountTextsOnLine(const Score& score, int stave, int y)
{
    const TStave* st = ScoreStave(score, stave);
    if (!st)
        return 0;
    int n = 0;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        const TScoreObject& o = st->objects[i];
        if (IsHead(o) && std::abs(o.y - y) < 3)
            ++n;
    }
    return n;
}

bool NoteNearY(const Score& score, int stave, int y)
{
    const TStave* st = ScoreStave(score, stave);
    if (!st)
        return false;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        const TScoreObject& o = st->objects[i];
        if (o.typ == otNote && std::abs(o.y - y) < 10)
            return true;
    }
    return false;
}

// "=120" gives 3, while "q=120" gives -999997: the "q" marks the text as mixed, and only the three
// digits after it count. An empty text gives 0.
int TempoDigitCount(const std::string& text)
{
    int digits = 0;
    bool other = false;
    for (char c : text) {
        if (IsDigit(c)) {
            ++digits;
        } else if (c != '=') {
            other = true;
            digits = 0;   // only the digits after the last other character count
        }
    }
    return other ? -1000000 + digits : digits;
}

bool HasSymbolCharacter(const std::string& text)
{
    return text.find_first_of("#%&*+/<=>@\\^|") != std::string::npos;
}

// An empty text also counts as stray, since it is none of the five words.
bool IsStrayLetter(const std::string& text)
{
    if (text.size() > 1)
        return false;
    return !(text == "A" || text == "I" || text == "O" || text == "a" || text == "o");
}

// A digit at the very start does not count, as it has nothing before it: "2nd" is false, "Am7" is
// true.
bool HasDigitAfterNonDigit(const std::string& text)
{
    for (std::size_t k = 1; k < text.size(); ++k)
        if (IsDigit(text[k]) && !IsDigit(text[k - 1]))
            return true;
    return false;
}

bool LacksLowerChordLetters(const std::string& text)
{
    return text.find_first_of("abcdefg") == std::string::npos;
}

bool HasChordLetter(const std::string& text)
{
    return text.find_first_of("ABCDEFG") != std::string::npos;
}

// Adds up points for each role from the text's place, font and characters, then takes the role
// with the most. Nothing is stored; ClassifyStaveTexts does that. An invalid stave or object gives
// role 0 and alignment 0.
TextRoleChoice ClassifiedTextRole(const Score& score, int stave, int i)
{
    const TStave* stp = ScoreStave(score, stave);
    if (!stp || i < 1 || i > ObjectCount(*stp))
        return {};
    const TStave& st = *stp;
    const TScoreObject& o = st.objects[i];
    if (o.typ != otFulltext || IsContinuationPiece(o) || (o.role >= 1 && o.role <= 13))
        return {o.role, o.align};
    const int sy = st.sy;
    const int top = st.miny;
    {

        // All roles start at 0. Dynamics, Music Flow, No change, Rubric and Repeat num get no
        // points below, so they are never chosen here.
        std::array<int, TextRoleCount> weight{};
        std::uint8_t lyricAlign = taLeft;
        const std::string t = JoinedObjectTextOf(st, i);
        const std::string own = o.fulltext.fstr.str();
        const int y = o.y;
        const int n = CountTextsOnLine(score, stave, y);
        const bool above = y < sy - 16;
        const bool below = y > sy + 16;
        const TFont& font = score.FontTable[o.fulltext.ffnt];
        const int size = font.size;
        const bool bold = (font.style & fsBold) != 0;

        // Large enough to outweigh the points that the other roles can gather from place and font.
        if (Contains(t, CopyrightSign))
            weight[trCopyright] = 1000000;
        if (Contains(t, DegreeSign))
            weight[trChordName] += 2;

        if (stave == 1) {
            // Title and author start level with 2 points each, and the tests inside tip the
            // balance. Both need the text to be immobile; a movable text on stave 1 gets nothing
            // for either.
            if (o.fulltext.fatt & (1u << tfImmobile)) {
                weight[trTitle] += 2;
                weight[trAuthor] += 2;
                if (above) {
                    if (size >= 20)
                        weight[trTitle] += 2;
                    // Distance of the text's middle from half the stave's width. Under 100 it
                    // speaks for a title, otherwise for an author.
                    const int d = TextCentreX(score, st, i) - (st.maxx - st.minx) / 2;
                    if (std::abs(d) < 100)
                        weight[trTitle] += 1;
                    else
                        weight[trAuthor] += 1;
                    const std::string lead = LowerFirstFive(own);
                    if (lead == "music" || lead == "words")
                        weight[trAuthor] += 2;
                }
            }
        } else {
            // Takes title and author out of the running on every stave but the first, since a role
            // needs more than 0 points to win.
            weight[trTitle] -= 1000000;
            weight[trAuthor] -= 1000000;
        }

        if (stave == score.NStaves && below && y > sy + 40)
            weight[trFootnotes] += 2;

        // Small text on a busy line is the mark of lyrics. Size 12, below the stave, with five
        // texts on the line gives 1 + 1 + 1 + 2 = 5; a symbol such as "=" would bring that back to
        // 0.
        if (size <= 14) {
            weight[trLyrics] += 1;
            if (below)
                weight[trLyrics] += 1;
            if (n > 2)
                weight[trLyrics] += 1;
            if (n >= 5)
                weight[trLyrics] += 2;
            if (NoteNearY(score, stave, y) && Contains(own, '_'))
                weight[trLyrics] += 1;
            // A syllable that ends in an underscore is left-aligned, others are centred. This is
            // used only if lyrics win.
            lyricAlign = (!t.empty() && t.back() == '_') ? taLeft : taCentre;
            if (HasSymbolCharacter(t))
                weight[trLyrics] -= 5;
            if (IsStrayLetter(t))
                weight[trLyrics] -= 5;
            if (HasDigitAfterNonDigit(t))
                weight[trLyrics] -= 2;
        }

        if (above && y >= top && y <= top + 150) {
            if (bold)
                weight[trTempoWord] += 1;
            // Any character besides digits and "=" makes this about minus a million, which rules
            // the tempo value out. "=120" adds 3.
            weight[trTempoValue] += TempoDigitCount(t);
        }
        if (above && TempoOfWord(t) > 0)
            weight[trTempoWord] += 1000;

        // Not limited to the area above the stave: texts on or below it pass as well, and more
        // than four on one line add 3.
        if (y > sy - 50 && size > 12) {
            weight[trChordName] += 1;
            if (above)
                weight[trChordName] += 1;
            if (n > 4)
                weight[trChordName] += 3;
        }
        for (char glyph : {SharpGlyph, FlatGlyph, NaturalGlyph})
            if (Contains(t, glyph))
                weight[trChordName] += 2;
        if (above)
            weight[trChordName] += 1;
        if (LacksLowerChordLetters(t))
            weight[trChordName] += 2;
        // Must follow all the chord points, because it cancels them: without a capital A to G not
        // even the degree sign makes a chord name. "Am7" alone on its line in size 14, 30 above
        // sy, keeps 1 + 1 + 1 + 2 = 5, while its lyrics points are 1 - 2 = -1.
        if (!HasChordLetter(t))
            weight[trChordName] = 0;

        int role = 0;
        // Starts from role 0 with weight 0, so a role needs at least 1 point; if none has it, the
        // text stays unallocated. On a tie the lower number wins: lyrics and footnotes at 2 each
        // give lyrics.
        for (int r = 1; r < TextRoleCount; ++r)
            if (weight[r] > weight[role])
                role = r;
        if (role == trLyrics)
            return {std::uint8_t(role), lyricAlign};
        if (role == trTitle || role == trChordName)
            return {std::uint8_t(role), taCentre};
        return {std::uint8_t(role), taLeft};
    }
}

void ClassifyStaveTexts(Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return;
    TStave& st = score.Stave(stave);
    // Each text's role is worked out from the stave as it stands, never from
    // the roles given before it in this walk.
    std::vector<std::pair<int, TextRoleChoice>> given;
    for (int i = 1; i <= ObjectCount(st); ++i) {
        const TScoreObject& o = st.objects[i];
        // The same condition under which ClassifiedTextRole works out a new role; the two must be
        // kept in step.
        if (o.typ == otFulltext && !IsContinuationPiece(o) && !(o.role >= 1 && o.role <= 13))
            given.emplace_back(i, ClassifiedTextRole(score, stave, i));
    }
    for (const auto& [i, choice] : given) {
        st.objects[i].role = choice.role;
        st.objects[i].align = choice.align;
    }
}

// Stave 0 is not visited, nor is it by AnyStaveHasUnclassifiedText.
void ClassifyAllTexts(Score& score)
{
    for (int s = score.NStaves; s >= 1; --s)
        ClassifyStaveTexts(score, s);
}

bool StaveHasUnclassifiedText(const Score& score, int stave)
{
    const TStave* st = ScoreStave(score, stave);
    if (!st)
        return false;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        const TScoreObject& o = st->objects[i];
        if (ObjectKind(o.typ).staveText && o.role == 0)
            return true;
    }
    return false;
}

bool AnyStaveHasUnclassifiedText(const Score& score)
{
    for (int s = 1; s <= score.NStaves; ++s)
        if (StaveHasUnclassifiedText(score, s))
            return true;
    return false;
}

// Reduces the text to capital letters before comparing, so "D.S. al Coda" becomes "DSALCODA": it
// starts with "DS" and the rest starts with "AL", which makes it a direction. "Dsus" becomes
// "DSUS", whose rest "US" fails.
bool IsRepeatDirection(std::string_view text)
{
    std::string letters;
    for (const char c : text)
        if (std::isalpha(static_cast<unsigned char>(c)))
            letters += char(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string_view whole : {"FINE", "CODA", "TOCODA"})
        if (letters == whole)
            return true;
    for (const std::string_view jump : {"DC", "DS", "DACAPO", "DALSEGNO"})
        if (letters.starts_with(jump)) {
            const std::string_view rest = std::string_view(letters).substr(jump.size());
            if (rest.empty() || rest.starts_with("AL"))
                return true;
        }
    return false;
}
