#pragma once

// Score files on disk: the kind test that every reader runs before opening a
// score file, and the older binary format of 22-byte records, which the
// loader reads (files of earlier versions and the files the importers
// write) and the importers write. The program's own saves always write the
// text format.
//
// The older format, record by record: a header, a page record, 0 to 3
// description records (templates), a pair of records per font, one record
// per stave (the page-level stave first unless the file is partial), then
// one record per object, stave by stave, to the end of the file. Each object
// record holds the stave number's low byte, the object index and the
// 20-byte compact record (files/compact_codec.h); the stave number's high
// part follows from the order of the records.

#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FrameSettings;

// ---------------------------------------------------------------------------
// File kinds

// Results of ScoreFileKind. A text file gives TextPlain, or -(256 + c) when
// the fifth character c of its signature line names a line codec key.
enum FileKindCode : int {
    fkTextPlain = -1,
    fkBinary = 0,           // the older format (or a foreign ".NW" file)
    fkNotFound = 1,         // "File cannot be found: %s"
    fkWrongAttributes = 2,  // a folder or another non-regular file
    fkZeroSize = 3,
    fkImpossibleSize = 4,   // not a multiple of 22 bytes
    fkNotScoreFile = 6,
    fkCannotOpen = 7,
    fkAbcTuneBook = 8,      // an ABC tune book, which Import ABC reads
    fkDamagedFirstLine = 9, // a text score file whose first line (its signature) is damaged
};

// The kind of a score file. With skipTest (the loaders pass the debug
// option "F") answers 0 without touching the file. Never opens anything but
// a regular file.
int ScoreFileKind(const std::string& fileName, bool skipTest);

// A file of the older format as the kind test leaves it for the reader that
// follows: still open, with what the test has read of it (the whole of a
// small file), so that the reader neither opens it again nor reads it twice.
class ScoreFileStart {
public:
    ScoreFileStart() = default;
    ScoreFileStart(const ScoreFileStart&) = delete;
    ScoreFileStart& operator=(const ScoreFileStart&) = delete;
    ~ScoreFileStart();
    // The open file, handed over to whoever closes it; -1 when none.
    int Release();
    std::string& bytes() { return bytes_; }

private:
    friend int ScoreFileKind(const std::string&, bool, ScoreFileStart&);
    int fd_ = -1;
    std::string bytes_;
};

// The kind test as above; a file of the older format is kept open in
// `start` for ReadBinaryScore.
int ScoreFileKind(const std::string& fileName, bool skipTest, ScoreFileStart& start);

// True for the kinds that the readers open (0 and below).
constexpr bool FileKindReadable(int kind) { return kind <= 0; }
constexpr bool FileKindIsText(int kind) { return kind < 0; }
// The line codec key of a text kind: 0 for a plain file, else the key
// character; 0 for every other kind.
constexpr int CodecKeyOfFileKind(int kind) { return kind <= -256 ? -kind - 256 : 0; }

// The message of a positive kind (string table 9710 + kind, with the file
// name in it; a damaged first line is told with what it reads); empty for
// the kinds that are read.
std::string FileKindMessage(int kind, const std::string& fileName);
// Shows that message in an error box; does nothing for kinds 0 and below.
void ShowFileKindMessage(int kind, const std::string& fileName);

// ---------------------------------------------------------------------------
// The older format

constexpr std::size_t OlderRecordSize = 22;
using OlderRecord = std::array<std::uint8_t, OlderRecordSize>;

constexpr std::uint16_t OlderFormatWord = 0x5376;   // header bytes 1-2
constexpr std::uint8_t OlderFormatLetter = 'B';     // header byte 4
constexpr std::uint16_t OlderFormatVersion = 601;   // the version written
// Files of versions 300 to 499 are converted after reading
// (files/convert_older.h); below 300 they are refused.
constexpr std::uint16_t OldestReadableVersion = 300;
constexpr bool VersionNeedsConversion(int version) { return version >= 300 && version <= 499; }

// Bits of the header's flags byte (byte 3).
enum OlderHeaderFlag : std::uint8_t {
    ohNaturals = 1,          // natks
    ohBoxedBarNumbers = 2,
    ohPreprocess = 4,        // written by an importer: finish the score after loading
    ohDescriptionMask = 0x30,
    ohTemplate = 64,
    ohPartial = 128,         // the page-level stave is not stored
};

// The bad-object notice that the loader shows after a read that skipped
// object records.
inline constexpr const char* BadObjectsText = "Error discovered in file data. Please check your score.";

struct BinaryReadResult {
    bool ok = false;               // the score was read and replaced
    std::uint16_t version = 0;     // the file's version (also when refused)
    // The header's preprocess flag: an importer wrote the file. The reader
    // never deletes anything; what to do with the file is the caller's.
    bool preprocess = false;
    bool partial = false;
    bool isTemplate = false;
    int nfonts = 0;                // font pairs in the file
    int bagpipeSwitch = 0;         // for the score window to apply
    // Pixels per inch of the screen that saved the file over the current
    // screen's; 1 for templates, for equal screens and for files without one.
    double scaleFactor = 1;
    // Object records skipped for a stave beyond the score or a type above
    // 26; the caller shows BadObjectsText when it is not 0.
    int badObjects = 0;
};

// Reads an older-format file into the score it is given: NStaves, Staves
// 0..NStaves, ScoreSettings, natks, PageLayout, StaveSize, FontTable and
// FontsInUse.
// The whole file is read into scratch records first and the score is
// replaced only when all of it could be read; a file that fails (an
// unreadable or short file, a refused version, counts or indexes the score
// cannot hold: more than 10,000 staves, more than 251 objects on a stave,
// an object index above 251) leaves the score as it was, after its message:
//   "File read error in <name>"         read errors and impossible counts,
//                                        then the record and what was wrong
//   string 1021                          versions below 300 (foreign files)
//   string 971                           no format word (unless debug "F")
//   string 972 (OK / Cancel)             versions above 601; Cancel refuses
// Object records with an index beyond their stave's count raise the count
// after the message "Problem with stave n at object i / File is bad.".
// With a start that the kind test filled, the file is read on from there.
// The frame's screen resolution scales the file's, and its default page and
// text font stand in for what the file leaves out.
BinaryReadResult ReadBinaryScore(const std::string& fileName, Score& score, const FrameSettings& frame);
BinaryReadResult ReadBinaryScore(const std::string& fileName, ScoreFileStart& start, Score& score, const FrameSettings& frame);

// The conversions applied to records while they are read.

// The four time-signature bytes (top, bot, 1fig, spec) of an older
// CommonTime code: 0 common time, 1 cut time, 2..14 fractions, above 14 none.
std::array<std::uint8_t, 4> OlderTimeSigBytes(int code);

// The note block of a file of version 300 to 499 made current: those kept an
// accent flag in byte 7 and a staccato code in byte 8.
void FixOlderNoteBlock(std::uint8_t* block);

// ---------------------------------------------------------------------------
// Writing the older format

struct OlderFontEntry {
    std::uint8_t slot = 0;
    TFont font;
    std::uint32_t colour = 0;
};

// The stave sizes (inches) an older-format file is read with: a size
// recorded outside them is read as the nearest of the two.
inline constexpr double OlderFormatSmallestStaveSize = 0.1;
inline constexpr double OlderFormatLargestStaveSize = 1.0;

// Everything an older-format file holds.
struct OlderScoreImage {
    // [0] the page-level stave, nullptr for a partial file; [1..n] the staves.
    std::vector<const TStave*> staves;
    // The header and page values come from spacing, pulse, boxedbarnums,
    // startpage, tempo, proximity, playgracenotes, barnumfreq, barnumtype,
    // temperament and (templates only) description.
    TScoreSettings settings;
    TPageRecord page;
    double staveSize = 0;        // inches
    std::uint8_t natks = 0;
    bool preprocess = false;
    bool isTemplate = false;
    std::uint8_t bagpipeSwitch = 0;
    std::uint8_t screenPpi = 96;
    std::uint16_t version = OlderFormatVersion;
    std::vector<OlderFontEntry> fonts;
    // The file is on the disk when the write returns. An importer's file,
    // which the score window opens at once and the user saves as a score
    // of their own, need not wait for the disk.
    bool flushToDisk = true;
};

// Whether the format can hold the stave: at most 251 objects, and its y
// (unless it is the page-level stave), extents and object y within
// -32768..32767.
bool StaveFitsOlderFormat(const TStave& stave, bool pageLevel);

// The file's bytes. False, with nothing made, when the score cannot be
// held by the format: more than 10,000 staves, a stave with more than 251
// objects, or a stave y, extent or object y outside -32768..32767.
bool OlderScoreFileBytes(const OlderScoreImage& image, std::string& bytes);
// Writes the file; false when the format cannot hold the score, as above.
// The file is replaced in one step; throws std::runtime_error with the
// reason when it cannot be written.
bool WriteOlderScoreFile(const std::string& fileName, const OlderScoreImage& image);
