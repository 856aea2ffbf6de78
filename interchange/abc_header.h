#pragma once

// The field lines of an ABC tune: a letter, a colon and a value (X:1,
// M:6/8, L:1/8, K:G). They open a tune, may stand between its music lines
// and, for K:, L: and M:, inside a music line in square brackets. Each
// reader takes the whole field text with its letter and colon, updates the
// import's header state and answers a result code (0: read).
//
// Every field is reset at the start of each tune (and by X:): a tune never
// inherits the meter, tempo, key or symbol letters of the tune imported
// before it.

#include "model/score_window.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Symbol codes of decorations; 254 is none.
inline constexpr std::uint8_t AbcNoSymbol = 254;

// A time signature: figures, common time "C" or cut time "C|".
enum TAbcMeterKind : std::uint8_t { amFigures = 0, amCommon = 1, amCut = 2 };

struct AbcMeter {
    std::uint8_t numerator = 4;
    std::uint8_t denominator = 4;
    std::uint8_t kind = amFigures;

    // Numerator, denominator, 0 and the kind, lowest byte first.
    std::int32_t Packed() const { return numerator | (denominator << 8) | (std::int32_t(kind) << 24); }
    bool operator==(const AbcMeter&) const = default;
};

// The clef a K: field names ("bass", "clef=alto", "treble-8"): the clef
// kind (TClefKind) and the octave its figure 8 moves the notes' sound (-1
// below, 1 above). The notes keep their written pitch: a letter stands for
// the same note under any clef.
struct AbcClef {
    std::uint8_t kind = 0;
    int octave = 0;
    bool operator==(const AbcClef&) const = default;
};

// The stave position of the middle line's note under the clef, counted
// from the treble clef's: what a note's treble-clef position goes up by.
int AbcClefPositionShift(const AbcClef& clef);

// The header text fields, in the order the score keeps them
// (TScoreSettings::ABCHeaderTextFields).
inline constexpr char AbcTextFieldLetters[] = "TCGZAORDBFNS";
inline constexpr int AbcTextFieldCount = int(ABCHeaderTextCount);
static_assert(sizeof AbcTextFieldLetters - 1 == ABCHeaderTextCount);
inline constexpr std::size_t AbcAnnotationMax = 10;

struct AbcHeaderState {
    // The unit note length of L:, and its duration code (0 breve ..
    // 7 hemidemisemiquaver).
    int unitNumerator = 1;
    int unitDenominator = 8;
    int unitCode = 4;
    // An L: field was read: a header M: field no longer changes the unit.
    bool unitLengthSet = false;
    AbcMeter meter;
    // The numerator of the last M: field that gave one; 0 for none (no time
    // signature at the stave starts).
    int meterNumerator = 0;
    // Crotchets per minute; 0 for no Q: field.
    int tempo = 0;
    // -7..7: flats negative, sharps positive.
    int key = 0;
    // The explicit accidentals of the K: field for the letters A..G (-2..2).
    std::array<std::optional<int>, 7> keyAccidentals;
    // The tune is bagpipe music: its opening key field (the header's K:)
    // is the pipes' own key (K:HP). A key field after it changes the key
    // only.
    bool bagpipeMode = false;
    // The tune's opening key field has been read.
    bool keyFieldRead = false;
    // The clef the last K: field read named; none when it named none.
    std::optional<AbcClef> fieldClef;
    // The voices V: fields named, each with the clef it named (none: its
    // music is read in the clef of the K: fields), and the voice whose
    // music is read (-1: none chosen yet).
    struct Voice {
        std::string id;
        std::optional<AbcClef> clef;
        // The semitones its notes sound from where they are written
        // (transpose=, as abc2midi reads it); none: the K: fields'.
        std::optional<int> transpose;
        // The key its music had reached when another voice was chosen
        // (a K: field within a voice's music holds for that voice alone);
        // none: the tune's.
        std::optional<int> key;
    };
    std::vector<Voice> voices;
    int currentVoice = -1;
    // The clef K: fields named outside any voice.
    AbcClef keyClef;
    // The transposition the last K: field read named (transpose=); none
    // when it named none. Outside voices it holds for the music from then on.
    std::optional<int> fieldTranspose;
    int keyTranspose = 0;
    std::array<std::string, AbcTextFieldCount> textFields;
    // The symbol a single character of a music line stands for (U: fields
    // change it); AbcNoSymbol for none.
    std::array<std::uint8_t, 128> symbolLetters{};
    // The decoration waiting for the next note.
    std::uint8_t pendingDecoration = AbcNoSymbol;
    // Staves made so far by the tune's conversion.
    int staveCount = 0;
    // The quoted annotations and chord symbols waiting for the next note or
    // rest, in the order written (each at most AbcAnnotationMax characters).
    std::vector<std::string> annotations;
    // The number of the last time ending opened: an ending named in words
    // after it is the next.
    int lastEnding = 0;
    // A first ending was opened and no repeat end has closed it yet: the
    // next ending's bar line is that repeat end.
    bool firstEndingOpen = false;

    AbcHeaderState() : AbcHeaderState(0) {}
    // What every tune starts with.
    void ResetTune();
    // The text field of a letter; nullptr for a letter that is not one.
    std::string* TextField(char letter);

private:
    explicit AbcHeaderState(int);
};

// The key of the pipes' K:HP and K:Hp: the chanter's C and F sharp, the key
// a stave in the pipes' style plays in without a key signature.
inline constexpr int AbcPipesKey = 2;

// Result codes of the readers.
inline constexpr int AbcFieldRead = 0;
inline constexpr int AbcKeyUnknown = 5;
inline constexpr int AbcMeterUnreadable = 2;
inline constexpr int AbcLengthUnreadable = 4;
inline constexpr int AbcTempoUnreadable = 2;
inline constexpr int AbcBeatUnreadable = 4;
inline constexpr int AbcTuneNumberUnreadable = 1;
inline constexpr int AbcSymbolLetterRefused = -1;
inline constexpr int AbcSymbolFormRefused = -2;
inline constexpr int AbcSymbolNameUnknown = -3;

// K: the key (-7..7), its explicit accidentals and its clef. The first word
// is the tonic (its letter in either case: "K:bm" is B minor), its sharp or
// flat written straight after the letter, and the mode, run on or in the
// next word ("Am", "A minor"); only free-standing accidentals ("^c", "_b",
// "=f") count, and a clef is named by a word of its own or clef= ("K:C
// bass", "K:G clef=treble-8"; the clef goes into fieldClef). "transpose=n"
// makes the notes that follow sound n semitones from where they are
// written, as abc2midi plays them (the voice's, else the whole tune's). A
// field naming only a clef or a transposition reads no key. The pipes' keys
// read their two sharps (AbcPipesKey), "HP" without a key signature: when
// it is the tune's opening key field, the tune is bagpipe music
// (bagpipeMode); any later field changes the key only. A key
// beyond seven sharps or flats is reported with the field text followed by
// " : key not supported" and becomes 0.
int ParseAbcKey(AbcHeaderState& state, const std::string& field, int& key);
// V: a voice, named by the field's first word; a clef among its other
// words, as in K: ("V:2 clef=bass", "V:T bass"), is the voice's clef from
// then on. With choose the voice's music is read from here on; otherwise
// (a voice declared in the header) only the first voice declared is
// chosen. Answers the clef the chosen voice's music is read in: its own,
// else the clef K: fields named (treble when none did). "transpose=n" is
// the voice's transposition, as in K:.
AbcClef ParseAbcVoice(AbcHeaderState& state, const std::string& field, bool choose);
// The clef the music is read in: the chosen voice's, else the K: fields'.
AbcClef AbcVoiceClef(const AbcHeaderState& state);
// The semitones the music sounds from where it is written: the chosen
// voice's transposition, else the K: fields'.
int AbcVoiceTranspose(const AbcHeaderState& state);
// M: the meter; inHeader: before the first music line, where it also sets
// the unit note length (unless L: did).
int ParseAbcMeter(AbcHeaderState& state, const std::string& field, bool inHeader, AbcMeter& meter);
int ParseAbcUnitLength(AbcHeaderState& state, const std::string& field);
// Q: the tempo in crotchets a minute: "Q:1/4=120" and "Q:3/8=80" name their
// beat, and a bare number ("Q:120") counts crotchets, whatever the meter
// and the unit note length, as abc2midi plays it.
int ParseAbcTempo(AbcHeaderState& state, const std::string& field);
int ParseAbcUserSymbol(AbcHeaderState& state, const std::string& field);
// X: a new tune: the state is reset and the staves start again.
int ParseAbcTuneNumber(AbcHeaderState& state, const std::string& field, int& number);
// T: C: O: and the other text fields: the text is its letter's, a later
// field of the letter replacing it; a later T:, N: or S: goes on on a line
// of its own (the first T: is the title, the later ones its subtitles).
int StoreAbcTextField(AbcHeaderState& state, const std::string& field);
// The title of the T: fields stored: the first.
std::string AbcTitleOf(const AbcHeaderState& state);

// The line without its comment: everything from the first "%" that no
// backslash escapes.
std::string WithoutAbcComment(const std::string& line);

// Which lines of a tune's text stand in a block: from a "%%beginNAME" line
// ("%%begintext", "%%beginps", "%%beginsvg") to the "%%endNAME" line of the
// same name that closes it, both marked (a block left open runs to the
// end). A text block's words are to be printed, a PostScript or SVG block
// is drawing code: none of it is played.
std::vector<bool> AbcBlockLines(const std::vector<std::string>& lines);

// The text without blanks, tabs and line-ending characters around it (of
// any length).
std::string TrimmedAbcText(const std::string& text);

// The backslash escapes of ABC text (accents, octal codes, "\%" for a
// percent sign) decoded into bytes of the score's code page
// (Windows-1252).
std::string DecodeAbcTextEscapes(const std::string& text);

// The symbol code of a decoration written between two "!"; AbcNoSymbol when
// it is not listed. Case does not matter.
std::uint8_t FindAbcDecoration(const std::string& name);
// The name is one of the decorations listed, with a symbol or without one
// ("roll", "tenuto", "nil").
bool AbcDecorationListed(const std::string& name);
