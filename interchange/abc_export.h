#pragma once

// What exporting a score as an ABC tune needs beyond the writer: the title,
// composer and key names it proposes, and writing the tune into a tune book
// file by appending it, by putting it in place of the tune of the same
// number, or by overwriting (or creating) the file.
//
// A tune book is only ever replaced whole and at once (written beside it
// and renamed), so a failed write never loses the book; each failure comes
// back as a sentence naming the file.

#include "interchange/abc_writer.h"
#include "model/records.h"

#include <optional>
#include <string>
#include <vector>

// The title and composer proposed for a score, from the texts of the staves
// of its first system (top stave first). Chord names, lyrics and the texts
// whose role names them something else (tempo, dynamics, ending numbers ...)
// are neither. The title is the text with the Title role (of several, the
// one in the largest font, then the highest), else the text in the largest
// font of those standing above the first system. Its subtitles are the
// texts above the first system below it that have the Title role or are
// centred under it (measured in the score's fonts through the metrics), from
// the top down. The origin is the text in brackets, of those above the first
// system, that ends furthest right, where no other text ends further right
// ("(Ireland)", as the ABC import places an O: field under the composer),
// without its brackets. The composer is the text with the Author/Composer
// role, else the text, among the others above the first system, that ends
// furthest right. The first of equals wins.
struct AbcTitleComposer {
    std::string title;
    std::string composer;
    std::vector<std::string> subtitles;
    std::string origin;
};
AbcTitleComposer GuessAbcTitleComposer(const std::vector<const TStave*>& firstSystem,
                                       const std::array<TFont, FontTableSize>& fonts, const TextMetrics* metrics);

// What the export proposes for a score before the user changes anything:
// tune number 1, the guessed title, subtitles, composer and origin, the
// major key of the first
// stave with music (HP, the Highland pipes, for bagpipe music) and the unit
// note length ABC gives its meter.
AbcTuneFields ProposedAbcTuneFields(const AbcScoreSource& score);

// The seven key names that share a key signature (-7..7): major, minor,
// Mixolydian, Dorian, Phrygian, Lydian and Locrian ("F", "Dm", "CMix",
// "GDor", "APhr", "BbLyd", "ELoc"); with no sharps or flats an eighth,
// "GHB" (the Highland bagpipe). Seven empty names outside -7..7.
std::vector<std::string> AbcKeyAlternatives(int key);

// The number on the last X: line of a book (either case), 0 when it has
// none or the number cannot be read; for a file, 0 as well when it cannot
// be read.
int LastAbcTuneNumber(const std::vector<std::string>& lines);
int LastAbcTuneNumberInFile(const std::string& fileName);

// The title of the tune of that number in the book's tune list; nothing
// when no tune has that number (or the file cannot be read).
std::optional<std::string> AbcTuneTitleOf(const std::vector<std::string>& lines, int number);
std::optional<std::string> AbcTuneTitleInFile(const std::string& fileName, int number);

// The name of the copy of a book made before a tune in it is replaced:
// "Backup of " and the book's name, beside it.
std::string AbcBookBackupName(const std::string& bookFileName);

// The writes. Each is the whole operation on the file; false (with the
// sentence in error) when the file could not be read or written, the book
// then being as it was.

// The tune as the whole file (a new one, or one overwritten).
bool WriteAbcTuneFile(const std::string& fileName, const std::vector<std::string>& tune, std::string& error);
// The tune after the book's last line, and an empty line after it. A book
// whose last line is not empty gets one first, so the tune stands apart.
bool AppendAbcTune(const std::string& fileName, const std::vector<std::string>& tune, std::string& error);
// The book copied unchanged to its backup name first; then the lines from
// the X: line of tune `number` up to the next X: line (or the end) give
// way to the tune and two empty lines. A book without that tune gets the
// tune at its top.
bool InsertAbcTune(const std::string& fileName, int number, const std::vector<std::string>& tune,
                   std::string& error);
