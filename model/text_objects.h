#pragma once

// Text objects: their roles and the classifier that guesses them, chains of
// pieces (Text, Headertext and Footertext hold 10 characters each, Fulltext
// 80), storing a new text into a chain, the text flags against the object
// attributes, and small string helpers of lyrics and stave names.
//
// A chain's head is the piece without the continuation flag (bit 7 of the
// text flags); every walk along a chain stops at a piece already met, so a
// damaged chain that loops can never hang a caller.

#include "model/score.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Roles

enum TTextRole : std::uint8_t {
    trNotAllocated = 0,
    trLyrics = 1,
    trTitle = 2,
    trAuthor = 3,        // "Author/Composer"
    trTempoWord = 4,
    trTempoValue = 5,
    trFootnotes = 6,
    trChordName = 7,
    trCopyright = 8,
    trDynamics = 9,
    trMusicFlow = 10,
    trNoChange = 11,
    trRubric = 12,
    trRepeatNum = 13,
};
constexpr int TextRoleCount = 14;
extern const char* const TextRoleNames[TextRoleCount];

// A set of roles 0..15, bit r for role r.
using TTextRoleSet = std::uint16_t;
constexpr TTextRoleSet AllTextRoles = 0x3FFF;   // roles 0..13

constexpr std::uint8_t ContinuationFlag = 1u << tfContinuation;

// The role and alignment that classifying would give object i of the stave:
// those it holds unless it is a Fulltext head whose role is outside 1..13.
struct TextRoleChoice {
    std::uint8_t role = 0;
    std::uint8_t align = 0;
};
TextRoleChoice ClassifiedTextRole(const Score& score, int stave, int i);
// Gives a role and an alignment to every Fulltext head of the stave whose
// role is outside 1..13.
void ClassifyStaveTexts(Score& score, int stave);
// ClassifyStaveTexts on every stave from the last to the first.
void ClassifyAllTexts(Score& score);
// The stave holds a Text (16) or Fulltext object with role 0.
bool StaveHasUnclassifiedText(const Score& score, int stave);
bool AnyStaveHasUnclassifiedText(const Score& score);

// The words of a repeat that sends the players elsewhere or ends the
// piece: D.C. and D.S. (Da Capo, Dal Segno, with "al ..." after them),
// Fine, Coda and To Coda; dots, blanks and case do not count.
bool IsRepeatDirection(std::string_view text);

// The pieces of the classifier, exposed for the layout tools and tests.
// Text and Fulltext heads of the stave with |y' - y| < 3.
int CountTextsOnLine(const Score& score, int stave, int y);
// A Note of the stave with |note y - y| < 10.
bool NoteNearY(const Score& score, int stave, int y);
// The digit count when the text is only digits and "=", otherwise -1000000
// plus the digits after the last other character.
int TempoDigitCount(const std::string& text);
// One of # % & * + / < = > @ \ ^ |.
bool HasSymbolCharacter(const std::string& text);
// At most one character and not one of the words "A", "I", "O", "a", "o".
bool IsStrayLetter(const std::string& text);
bool HasDigitAfterNonDigit(const std::string& text);
// None of the letters a..g.
bool LacksLowerChordLetters(const std::string& text);
// One of the capitals A..G.
bool HasChordLetter(const std::string& text);

// ---------------------------------------------------------------------------
// Chains

// Text, Headertext, Footertext or Fulltext.
bool IsTextPieceType(int type);
// The flag byte (tatt or fatt) and link (link or flink) of a text piece; 0
// for other objects.
std::uint8_t TextFlagsOf(const TScoreObject& object);
std::uint8_t TextLinkOf(const TScoreObject& object);
bool IsContinuationPiece(const TScoreObject& object);

// The slots of the chain that starts at object i (i first), following the
// links while they name an unvisited text piece within 1..nobj.
std::vector<int> TextChainOf(const TStave& stave, int i);

// Object i is a Text (16) or Fulltext continuation piece.
bool TextHasTopFlag(const Score& score, int stave, int i);

// Stores in each object's spare byte the number of pieces it stands for: 0
// for a continuation piece of a Text or Fulltext chain, 1 plus the links
// followed for a head, 1 for any other object. Returns the sum.
int CountTextChainLines(TStave& stave);

// Turns the Text (16) chain headed by object i into a Fulltext chain of 80
// characters a piece, reusing the chain's own slots; the slots left over
// become Nothing. -1 when object i is not a Text head.
int ConvertTextChainToFulltext(Score& score, int stave, int i);
// ConvertTextChainToFulltext on every object of the stave.
void UpdateTextChains(Score& score, int stave);

// For the Text and Fulltext objects whose role is in the set: a text ending
// with "_" (whose chain holds something besides blanks, "-" and "_") loses
// its trailing underscores, keeping at least one character, and keeps its
// measured width as the extender width (emel / fmel).
void ConvertTextUnderscores(Score& score, int stave, TTextRoleSet roles);

// ---------------------------------------------------------------------------
// Flags

// Text flag bits 0, 1, 2 := the Global, Immobile and Transposable attributes;
// the other text flag bits are kept.
void ObjectFlagsToTextFlags(std::uint8_t attributes, std::uint8_t& textFlags);
// The reverse: attribute bits 0, 4, 5 := text flag bits 0, 1, 2.
void TextFlagsToObjectFlags(std::uint8_t textFlags, std::uint8_t& attributes);
// Global ($01), Immobile ($10) and Transposable ($20) from text flag bits
// 0, 1, 2.
std::uint8_t TextFlagsAsObjectFlags(std::uint8_t textFlags);

// The names of the attribute bits, lowest first, joined by ", "; "(None)"
// when no bit is set.
std::string AttributeNameList(std::uint8_t attributes);
// "Special attributes: Global, ..." or "No special attributes". For a Text
// (16) or Fulltext, first copies the text flags' Immobile and Transposable
// bits into the object's attributes.
std::string DescribeSpecialAttributes(TScoreObject& object);

// ---------------------------------------------------------------------------
// Strings

// Trailing characters of the set removed while more than one character
// remains; then, when the text ended with one of them, that character once.
std::string CollapseTrailingChars(const std::string& text, const ByteSet& chars);
// Trailing characters of the set removed while more than one character
// remains.
std::string StripTrailingChars(const std::string& text, const ByteSet& chars);
// The names of the two staves are equal after trimming, ignoring case;
// false when stave a has no name. (SameTextTrimmed is in
// model/text_compare.h.)
bool SameStaveName(const Score& score, int a, int b);

// ---------------------------------------------------------------------------
// Contents of text objects

// Character 30, the text space that edited texts hold for a blank.
constexpr char TextSpace = 30;
std::string EncodeTextSpaces(const std::string& text);
std::string DecodeTextSpaces(const std::string& text);

// The first slot 1..nobj of stave n whose type is Nothing, else nobj + 1;
// 0 when the stave already holds 250 objects and none is Nothing.
int FirstFreeObjectSlot(const Score& score, int n);

// "_" when object i is a Fulltext with an extender (fmel not 0), else "".
std::string FullTextUnderscoreMark(const Score& score, int n, int i);
// The extender rule of a text about to be stored into Fulltext object i: a
// trailing run of underscores becomes (or keeps) the extender width fmel; a
// text without one loses the extender.
void FullTextExtender(const Score& score, int n, int i, std::string& text);
// Stores the text into head i (a Text, Headertext, Footertext or Fulltext)
// and rebuilds its chain from the lowest free slots. A text whose pieces
// would take the stave past 250 objects is refused whole: false, and the
// stave is left as it was. Other objects are left alone (false).
bool SetTextObjectText(Score& score, int n, int i, std::string text);
