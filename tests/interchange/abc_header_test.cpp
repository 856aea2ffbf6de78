#include "interchange/abc_header.h"

#include "model/recording_boxes.h"
#include "model/records.h"

#include "support/turkish_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AbcKey, TonicAndModeGiveTheKeyAndTheRestOfTheFieldIsNotReadAsOne)
{
    struct Case {
        const char* field;
        int key;
        int code;
    } cases[] = {
        {"K:Am", 0, 0},          {"K:Dmix", 1, 0},          {"K:Eb", -3, 0},       {"K:F#m", 3, 0},
        {"K:C#", 7, 0},          {"K:D#m", 6, 0},           {"K:Bb", -2, 0},       {"K:A minor", 0, 0},
        {"K:G Dorian", -1, 0},   {"K:E phr", 0, 0},         {"K:B loc", 0, 0},     {"K:F lydian", 0, 0},
        {"K:G", 1, 0},           {"K: D", 2, 0},            {"K:", 0, 5},
        {"K:Xmaj", 0, 5},        {"K:Am clef=treble", 0, 0}, {"K:G clef=bass middle=d", 1, 0},
        {"K:D ^c _b", 2, 0},     {"K:\tG \t Dorian\r", -1, 0}, {"K: \t ", 0, 5},
        // The tonic's sharp or flat follows its letter directly: a word
        // after the tonic is never read as its accidental.
        {"K:C bass", 0, 0},      {"K:C bassoon", 0, 0},      {"K:G bright", 1, 0},  {"K:Bb bass", -2, 0},
        {"K:bass", 0, 5},        {"K:C# tenor", 7, 0},
        // No key at all: no sharps or flats.
        {"K:none", 0, 0},        {"K:None clef=perc", 0, 0}, {"K:nonesuch", 0, 5},
        // Accidentals written straight after the key name.
        {"K:C^f^c^a", 0, 0},     {"K:Am^g", 0, 0},           {"K:Dmix_b=c", 1, 0},
        // Tune books write the tonic in either case.
        {"K:bm", 2, 0},          {"K:f#m", 3, 0},            {"K:emin", 1, 0},      {"K:dmix", 1, 0},
        {"K:bb", -2, 0},         {"K:g", 1, 0},              {"K:a dorian", 1, 0},  {"K:ebm", -6, 0},
        {"K:am^g", 0, 0},        {"K:dmix_b", 1, 0},         {"K:clef=bass", 0, 5},
    };
    for (const Case& c : cases) {
        AbcHeaderState state;
        int key = 99;
        EXPECT_EQ(ParseAbcKey(state, c.field, key), c.code) << c.field;
        EXPECT_EQ(key, c.key) << c.field;
    }
}

TEST(AbcKey, AClefWordOrClefSettingNamesTheStavesClef)
{
    constexpr int none = -1;
    struct Case {
        const char* field;
        int kind;     // TClefKind, or none
        int octave;
        int shift;    // positions the notes go up from the treble clef's
    } cases[] = {
        {"K:C bass", ckBass, 0, 12},         {"K:G clef=bass middle=d", ckBass, 0, 12},
        {"K:D alto", ckAlto, 0, 6},          {"K:A clef=tenor", ckTenor, 0, 8},
        {"K:F alto4", ckTenor, 0, 8},        {"K:F bass3", ckBass, 0, 12},
        {"K:C treble-8", ckTreble, -1, 0},   {"K:C clef=treble+8", ckTreble, 1, 0},
        {"K:bass", ckBass, 0, 12},           {"K:Am clef=treble", ckTreble, 0, 0},
        {"K:G", none, 0, 0},                 {"K:C Bass", none, 0, 0},  {"K:C clef=perc", none, 0, 0},
    };
    for (const Case& c : cases) {
        AbcHeaderState state;
        state.fieldClef = AbcClef{ckAlto, 1};   // from an earlier field
        int key = 0;
        ParseAbcKey(state, c.field, key);
        if (c.kind == none) {
            EXPECT_FALSE(state.fieldClef) << c.field;
            continue;
        }
        ASSERT_TRUE(state.fieldClef) << c.field;
        EXPECT_EQ(*state.fieldClef, (AbcClef{std::uint8_t(c.kind), c.octave})) << c.field;
        EXPECT_EQ(AbcClefPositionShift(*state.fieldClef), c.shift) << c.field;
    }
}

TEST(AbcComments, APercentSignNotEscapedStartsAComment)
{
    struct Case {
        const char* line;
        const char* kept;
    } cases[] = {
        {"L:1/4 % crotchets", "L:1/4 "}, {"% a whole line", ""},        {"CDEF|% bar", "CDEF|"},
        {"T:50\\% off % note", "T:50\\% off "}, {"no comment", "no comment"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutAbcComment(c.line), c.kept) << c.line;
    EXPECT_EQ(DecodeAbcTextEscapes("50\\% off"), "50% off");
}

// Modes, field letters and decoration names are ASCII text whatever the
// locale: in a Turkish one the C library upper-cases "i" to no "I".
TEST(AbcKey, ModesAndNamesAreReadAlikeUnderATurkishLocale)
{
    const InTurkishLocale turkish;
    if (!turkish.Missing().empty())
        GTEST_SKIP() << turkish.Missing();
    struct Case {
        const char* field;
        int key;
    } cases[] = {{"K:Amin", 0}, {"K:Dmix", 1}, {"K:Ador", 1}, {"K:Ephr", 0}, {"K:Bloc", 0}, {"K:Flyd", 0}};
    for (const Case& c : cases) {
        AbcHeaderState state;
        int key = 99;
        EXPECT_EQ(ParseAbcKey(state, c.field, key), AbcFieldRead) << c.field;
        EXPECT_EQ(key, c.key) << c.field;
    }
    EXPECT_EQ(FindAbcDecoration("TRILL"), FindAbcDecoration("trill"));
    EXPECT_EQ(FindAbcDecoration("Invertedmordent"), 66);
}

TEST(AbcKey, AKeyBeyondSevenIsReportedAndBecomesC)
{
    RecordingMessageBoxes boxes;
    AbcHeaderState state;
    int key = 99;
    EXPECT_EQ(ParseAbcKey(state, "K:D#", key), 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"K:D# : key not supported"});
}

TEST(AbcKey, AccidentalsStandingFreeOrAfterTheKeyNameAreKeyAccidentals)
{
    using Acc = std::optional<int>;
    struct Case {
        const char* field;
        std::array<Acc, 7> accidentals;   // A..G
    } cases[] = {
        {"K:D ^c _b", {Acc{}, -1, 1, Acc{}, Acc{}, Acc{}, Acc{}}},
        {"K:C ^^f __e =g", {Acc{}, Acc{}, Acc{}, Acc{}, -2, 2, 0}},
        {"K:G clef=bass middle=d", {}},
        {"K:Am ^Gx =h _", {}},
        {"K:G", {}},
        {"K:C^f^c^a", {1, Acc{}, 1, Acc{}, Acc{}, 1, Acc{}}},
        {"K:Dmix_b=c ^g", {Acc{}, -1, 0, Acc{}, Acc{}, Acc{}, 1}},
        {"K:dmix_b=c", {Acc{}, -1, 0, Acc{}, Acc{}, Acc{}, Acc{}}},
        {"K:Am^gx", {}},
    };
    for (const Case& c : cases) {
        AbcHeaderState state;
        state.keyAccidentals[0] = 1;   // a field clears what the last one set
        int key = 0;
        ParseAbcKey(state, c.field, key);
        EXPECT_EQ(state.keyAccidentals, c.accidentals) << c.field;
    }
}

// The pipes' keys read the chanter's two sharps; the tune's opening key
// field alone makes it bagpipe music, and a key field after it changes the
// key only, as abc2midi plays it.
TEST(AbcKey, TheHighlandPipesKeyFollowsTheCaseOfItsLetter)
{
    struct Case {
        std::vector<const char*> fields;
        int key;            // what the last field reads (0 when it names none)
        bool bagpipeMode;   // after the last field
    };
    const std::vector<Case> cases = {
        {{"K:HP"}, 2, true},
        {{"K:Hp"}, 2, false},
        {{"K:HP", "K:G"}, 1, true},
        {{"K:HP", "K:C"}, 0, true},
        {{"K:HP", "K:Hp"}, 2, true},
        {{"K:G", "K:HP"}, 2, false},
        {{"K:none", "K:HP"}, 2, false},
        // A field that names no key (a clef or a transposition, inline or
        // not) still opens the tune.
        {{"K:bass", "K:HP"}, 2, false},
        {{"K:HP", "K:clef=treble-8"}, 0, true},
        {{"K:HP", "K:bass"}, 0, true},
        {{"K:HP", "K:transpose=1"}, 0, true},
    };
    for (const Case& c : cases) {
        AbcHeaderState state;
        int key = 99;
        std::string said;
        for (const char* field : c.fields) {
            said += std::string(field) + " ";
            ParseAbcKey(state, field, key);
        }
        EXPECT_EQ(key, c.key) << said;
        EXPECT_EQ(state.bagpipeMode, c.bagpipeMode) << said;
    }
    // A key field of one voice gives that voice its key; the tune stays in
    // the pipes' style, whose key the other voices keep.
    AbcHeaderState voices;
    int key = 0;
    ParseAbcKey(voices, "K:HP", key);
    ParseAbcVoice(voices, "V:1", true);
    EXPECT_EQ(ParseAbcKey(voices, "K:G", key), 0);
    EXPECT_EQ(key, 1);
    EXPECT_TRUE(voices.bagpipeMode);
    // A new tune opens afresh.
    int number = 0;
    ParseAbcTuneNumber(voices, "X:2", number);
    ParseAbcKey(voices, "K:D", key);
    EXPECT_FALSE(voices.bagpipeMode);
}

TEST(AbcMeter, TheMeterAndInTheHeaderTheUnitLength)
{
    struct Case {
        const char* field;
        bool header;
        int code;
        AbcMeter meter;
        int unitCode;
        int meterNumerator;
    } cases[] = {
        {"M:6/8", true, 0, {6, 8, amFigures}, 4, 6},
        {"M:2/4", true, 0, {2, 4, amFigures}, 5, 2},
        {"M:3/4", true, 0, {3, 4, amFigures}, 4, 3},
        {"M:C", true, 0, {4, 4, amCommon}, 4, 4},
        {"M:C|", true, 0, {2, 2, amCut}, 4, 2},
        {"M: 9/8 ", true, 0, {9, 8, amFigures}, 4, 9},
        {"M:2/4", false, 0, {2, 4, amFigures}, 4, 2},   // in the body the unit stays
        {"M:none", true, 2, {0, 0, amFigures}, 4, 0},
        {"M:6", true, 2, {4, 4, amFigures}, 4, 0},      // unreadable: nothing changes
        {"M:x/8", true, 2, {4, 4, amFigures}, 4, 0},
        {"M:3/0", true, 2, {4, 4, amFigures}, 4, 0},
    };
    for (const Case& c : cases) {
        AbcHeaderState state;
        AbcMeter meter;
        EXPECT_EQ(ParseAbcMeter(state, c.field, c.header, meter), c.code) << c.field;
        EXPECT_EQ(state.meter, c.meter) << c.field;
        EXPECT_EQ(state.unitCode, c.unitCode) << c.field;
        EXPECT_EQ(state.meterNumerator, c.meterNumerator) << c.field;
    }
    EXPECT_EQ((AbcMeter{6, 8, amCut}.Packed()), 6 | 8 << 8 | 2 << 24);
}

TEST(AbcUnitLength, ListedLengthsSetTheUnitAndAnUnlistedOneOnlyMarksItSet)
{
    struct Case {
        const char* field;
        int code;
        int unitCode;
        bool set;
    } cases[] = {
        {"L:2/1", 0, 0, true},  {"L:1/1", 0, 1, true},  {"L:1/2", 0, 2, true},  {"L:1/4", 0, 3, true},
        {"L:1/8", 0, 4, true},  {"L:1/16", 0, 5, true}, {"L:1/32", 0, 6, true}, {"L:1/64", 0, 7, true},
        {"L:3/8", 4, 4, true},  {"L:1/128", 4, 4, true}, {"L:1", 4, 4, false}, {"L:a/b", 4, 4, false},
    };
    for (const Case& c : cases) {
        AbcHeaderState state;
        EXPECT_EQ(ParseAbcUnitLength(state, c.field), c.code) << c.field;
        EXPECT_EQ(state.unitCode, c.unitCode) << c.field;
        EXPECT_EQ(state.unitLengthSet, c.set) << c.field;
    }
    // A unit length given before the meter stays.
    AbcHeaderState state;
    AbcMeter meter;
    ParseAbcUnitLength(state, "L:1/16");
    ParseAbcMeter(state, "M:6/8", true, meter);
    EXPECT_EQ(state.unitCode, 5);
}

TEST(AbcTempo, TheTempoInCrotchetsPerMinute)
{
    struct Case {
        const char* meter;   // a header meter read first, or nothing
        const char* field;
        int code;
        int tempo;
    } cases[] = {
        {"", "Q:1/4=120", 0, 120},
        {"", "Q:3/8=60", 0, 90},
        // A bare number is crotchets a minute, in any meter.
        {"M:6/8", "Q:100", 0, 100},
        {"M:3/4", "Q:160", 0, 160},
        {"M:C|", "Q:160", 0, 160},
        {"", "Q:100", 0, 100},
        {"", "Q:1/2=45", 0, 90},
        {"", "Q:1/8=75", 0, 38},             // 37.5 to the even neighbour
        {"", "Q:\"Allegro\" 1/4=132", 0, 132},
        {"", "Q:1/4=fast", 2, 0},
        {"", "Q:x=120", 4, 0},
        {"", "Q:quick", 2, 0},
    };
    for (const Case& c : cases) {
        AbcHeaderState state;
        AbcMeter meter;
        if (*c.meter)
            ParseAbcMeter(state, c.meter, true, meter);
        EXPECT_EQ(ParseAbcTempo(state, c.field), c.code) << c.field;
        EXPECT_EQ(state.tempo, c.tempo) << c.field;
    }
    // Also after a tempo given with its beat.
    AbcHeaderState state;
    ParseAbcTempo(state, "Q:3/8=60");
    ParseAbcTempo(state, "Q:100");
    EXPECT_EQ(state.tempo, 100);
}

TEST(AbcUserSymbol, ALetterStandsForAListedDecoration)
{
    struct Case {
        const char* field;
        int code;
        char letter;
        std::uint8_t symbol;
    } cases[] = {
        {"U:T=!fermata!", 0, 'T', 65},
        {"U: w = !Trill!", 0, 'w', 166},
        {"U:~=!nil!", 0, '~', 254},
        {"U:A=!fermata!", -1, 'A', 254},
        {"U:x=!fermata!", -1, 'x', 254},
        {"U:T!fermata!", -2, 'T', 166},
        {"U:T=fermata", -2, 'T', 166},
        {"U:T=!nosuch!", -3, 'T', 166},
    };
    for (const Case& c : cases) {
        AbcHeaderState state;
        EXPECT_EQ(ParseAbcUserSymbol(state, c.field), c.code) << c.field;
        EXPECT_EQ(state.symbolLetters[std::size_t(c.letter)], c.symbol) << c.field;
    }
}

TEST(AbcTune, EveryFieldStartsAgainWithEachTune)
{
    AbcHeaderState state;
    AbcMeter meter;
    int key = 0;
    ParseAbcMeter(state, "M:6/8", true, meter);
    ParseAbcUnitLength(state, "L:1/16");
    ParseAbcTempo(state, "Q:1/4=90");
    ParseAbcKey(state, "K:HP", key);
    ParseAbcKey(state, "K:D ^c", key);
    ParseAbcUserSymbol(state, "U:T=!fermata!");
    StoreAbcTextField(state, "T:Title");
    state.key = 2;
    state.bagpipeMode = true;
    state.pendingDecoration = 65;
    state.staveCount = 4;

    int number = 0;
    EXPECT_EQ(ParseAbcTuneNumber(state, "X: 12", number), 0);
    EXPECT_EQ(number, 12);
    const AbcHeaderState fresh;
    EXPECT_EQ(state.meter, fresh.meter);
    EXPECT_EQ(state.meterNumerator, 0);
    EXPECT_EQ(state.unitCode, 4);
    EXPECT_FALSE(state.unitLengthSet);
    EXPECT_EQ(state.tempo, 0);
    EXPECT_EQ(state.key, 0);
    EXPECT_FALSE(state.bagpipeMode);
    EXPECT_EQ(state.keyAccidentals, fresh.keyAccidentals);
    EXPECT_EQ(state.symbolLetters, fresh.symbolLetters);
    EXPECT_EQ(state.symbolLetters[std::size_t('T')], 166);
    EXPECT_EQ(state.textFields, fresh.textFields);
    EXPECT_EQ(state.pendingDecoration, AbcNoSymbol);
    EXPECT_EQ(state.staveCount, 0);
    EXPECT_EQ(ParseAbcTuneNumber(state, "X:", number), 1);
}

// A later T: field is a subtitle, kept on a line of its own after the
// title; a later field of another letter replaces the one before.
TEST(AbcTextFields, EachLetterKeepsItsLastTextAsWrittenAndTheTitleItsSubtitles)
{
    AbcHeaderState state;
    for (const char* field : {"T:First", "C:Someone", "C: Composer", "T:Second", "Z:notes", "F:file", "W:words",
                              "T:Third", "X:3"})
        EXPECT_EQ(StoreAbcTextField(state, field), 0);
    EXPECT_EQ(*state.TextField('T'), "First\nSecond\nThird");
    EXPECT_EQ(*state.TextField('C'), " Composer");
    EXPECT_EQ(state.textFields[3], "notes");    // T C G Z ...
    EXPECT_EQ(state.textFields[9], "file");
    EXPECT_EQ(state.TextField('W'), nullptr);
}

TEST(AbcText, EscapesDecodeToTheCodePage)
{
    struct Case {
        const char* text;
        std::string decoded;
    } cases[] = {
        {"plain", "plain"},
        {"Caf\\'e", "Caf\xE9"},
        {"\\'Espa\\~na", "\xC9" "spa\xF1" "a"},
        {"\\`a\\^o\\\"u\\\"Y", "\xE0\xF4\xFC\x9F"},
        {"\\^Y\\^y", "Yy"},
        {"\\oA\\ae\\ss\\O\\o", "\xC5\xE6\xDF\xD8\xF8"},
        {"\\vS\\vz\\=d\\cC\\,c\\?\\!", "\x8A\x9E\xF0\xC7\xE7\xBF\xA1"},
        {"\\341", "\xE1"},
        {"\\341\\351", "\xE1\xE9"},
        {"\\101BC", "ABC"},
        {"\\12x", "x"},            // a control character gives nothing
        {"a\\qb\\", "ab"},         // any other escape goes with its character
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeAbcTextEscapes(c.text), c.decoded) << c.text;
    // An escape of fewer than three digits keeps the character that ends it.
    EXPECT_EQ(DecodeAbcTextEscapes("\\101x\\8y"), "Ax8y");
    EXPECT_EQ(DecodeAbcTextEscapes("\\18"), "8");
}

TEST(AbcDecorations, NamesAreFoundWhateverTheirCase)
{
    struct Case {
        const char* name;
        std::uint8_t code;
    } cases[] = {
        {"trill", 166}, {"FERMATA", 65}, {"invertedmordent", 66}, {"D.S.", 214}, {"mp", 140},
        {"fz", 145},    {"3", 247},      {"tenuto", 254},          {"unknown", 254}, {"", 254},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAbcDecoration(c.name), c.code) << c.name;
}

} // namespace
