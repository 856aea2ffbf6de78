#pragma once

// Reading a text score file back into the score: file header, score
// section, fonts, staves and their object records. The file is read as a
// stream of tokens, line by line, undoing the line codec when the file
// carries a key; keys are recognised by name, so missing pairs take their
// defaults and unknown keys are passed over.
//
// Counts and indexes are checked before they are used. A stave count above
// the stave table, an absurd page measure or a font number past the table
// refuses the whole file (Erefusedfile): ReadScoreFile then leaves the score
// as it was and says the file was not loaded. Inside a stave section, an
// object number outside 1..251, an object count above 251, a stave size code
// above 2 or a stave position the drawing cannot hold keeps the staves
// before that one, as a file that ends there. An object placed beyond what
// the drawing can hold is left out by itself, and counted.

#include "model/score.h"
#include "platform/files.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FrameSettings;

// A file whose counts or indexes cannot be used; nothing of it is kept.
class Erefusedfile : public Ebadfile {
public:
    using Ebadfile::Ebadfile;
};

// A file header or score section without the "[" that opens it, or a
// file header without the "]" that closes it: what follows would be read
// as another part of the file. The text says at which line and what stands
// there.
class Ebadsection : public Ebadfile {
public:
    using Ebadfile::Ebadfile;
};

// The text shown when part of a file could not be read: the failure says
// where the reading stopped and what was found there.
std::string ScoreReadErrorText(const std::string& failure);
// The text shown when a file is refused as a whole: nothing of it is loaded.
std::string ScoreNotLoadedText(const std::string& fileName, const std::string& reason);

// What became of the object records of one stave section of a file. Every
// token that names an object record counts as a record of the section,
// whether it was read as one or lay in a damaged line and was passed over,
// so that whatever the reader does not load as written can be told, stave
// by stave.
struct SectionRecords {
    int section = 0;      // its number in the file; -1 for records before the first
    int line = 0;         // the line it begins at
    bool copy = false;    // a second copy of a section read before, passed over
    int stave = -1;       // the stave it was read into; -1 when it was not kept
    int count = 0;        // the stave's own object count
    int heads = 0;        // records the section holds
    int read = 0;         // records read (numbered 1..251); the others lay in damaged lines
    int empty = 0;        // records of the kind null, which stand for no object
    int loaded = 0;       // objects the stave holds as read
    int numberTaken = 0;  // records whose number a later record of the section took
    int unknownKind = 0;  // records of a kind the program does not know, or naming none
    int pastCount = 0;    // records numbered past the count
    int beyond = 0;       // records placed beyond what the drawing can hold
    int textsCut = 0;     // texts longer than their object holds, cut to fit
    bool nameCut = false; // the stave's name longer than a stave holds, cut to fit
    int joined = 0;       // text pieces joined after reading into fewer, longer ones

    int Passed() const { return heads - read; }
    // Records that are not objects of the stave as read (those of the kind
    // null among them).
    int NotLoaded() const { return heads - loaded; }
};

// Objects of one stave that the reader left out: a file placed them beyond
// what the drawing can hold.
struct LeftOutObjects {
    int stave = 0;
    int count = 0;
};

// A file whose score section gives more staves than the file holds, each
// of those it holds read whole: nothing was lost but the count.
struct StaveCountAbove {
    int given = 0;   // the staves the file says it holds
    int held = 0;    // the staves it holds, all read
    int line = 0;    // the file's last line
};

// A stave whose object records differ in number from its object count: the
// count decides which objects the stave keeps, so the records beyond it are
// not loaded (a damaged count key reads as 0), or the stave keeps blank
// slots.
struct MiscountedStave {
    int stave = 0;
    int records = 0;   // object records read
    int count = 0;     // the stave's own count
};

// The decoded file-header lines (physical lines 5 to 14) of the last file
// read; ShowRecentFileLines shows them in one message box.
extern std::vector<std::string> FileHeaderLines;
void ShowRecentFileLines();

// The token stream of one score file. Lines of any length are read whole;
// the file itself is read a piece at a time into one buffer that is used
// again, so a large file never lies in memory whole.
class ScoreTokenReader {
public:
    // Reads the file; its first line is the signature, whose fifth
    // character gives the codec key (a byte-order mark before it is passed
    // over). Throws std::system_error when the file cannot be read.
    explicit ScoreTokenReader(const std::string& fileName);
    // The same for a file's text held in memory.
    static ScoreTokenReader FromText(std::string text);

    // The next token, lower-cased when asked. Tokens are delimited by
    // blanks, tabs, ";" and "="; a token that begins with a double quote
    // runs to the closing quote. Raises Ebadfile "File is incomplete at line
    // %d" when the file ends, and never delivers the tokens of the file's
    // last line.
    std::string ReadTokenLine(bool lowerCase);
    // The same token without a copy: valid until the next token is read.
    std::string_view ReadTokenView(bool lowerCase);
    // A 32-bit integer, decimal or "$" hexadecimal; def when the token is
    // not one.
    std::int32_t ReadIntToken(std::int32_t def);
    // A position that must lie in lo..hi: false when the token is a number
    // beyond them, however large (past 32 bits, or a real such as 1e20);
    // else true with the value, or def when the token is not a number.
    bool ReadPositionToken(std::int32_t def, std::int32_t lo, std::int32_t hi, std::int32_t& value);
    // A text value with its escapes undone, in the score's own characters:
    // a plain file that begins with the byte-order mark holds its texts in
    // UTF-8, the encoding of the editor that saved it.
    std::string ReadTextToken();
    // True when the token begins with an upper-case T or Y.
    bool ReadFlagToken();
    // "n/m": n in the low byte, m in the high byte; 0 when either is not a
    // number.
    std::uint16_t ReadRatioToken();
    int ReadDurationToken();
    // A clef keyword, or a number in files of version 511 and below.
    int ReadClefToken();
    // Reads tokens until one equals the (lower-case) word.
    void SkipToToken(std::string_view word);

    std::int32_t key() const { return key_; }
    int lineNumber() const { return lineNumber_; }

    // Set by the file header; decides how clefs are read.
    int version = 0;
    // The object whose record is being read, 0 between records.
    int objectInProgress = 0;
    // Part of the file could not be read and the user has been told.
    bool damaged = false;
    // What went wrong where a part could not be read: the line where the
    // reading stopped and what was found there.
    std::string failure;
    // The staves stored so far with objects left out, and those whose
    // records and count differ.
    std::vector<LeftOutObjects> leftOut;
    std::vector<MiscountedStave> miscounted;
    // The file ended where its stave count said a section would follow,
    // with every section before it read.
    std::optional<StaveCountAbove> staveCountAbove;

    // The stave sections begun so far, the one being read last: what became
    // of their object records. A section begins with its "STAVE" token and
    // number and ends where the next begins or the file ends.
    std::vector<SectionRecords> sections;
    void BeginSection(int number, bool copy = false);
    void EndSection();
    // A record of object `number` read, and how it came out.
    enum class RecordOutcome : std::uint8_t { Loaded, Empty, UnknownKind, Beyond };
    void RecordRead(int number, RecordOutcome outcome);
    // The name of the stave being read was cut to fit.
    void NameCut();
    // The section's records counted out against the stave read from them
    // (its count decides which are loaded), stored in `stave`.
    void TallySection(const TStave& record, int stave);

private:
    ScoreTokenReader() = default;
    void Start();
    // True when no byte follows the lines taken so far.
    bool AtEnd();
    // The physical line that starts at next_, ended by a line feed, a
    // carriage return or both, or by the end of the file. Reads more of the
    // file when it must.
    platform::TextLineSpan NextLine();
    // Moves the unread bytes to the front of the buffer and reads more
    // after them; false when the file had no more.
    bool ReadMore();
    void ReadPhysicalLine();
    // Reads physical lines up to one that is not blank.
    void NextDataLine();
    // Takes the next token when it is a decimal number of one to nine
    // digits, with or without a minus sign, on the line being taken apart
    // (nearly every number of a file): false, and nothing taken, for any
    // other token or when the token is on another line.
    bool TakeShortNumber(std::int32_t& value);

    std::ifstream file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t end_ = 0;        // bytes of the file in the buffer
    bool fileEnded_ = true;
    std::size_t next_ = 0;       // start of the next physical line
    std::string line_;           // the decoded line being taken apart
    std::size_t at_ = 0;         // the rest of the line buffer
    std::string token_;          // a quoted or lower-cased token
    bool lastLine_ = false;      // no byte of the file follows line_
    int lineNumber_ = 0;
    std::int32_t key_ = 0;
    bool utf8Texts_ = false;
    // Tokens naming an object record, and their number where the section
    // being read began.
    int objectHeads_ = 0;
    int sectionHeadsFrom_ = 0;
    bool sectionOpen_ = false;
    // The slots of the section being read that records were read into, and
    // how the last record of each came out.
    std::bitset<ObjectSlots> slotsRead_;
    std::array<RecordOutcome, ObjectSlots> outcomes_{};
};

enum class HeaderRead {
    Read,
    Damaged,
    Declined,   // a file of a later version that the user chose not to read
};
// The file header into the score's settings (maker, program version, date
// stamp, file version).
HeaderRead ReadFileHeader(Score& score, ScoreTokenReader& reader, double& ppiRatio, int& version);

// Where a score section's values go: the score's own records, or temporary
// ones when another score is merged in.
struct ScoreSectionTarget {
    std::uint16_t* staveCount;
    double* staveSize;
    TPageRecord* page;
    TScoreSettings* settings;
};

struct ScoreSectionValues {
    int nfonts = 0;
    int bagpipeSwitch = 0;   // the `instrument` value
    bool isTemplate = false;
    bool partial = false;
};

// Reads the score section after its "SCORE" token into the target (the
// cancelling naturals into the score), and with readStavesToo its fonts and
// staves into the score (the file's stave k into slot k + staveOffset; the
// file's stave 0 read but not stored with ignoreStaveZero). The stave count
// becomes the number of staves actually stored. 0 read, 1 failed part way:
// what was read is kept and the user has been told. Erefusedfile passes
// through.
int ReadScoreSection(Score& score, ScoreTokenReader& reader, const FrameSettings& frame, int staveOffset, bool readStavesToo,
                     bool ignoreStaveZero, const ScoreSectionTarget& target, int fontOffset, ScoreSectionValues& values);

// The font block: fonts go into slots fontOffset + i and the renumbering
// table (FontRemap) learns where each went.
void ReadFonts(Score& score, ScoreTokenReader& reader, int fontOffset);

// The stave sections 0 (1 when partial) to staveCount. A section of a
// number read before (a block written twice) is passed over and counted as
// a copy; one of a later number than the next ends the reading there, as a
// file that ends. On a failure inside
// a section the staves before it and the part of it read so far are kept
// (without the object being read), the user is told, and the exception is
// raised again. A value that cannot be used inside a section (Erefusedfile)
// keeps the staves before it only, and leaves as Ebadfile. storedCount
// follows the number of staves 1.. stored without a gap, also when an
// exception leaves. Read to the end, the rest of the file is looked
// through for the sections the stave count leaves out and the records after
// the last section, which are counted (ScoreTokenReader::sections).
void ReadStaves(Score& score, ScoreTokenReader& reader, int staveCount, int staveOffset, bool partial, bool ignoreStaveZero,
                std::uint16_t& storedCount);

// One object record after its "Object" token, into the stave record, its
// font numbers renumbered through the score's FontRemap. With
// slotsCleared, the record came from NewUnclearedStave and its first
// *slotsCleared slots are blank or read: the slots up to the object's are
// blanked first. An object placed beyond what its position can hold is
// read and left out (its slot Nothing), and counted in its section
// (ScoreTokenReader::sections), as are the records of an unknown kind.
void ReadObject(const Score& score, ScoreTokenReader& reader, TStave& stave, bool skipObjectZero,
                int* slotsCleared = nullptr);

// One stave section after its "STAVE" token and number, from its "[" to its
// "]", into a blank record (InitStave), objects and all (a start page given
// there goes to the score's settings).
void ReadStaveSection(Score& score, ScoreTokenReader& reader, TStave& stave);

enum class ScoreReadCode {
    Read,
    // The file header or the score section cannot be found or read: the
    // score is as it was and nothing may be opened.
    Damaged,
    // Counts, indexes or measures that cannot be used (Erefusedfile): the
    // score is as it was and the user has been told.
    Refused,
    // The user declined a file of a later version: the score is as it was.
    Declined,
    // The file holds no stave: one empty stave has been made.
    NoStaves,
};

struct ScoreReadResult {
    ScoreReadCode code = ScoreReadCode::Read;
    bool partial = false;
    bool isTemplate = false;
    int nfonts = 0;
    int bagpipeSwitch = 0;
    double ppiRatio = 1;
    int version = 0;
    bool damaged = false;    // part of the file could not be read; the user was told
    std::string error;       // what went wrong, when code is Damaged or damaged is set
    // Objects left out of the staves kept, stave by stave.
    std::vector<LeftOutObjects> leftOut;
    // The staves kept whose object records and count differ.
    std::vector<MiscountedStave> miscounted;
    // The file held fewer staves than it said, all of them read; the
    // reader has not told the user.
    std::optional<StaveCountAbove> staveCountAbove;
    // What became of the object records of every stave section of the
    // file, kept or not.
    std::vector<SectionRecords> sections;
};

// Reads a whole score file into the score it is given (NStaves, Staves,
// ScoreSettings, PageLayout, StaveSize, FontTable). Throws std::system_error
// when the file cannot be read; a damaged, refused or declined file leaves
// the score as it was.
ScoreReadResult ReadScoreFile(const std::string& fileName, Score& score, const FrameSettings& frame);
