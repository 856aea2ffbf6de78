#include "abc_peers.h"

#include "interchange/abc_book.h"
#include "files/load_score.h"
#include "interchange/abc_header.h"
#include "interchange/abc_import.h"
#include "interchange/abc_music_line.h"
#include "interchange/abc_reflow.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/undo_ring.h"
#include "playback/performance.h"
#include "support/run_program.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace abc_peers {
namespace {

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A field line: a letter and a colon ("K:G", "w: la la").
bool IsField(const std::string& line, char letter)
{
    return line.size() >= 2 && line[1] == ':' && line[0] == letter;
}

bool IsAnyField(const std::string& line)
{
    return line.size() >= 2 && line[1] == ':' && std::isalpha(static_cast<unsigned char>(line[0]));
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The music of a line without its comment and without the texts in quotes
// (chord symbols and annotations, which play nothing).
std::string MusicOf(const std::string& line)
{
    std::string music;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '%')
            break;
        else if (!quoted)
            music += c;
    }
    return music;
}

// Why a music line keeps its tune out; empty when it does not.
std::string WhyMusicLeftOut(const std::string& line)
{
    const std::string music = MusicOf(line);
    for (std::size_t i = 0; i < music.size(); ++i) {
        const char c = music[i];
        if (c == '!') {
            // A "!" that opens no decoration is a line break: abc2midi
            // plays on unless a later "!" on the line makes the music
            // between them a decoration name to it.
            const std::size_t end = AbcDecorationEnd(music, i);
            if (end == std::string::npos) {
                if (music.find('!', i + 1) != std::string::npos)
                    return "a line break (\"!\") before another \"!\", which abc2midi reads as one decoration with "
                           "the music between them";
                continue;
            }
            const std::string name = music.substr(i + 1, end - i - 1);
            const std::string lower = Lower(name);
            if (lower == "trill" || lower == "roll" || StartsWith(lower, "trill("))
                return "the ornament !" + name + "!, which abc2midi plays as several notes";
            if (FindAbcDecoration(name) == AbcNoSymbol && lower != "nil" && lower != "none")
                return "the decoration !" + name + "!, which the import does not read";
            i = end;
        } else if (c == 'T' || c == '~') {
            return std::string("the ornament ") + c + ", which abc2midi plays as several notes";
        } else if ((c == '^' || c == '_') && i + 1 < music.size()
                   && std::isdigit(static_cast<unsigned char>(music[i + 1]))) {
            // "^/" and "_/" are the quarter tones the score holds; other
            // fractions of a tone it does not.
            return "a microtone accidental";
        } else if (c == '{') {
            // With grace notes left out abc2midi drops their accidentals too,
            // which otherwise last to the bar line on both sides.
            const std::size_t end = music.find('}', i);
            if (music.find_first_of("^_=", i) < end)
                return "an accidental on a grace note, which abc2midi drops with the grace notes";
        } else if (c == '&') {
            return "a voice overlay (&)";
        } else if (c == '+') {
            // The older spelling of a decoration, read as "!" is.
            const std::size_t end = AbcDecorationEnd(music, i);
            if (end == std::string::npos)
                return "a plus sign that closes no decoration";
            const std::string name = music.substr(i + 1, end - i - 1);
            if (FindAbcDecoration(name) == AbcNoSymbol)
                return "the decoration +" + name + "+, which the import does not read";
            i = end;
        } else if (c == '[' && i + 2 < music.size() && music[i + 2] == ':'
                   && std::isalpha(static_cast<unsigned char>(music[i + 1]))
                   && std::string("KLM").find(music[i + 1]) == std::string::npos) {
            return std::string("the inline field [") + music[i + 1] + ":], which the import does not read";
        }
    }
    return {};
}

// A directive that leaves the notes abc2midi plays as they are: typesetting
// ones, and MIDI ones that choose sounds, channels and loudness (guitar
// chords are not played here at all).
bool PlaysTheSameNotes(const std::string& directive)
{
    std::istringstream words(directive.substr(2));
    std::string name, command;
    words >> name >> command;
    if (name == "MIDI") {
        for (const char* harmless : {"program", "channel", "chordprog", "bassprog", "chordvol", "bassvol", "control",
                                     "gchord", "beat"})
            if (command == harmless)
                return true;
        return false;
    }
    return name != "temperament" && !StartsWith(name, "propagate");
}

} // namespace

std::string MissingTools()
{
    for (const char* tool : {kAbc2midi, kAbcm2ps})
        if (!fs::exists(tool))
            return std::string(tool) + " is not installed (Debian packages abcmidi and abcm2ps)";
    return {};
}

std::vector<fs::path> InstalledExampleBooks()
{
    const ProgramRun run = RunProgram({"/usr/bin/dpkg", "-L", "abcmidi", "abcm2ps"});
    std::vector<fs::path> books;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        const fs::path path = Trimmed(line);
        if (path.extension() == ".abc" && fs::is_regular_file(path))
            books.push_back(path);
    }
    return books;
}

const ListedTune* FindListedTune(std::span<const ListedTune> list, const fs::path& book, int tune)
{
    for (const ListedTune& listed : list)
        if (book.filename() == listed.book && tune == listed.tune)
            return &listed;
    return nullptr;
}

std::vector<AbcTune> ReadTunes(const fs::path& book)
{
    std::ifstream in(book, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<AbcTune> tunes;
    bool inTune = false;
    for (const std::string& line : AbcBookLines(text)) {
        const std::string trimmed = Trimmed(line);
        if (IsField(trimmed, 'X')) {
            tunes.push_back({std::atoi(trimmed.c_str() + 2), {line}});
            inTune = true;
        } else if (trimmed.empty()) {
            inTune = false;
        } else if (inTune) {
            tunes.back().lines.push_back(line);
        }
    }
    return tunes;
}

std::string WhyLeftOut(const std::vector<std::string>& tune)
{
    // The music lines.
    std::vector<std::size_t> music;
    for (std::size_t i = 0; i < tune.size(); ++i) {
        const std::string line = Trimmed(tune[i]);
        if (line.empty() || line[0] == '%')
            continue;
        if (!IsAnyField(line) || line[0] == '|')
            music.push_back(i);
    }
    for (std::size_t i = 0; i < tune.size(); ++i) {
        const std::string line = Trimmed(tune[i]);
        if (IsField(line, 'V'))
            return "voices (V:): the import makes one stave of each line, whatever voice it belongs to";
        if (IsField(line, 'W') || IsField(line, 'w'))
            return "lyrics (w:, W:), which the import does not read";
        if (IsField(line, 'P'))
            return "parts (P:): abc2midi plays the parts in the order the header gives";
        if (StartsWith(line, "%%") && !PlaysTheSameNotes(line))
            return "the directive " + line.substr(0, line.find(' ', line.find_first_not_of(' ', 7))) +
                   ", which changes what abc2midi plays";
        if (IsField(line, 'K')) {
            const std::string value = Lower(Trimmed(MusicOf(line.substr(2))));
            if (value == "hp" || StartsWith(value, "hp "))
                return "the highland-pipe key: the imported score plays in the bagpipe style";
            // The import reads transpose= as the stave's transposition.
            for (const char* word : {"octave=", "middle="})
                if (value.find(word) != std::string::npos)
                    return std::string("the key word ") + word + ", which moves abc2midi's notes";
        }
        if (IsField(line, 'R') && Lower(Trimmed(line.substr(2))) == "hornpipe")
            return "the rhythm hornpipe (R:), which abc2midi plays swung";
        if (IsField(line, 'U'))
            return "a symbol letter of its own (U:)";
        if (IsField(line, 'I'))
            return "an instruction field (I:)";
        if (std::find(music.begin(), music.end(), i) != music.end()) {
            const std::string why = WhyMusicLeftOut(line);
            if (!why.empty())
                return why;
        }
    }
    if (music.empty())
        return "no music";
    return {};
}

std::string WhyNotCompared(const fs::path& book, const AbcTune& tune)
{
    // Tunes that still play differently, each with its cause.
    struct KnownDifference {
        const char* book;
        int tune;
        const char* cause;
    };
    static const KnownDifference known[] = {
        {"sample.abc", 10, "a chord with an accidental on a later note falls apart (see the constructs)"},
        {"sample2.abc", 4, "an acciaccatura halves the note before it (see the constructs)"},
        {"sample3.abc", 1, "abcm2ps's own extensions: a meter of two meters, endings written 1.2 and \"last time\""},
    };
    const std::string why = WhyLeftOut(tune.lines);
    if (!why.empty())
        return why;
    for (const KnownDifference& k : known)
        if (book.filename() == k.book && tune.number == k.tune)
            return k.cause;
    return {};
}

std::vector<std::string> WithoutOrnaments(const std::vector<std::string>& tune)
{
    std::vector<std::string> lines;
    for (std::string line : tune) {
        const bool music = !(line.size() >= 2 && line[1] == ':' && std::isalpha(static_cast<unsigned char>(line[0])))
                           || line.rfind("[V:", 0) == 0;
        if (music && line.rfind("%", 0) != 0) {
            for (const char* ornament :
                 {"!trill!", "!roll!", "!turn!", "!uppermordent!", "!lowermordent!", "!arpeggio!", "~"})
                for (std::size_t at = line.find(ornament); at != std::string::npos; at = line.find(ornament))
                    line.erase(at, std::string(ornament).size());
        }
        lines.push_back(line);
    }
    return lines;
}

MidiNotes Abc2midiNotes(const AbcTune& tune, const fs::path& folder, std::string* errors)
{
    const fs::path book = folder / "abc2midi.abc";
    const fs::path out = folder / "abc2midi.mid";
    {
        std::ofstream file(book, std::ios::binary | std::ios::trunc);
        for (const std::string& line : tune.lines)
            file << line << '\n';
    }
    fs::remove(out);
    const ProgramRun run = RunProgram({kAbc2midi, book.string(), std::to_string(tune.number), "-o", out.string(),
                                       "-NGUI", "-NFER", "-NGRA", "-quiet"});
    if (errors) {
        errors->clear();
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("Error"))
                *errors += line + "\n";
    }
    if (!fs::exists(out)) {
        MidiNotes none;
        none.error = "abc2midi wrote no file (exit " + std::to_string(run.exitCode) + "): " + run.output;
        return none;
    }
    MidiNotes notes = ReadMidiNotesFile(out.string());
    // abc2midi strikes the notes of a chord one after another, 10 of its
    // 480 ticks apart, each ending with the chord: they are put back
    // together at the chord's onset. The chords of several voices at one
    // time are struck alike: a note struck with one put back goes back too.
    double chordOnset = -1, previous = -1;
    bool putBack = false;
    for (MidiNote& n : notes.notes) {
        const double gap = n.onset - previous;
        previous = n.onset;
        if (chordOnset >= 0 && ((gap > 0.015 && gap < 0.025) || (gap < 1e-9 && putBack))) {
            n.length += n.onset - chordOnset;
            n.onset = chordOnset;
            putBack = true;
        } else {
            chordOnset = n.onset;
            putBack = false;
        }
    }
    std::stable_sort(notes.notes.begin(), notes.notes.end(), [](const MidiNote& a, const MidiNote& b) {
        return std::tie(a.onset, a.key, a.length) < std::tie(b.onset, b.key, b.length);
    });
    return notes;
}

namespace {

// The import's messages, gathered into one text.
class GatheredMessages : public AbcImportMessages {
public:
    void WarnOnce(int id) override { Add("warning " + std::to_string(id)); }
    void Warn(const std::string& text) override { Add(text); }
    void Error(const std::string& text) override { Add(text); }
    const std::string& text() const { return text_; }

private:
    void Add(const std::string& text) { text_ += (text_.empty() ? "" : "; ") + text; }
    std::string text_;
};

} // namespace

std::string ImportTune(const AbcTune& tune, const fs::path& folder, fs::path& scoreFile, const TextMetrics* metrics,
                       std::vector<std::string>* openingCommands)
{
    // The page a new installation starts with: A4, half-inch margins.
    FrameSettings settings;
    settings.DefaultPageRecord = StartingPageRecord(false);
    AbcImportOptions options;
    options.folder = folder.string();
    options.fileName = (folder / ("tune" + std::to_string(tune.number) + ".SCV")).string();
    options.textMetrics = metrics;
    // The stave size the tune viewer proposes, at which its longest line
    // fits the page, as the user keeps it.
    options.staveSize =
        ProposedAbcStaveSizeAsShown(tune.lines, options.highDensity, settings.DefaultPageRecord, false);
    GatheredMessages messages;
    const AbcImportResult result = ImportAbcTune(tune.lines, settings, options, messages);
    scoreFile = result.fileName;
    if (openingCommands)
        *openingCommands = AbcImportOpeningCommands(result);
    if (result.fileName.empty())
        return "not imported: " + messages.text();
    return messages.text();
}

MidiNotes ImportedNotes(const AbcTune& tune, const fs::path& folder)
{
    fs::path score;
    MidiNotes notes;
    notes.error = ImportTune(tune, folder, score);
    if (notes.error.empty())
        notes = ScoreFileNotes(score, folder / "ours.mid");
    return notes;
}

bool LoadedScore::HasNotes() const
{
    for (int s = 1; s <= score_.NStaves; ++s)
        for (int i = 1; score_.Staves[s] && i <= score_.Staves[s]->nobj; ++i)
            if (score_.Staves[s]->objects[i].typ == otNote && !score_.Staves[s]->objects[i].note.rest)
                return true;
    return false;
}

LoadedScore::LoadedScore(const fs::path& scoreFile) : undoDepth_(UndoDepth)
{
    UndoDepth = 0;   // nothing is edited: no undo file
    AllocateStave(score_, 0);
    ok_ = LoadScoreFile(score_, session_, FrameSettings{}, scoreFile.string()).ok;
}

LoadedScore::~LoadedScore()
{
    UndoDepth = undoDepth_;
}

std::string LoadedScore::WriteMidi(const fs::path& midiFile)
{
    std::string error;
    if (!ok_) {
        error = "the score file was not loaded";
    } else if (!HasNotes()) {
        error = kNoNotes;
    } else {
        PerformanceOptions o = PerformanceOptions::WholeScore(score_, midiFile.string(), true);
        o.graceNotes = false;
        fs::remove(midiFile);
        if (!BuildPerformance(score_, session_, o))
            error = "no MIDI file written";
    }
    for (const std::string& text : boxes_.texts())
        error += (error.empty() ? "" : "; ") + std::string("message: ") + text;
    return error;
}

std::string WriteScoreMidi(const fs::path& scoreFile, const fs::path& midiFile)
{
    return LoadedScore(scoreFile).WriteMidi(midiFile);
}

MidiNotes ScoreFileNotes(const fs::path& scoreFile, const fs::path& midiFile)
{
    MidiNotes notes;
    notes.error = WriteScoreMidi(scoreFile, midiFile);
    if (notes.error.empty())
        notes = ReadMidiNotesFile(midiFile.string());
    else if (notes.error == LoadedScore::kNoNotes)
        notes.error.clear();   // nothing to play, as abc2midi plays nothing
    return notes;
}

TypesetResult TypesetWithAbcm2ps(const std::string& tuneText, const fs::path& folder)
{
    const fs::path book = folder / "abcm2ps.abc";
    const fs::path out = folder / "abcm2ps.ps";
    {
        std::ofstream file(book, std::ios::binary | std::ios::trunc);
        file << tuneText;
    }
    const ProgramRun run = RunProgram({kAbcm2ps, "-q", book.string(), "-O", out.string()});
    TypesetResult result;
    result.exitCode = run.exitCode;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (Lower(line).find("error") != std::string::npos)
            result.errors += line + '\n';
    if (!fs::exists(out))
        result.errors += "no PostScript written\n";
    return result;
}

namespace {

constexpr double kOnsetTolerance = 0.01;
// Bends are rounded to the MIDI file's steps.
constexpr double kPitchTolerance = 0.05;

std::string Describe(const MidiNote& n)
{
    std::ostringstream s;
    s << "key " << n.key;
    if (n.bend != 0)
        s << (n.bend > 0 ? "+" : "") << n.bend;
    s << " at " << n.onset << " for " << n.length;
    return s.str();
}

bool SameOnset(double a, double b) { return std::abs(a - b) <= kOnsetTolerance; }

// Onsets measured from the side's first note.
std::vector<MidiNote> FromFirstNote(std::vector<MidiNote> notes)
{
    if (!notes.empty()) {
        const double start = notes.front().onset;
        for (MidiNote& n : notes)
            n.onset -= start;
    }
    return notes;
}

} // namespace

std::vector<std::string> NoteDifferences(const MidiNotes& ours, const MidiNotes& theirs, std::size_t limit,
                                         double shortest)
{
    std::vector<std::string> differences;
    auto add = [&](const std::string& text) {
        if (differences.size() < limit)
            differences.push_back(text);
    };
    if (!ours.error.empty())
        add("our MIDI file: " + ours.error);
    if (!theirs.error.empty())
        add("abc2midi's MIDI file: " + theirs.error);
    if (!differences.empty())
        return differences;

    // Our performance puts an upbeat at the end of a whole first bar,
    // abc2midi plays it at once (and a tune opening with whole bars of rest
    // may count them by another meter): both sides start at their first
    // note.
    const std::vector<MidiNote> mine = FromFirstNote(ours.notes);
    const std::vector<MidiNote> their = FromFirstNote(theirs.notes);
    std::size_t a = 0, b = 0;
    while (a < mine.size() || b < their.size()) {
        if (b == their.size()
            || (a < mine.size() && !SameOnset(mine[a].onset, their[b].onset) && mine[a].onset < their[b].onset)) {
            add("only ours: " + Describe(mine[a++]));
            continue;
        }
        if (a == mine.size() || !SameOnset(mine[a].onset, their[b].onset)) {
            add("only abc2midi's: " + Describe(their[b++]));
            continue;
        }
        const MidiNote& o = mine[a];
        const MidiNote& t = their[b];
        // abc2midi bends a quarter-tone note by half a semitone; an
        // imported score plays in equal temperament (the older file format
        // keeps no quarter-tone setting), the quarter tone rounded down.
        const bool quarterTone = std::abs(std::abs(t.bend) - 0.5) <= kPitchTolerance;
        const double pitchTolerance = quarterTone ? 0.5 + kPitchTolerance : kPitchTolerance;
        if (std::abs(o.Pitch() - t.Pitch()) > pitchTolerance) {
            // Same onset, different pitches: the lower one is missing on its
            // side. A quarter tone may be a key bent up or the next bent
            // down: the pitch counts, bend and all.
            if (o.Pitch() < t.Pitch())
                add("only ours: " + Describe(mine[a++]));
            else
                add("only abc2midi's: " + Describe(their[b++]));
            continue;
        }
        // abc2midi's length is the written one less two of its ticks, or
        // half of it for a staccato note; ours is 95% of it, less for a
        // staccato note, never more than the whole.
        if (o.length > 2 * t.length + kOnsetTolerance || o.length < shortest * t.length - kOnsetTolerance)
            add("lengths differ: ours " + Describe(o) + ", abc2midi's " + Describe(t));
        ++a;
        ++b;
    }
    return differences;
}

std::vector<std::string> TempoDifferences(const MidiNotes& ours, const MidiNotes& theirs, std::size_t limit)
{
    std::vector<std::string> differences;
    if (ours.notes.empty() || theirs.notes.empty())
        return differences;
    const double ourStart = ours.notes.front().onset;
    const double theirStart = theirs.notes.front().onset;
    double last = -1;
    for (const MidiNote& n : ours.notes) {
        const double at = n.onset - ourStart;
        const double mine = ours.TempoAt(n.onset);
        const double their = theirs.TempoAt(theirStart + at);
        if (std::abs(mine - their) > 0.5 && at != last && differences.size() < limit) {
            std::ostringstream s;
            s << "at " << at << ": ours " << mine << " a minute, abc2midi's " << their;
            differences.push_back(s.str());
            last = at;
        }
    }
    return differences;
}

ScratchFolder::ScratchFolder(const std::string& name)
{
    const char* data = std::getenv("SCORVANE_DATA_DIR");
    path_ = (data ? fs::path(data) : fs::temp_directory_path()) / name;
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

} // namespace abc_peers
