#include "interchange/abc_writer.h"

#include "abc_peers.h"

#include "model/horizontal_measures.h"
#include "model/musical_state.h"
#include "model/score.h"
#include "model/services.h"
#include "model/symbols.h"
#include "model/text_objects.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A stave written as a row of words, one object each, left to right 20
// pixels apart:
//   clef:bass  clef:treble-8  key:2  time:6/8  time:C  |  ||  |:  :|  ::  |]
//   P/D   a note at stave position P of duration code D (a number), followed by any of
//         "." a dot, "-" tied on (to the next note of its position, else
//         into the next system), "s" a slur (the tie link to the next note
//         right of it), "S" a slur to the stave's last note, "b" beamed to
//         the note before (over any rest), "g" small (a grace note), "a" an
//         acciaccatura, "t5:3" in a tuplet;
//         "&P/D" stands at the x of the object before it (a chord)
//   r/D   a rest (same marks), "ri/D" an invisible one
//   acc:A@P  an accidental of type A for position P
//   mbr:N a multi-bar rest of N bars
//   volta:1  volta:2  the bracket of a first-time or second-time bar
//   row:CODE  a symbol of that code centred on the next object
//   hp:W  a hairpin W wide from the next object (a diminuendo to its left)
//   lyric:TEXT  a lyric; curve  a curve
//   notes take "!" staccato, "'" staccatissimo, ">" an accent
//   "sym:TEXT" a chord symbol over the next object
//   chord:NAME  a chord name as Chord name mode types it over the next
//         object: a full text with the chord-name role, marked transposable,
//         centred on it in font 3 (LetterMetrics: 10 units a letter);
//         "name:NAME" the same with Transposable turned off
//   _     no object: the next one stands 20 pixels further on
std::unique_ptr<TStave> MakeStave(const std::string& words)
{
    auto stave = std::make_unique<TStave>();
    InitStave(*stave);
    std::istringstream in(words);
    std::string word;
    int x = 60;
    int lastNote = 0;
    while (in >> word) {
        const bool sameX = word[0] == '&';
        if (sameX)
            word.erase(0, 1);
        else
            x += 20;
        if (word == "_")
            continue;
        if (stave->nobj >= MaxObjects)
            throw std::length_error("more objects than a stave holds: " + words);
        TScoreObject& o = stave->objects[++stave->nobj];
        ClearObject(o);
        o.x = std::int16_t(x);
        const auto value = [&](const char* prefix) { return word.substr(std::string(prefix).size()); };
        if (word.rfind("clef:", 0) == 0) {
            o.typ = otClef;
            std::string name = value("clef:");
            // "treble-8": the clef with an 8 below, "+8" above.
            if (name.size() > 2 && (name.ends_with("-8") || name.ends_with("+8"))) {
                (name.ends_with("-8") ? o.clef.oct8dn : o.clef.oct8up) = 1;
                name.resize(name.size() - 2);
            }
            o.clef.clef = name == "bass" ? ckBass : name == "alto" ? ckAlto : name == "tenor" ? ckTenor : ckTreble;
        } else if (word.rfind("key:", 0) == 0) {
            o.typ = otKeysig;
            o.keysig.ks = std::int8_t(std::stoi(value("key:")));
        } else if (word.rfind("time:", 0) == 0) {
            o.typ = otTimesig;
            const std::string t = value("time:");
            if (t == "C" || t == "C|") {
                o.timesig = {4, 4, 0, std::uint8_t(t == "C" ? 1 : 2)};
            } else {
                o.timesig.top = std::uint8_t(std::stoi(t));
                o.timesig.bot = std::uint8_t(std::stoi(t.substr(t.find('/') + 1)));
            }
        } else if (word.rfind("acc:", 0) == 0) {
            o.typ = otAccidental;
            const std::string a = value("acc:");
            o.accidental.atyp = std::int8_t(std::stoi(a));
            o.accidental.ap = std::int8_t(std::stoi(a.substr(a.find('@') + 1)));
        } else if (word.rfind("mbr:", 0) == 0) {
            o.typ = otSymbolRow;
            o.sy = SymMultiBarRest;
            o.row.spare = std::uint16_t(std::stoi(value("mbr:")));
        } else if (word.rfind("sym:", 0) == 0) {
            o.typ = otPageText;
            o.piece.tatt = 1 << tfTransposable;
            o.piece.text = value("sym:");
            x -= 20;
        } else if (word.rfind("chord:", 0) == 0 || word.rfind("name:", 0) == 0) {
            const bool flagged = word[0] == 'c';
            const std::string name = word.substr(word.find(':') + 1);
            o.typ = otFulltext;
            o.role = trChordName;
            o.fulltext.ffnt = 3;
            o.fulltext.fatt = flagged ? std::uint8_t(1u << tfTransposable) : 0;
            o.fulltext.fstr = name;
            o.x = std::int16_t(x - 5 * int(name.size()));
            x -= 20;
            continue;
        } else if (word.rfind("tempo:", 0) == 0) {
            // A tempo mark over the next object: crotchets a minute.
            o.typ = otTempo;
            o.tempo.tdur = durCrotchet;
            o.tempo.tbpm = std::stoi(value("tempo:"));
            x -= 20;
        } else if (word.rfind("row:", 0) == 0) {
            // A symbol centred on the next object.
            o.typ = otSymbolRow;
            o.sy = std::uint8_t(std::stoi(value("row:")));
            o.x = std::int16_t(x - SymbolCentre(o.sy).x);
            x -= 20;
            continue;
        } else if (word.rfind("hp:", 0) == 0) {
            // A hairpin from the next object: a crescendo of that width to
            // its right, a diminuendo (negative width) to its left.
            o.typ = otHairpin;
            o.hairpin.hwid = std::int16_t(std::stoi(value("hp:")));
            x -= 20;
            continue;
        } else if (word.rfind("lyric:", 0) == 0) {
            o.typ = otFulltext;
            o.role = trLyrics;
            o.fulltext.fstr = value("lyric:");
            o.y = 100;
            x -= 20;
            continue;
        } else if (word == "curve") {
            o.typ = otCurve;
            x -= 20;
            continue;
        } else if (word == "volta:1" || word == "volta:2") {
            // The bracket of a first-time bar (closed at its right end) or
            // of a second-time bar.
            o.typ = otLine;
            o.line.relx = 60;
            o.line.legdir = 1;
            o.line.wend = word == "volta:1" ? 6 : 2;
        } else if (word[0] == '|' || word[0] == ':') {
            o.typ = otBarline;
            const std::string kinds[] = {"|", "||", "|:", ":|", "::", "|]"};
            for (std::uint8_t k = 0; k < 6; ++k)
                if (word == kinds[k])
                    o.barline.btyp = k;
        } else {
            o.typ = otNote;
            std::size_t at = 0;
            if (word[0] == 'r') {
                o.note.rest = 1;
                at = 1;
                if (word[1] == 'i') {
                    o.set(oaInvisible);
                    at = 2;
                }
                ++at;   // the "/"
            } else {
                const std::size_t slash = word.find('/');
                o.note.p = std::int8_t(std::stoi(word.substr(0, slash)));
                at = slash + 1;
            }
            o.note.d = std::uint8_t(std::stoi(word.substr(at)));
            o.note.dm = 257;
            for (std::size_t k = at + 1; k < word.size(); ++k) {
                switch (word[k]) {
                case '.': ++o.note.dots; break;
                case '-':
                case 's':
                case 'S': o.note.t_rt = std::uint8_t(word[k]); break;   // its partner once all are made
                case 'g': o.note.nsize = 1; break;
                case 'a': o.note.nsize = 5; break;
                case '!': o.note.stac = 1; break;
                case '\'': o.note.stac = 2; break;
                case '>': o.note.emp = 2; break;
                case 'b':
                    o.note.b_lf = std::uint8_t(lastNote);
                    stave->objects[lastNote].note.b_rt = stave->nobj;
                    break;
                case 't': {
                    const std::string r = word.substr(k + 1);
                    o.note.dm = std::uint16_t(std::stoi(r) | std::stoi(r.substr(r.find(':') + 1)) << 8);
                    k = word.size();
                    break;
                }
                default: break;
                }
            }
            if (!o.note.rest)
                lastNote = stave->nobj;   // a beam reaches over rests
        }
        if (sameX)
            o.x = stave->objects[stave->nobj - 1].x;
    }
    // The partners of the tie links.
    for (int i = 1; i <= stave->nobj; ++i) {
        TNoteData& n = stave->objects[i].note;
        if (stave->objects[i].typ != otNote || n.t_rt == 0)
            continue;
        const char mark = char(n.t_rt);
        n.t_rt = mark == '-' ? CrossSystemTie : 0;
        for (int j = i + 1; j <= stave->nobj; ++j) {
            const TScoreObject& o = stave->objects[j];
            if (o.typ != otNote || o.note.rest || o.x <= stave->objects[i].x)
                continue;
            if ((mark == '-' && o.note.p == n.p) || mark == 'S' || (mark == 's' && n.t_rt == 0)) {
                n.t_rt = std::uint8_t(j);
                if (mark == '-')
                    stave->objects[j].note.t_lf = std::uint8_t(i);
                if (mark != 'S')
                    break;
            }
        }
    }
    return stave;
}

// Texts 10 units wide a letter.
class LetterMetrics : public TextMetrics {
public:
    int TextWidth(const TFont&, std::string_view text) const override { return 10 * int(text.size()); }
};

struct TuneStaves {
    std::vector<std::unique_ptr<TStave>> staves;
    std::array<TFont, FontTableSize> fonts{};
    LetterMetrics metrics;
    AbcScoreSource source;

    explicit TuneStaves(const std::vector<std::string>& staveWords)
    {
        for (const std::string& words : staveWords) {
            staves.push_back(MakeStave(words));
            source.staves.push_back(staves.back().get());
        }
        source.versionText = "Internal version : 6.0.0.1";
        fonts[3] = TFont{"Arial", 12, 0, 1};
        source.fonts = &fonts;
        source.metrics = &metrics;
    }
};

// The music lines of the tune: what follows the K: line, without the
// closing blank line and creator comment.
std::vector<std::string> MusicLines(const std::vector<std::string>& tune)
{
    std::vector<std::string> lines;
    bool music = false;
    for (std::size_t k = 0; k + 2 < tune.size(); ++k) {
        if (music)
            lines.push_back(tune[k]);
        music = music || tune[k].rfind("K:", 0) == 0;
    }
    return lines;
}

std::string MusicOf(const std::vector<std::string>& staves, const std::string& unit = "1/8")
{
    TuneStaves score(staves);
    AbcTuneFields fields;
    fields.unitLength = unit;
    std::string joined;
    for (const std::string& line : MusicLines(WriteAbcTune(score.source, fields)))
        joined += (joined.empty() ? "" : "\n") + line;
    return joined;
}

TEST(AbcWriter, NoteLengthsAreMultiplesOfTheUnit)
{
    struct Case {
        const char* stave;
        const char* unit;
        const char* music;
    } cases[] = {
        {"-1/4", "1/8", "A"},        {"-1/3", "1/8", "A2"},    {"-1/3.", "1/8", "A3"},
        {"-1/5", "1/8", "A/"},       {"-1/6", "1/8", "A/4"},   {"-1/5.", "1/8", "A3/4"},
        {"-1/1", "1/8", "A8"},       {"-1/2..", "1/8", "A7"},  {"-1/3", "1/16", "A4"},
        {"-1/4", "1/4", "A/"},       {"-1/2", "1/2", "A"},     {"-1/0", "1/4", "A8"},
        {"-1/3-", "1/8", "A2-"},     {"r/3", "1/8", "z2"},     {"ri/4.", "1/8", "x3/2"},
        {"r/1", "1/32", "z32"},      {"-1/7", "1/32", "A/"},   {"-1/4", "", "A"},
        // A duration code past the shortest value (a damaged older file) is
        // written as the shortest value.
        {"r/68", "1/8", "z/8"},      {"-1/255", "1/4", "A/16"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicOf({c.stave}, c.unit), c.music) << c.stave << " in " << c.unit;
}

TEST(AbcWriter, NotesAreNamedByTheirPitchUnderTheClefInForce)
{
    struct Case {
        const char* stave;
        const char* music;
    } cases[] = {
        // Treble: middle C, the C above, two octaves above, the C below.
        {"-6/4 1/4 8/4 -13/4 15/4 -20/4", "C c c' C, c'' C,,"},
        // Quarter-tone accidentals as abc2midi reads them.
        {"acc:3@-6 -6/4 acc:-3@-5 -5/4 acc:4@-4 -4/4 acc:-4@-3 -3/4", "^/C _/D ^3/2E _3/2F"},
        // Bass clef: the same middle C and the G at its bottom line; the
        // next stave is treble again.
        {"clef:bass 6/4 -4/4 -11/4", "[K:clef=bass] C G,, G,,,"},
        {"clef:alto 0/4 clef:tenor 2/4", "[K:clef=alto] C [K:clef=tenor] C"},
        {"clef:bass 6/4 | clef:treble -6/4", "[K:clef=bass] C | [K:clef=treble] C"},
        // An octave clef is written with its 8, its notes where they stand
        // (ABC sounds them an octave away, as the clef does).
        {"clef:treble-8 1/4 | clef:treble 1/4", "[K:clef=treble-8] c | [K:clef=treble] c"},
        {"clef:bass+8 6/4", "[K:clef=bass+8] C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicOf({c.stave}), c.music) << c.stave;
    // The clef a stave ends in is still the reader's at the next: a stave
    // without a clef of its own is read as treble.
    EXPECT_EQ(MusicOf({"clef:bass 6/4", "-6/4", "clef:bass 6/4", "clef:bass -1/4"}),
              "[K:clef=bass] C\n[K:clef=treble] C\n[K:clef=bass] C\nC,");
}

// Every stave is written where its notes stand, and its transposition (the
// stave's own: a clarinet in B flat sounds a tone lower) is the voice's
// transpose=, which abc2midi plays and abcm2ps sets as written: in the K:
// field for a melody transposed alike throughout, else in the voices'
// fields (abc2midi changes a transposition only within a voice).
TEST(AbcWriter, TransposingStavesAreWrittenAsTheyStandWithTheirTransposition)
{
    struct Case {
        const char* name;
        std::vector<std::string> staves;
        std::vector<int> transpositions;
        std::vector<std::size_t> tops;
        std::vector<std::string> from;   // the K: line on
    } cases[] = {
        {"a clarinet in B flat", {"key:1 -2/4 1/4", "key:1 -2/4"}, {-2, -2}, {}, {"K:C transpose=-2", "G c", "G"}},
        {"a double bass an octave down, in its own clef", {"clef:bass key:-1 -5/4 -1/4"}, {-12}, {},
         {"K:C transpose=-12", "[K:clef=bass] F,, C,"}},
        {"a melody whose staves are transposed differently", {"-6/4 1/4", "-6/4"}, {-12, -2}, {},
         {"K:C", "V:1 clef=treble transpose=-12", "[V:1] C c", "[V:1] [K:C transpose=-2] C"}},
        {"a horn in F under a flute", {"key:-1 1/3", "1/3"}, {0, -7}, {0, 0},
         {"K:C", "V:1 clef=treble", "V:2 clef=treble transpose=-7", "[V:1] c2", "[V:2] [K:C] c2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TuneStaves score(c.staves);
        score.source.systemTops = c.tops;
        for (std::size_t k = 0; k < c.transpositions.size(); ++k)
            score.staves[k]->xpose = std::int8_t(c.transpositions[k]);
        std::vector<std::string> tune = WriteAbcTune(score.source, AbcTuneFields{});
        const auto key = std::find_if(tune.begin(), tune.end(), [](const std::string& l) { return l.starts_with("K:"); });
        ASSERT_NE(key, tune.end());
        EXPECT_EQ(std::vector<std::string>(key, tune.end() - 2), c.from);
    }
}

TEST(AbcWriter, ChordsBrokenRhythmTupletsAndGraceGroups)
{
    struct Case {
        const char* stave;
        const char* music;
    } cases[] = {
        {"-6/3 &-4/3", "[C2E2]"},
        {"-4/3- &-6/3-", "[C2-E2-]"},
        // A tie link between notes of one position is a tie; to another
        // position, a slur: over two notes, over three, and from a chord
        // whose lower note is also tied.
        {"-4/4- -4/4 -3/4", "E- E F"},
        {"-4/4s -3/4", "(E F)"},
        {"-4/4S -3/4 -2/4", "(E F G)"},
        {"-6/3- &-4/3s -6/3 &-3/3", "([C2-E2] [C2F2])"},
        // The notes of a chord keep their own lengths: a chord of one
        // length to each end of a note, the longer notes tied on, as
        // readers differ over a chord of mixed lengths (abc2midi plays all
        // its notes for the first one's length).
        {"-6/2 &-2/3 -4/3", "[C2-G2] C2 E2"},
        {"-6/2 &-4/3 &-2/4 -4/3", "[C-E-G] [C-E] C2 E2"},
        {"acc:1@-4 -6/2 &-4/3 -4/3", "[C2-^E2] C2 E2"},
        // A longer note that sounds on under the next notes goes into their
        // chords, tied on, over a bar line too (its accidental told again).
        {"-6/3 &-2/2 -4/3 |", "[C2G2-] [E2G2] |"},
        {"time:2/4 -4/3 acc:1@-2 -6/3 &-2/2 | -4/4 -3/4 |", "E2 [C2^G2-] | [E^G-] [FG] |"},
        {"time:2/4 -4/3 acc:1@-2 -6/3 &-2/2 | tempo:60 -4/4 -3/4 |", "E2 [C2^G2-] | [E^G-] [FG] |"},
        // Beamed notes are written together; a dotted eighth and a
        // sixteenth as broken rhythm, either way round.
        {"-1/4 0/4b", "AB"},
        {"-1/4. 0/5b", "A>B"},
        {"-1/5 0/4.b", "A<B"},
        {"-1/4.. 0/6b", "A>>B"},
        {"-1/4. 0/5", "A3/2 B/"},
        {"-1/4 &1/4 0/5b", "[Ac]B/"},
        // A beam over a rest does not make the notes a broken rhythm.
        {"-1/4. r/5 0/5b", "A3/2 z/B/"},
        // Three in the time of two; a second tuplet straight after the
        // first; a tuplet that begins with a rest.
        {"-1/4t3:2 0/4bt3:2 1/4bt3:2", "(3ABc"},
        {"-1/4t3:2 0/4t3:2 1/4t3:2 -1/5t5:4 -1/5t5:4 -1/5t5:4 -1/5t5:4 -1/5t5:4",
         "(3A B c (5:4A/ A/ A/ A/ A/"},
        {"r/4t3:2 0/4t3:2 1/4t3:2", "(3z B c"},
        // Tuplets of one ratio straight after each other are written one
        // by one, as many as there are: a reader takes at most nine notes
        // into a group.
        {"-1/4t3:2 0/4t3:2 1/4t3:2 2/4t3:2 3/4t3:2 4/4t3:2", "(3A B c (3d e f"},
        {"-1/4t3:2 0/4t3:2 1/4t3:2 2/4t3:2 3/4t3:2 4/4t3:2 -1/4t3:2 0/4t3:2 1/4t3:2 2/4t3:2 3/4t3:2 4/4t3:2",
         "(3A B c (3d e f (3A B c (3d e f"},
        // Fewer than its first number are one group.
        {"-1/4t3:2 0/4t3:2", "(3:2:2A B"},
        // Six in the time of two stays so: a reader takes no tuplet in the
        // time of one.
        {"-1/5t6:2 -1/5t6:2 -1/5t6:2 -1/5t6:2 -1/5t6:2 -1/5t6:2", "(6A/ A/ A/ A/ A/ A/"},
        {"-1/5t5:3 -1/5t5:3 -1/5t5:3 -1/5t5:3 -1/5t5:3", "(5:3A/ A/ A/ A/ A/"},
        // The q of five, seven and nine notes is written whatever the meter:
        // readers differ on the meters whose tuplets default to 3.
        {"time:6/8 -1/5t5:3 -1/5t5:3 -1/5t5:3 -1/5t5:3 -1/5t5:3", "(5:3A/ A/ A/ A/ A/"},
        {"time:6/8 -1/5t7:2 -1/5t7:2 -1/5t7:2 -1/5t7:2 -1/5t7:2 -1/5t7:2 -1/5t7:2", "(7:2A/ A/ A/ A/ A/ A/ A/"},
        {"-1/4t2:3 -1/4t2:3", "(2A A"},
        // A ratio without its second number is no tuplet.
        {"-1/4t3:0 -1/4t3:0", "A A"},
        // Grace groups close before their note. A small note that leads to
        // no note (a bar line, a rest or the end of the stave comes first)
        // is a cue, another instrument's music: its time is a rest.
        {"1/4g 2/4g -1/3", "{cd}A2"},
        // A grace note takes no time: a tuplet ratio it carries times nothing.
        {"1/4gt3:2 -1/3", "{c}A2"},
        {"1/4g |", "z |"},
        {"1/4g r/3", "z z2"},
        {"-1/3 1/4g", "A2 z"},
        // A small note at the x of a chord is a grace note of the next note
        // of normal size, not a note of the chord.
        {"-1/3 &1/3 &-3/4g 3/3", "[A2c2] {F}e2"},
        {"-3/4g &-1/3 &1/3 3/3", "{F}[A2c2] e2"},
        // A small rest takes no time as the score plays: it is not
        // written, also between a grace note and its note.
        {"-1/3 r/3g -1/3", "A2 A2"},
        {"1/4g r/3g -1/3", "{c}A2"},
        // A group that opens with an acciaccatura is written "{/"; an
        // acciaccatura leads to no note after it and is never a cue.
        {"1/4a 2/4g -1/3", "{/cd}A2"},
        {"-1/3 1/4a |", "A2 {/c} |"},
        // Accidentals go before the note of their position.
        {"acc:1@-2 -2/4", "^G"},
        {"acc:-2@-1 -1/4 acc:0@-1 -1/4", "__A =A"},
        {"acc:1@-4 -6/3 &-4/3", "[C2^E2]"},
        // A note tied on sounds as the note it is tied from, under the key
        // in force there: a new key between them is told off.
        {"key:0 0/3- key:-1 0/3", "B2- [K:F] =B2"},
        {"key:-1 0/3- key:0 0/3", "B2- [K:C] _B2"},
        // Readers differ over whether a new key ends the accidentals told
        // in the bar before it: a letter told there is told again.
        {"acc:0@0 0/3 clef:treble key:-1 0/3 -1/3", "=B2 [K:F] _B2 A2"},
        // An accidental holds for its stave position to the bar line: told
        // again to the import, which holds it for that octave only, and to
        // abc2midi, which holds it for the letter in every octave.
        {"acc:-1@-4 acc:-1@3 3/4 -4/4", "_e _E"},
        {"acc:-1@3 3/4 -4/4", "_e =E"},
        {"sym:Am -1/3", "\"Am\"A2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicOf({c.stave}), c.music) << c.stave;
}

// What ABC can say of a note's articulation, ornaments and dynamics is
// written before it: its own staccato and accent, and the symbols and
// hairpins placed with it.
TEST(AbcWriter, ArticulationsOrnamentsAndDynamicsAreDecorationsOfTheirNotes)
{
    struct Case {
        const char* stave;
        const char* music;
    } cases[] = {
        {"-1/4! 0/4> 1/4' 2/4!>", ".A !accent!B !wedge!c !accent!.d"},
        {"row:65 -1/3 row:65 r/3 | row:65 r/1 |", "!fermata!A2 !fermata!z2 | !fermata!Z |"},
        {"row:139 -1/3 row:142 0/3 row:141 -6/3 &-4/3", "!p!A2 !f!B2 !mf![C2E2]"},
        {"row:166 -1/3 row:136 0/3 row:130 1/3 row:129 2/3", "!trill!A2 ~B2 !lowermordent!c2 !uppermordent!d2"},
        {"-6/3! &-4/3", ".[C2E2]"},
        {"hp:40 -1/4 0/4 1/4 -1/4 0/4 hp:-40 1/4", "!<(!A B !<)!c !>(!A B !>)!c"},
        {"-1/4t3:2 row:76 0/4bt3:2 1/4bt3:2", "(3A!accent!Bc"},
        {"sym:Am row:65 -1/3", "\"Am\"!fermata!A2"},
        {"1/4g row:166 -1/3", "{c}!trill!A2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicOf({c.stave}), c.music) << c.stave;
}

// What the tune leaves out of the score it tells, kind by kind: here the
// lyrics, a curve (of three points, counted once), a symbol ABC has no
// decoration for and a hairpin over one note; the title it holds as T: is
// not among them.
TEST(AbcWriter, WhatTheTuneLeavesOutIsCountedByKind)
{
    TuneStaves score({"lyric:Eve -1/3 lyric:ning 0/3 curve row:180 1/3 hp:10 2/3", "lyric:falls 1/3"});
    TStave& first = *score.staves[0];
    int point = 1;
    while (first.objects[point].typ != otCurve)
        ++point;
    for (int more = 0; more < 2; ++more) {
        TScoreObject& next = first.objects[++first.nobj];
        next = first.objects[point];
        next.x += 20;
        next.curve.c_lf = std::uint8_t(point);
        next.curve.c_rt = 0;
        first.objects[point].curve.c_rt = std::uint8_t(first.nobj);
        point = first.nobj;
    }
    TScoreObject& title = score.staves[0]->objects[++score.staves[0]->nobj];
    ClearObject(title);
    title.typ = otFulltext;
    title.role = trTitle;
    title.fulltext.fstr = "Evening";
    AbcTuneFields fields;
    fields.title = "Evening";
    AbcLeftOut leftOut;
    WriteAbcTune(score.source, fields, &leftOut);
    EXPECT_EQ(leftOut.Text(), "3 lyrics, 1 curve, 1 symbol, 1 hairpin");
    TuneStaves plain({"-1/3 | 0/3 |]"});
    WriteAbcTune(plain.source, AbcTuneFields{}, &leftOut);
    EXPECT_EQ(leftOut.Text(), "");
}

TEST(AbcWriter, RestsThatFillTheirBarsAreWholeBarsOfRest)
{
    struct Case {
        const char* stave;
        const char* music;
    } cases[] = {
        // A semibreve rest alone in its bar lasts the bar, in any meter.
        {"time:3/4 r/1 | -1/3. | r/1 |]", "Z | A3 | Z |]"},
        {"time:6/8 -1/3. -1/3. | r/1 ||", "A3 A3 | Z ||"},
        // Beside a note, or with no bar line after it, it is its own length.
        {"time:3/4 r/1 -1/3 |", "z8 A2 |"},
        {"time:3/4 -1/3 | r/1", "A2 | z8"},
        {"time:3/4 r/1. |", "z12 |"},
        // A multi-bar rest, its count of bars.
        {"time:3/4 -1/3. | mbr:12 | mbr:1 | -1/3. |]", "A3 | Z12 | Z | A3 |]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicOf({c.stave}), c.music) << c.stave;
}

// In a system of several staves a whole-bar rest lasts its bar as the
// system's columns play it: a bar of the meter where they play one, rests
// of the bar's own length where the other staves' bar is shorter (a bar
// line put in early), so that no voice is held back by a bar of the meter.
TEST(AbcWriter, AWholeBarRestLastsItsBarAsTheSystemPlaysIt)
{
    struct Case {
        const char* top;
        const char* lower;
        std::map<int, double> bars;
        std::map<int, double> notes;
        std::vector<std::string> music;
    } cases[] = {
        {"time:3/4 -1/3 -1/3 | -1/3 |", "time:3/4 r/1",
         {{140, 2}, {180, 3}},
         {{100, 0}, {120, 1}, {160, 2}},
         {"[V:1] A2 A2 | A2 |", "[V:2] z4 | x2 |"}},
        {"time:3/4 -1/3 -1/3 -1/3 | -1/3 -1/3 |", "time:3/4 r/1 _ _ _ ri/1",
         {{160, 3}, {220, 5}},
         {{100, 0}, {120, 1}, {140, 2}, {180, 3}, {200, 4}},
         {"[V:1] A2 A2 A2 | A2 A2 |", "[V:2] Z | x4 |"}},
    };
    for (const Case& c : cases) {
        TuneStaves score({c.top, c.lower});
        score.source.systemTops = {0, 0};
        AbcStaveTiming top;
        top.bars = c.bars;
        top.notes = c.notes;
        score.source.timing = {top, top};
        std::vector<std::string> music = {"V:1 clef=treble", "V:2 clef=treble"};
        music.insert(music.end(), c.music.begin(), c.music.end());
        EXPECT_EQ(MusicLines(WriteAbcTune(score.source, AbcTuneFields{})), music) << c.top << " over " << c.lower;
    }
}

// A rest beside a note at its x (a voice resting while the other plays, in
// one rhythm) sounds nothing while the note plays: the note is the event.
TEST(AbcWriter, ARestAtTheXOfANoteOrRestIsPartOfItsEvent)
{
    struct Case {
        const char* stave;
        const char* music;
    } cases[] = {
        {"time:2/4 -1/2 &r/2 |", "A4 |"},
        {"time:2/4 r/3 &-1/3 -1/3 |", "A2 A2 |"},
        {"time:2/4 r/3 &r/3 -1/3 |", "z2 A2 |"},
        {"time:2/4 -1/3 &1/3 &r/3 r/3 |", "[A2c2] z2 |"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicOf({c.stave}), c.music) << c.stave;
}

// Notes and rests of a stave that stand within the score's proximity of
// the first of them sound together, as playback lines its columns up: they
// are one event (a rest in it sounding nothing), not one after the other.
TEST(AbcWriter, NotesAndRestsWithinTheProximityAreOneEvent)
{
    struct Case {
        const char* stave;
        std::vector<std::pair<int, int>> moved;   // object, units right of where it stands
        int proximity;
        const char* music;
    } cases[] = {
        // A rest put a unit left of a note.
        {"time:2/4 r/3 &-1/3 -1/3 |", {{3, 1}}, 5, "A2 A2 |"},
        {"time:2/4 -1/3 &1/3 -1/3 |", {{3, 3}}, 5, "[A2c2] A2 |"},
        {"time:2/4 -1/3 &1/3 &3/3 |", {{3, 3}, {4, 6}}, 5, "[A2c2] e2 |"},
        // Further apart than the proximity, or with none, they follow
        // each other.
        {"time:2/4 -1/3 &1/3 |", {{3, 6}}, 5, "A2 c2 |"},
        {"time:2/4 r/3 &-1/3 |", {{3, 1}}, 0, "z2 A2 |"},
    };
    for (const Case& c : cases) {
        TuneStaves score({c.stave});
        for (const auto& [index, units] : c.moved) {
            TScoreObject& o = score.staves[0]->objects[index];
            o.x = std::int16_t(o.x + units);
        }
        score.source.proximity = c.proximity;
        AbcTuneFields fields;
        fields.unitLength = "1/8";
        std::string music;
        for (const std::string& line : MusicLines(WriteAbcTune(score.source, fields)))
            music += (music.empty() ? "" : "\n") + line;
        EXPECT_EQ(music, c.music) << c.stave << " within " << c.proximity;
    }
}

TEST(AbcWriter, LowerStavesOfASystemAreDividedByTheTopStavesBarLines)
{
    // Two systems of two staves in 3/4; bar lines stand on the top staves
    // only. The lower staves' whole-bar rests fill their bars.
    TuneStaves score({"time:3/4 -1/3 -1/3 -1/3 | -1/2. |", "time:3/4 r/1 -1/2.", "-1/2. | -1/2. ||", "r/1 r/1"});
    score.source.systemTops = {0, 0, 2, 2};
    score.staves[1]->objects[3].x = score.staves[0]->objects[6].x;
    score.staves[3]->objects[2].x = score.staves[2]->objects[3].x;
    const std::vector<std::string> music = MusicLines(WriteAbcTune(score.source, AbcTuneFields{}));
    EXPECT_EQ(music, (std::vector<std::string>{"V:1 clef=treble", "V:2 clef=treble", "[V:1] A2 A2 A2 | A6 |",
                                               "[V:2] Z | A6 |", "[V:1] A6 | A6 ||", "[V:2] Z | Z ||"}));
}

// Chord names typed in Chord name mode are full texts centred over their
// notes: each is the chord symbol of the note it stands over, however close
// the notes, with or without the Transposable flag.
TEST(AbcWriter, ChordNamesAreTheChordSymbolsOfTheNotesTheyStandOver)
{
    struct Case {
        const char* stave;
        const char* music;
    } cases[] = {
        {"chord:Bb6 -1/3 chord:F7 0/3 |", "\"Bb6\"A2 \"F7\"B2 |"},
        // Wider than the gap between the notes: its left end is nearer the
        // note before.
        {"-1/5 chord:Cmaj7 0/5 1/5 chord:G7sus4 2/5", "A/ \"Cmaj7\"B/ c/ \"G7sus4\"d/"},
        {"name:Em -1/3 r/3 name:A7 0/3", "\"Em\"A2 z2 \"A7\"B2"},
        // Over a chord, and over a whole bar of rest.
        {"chord:C -6/3 &-4/3 | chord:N.C. r/1 |", "\"C\"[C2E2] | \"N.C.\"Z |"},
        // Two over one note, in the order they stand from the top.
        {"chord:G chord:Em -1/3 chord:D 0/3", "\"G\"\"Em\"A2 \"D\"B2"},
        // A "%" starts a comment for abc2midi, escaped or not, which would
        // hide the rest of the line: a name that holds one is left out.
        {"chord:% -1/3 chord:F7 0/3 |", "A2 \"F7\"B2 |"},
        {"chord:C chord:% -1/3 |", "\"C\"A2 |"},
        // A backslash of the name's own is written "\\" and a quote "\"":
        // neither ends the name early, and the notes after it stay notes.
        {"chord:C\\ -1/3 chord:F7 0/3 |", "\"C\\\\\"A2 \"F7\"B2 |"},
        {"chord:\"Cm\" -1/3 chord:F7 0/3 |", "\"\\\"Cm\\\"\"A2 \"F7\"B2 |"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicOf({c.stave}), c.music) << c.stave;
}

// A score of several staves a system: each stave position of the systems is
// a voice, declared with the clef it starts in, and each system is a line of
// every voice in turn. Every bar of a voice lasts as long as the system's
// longest stave in that bar (a system without a stave at that position
// gives the voice invisible rests), and the lower voices take the top
// stave's bar lines and first-time and second-time bars.
TEST(AbcWriter, EachStavePositionOfTheSystemsIsAVoice)
{
    struct Case {
        const char* name;
        std::vector<std::string> staves;
        std::vector<std::size_t> tops;
        std::vector<std::string> music;
        bool braced = false;
    } cases[] = {
        // The bar lines stand on the top staves only; "_" puts the lower
        // staves' notes under the top's.
        {"a piano piece: two systems of a treble and a bass stave, braced, bar lines through",
         {"clef:treble time:3/4 -1/3 -1/3 -1/3 | -1/3 -1/3 -1/3 |", "clef:bass time:3/4 6/2. _ _ _ 4/3 3/3 2/3",
          "clef:treble -1/2. | 0/2. |]", "clef:bass 6/2. _ 6/2."},
         {0, 0, 2, 2},
         {"%%score {1 | 2}", "V:1 clef=treble", "V:2 clef=bass", "[V:1] A2 A2 A2 | A2 A2 A2 |",
          "[V:2] C6 | A,2 G,2 F,2 |", "[V:1] A6 | B6 |]", "[V:2] C6 | C6 |]"},
         true},
        {"a system of one stave after one of two: the missing voice rests for its bars",
         {"time:3/4 -1/3 -1/3 -1/3 |", "clef:bass time:3/4 6/2.", "-1/2. | -1/3 r/2 |]"},
         {0, 0, 2},
         {"V:1 clef=treble", "V:2 clef=bass", "[V:1] A2 A2 A2 |", "[V:2] C6 |", "[V:1] A6 | A2 z4 |]",
          "[V:2] x6 | x6 |]"}},
        {"a lower stave with an empty bar and a short one, and endings only on the top stave",
         {"time:2/4 |: -1/3 -1/3 | volta:1 -1/2 :| volta:2 0/2 |]", "time:2/4 _ _ _ _ _ 1/4 _ _ 0/2"},
         {0, 0},
         {"V:1 clef=treble", "V:2 clef=treble", "[V:1] |: A2 A2 |[1 A4 :|[2 B4 |]",
          "[V:2] |: x4 |[1 c x3 :|[2 B4 |]"}},
        {"a system of one stave with endings: the missing voice rests through them",
         {"time:2/4 |: -1/3 -1/3 | volta:1 -1/2 :| volta:2 0/2 |]", "-1/2 |]", "clef:bass 6/2"},
         {0, 1, 1},
         {"V:1 clef=treble", "V:2 clef=bass", "[V:1] |: A2 A2 |[1 A4 :|[2 B4 |]", "[V:2] |: x4 |[1 x4 :|[2 x4 |]",
          "[V:1] A4 |]", "[V:2] C4 |]"}},
        {"a lower stave whose first-time bar is empty: the ending opens where the bar does",
         {"time:2/4 |: -1/3 -1/3 | volta:1 -1/2 :| volta:2 0/2 |]", "time:2/4 _ _ 1/3 1/3 _ _ _ _ _ 0/2"},
         {0, 0},
         {"V:1 clef=treble", "V:2 clef=treble", "[V:1] |: A2 A2 |[1 A4 :|[2 B4 |]",
          "[V:2] |: c2 c2 |[1 x4 :|[2 B4 |]"}},
        // The endings go before the invisible rests of the bars they stand
        // over, not after the last bar: abc2midi would play both endings
        // of that voice, and it would come in a bar late.
        {"a lower stave with nothing in it under endings",
         {"time:2/4 |: -1/3 -1/3 | volta:1 -1/2 :| volta:2 0/2 |]", "time:2/4"},
         {0, 0},
         {"V:1 clef=treble", "V:2 clef=treble", "[V:1] |: A2 A2 |[1 A4 :|[2 B4 |]", "[V:2] |: x4 |[1 x4 :|[2 x4 |]"}},
        // Playback reads a system's repeats from its top stave only: a
        // lower stave's own brackets are no endings, and where it has
        // brackets as well as the top stave, the top stave's are its endings.
        {"a lower stave's own bracket where the top stave has none",
         {"time:2/4 -1/3 -1/3 | -1/2 :|", "time:2/4 1/3 1/3 volta:2 0/2"},
         {0, 0},
         {"V:1 clef=treble", "V:2 clef=treble", "[V:1] A2 A2 | A4 :|", "[V:2] c2 c2 | B4 :|"}},
        {"a lower stave with brackets of its own as well as the top stave's",
         {"time:2/4 |: -1/3 -1/3 | volta:1 -1/2 :| volta:2 0/2 |]",
          "time:2/4 volta:1 1/3 1/3 _ _ 0/2 _ _ 0/2"},
         {0, 0},
         {"V:1 clef=treble", "V:2 clef=treble", "[V:1] |: A2 A2 |[1 A4 :|[2 B4 |]",
          "[V:2] |: c2 c2 |[1 B4 :|[2 B4 |]"}},
        // A bar of rest followed by more rest would read back as a rest
        // of its own value, not a bar's.
        {"a whole-bar rest under a bar longer than its meter: the meter's bar of rest, then the rest of the bar",
         {"time:3/4 -1/3 -1/3 -1/3 -1/3 | -1/3 -1/3 -1/3 |", "time:3/4 r/1 _ _ _ _ r/1"},
         {0, 0},
         {"V:1 clef=treble", "V:2 clef=treble", "[V:1] A2 A2 A2 A2 | A2 A2 A2 |", "[V:2] z6 x2 | Z |"}},
        {"a bar six and a half units short: filled with rests of values readers can set",
         {"time:4/4 -1/1 |", "time:4/4 1/4."},
         {0, 0},
         {"V:1 clef=treble", "V:2 clef=treble", "[V:1] A8 |", "[V:2] c3/2 x6 x/ |"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TuneStaves score(c.staves);
        score.source.systemTops = c.tops;
        if (c.braced) {
            score.staves[0]->brace = score.staves[0]->bthru = 1;
            score.staves[2]->brace = score.staves[2]->bthru = 1;
        }
        EXPECT_EQ(MusicLines(WriteAbcTune(score.source, AbcTuneFields{})), c.music);
    }
}

// A note that sounds on past where its system's next bar starts (the top
// stave's bar is shorter than its meter, the lower stave's note longer) is
// tied over that bar line, so that the voices' bars keep together as the
// system plays them. A rest that long lasts until the next bar starts
// (playback goes on when the last column's notes end, the rest cut off
// there): a reader would hold every voice for the rest's whole length.
TEST(AbcWriter, ANoteSoundingPastTheNextBarsStartIsTiedOverTheBarLine)
{
    struct Case {
        const char* lower;
        const char* music;
    } cases[] = {
        {"time:3/4 -1/2.", "[V:2] A4- | A2 | x2 |"},
        {"time:3/4 acc:1@1 -1/2. &1/2.", "[V:2] [A4-^c4-] | [A2^c2] | x2 |"},
        {"time:3/4 r/2.", "[V:2] z4 | x2 | x2 |"},
    };
    for (const Case& c : cases) {
        TuneStaves score({"time:3/4 -1/3 -1/3 | -1/3 | -1/3 |", c.lower});
        score.source.systemTops = {0, 0};
        AbcStaveTiming top;
        top.bars = {{140, 2}, {180, 3}, {220, 4}};
        top.notes = {{100, 0}, {120, 1}, {160, 2}, {200, 3}};
        AbcStaveTiming lower = top;
        lower.notes = {{100, 0}, {120, 0}};
        score.source.timing = {top, lower};
        EXPECT_EQ(MusicLines(WriteAbcTune(score.source, AbcTuneFields{})),
                  (std::vector<std::string>{"V:1 clef=treble", "V:2 clef=treble", "[V:1] A2 A2 | A2 | A2 |", c.music}))
            << c.lower;
    }
    // Over the system's last bar line too, where the system has music after
    // it; the music there is not held back.
    TuneStaves last({"-1/3 -1/3 -1/3 -1/3 | -1/3", "-2/0"});
    last.source.systemTops = {0, 0};
    AbcStaveTiming top;
    top.bars = {{160, 4}};
    top.notes = {{80, 0}, {100, 1}, {120, 2}, {140, 3}, {180, 4}};
    top.end = 5;
    AbcStaveTiming lower = top;
    lower.notes = {{80, 0}};
    last.source.timing = {top, lower};
    EXPECT_EQ(MusicLines(WriteAbcTune(last.source, AbcTuneFields{})),
              (std::vector<std::string>{"V:1 clef=treble", "V:2 clef=treble", "[V:1] A2 A2 A2 A2 | A2 x6",
                                        "[V:2] G8- | G8"}));
}

// A note sounding on into a first-time bar: the bracket's mark comes
// before its time after the bar line, which belongs to the first time.
TEST(AbcWriter, ANoteTiedIntoAFirstTimeBarIsTiedAfterItsMark)
{
    TuneStaves score({"time:3/4 |: -1/3 -1/3 | volta:1 -1/3 :| volta:2 -1/3 |]", "time:3/4 _ -1/3 -2/2"});
    score.source.systemTops = {0, 0};
    AbcStaveTiming top;
    top.bars = {{100, 0}, {160, 2}, {220, 3}, {280, 4}};
    top.notes = {{120, 0}, {140, 1}, {200, 2}, {260, 3}};
    AbcStaveTiming lower = top;
    lower.notes = {{120, 0}, {140, 1}};
    score.source.timing = {top, lower};
    EXPECT_EQ(MusicLines(WriteAbcTune(score.source, AbcTuneFields{})),
              (std::vector<std::string>{"V:1 clef=treble", "V:2 clef=treble", "[V:1] |: A2 A2 |[1 A2 :|[2 A2 |]",
                                        "[V:2] |: A2 G2- |[1 G2 :|[2 x2 |]"}));
}

// A rest that the system's columns start and end while the stave's note
// before it still sounds takes no time of the line: written after the note,
// it would hold back all that follows.
TEST(AbcWriter, ARestPlayedUnderTheNoteBeforeItIsNotWritten)
{
    TuneStaves score({"-1/3 -1/3 -1/3 -1/3", "-9/2. &-2/6 r/6 _ -2/3"});
    score.source.systemTops = {0, 0};
    AbcStaveTiming top;
    top.notes = {{80, 0}, {100, 1}, {120, 2}, {140, 3}};
    top.end = 4;
    AbcStaveTiming lower = top;
    lower.notes = {{80, 0}, {100, 0.125}, {140, 3}};
    score.source.timing = {top, lower};
    EXPECT_EQ(MusicLines(WriteAbcTune(score.source, AbcTuneFields{})),
              (std::vector<std::string>{"V:1 clef=treble", "V:2 clef=treble", "[V:1] A2 A2 A2 A2",
                                        "[V:2] [G,6G/4] G2"}));
}

// A note tied on to the next bar holds on through the time its bar waits
// for the other voices: an invisible rest there would end it for readers,
// which strike the note it is tied to again.
TEST(AbcWriter, ANoteTiedOnHoldsThroughItsBarsWait)
{
    TuneStaves score({"time:3/4 -1/2- _ _ | -1/3 |", "time:3/4 -2/3 -2/3 -2/3 _ -2/3"});
    score.source.systemTops = {0, 0};
    AbcStaveTiming top;
    top.bars = {{160, 3}, {200, 4}};
    top.notes = {{100, 0}, {180, 3}};
    AbcStaveTiming lower = top;
    lower.notes = {{100, 0}, {120, 1}, {140, 2}, {180, 3}};
    score.source.timing = {top, lower};
    EXPECT_EQ(MusicLines(WriteAbcTune(score.source, AbcTuneFields{})),
              (std::vector<std::string>{"V:1 clef=treble", "V:2 clef=treble", "[V:1] A4- A2- | A2 |",
                                        "[V:2] G2 G2 G2 | G2 |"}));
    // And through the wait that starts the next bar, before the note it is
    // tied to.
    TuneStaves next({"time:3/4 -1/3 -1/3 -1/3 | -1/3 -1/3 -1/3 |", "time:3/4 -2/2.- _ _ _ _ -2/3"});
    next.source.systemTops = {0, 0};
    top.bars = {{160, 3}, {240, 6}};
    top.notes = {{100, 0}, {120, 1}, {140, 2}, {180, 3}, {200, 4}, {220, 5}};
    lower = top;
    lower.notes = {{100, 0}, {200, 4}};
    next.source.timing = {top, lower};
    EXPECT_EQ(MusicLines(WriteAbcTune(next.source, AbcTuneFields{})),
              (std::vector<std::string>{"V:1 clef=treble", "V:2 clef=treble", "[V:1] A2 A2 A2 | A2 A2 A2 |",
                                        "[V:2] G6- | G2- G2 x2 |"}));
}

// A chord whose first note is its shortest lasts, as the system's columns
// place the stave's next note or bar line, as long as its longest: its notes
// are written as chords of one length each, the longer tied on, so that
// every reader plays each note for its own length.
TEST(AbcWriter, AChordOfMixedLengthsIsWrittenAsChordsOfOneLengthTiedOn)
{
    struct Case {
        const char* top;
        const char* music;
    } cases[] = {
        {"time:2/4 -6/5 &-4/3 _ -1/3 |", "[V:1] [C/E/-] E3/2 A2 |"},
        {"time:2/4 -6/5 &-4/3 &-2/3- _ -2/3 |", "[V:1] [C/E/-G/-] [E3/2G3/2-] G2 |"},
        {"time:2/4 -6/5 &-4/3 _ _ |", "[V:1] [C/E/-] E3/2 x2 |"},
    };
    for (const Case& c : cases) {
        TuneStaves score({c.top, "time:2/4 -1/3 -1/3 |"});
        score.source.systemTops = {0, 0};
        AbcStaveTiming top;
        top.bars = {{160, 2}};
        top.notes = {{100, 0}, {120, 0.5}, {140, 1}};
        AbcStaveTiming lower;
        lower.bars = top.bars;
        lower.notes = {{100, 0}, {120, 1}};
        score.source.timing = {top, lower};
        const std::vector<std::string> lines = MusicLines(WriteAbcTune(score.source, AbcTuneFields{}));
        ASSERT_EQ(lines.size(), 4u) << c.top;
        EXPECT_EQ(lines[2], c.music) << c.top;
    }
}

// A grace note sounds with the note it leads to: where the system's columns
// keep a stave waiting before that note, the invisible rest comes before the
// grace group, never between it and its note (a reader would take the
// group for a cue of the rest's time).
TEST(AbcWriter, AGraceGroupStaysWithItsNoteAfterTheRestThatKeepsTheSystemsTime)
{
    struct Case {
        const char* top;
        const char* music;
    } cases[] = {
        {"time:3/4 -1/3 1/4g _ -1/3 |", "[V:1] A2 x2 {c}A2 |"},
        {"time:3/4 -1/3 1/4g &2/4g _ -1/3 |", "[V:1] A2 x2 {[cd]}A2 |"},
        {"time:3/4 -1/3 1/4g 2/4g -1/3 |", "[V:1] A2 x2 {cd}A2 |"},
    };
    for (const Case& c : cases) {
        TuneStaves score({c.top, "time:3/4 -1/3 -1/3 _ -1/3"});
        score.source.systemTops = {0, 0};
        AbcStaveTiming top;
        top.bars = {{180, 3}};
        top.notes = {{100, 0}, {120, 1}, {160, 2}};
        score.source.timing = {top, top};
        const std::vector<std::string> lines = MusicLines(WriteAbcTune(score.source, AbcTuneFields{}));
        ASSERT_EQ(lines.size(), 4u) << c.top;
        EXPECT_EQ(lines[2], c.music) << c.top;
    }
}

// Playback takes the music after a bar line from the first column right of
// it: notes standing at a bar line's x sound before it, whichever comes
// first in the stave, and a longer note of the system there is tied over it.
TEST(AbcWriter, NotesAtABarLinesXAreWrittenBeforeIt)
{
    EXPECT_EQ(MusicOf({"time:3/4 1/3 &| &-1/3 4/3 6/3 |"}), "[A2c2] | f2 a2 |");
    // So are notes left of it that the stave holds after it (packing lets
    // a note stand a little out of its x order).
    {
        TuneStaves score({"time:2/4 -1/3 :| -2/3 -1/3 |"});
        score.staves[0]->objects[4].x = 119;
        std::string joined;
        for (const std::string& line : MusicLines(WriteAbcTune(score.source, AbcTuneFields{})))
            joined += line;
        EXPECT_EQ(joined, "A2 G2 :| A2 |");
    }

    TuneStaves score({"time:3/4 1/3 &| &-1/3 4/3 6/3 |", "clef:bass &time:3/4 6/2."});
    score.source.systemTops = {0, 0};
    AbcStaveTiming top;
    top.bars = {{100, 1}, {160, 3}};
    top.notes = {{100, 0}, {120, 1}, {140, 2}};
    AbcStaveTiming lower = top;
    lower.notes = {{100, 0}};
    score.source.timing = {top, lower};
    EXPECT_EQ(MusicLines(WriteAbcTune(score.source, AbcTuneFields{})),
              (std::vector<std::string>{"V:1 clef=treble", "V:2 clef=bass", "[V:1] [A2c2] | f2 a2 |",
                                        "[V:2] C2- | C4 |"}));
}

// A bar that holds no note lasts a bar of the meter, as playback fills it,
// but for one with a note at the x of one of its bar lines: that note keeps
// playback from filling it, and the bar passes in no time.
TEST(AbcWriter, AnEmptyBarLastsABarUnlessANoteStandsAtItsBarLine)
{
    struct Case {
        const char* stave;
        const char* music;
    } cases[] = {
        {"time:3/4 -1/3 -1/3 -1/3 | | -1/3 -1/3 -1/3 |", "A2 A2 A2 | x6 | A2 A2 A2 |"},
        {"time:3/4 -1/3 -1/3 -1/3 &| | -1/3 -1/3 -1/3 |", "A2 A2 A2 | | A2 A2 A2 |"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicOf({c.stave}), c.music) << c.stave;
    // So on a system of one stave in a tune of voices, for every voice.
    TuneStaves score({"time:3/4 -1/3 -1/3 -1/3 &| | -1/3 -1/3 -1/3 |]", "time:3/4 -1/3 |]", "time:3/4 -2/3 |]"});
    score.source.systemTops = {0, 1, 1};
    const std::vector<std::string> lines = MusicLines(WriteAbcTune(score.source, AbcTuneFields{}));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "[V:1] A2 A2 A2 | | A2 A2 A2 |]");
    EXPECT_EQ(lines[3], "[V:2] x6 | | x6 |]");
}

TEST(AbcWriter, FirstAndSecondTimeBarsAndStavesWithoutMusic)
{
    // A stave that writes nothing gives no line: an empty line ends a tune.
    EXPECT_EQ(MusicOf({"|: -1/3 | volta:1 -1/3 :| volta:2 -1/3 |]", "key:0", "volta:1 -1/3 :| volta:2 -2/3 |]"}),
              "|: A2 |[1 A2 :|[2 A2 |]\n[1 A2 :|[2 G2 |]");
}

// A bracket that no repeat end closes and that follows no first-time bar
// closed by one plays as any bar: it is no ending for readers to skip.
TEST(AbcWriter, ABracketThatClosesNoRepeatIsAPlainBar)
{
    struct Case {
        const char* stave;
        const char* music;
    } cases[] = {
        {"volta:2 -1/3 | -1/3 |]", "A2 | A2 |]"},
        {"|: -1/3 :| volta:2 -1/3 |]", "|: A2 :| A2 |]"},
        {"|: -1/3 | -1/3 :| -1/3 | volta:2 -1/3 |]", "|: A2 | A2 :| A2 | A2 |]"},
        {"|: -1/3 | volta:1 -1/3 :| volta:2 -1/3 |]", "|: A2 |[1 A2 :|[2 A2 |]"},
        // A note between the repeat end and the bracket: no second-time bar.
        {"|: -1/3 | volta:1 -1/3 :| -1/3 volta:2 -1/3 |]", "|: A2 |[1 A2 :| A2 A2 |]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicOf({c.stave}), c.music) << c.stave;
    // Nor on the staves below, which take the brackets of the system's top.
    TuneStaves score({"|: -1/3 :| volta:2 -1/3 |]", "_ -2/3 _ _ -2/3"});
    score.source.systemTops = {0, 0};
    EXPECT_EQ(MusicLines(WriteAbcTune(score.source, AbcTuneFields{})),
              (std::vector<std::string>{"V:1 clef=treble", "V:2 clef=treble", "[V:1] |: A2 :| A2 |]",
                                        "[V:2] |: G2 :| G2 |]"}));
}

// Playback reads the brackets of a system's top stave only: a lower stave's
// own bracket is no ending, and the top's brackets hold for it as for the
// staves without any.
TEST(AbcWriter, ALowerStavesOwnBracketIsNoEnding)
{
    struct Case {
        const char* top;
        const char* lower;
        const char* music;
    } cases[] = {
        {"-1/3 | -1/3 |]", "volta:2 &-2/3 _ -2/3", "[V:2] G2 | G2 |]"},
        {"|: -1/3 | -1/3 :| -1/3 |]", "_ -2/3 _ volta:1 &-2/3 _ volta:2 &-2/3", "[V:2] |: G2 | G2 :| G2 |]"},
        // The top's brackets where the lower stave has one of its own.
        {"|: -1/3 | volta:1 -1/3 :| volta:2 -1/3 |]", "_ -2/3 _ _ -2/3 volta:2 _ -2/3",
         "[V:2] |: G2 |[1 G2 :|[2 G2 |]"},
    };
    for (const Case& c : cases) {
        TuneStaves score({c.top, c.lower});
        score.source.systemTops = {0, 0};
        const std::vector<std::string> lines = MusicLines(WriteAbcTune(score.source, AbcTuneFields{}));
        ASSERT_EQ(lines.size(), 4u) << c.lower;
        EXPECT_EQ(lines[3], c.music) << c.lower;
    }
}

TEST(AbcWriter, TheTuneIsUtf8AndSaysSoWhenItHoldsMoreThanAscii)
{
    TuneStaves score({"-1/3"});
    score.source.headerTexts[5] = "S\xe9ville";   // O:, in the program's code page
    AbcTuneFields fields;
    fields.number = 1;
    fields.title = "W\xe4r \x80";
    const std::vector<std::string> tune = WriteAbcTune(score.source, fields);
    ASSERT_GE(tune.size(), 4u);
    EXPECT_EQ(tune[1], "%%abc-charset utf-8");
    EXPECT_EQ(tune[2], "T:W\xc3\xa4r \xe2\x82\xac");
    EXPECT_EQ(tune[3], "O:S\xc3\xa9ville");
    EXPECT_EQ(WriteAbcTune(TuneStaves({"-1/3"}).source, AbcTuneFields{.number = 1, .title = "Plain", .composer = "", .subtitles = {}, .origin = "", .unitLength = "", .key = "C", .withTempo = true})[1], "T:Plain");
}

// A "%" in a field's text starts a comment in ABC: the tune writes it as
// "\%", which the reader (ours, abc2midi's, abcm2ps's) takes back as "%".
TEST(AbcWriter, APercentSignInAFieldIsWrittenAsItselfNotAComment)
{
    TuneStaves score({"-1/3"});
    score.source.headerTexts[5] = "50% Irish";   // O:
    AbcTuneFields fields;
    fields.number = 1;
    fields.title = "%%MIDI temperamentequal";
    fields.composer = "A % B";
    const std::vector<std::string> tune = WriteAbcTune(score.source, fields);
    ASSERT_GE(tune.size(), 4u);
    EXPECT_EQ(tune[1], "T:\\%\\%MIDI temperamentequal");
    EXPECT_EQ(tune[2], "C:A \\% B");
    EXPECT_EQ(tune[3], "O:50\\% Irish");
}

TEST(AbcWriter, EveryRealKeyAndMeterChangeIsWrittenAndBarLinesByKind)
{
    struct Case {
        std::vector<std::string> staves;
        const char* music;
    } cases[] = {
        // The opening key and meter are the header's: not written again.
        {{"key:1 time:3/4 -1/3 | key:2 -1/3"}, "A2 | [K:D] A2"},
        {{"key:1 -1/3", "key:2 -1/3", "key:2 -1/3"}, "A2\n[K:D] A2\nA2"},
        {{"time:3/4 -1/3 | time:2/4 -1/3 | time:2/4 -1/3"}, "A2 | [M:2/4] A2 | A2"},
        {{"time:C -1/3 | time:3/4 -1/3"}, "A2 | [M:3/4] A2"},
        {{"-1/3 | -1/3 || -1/3 |: -1/3 :| -1/3 :: -1/3 |]"}, "A2 | A2 || A2 |: A2 :| A2 :: A2 |]"},
        // A stave plays in the key of its own signature, and without one in
        // C, whatever the stave before it ended in.
        {{"key:1 4/3", "4/3", "key:1 4/3", "r/3 key:-1 0/3"}, "f2\n[K:C] f2\n[K:G] f2\n[K:C] z2 [K:F] B2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicOf(c.staves), c.music) << c.staves[0];
    // A voice of its own likewise: the lower stave has no key signature.
    TuneStaves voices({"key:1 time:3/4 4/2.", "time:3/4 4/2."});
    voices.source.systemTops = {0, 0};
    EXPECT_EQ(MusicLines(WriteAbcTune(voices.source, AbcTuneFields{})),
              (std::vector<std::string>{"V:1 clef=treble", "V:2 clef=treble", "[V:1] f6", "[V:2] [K:C] f6"}));
}

TEST(AbcWriter, HeaderFields)
{
    struct Case {
        const char* stave;
        const char* unit;
        int tempo;
        std::vector<std::string> header;
    } cases[] = {
        {"time:2/4 -1/3", "1/8", 0, {"X:3", "T:Tune", "M:2/4", "L:1/8", "K:C"}},
        {"time:2/4 -1/3", "1/16", 0, {"X:3", "T:Tune", "M:2/4", "K:C"}},
        {"time:6/8 -1/3", "1/8", 96, {"X:3", "T:Tune", "M:6/8", "Q:1/4=96", "K:C"}},
        {"time:C -1/3", "1/4", 0, {"X:3", "T:Tune", "M:C", "L:1/4", "K:C"}},
        {"-1/3", "1/8", 0, {"X:3", "T:Tune", "M:4/4", "K:C"}},
        {"time:3/4 -1/3", "1/32", 0, {"X:3", "T:Tune", "M:3/4", "L:1/32", "K:C"}},
    };
    for (const Case& c : cases) {
        TuneStaves score({c.stave});
        score.source.tempo = c.tempo;
        AbcTuneFields fields;
        fields.number = 3;
        fields.title = "Tune";
        fields.unitLength = c.unit;
        std::vector<std::string> tune = WriteAbcTune(score.source, fields);
        tune.resize(c.header.size());
        EXPECT_EQ(tune, c.header) << c.stave << " " << c.unit;
    }
}

TEST(AbcWriter, StoredTextsComposerTempoAndTheClosingLines)
{
    TuneStaves score({"-1/3"});
    score.source.tempo = 120;
    score.source.headerTexts = {"Stored title", "Stored composer", "Group", "Transcriber", "Area", "Origin",
                                "Reel", "Disc", "Book", "File", "A note\nAnother note", "Source"};
    AbcTuneFields fields;
    fields.number = 12;
    fields.composer = "Trad.";
    fields.key = "Ador";
    fields.withTempo = false;
    EXPECT_EQ(WriteAbcTune(score.source, fields),
              (std::vector<std::string>{"X:12", "C:Trad.", "A:Area", "Z:Transcriber", "G:Group", "O:Origin",
                                        "R:Reel", "D:Disc", "B:Book", "F:File", "N:A note", "N:Another note",
                                        "S:Source", "M:4/4", "K:Ador", "A2", " ",
                                        "%%abc-creator Scorvane 6 Internal version : 6.0.0.1"}));
}

TEST(AbcWriter, ALongStaveIsContinuedAtBarLinesAndNothingIsCut)
{
    std::string words;
    for (int bar = 0; bar < 48; ++bar)
        words += "-1/4 0/4b 1/4b 2/4b |  ";
    TuneStaves score({words});
    const std::vector<std::string> music = MusicLines(WriteAbcTune(score.source, AbcTuneFields{}));
    ASSERT_GT(music.size(), 1u);
    std::string joined;
    for (std::size_t k = 0; k < music.size(); ++k) {
        EXPECT_LE(music[k].size(), 80u) << k;
        const bool last = k + 1 == music.size();
        EXPECT_EQ(music[k].size() >= 2 && music[k].compare(music[k].size() - 2, 2, " \\") == 0, !last) << k;
        EXPECT_EQ(music[k].back() == '\\' ? music[k][music[k].size() - 3] : music[k].back(), '|') << k;
        joined += music[k].substr(0, last ? std::string::npos : music[k].size() - 2) + " ";
    }
    std::size_t bars = 0;
    for (std::size_t at = joined.find("ABcd |"); at != std::string::npos; at = joined.find("ABcd |", at + 1))
        ++bars;
    EXPECT_EQ(bars, 48u);
}

TEST(AbcWriter, AnExportedTuneIsReadByAbcm2psWithoutErrors)
{
    if (!std::filesystem::exists(abc_peers::kAbcm2ps))
        GTEST_SKIP() << "abcm2ps is not installed";
    std::string bars;
    for (int bar = 0; bar < 40; ++bar)
        bars += "-1/4. 0/5b 1/3 2/4 3/4b | ";
    TuneStaves score({"clef:treble key:-1 time:3/4 sym:Dm -6/3 &-4/3 &-2/3 r/4 1/5g 0/4 | "
                 "-1/4t3:2 0/4bt3:2 1/4bt3:2 acc:1@2 2/3 | key:2 -1/2. || time:6/8 r/3. -1/4. |] ",
                 "clef:bass key:2 time:6/8 6/3- 6/4 -4/5t5:3 -4/5t5:3 -4/5t5:3 -4/5t5:3 -4/5t5:3 :| r/1 | mbr:3 |",
                 "clef:treble " + bars});
    score.source.tempo = 100;
    AbcTuneFields fields;
    fields.number = 1;
    fields.title = "Export check";
    fields.key = "F";
    std::string text;
    for (const std::string& line : WriteAbcTune(score.source, fields))
        text += line + "\n";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("abc_writer_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const abc_peers::TypesetResult result = abc_peers::TypesetWithAbcm2ps(text, folder);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(result.exitCode, 0) << text;
    EXPECT_EQ(result.errors, "") << text;
}

} // namespace
