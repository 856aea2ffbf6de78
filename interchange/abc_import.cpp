#include "interchange/abc_import.h"
#include "platform/ascii.h"

#include "files/binary_format.h"
#include "interchange/abc_music_line.h"
#include "interchange/abc_passes.h"
#include "interchange/abc_reflow.h"
#include "interchange/abc_stave.h"
#include "model/cp1252.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/object_queries.h"
#include "model/strings.h"
#include "model/text_utils.h"
#include "model/utilities.h"
#include "platform/atomic_file.h"
#include "platform/file_names.h"
#include "render/text_measures.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {
namespace abc_import_detail {

class StandardMessages : public AbcImportMessages {
public:
    void WarnOnce(int id) override { ShowWarningOnce2(id, WarnEveryone, false); }
    void Warn(const std::string& text) override
    {
        if (MessageBoxes* boxes = GetMessageBoxes())
            boxes->Show(MessageKind::Warning, "Warning", text);
    }
    void Error(const std::string& text) override { ErrorBox(text); }
};

// The warnings of the fields the score does not take, in the order shown.
constexpr std::pair<char, int> FieldWarnings[] = {{'V', 1081}, {'W', 1080}, {'P', 10811}};

// The largest stave size the file records, in inches.
constexpr double LargestStaveSize = 0.333;

// The stave size the staves are laid out for and the file records: the
// size asked for within what the file records and is read back with. A
// smaller size would be read as the smallest, on a page too narrow for the
// staves laid out at it; the music that then stood off the paper would be
// removed as the score opened. At the smallest size a wider line goes on in
// further staves instead.
double RecordedStaveSize(double staveSize)
{
    return std::clamp(staveSize, OlderFormatSmallestStaveSize, LargestStaveSize);
}


// The staves of one tune and what their conversion found.
struct Conversion {
    AbcHeaderState header;
    AbcStaveBuilder builder;
    // [0] unused; [1..] the staves.
    std::vector<std::unique_ptr<TStave>> staves;
    // The voice each stave's line belongs to (an index of the header's
    // voices, -1 outside voices); [0] unused.
    std::vector<int> staveVoices{-1};
    // A K: field has been read: the tune's music begins, and a K: field
    // after a voice is chosen is that voice's.
    bool keyRead = false;
    std::string title;
    std::string flags;
    // Notes that found room on no stave, by the line of the tune.
    std::vector<AbcLeftOutNotes> notesLeftOut;
    // Music lines that were left out: the staves went below the lowest y
    // a score file holds.
    bool linesLeftOut = false;
    // The decorations named that no decoration has, each once, as written,
    // up to the most told; and whether there were more.
    std::vector<std::string> unknownDecorations;
    bool moreUnknownDecorations = false;
    // The repeats of the voice being read, the passes beyond the score's
    // second written out; and that voice.
    AbcRepeatPasses passes;
    int passesVoice = -1;

    int StaveCount() const { return int(staves.size()) - 1; }
};

void AddFlag(std::string& flags, char letter)
{
    if (flags.find(letter) == std::string::npos)
        flags += letter;
}

// A line of a field: a letter, then a colon.
bool IsFieldLine(const std::string& line)
{
    return line.size() >= 2 && line[1] == ':' && std::isalpha(static_cast<unsigned char>(line[0]));
}

// The music goes on in the voice now chosen after `left`: the key `left`
// had reached stays with it, and the chosen voice goes on in its own, or
// in the tune's until a K: field within it names one.
void GoOnInVoice(Conversion& c, int left)
{
    AbcHeaderState& h = c.header;
    if (h.currentVoice == left)
        return;
    if (left >= 0)
        h.voices[std::size_t(left)].key = c.builder.key;
    c.builder.key = h.currentVoice >= 0 ? h.voices[std::size_t(h.currentVoice)].key.value_or(h.key) : h.key;
}

// One field line, by its letter.
void ReadFieldLine(Conversion& c, const std::string& line, bool firstLine)
{
    AbcHeaderState& h = c.header;
    const char letter = AsciiUpper(line[0]);
    switch (letter) {
    case 'A': case 'B': case 'C': case 'D': case 'F': case 'G': case 'N': case 'O': case 'R': case 'S': case 'T':
    case 'Z': {
        const std::string field = std::string(1, letter) + line.substr(1);
        StoreAbcTextField(h, field);
        if (letter == 'T')
            c.title = AbcTitleOf(h);
        break;
    }
    case 'K': {
        int key = 0;
        if (ParseAbcKey(h, line, key) == AbcFieldRead) {
            if (!c.keyRead || h.currentVoice < 0)
                h.key = key;
            c.builder.key = key;
        }
        c.keyRead = true;
        if (h.fieldClef)
            c.builder.clef = *h.fieldClef;
        break;
    }
    case 'L': ParseAbcUnitLength(h, line); break;
    case 'M': {
        AbcMeter meter;
        if (ParseAbcMeter(h, line, firstLine, meter) == AbcFieldRead || meter.numerator == 0)
            c.builder.inlineMeter.reset();
        c.builder.meterGiven = h.meterNumerator > 0;
        break;
    }
    case 'Q':
        // The score plays at one tempo, the one the tune opens at: a Q:
        // field once the music has begun leaves it.
        if (firstLine)
            ParseAbcTempo(h, line);
        break;
    case 'U': ParseAbcUserSymbol(h, line); break;
    case 'X': {
        // A tune number starts the fields afresh, and no tie reaches into
        // its music; the title, the texts and the staves made so far stay.
        const auto texts = h.textFields;
        int number = 0;
        ParseAbcTuneNumber(h, line, number);
        h.textFields = texts;
        c.builder.openTies.clear();
        c.passes.Reset();
        c.builder.key = 0;
        c.builder.inlineMeter.reset();
        c.builder.meterGiven = false;
        break;
    }
    case 'V': {
        // The voices are played one after another, each line a stave of
        // its own; each is read in its own clef and key. The voices of the
        // header are declared there: the first is read until the music
        // chooses.
        const int left = h.currentVoice;
        c.builder.clef = ParseAbcVoice(h, line, !firstLine);
        GoOnInVoice(c, left);
        AddFlag(c.flags, letter);
        break;
    }
    case 'W': case 'P': AddFlag(c.flags, letter); break;
    default: break;
    }
}

// The staves' right end on the page at the stave size the file records.
int StaveRightEnd(const TPageRecord& page, double staveSize)
{
    staveSize = RecordedStaveSize(staveSize);
    return int(std::clamp<std::int64_t>(AbcStaveRightEnd(page, staveSize), 0, 32767));
}

// Where the music of the stave ends: the rightmost object but the texts of
// the title and composer, whose places are set once the staves are fitted,
// and the annotations, which stand over notes that count.
int MusicRight(const TStave& stave)
{
    int right = 0;
    for (int i = 1; i <= stave.nobj; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otPageText)
            right = std::max(right, o.typ == otLine ? o.x + std::max<int>(o.line.relx, 0) : int(o.x));
    }
    return right;
}

// The events from + 1 .. to of the line; the slurs that the cut at `from`
// would open are left out (those the cut at `to` would open do not close).
AbcMusicLine MusicLineSpan(const AbcMusicLine& line, int from, int to)
{
    AbcMusicLine part;
    part.flags = line.flags;
    part.spacingUnit = line.spacingUnit;
    part.events.reserve(std::size_t(to - from + 1));
    part.events.push_back(from == 0 ? line.events[0] : AbcNoteEvent());
    part.events.insert(part.events.end(), line.events.begin() + from + 1, line.events.begin() + to + 1);
    if (from > 0)
        for (AbcNoteEvent& e : part.events)
            e.slurStart = e.slurStart > from ? e.slurStart - from : 0;
    return part;
}

// The line with its whole bars of rest ("Z4") one rest a bar, a bar line
// after each but the last (which keeps the rest's own), as the staves show
// them: a stave may end after any bar of them.
AbcMusicLine BarsOfRestApart(const AbcMusicLine& line)
{
    const auto manyBars = [](const AbcNoteEvent& e) { return e.wholeBars && e.lengthNumerator > 1; };
    if (std::none_of(line.events.begin() + 1, line.events.end(), manyBars))
        return line;
    AbcMusicLine spread;
    spread.flags = line.flags;
    spread.spacingUnit = line.spacingUnit;
    spread.events.push_back(line.events[0]);
    // Where each event went, for the slurs that name the event opening them.
    std::vector<int> moved(line.events.size(), 0);
    for (std::size_t k = 1; k < line.events.size(); ++k) {
        const AbcNoteEvent& e = line.events[k];
        moved[k] = int(spread.events.size());
        if (!manyBars(e)) {
            spread.events.push_back(e);
            continue;
        }
        AbcNoteEvent bar = e;
        bar.lengthNumerator = 1;
        bar.barType = abSingle;
        bar.ending = 0;
        spread.events.push_back(bar);
        bar.annotations.clear();
        bar.decoration = AbcNoSymbol;
        bar.beamOn = false;
        for (int n = 2; n < e.lengthNumerator; ++n)
            spread.events.push_back(bar);
        bar.barType = e.barType;
        bar.ending = e.ending;
        spread.events.push_back(bar);
    }
    for (AbcNoteEvent& e : spread.events)
        e.slurStart = moved[std::size_t(e.slurStart)];
    return spread;
}

// Where a bar wider than a stave may be broken: between two columns, with
// more of the line after.
bool MayBreakBetweenNotes(const AbcMusicLine& line, int k)
{
    return k >= 1 && k < line.Count() && line.events[std::size_t(k) + 1].chordState != 2;
}

// Where a line is broken when it can be: after a bar line that opens no
// ending.
bool MayBreakAtBarLine(const AbcMusicLine& line, int k)
{
    const AbcNoteEvent& e = line.events[std::size_t(k)];
    return MayBreakBetweenNotes(line, k) && e.barType != abNone && e.ending == 0;
}

// A stave built of some of the line's events: how far its music reaches,
// and whether every event found room on it.
struct StaveTrial {
    int right = 0;
    bool whole = true;

    bool Fits(int rightEnd) const { return whole && (rightEnd <= 0 || right <= rightEnd); }
};

// The next stave of the conversion, built from the state before it of the
// line's events after `from`.
struct LineStave {
    Conversion& c;
    const AbcStaveBuilder before;
    TStave& stave;
    const AbcMusicLine& music;
    int from;
    bool firstLine;
    TStave* goesOnFrom;

    // The stave of the events from + 1 .. end.
    StaveTrial Build(int end)
    {
        c.builder = before;
        BuildAbcStave(c.builder, stave, c.StaveCount() + 1, MusicLineSpan(music, from, end), c.header, firstLine,
                      goesOnFrom);
        return {MusicRight(stave), c.builder.eventsLeftOut == before.eventsLeftOut};
    }

    // Of the places `may` breaks at, the one whose stave comes nearest the
    // target width among those that fit it; 0 when none does. With
    // takeFirst the first place is taken even when its stave does not fit
    // (a chord wider than a stave has nowhere else).
    int Break(bool (*may)(const AbcMusicLine&, int), int rightEnd, std::int64_t target, bool takeFirst)
    {
        int end = 0;
        std::int64_t nearest = 0;
        for (int k = from + 1; k < music.Count(); ++k) {
            if (!may(music, k))
                continue;
            const StaveTrial trial = Build(k);
            const bool fits = trial.Fits(rightEnd);
            if (!fits && (end != 0 || !takeFirst))
                break;
            if (end == 0 || std::abs(trial.right - target) < std::abs(nearest - target)) {
                end = k;
                nearest = trial.right;
            }
            if (!fits)
                break;
        }
        return end;
    }
};

// The stave is added to the score's; false when it lies below the lowest
// stave a file holds, where the lines are left out (and the tie that would
// have gone on into it is taken back).
bool AddStave(Conversion& c, std::unique_ptr<TStave> stave, bool& firstLine, TStave* goesOnFrom)
{
    if (!StaveFitsOlderFormat(*stave, false)) {
        c.linesLeftOut = true;
        if (goesOnFrom)
            for (int i = 1; i <= goesOnFrom->nobj; ++i)
                if (goesOnFrom->objects[i].typ == otNote && goesOnFrom->objects[i].note.t_rt == CrossSystemTie)
                    goesOnFrom->objects[i].note.t_rt = 0;
        return false;
    }
    c.staves.push_back(std::move(stave));
    c.staveVoices.push_back(c.header.currentVoice);
    firstLine = false;
    return true;
}

// One music line made into a stave. A line wider than the staves at the
// chosen size (which the viewer's proposal only estimates), or holding more
// than a stave takes, goes on in further staves, broken at bar lines into as
// few staves as hold it, of about even widths; a bar wider than a stave is
// broken between its notes, whole bars of rest between the bars. What lay
// past the right end would be off the paper, and the score would lose it as
// it opened. A tie over a break stays one note, tied into the next system.
// goesOnFrom is the stave the line goes on from (the book printed it on two
// lines there: a lone "!"); the last stave the line made is answered (null
// when none was added).
TStave* AddMusicLine(Conversion& c, const AbcMusicLine& written, bool& firstLine, int rightEnd, TStave* goesOnFrom,
                     int lineNumber)
{
    const AbcMusicLine music = BarsOfRestApart(written);
    const int count = music.Count();
    for (int from = 0; from < count && !c.linesLeftOut;) {
        auto made = std::make_unique<TStave>();   // the builder clears it first
        LineStave line{c, c.builder, *made, music, from, firstLine, goesOnFrom};
        // Every event takes an object at least: a stave holds no more events
        // than it holds objects.
        const int reach = std::min<std::int64_t>(count, std::int64_t(from) + AddLimit);
        const StaveTrial rest = line.Build(reach);
        int end = reach;
        if (reach < count || !rest.Fits(rightEnd)) {
            // The width of all the rest of the line, from the part of it
            // that found room.
            const int built = std::max(reach - from - (c.builder.eventsLeftOut - line.before.eventsLeftOut), 1);
            const std::int64_t width = std::int64_t(rest.right) * (count - from) / built;
            const std::int64_t target = rightEnd > 0 ? width / ((width + rightEnd - 1) / rightEnd) : width;
            end = line.Break(MayBreakAtBarLine, rightEnd, target, false);
            if (end == 0)
                end = line.Break(MayBreakBetweenNotes, rightEnd, target, true);
            if (end == 0)
                end = count;
            line.Build(end);
        }
        const int leftOut = c.builder.eventsLeftOut - line.before.eventsLeftOut;
        if (leftOut > 0)
            c.notesLeftOut.push_back({lineNumber, leftOut});
        if (!AddStave(c, std::move(made), firstLine, goesOnFrom))
            return nullptr;
        goesOnFrom = c.staves.back().get();
        from = end;
    }
    return goesOnFrom;
}

Conversion ConvertAbcLines(const std::vector<std::string>& lines, const FrameSettings& settings,
                           const AbcImportOptions& options, const TextMetrics& metrics)
{
    Conversion c;
    c.builder.textMetrics = &metrics;
    c.builder.settings = &settings;
    c.staves.emplace_back();
    bool firstLine = true;
    const int rightEnd = StaveRightEnd(settings.DefaultPageRecord, options.staveSize);
    const std::vector<bool> textBlock = AbcBlockLines(lines);
    // The last stave of the music read so far and its voice: the stave the
    // next line goes on from.
    struct LineEnd {
        TStave* stave = nullptr;
        int voice = -1;
    } lineEnd;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int lineNumber = int(k) + 1;
        if (textBlock[k])
            continue;
        // Comments go first, so that a field or a line continued before
        // its comment reads as written.
        std::string line = TrimmedAbcText(WithoutAbcComment(lines[k]));
        // A line ending in a backslash goes on in the next. A field line
        // between the two is read where it stands: a key, meter or unit
        // length as the same field inline, from there on, any other field
        // as a field; the music goes on in the line after it. A voice's
        // field ends the line: the music after it is that voice's, a stave
        // of its own.
        while (!line.empty() && line.back() == '\\') {
            line.pop_back();
            if (k + 1 >= lines.size() || textBlock[k + 1])
                break;
            const std::string next = TrimmedAbcText(WithoutAbcComment(lines[k + 1]));
            if (IsFieldLine(next) && AsciiUpper(next[0]) == 'V')
                break;
            ++k;
            if (IsFieldLine(next)) {
                const char letter = AsciiUpper(next[0]);
                if (letter == 'K' || letter == 'L' || letter == 'M')
                    line += "[" + std::string(1, letter) + next.substr(1) + "]";
                else
                    ReadFieldLine(c, next, firstLine);
                line += '\\';
                continue;
            }
            line += next;
        }
        line = DecodeAbcTextEscapes(line);
        std::erase(line, '\\');
        if (line.empty() || line[0] == '%')
            continue;
        if (line.size() >= 2 && line[1] == ':' && line[0] != '|' && line[0] != ':' && !IsFieldLine(line))
            continue;
        // A lone "!" ends a printed line of the book as a line end does;
        // the music goes on over either, and a tie at the end of one holds
        // its note into the next line of the same voice. A field between
        // two lone "!"s (or before one) is a field line of its own.
        for (const std::string& printed : AbcPrintedLines(line)) {
            if (IsFieldLine(printed)) {
                ReadFieldLine(c, printed, firstLine);
                continue;
            }
            // Past the lowest stave a file holds only the fields are read.
            if (c.linesLeftOut)
                continue;
            AbcReaderOptions reader;
            reader.chordChar = options.chordChar;
            reader.tildeIsRoll = options.tildeIsRoll;
            reader.highDensity = options.highDensity;
            const AbcMeter meter = c.builder.inlineMeter.value_or(c.header.meter);
            reader.shownMeterNumerator = c.builder.shownMeter && !firstLine ? c.builder.shownMeter->numerator
                                                                            : meter.numerator;
            // A stave takes no more than AddLimit events, and the staves
            // still to come no more than those: the events past them, of a
            // line of megabytes, are never read.
            reader.eventLimit = std::max(AbcStavesAFileHolds() - c.StaveCount(), 1) * AddLimit;
            const int voiceBefore = c.header.currentVoice;
            AbcMusicLine read = ParseAbcMusicLine(c.header, printed, reader);
            // A voice chosen before the line's first note is the stave's.
            if (read.openingClef) {
                c.builder.clef = *read.openingClef;
                GoOnInVoice(c, voiceBefore);
            }
            c.moreUnknownDecorations = c.moreUnknownDecorations || read.moreUnknownDecorations;
            for (const std::string& name : read.unknownDecorations)
                if (std::find(c.unknownDecorations.begin(), c.unknownDecorations.end(), name)
                    != c.unknownDecorations.end())
                    continue;
                else if (c.unknownDecorations.size() < AbcUnknownDecorationsTold)
                    c.unknownDecorations.push_back(name);
                else
                    c.moreUnknownDecorations = true;
            if (read.Count() < 1)
                continue;
            for (char flag : read.flags)
                AddFlag(c.flags, flag);
            if (c.passesVoice != c.header.currentVoice)
                c.passes.Reset();
            c.passesVoice = c.header.currentVoice;
            const AbcMusicLine music = c.passes.Line(std::move(read));
            TStave* goesOnFrom = lineEnd.voice == c.header.currentVoice ? lineEnd.stave : nullptr;
            lineEnd = {AddMusicLine(c, music, firstLine, rightEnd, goesOnFrom, lineNumber), c.header.currentVoice};
            // What was not read lies below the lowest stave a file holds.
            if (music.cut)
                c.linesLeftOut = true;
        }
    }
    return c;
}

// ABC lets a repeat end go back to where the last section ended without a
// repeat start there, and reads a repeat start straight after another as
// ending the section the first one began; the score plays a repeat end only
// back to a repeat start (or to the beginning, for the first). So the bar
// line where such a section begins becomes a repeat start (an end and start
// when it is a repeat end), and the second of two repeat starts one, and the
// tune plays as it is read. A section begins after a repeat end, or after the
// second ending that opens there (at its own bar line or one straight after
// it): the bar line that closes the ending. A repeat end that itself closes
// that ending would repeat the ending alone; the ending is played once, and
// the repeat end becomes the double bar that closes it.
//
// The voices of a tune play one after another, each with the repeats of its
// own lines: a voice starts as the tune does, except that a repeat end with
// no repeat start before it goes back to the voice's first note. The bar line
// before that note becomes the repeat start (the last voice's closing bar
// line, or the voice's own first), or one is added after the last voice's
// music. A repeat start that its voice never closes is played once,
// as a plain bar line: the next voice's repeat start is not a second one.
class RepeatStartSupply {
public:
    // The staves that follow are a voice of their own; `before` is the
    // last stave of the voice before.
    void NewVoice(TStave& before)
    {
        if (openStart_)
            openStart_->barline.btyp = openStart_->barline.btyp == blRepeatBoth ? blRepeatEnd : blNormal;
        *this = RepeatStartSupply{};
        atBeginning_ = false;
        if (before.nobj >= 1 && before.objects[before.nobj].typ == otBarline)
            SectionBeginsAt(before.objects[before.nobj]);
        else
            voiceStart_ = &before;
    }

    void Stave(TStave& stave)
    {
        for (int i = 1; i <= stave.nobj; ++i) {
            TScoreObject& o = stave.objects[i];
            if (o.typ == otNote) {
                noteSinceBack_ = true;
                noteInEnding_ = noteInEnding_ || firstInEnding_;
            } else if (IsLaterEndingNumber(o) && OpensAtBack(stave, i)) {
                endingFromBack_ = true;
            } else if (o.typ == otBarline) {
                BarLine(o);
            }
        }
        // An ending that plain bar lines run on to the line's end closes at
        // the first of them.
        if (endingFromBack_ && firstInEnding_)
            CloseAtFirstBarOfEnding();
        // An ending left open by the line's end has no bar line to close it:
        // the section begins at the next stave's first bar line when no note
        // comes before it, else at one added after the ending.
        if (endingFromBack_) {
            endingFromBack_ = false;
            back_ = nullptr;
            openEnding_ = &stave;
            noteSinceBack_ = false;
            atBack_.clear();
        }
    }

private:
    static bool IsEnd(int type) { return type == blRepeatEnd || type == blRepeatBoth; }
    static bool IsRepeat(int type) { return type == blRepeatStart || IsEnd(type); }

    // The number of a second (or later) ending, above its bracket.
    static bool IsLaterEndingNumber(const TScoreObject& o)
    {
        return o.typ == otSymbolRow && o.sy >= AbcEndingDigitBase + 2 && o.sy <= AbcEndingDigitBase + 9;
    }

    // The ending numbered at i opened at the section's bar line, or at one
    // that stands there with no note between. An ending runs from the last
    // bar line before its bracket (any other closes it).
    bool OpensAtBack(const TStave& stave, int i) const
    {
        for (int k = i - 1; k >= 1; --k)
            if (stave.objects[k].typ == otBarline)
                return std::find(atBack_.begin(), atBack_.end(), &stave.objects[k]) != atBack_.end();
        return false;
    }

    // The ending closes at the first plain bar line within it; the notes
    // after that one are the section's.
    void CloseAtFirstBarOfEnding()
    {
        SectionBeginsAt(*firstInEnding_);
        noteSinceBack_ = noteInEnding_;
        endingFromBack_ = false;
        firstInEnding_ = nullptr;
        noteInEnding_ = false;
    }

    void BarLine(TScoreObject& o)
    {
        std::uint8_t& type = o.barline.btyp;
        // A second ending runs on over plain bar lines to the double bar
        // (or final bar, or repeat start) that closes it; a repeat end
        // after them would repeat the ending alone, so there the ending is
        // taken to close at its first bar line.
        if (endingFromBack_ && type == blNormal) {
            if (!firstInEnding_)
                firstInEnding_ = &o;
            return;
        }
        if (endingFromBack_ && firstInEnding_ && IsEnd(type))
            CloseAtFirstBarOfEnding();
        firstInEnding_ = nullptr;
        noteInEnding_ = false;
        // The bar line that closes the second ending: on the ending's stave,
        // or, when the line's end closed it, first on the next before any
        // note.
        const bool closesEnding = endingFromBack_ || (openEnding_ && !noteSinceBack_);
        endingFromBack_ = false;
        if (closesEnding)
            openEnding_ = nullptr;
        if (type == blRepeatStart && startSeen_)
            type = blRepeatBoth;
        // The voice's first bar line before its first note is where a
        // repeat end of the voice goes back to.
        if (voiceStart_ && !noteSinceBack_ && !back_) {
            voiceStart_ = nullptr;
            if (!IsEnd(type))
                SectionBeginsAt(o);
        }
        if (IsEnd(type) && !startSeen_ && !atBeginning_) {
            if (closesEnding)
                type = type == blRepeatBoth ? blRepeatStart : blDouble;
            else if (back_)
                back_->barline.btyp = back_->barline.btyp == blRepeatEnd ? blRepeatBoth : blRepeatStart;
            else if (openEnding_)
                AddStartAfter(*openEnding_, 0);
            else if (voiceStart_)
                AddStartAfter(*voiceStart_, VoiceStartGap);
        }
        if (IsRepeat(type)) {
            atBeginning_ = false;
            startSeen_ = type != blRepeatEnd;
            openStart_ = startSeen_ ? &o : nullptr;
        }
        if (IsEnd(type) || closesEnding) {
            SectionBeginsAt(o);
            openEnding_ = nullptr;
        } else if (!noteSinceBack_) {
            atBack_.push_back(&o);
        }
    }

    void SectionBeginsAt(TScoreObject& bar)
    {
        back_ = &bar;
        atBack_.assign(1, &bar);
        noteSinceBack_ = false;
    }

    // Room between the last note of a voice and the repeat start added after
    // it: the note is played before the repeat.
    static constexpr int VoiceStartGap = 15;

    // A repeat start `gap` after everything on the stave (the one whose line
    // ends with an ending, where its bracket ends, or the last of the voice
    // before), when the stave has room for it.
    static void AddStartAfter(TStave& stave, int gap)
    {
        int end = 0;
        for (int i = 1; i <= stave.nobj; ++i) {
            const TScoreObject& o = stave.objects[i];
            end = std::max(end, o.typ == otLine ? o.x + o.line.relx : int(o.x));
        }
        if (stave.nobj + 1 > AddLimit)
            return;
        TScoreObject& bar = stave.objects[++stave.nobj];
        ClearObject(bar);
        bar.typ = otBarline;
        bar.x = std::int16_t(std::min(end + gap, 32767));
        bar.y = stave.sy;
        bar.barline.btyp = blRepeatStart;
    }

    // Where a repeat end with no repeat start of its own goes back to.
    TScoreObject* back_ = nullptr;
    // The bar lines that stand at back_: it, and those after it with no note
    // between.
    std::vector<const TScoreObject*> atBack_;
    bool noteSinceBack_ = false;
    // A second ending opened at back_ waits for the bar line that closes it.
    bool endingFromBack_ = false;
    // The stave whose line's end closed that ending.
    TStave* openEnding_ = nullptr;
    // The first plain bar line within that ending, and whether a note came
    // after it.
    TScoreObject* firstInEnding_ = nullptr;
    bool noteInEnding_ = false;
    bool startSeen_ = false;
    bool atBeginning_ = true;
    // The last stave of the voice before, while the voice's first note has
    // no bar line before it that a repeat end could go back to.
    TStave* voiceStart_ = nullptr;
    // The last repeat start (or end and start) while no repeat end has
    // closed it.
    TScoreObject* openStart_ = nullptr;
};

void SupplyRepeatStarts(Conversion& c)
{
    RepeatStartSupply supply;
    for (int s = 1; s <= c.StaveCount(); ++s) {
        if (s > 1 && c.staveVoices[std::size_t(s)] != c.staveVoices[std::size_t(s) - 1])
            supply.NewVoice(*c.staves[std::size_t(s) - 1]);
        supply.Stave(*c.staves[std::size_t(s)]);
    }
}

// The first name of "title.SCV", "title (2).SCV" ... that no file in the
// folder has, the title shortened where the name would be longer than a
// folder entry holds; empty when the folder cannot be asked (its path too
// long, or not to be searched).
std::string FreeFileName(const std::string& folder, const std::string& title)
{
    for (int n = 1;; ++n) {
        const std::string name = platform::FileNameWithin(title, n == 1 ? ".SCV" : " (" + std::to_string(n) + ").SCV");
        const fs::path path = fs::path(folder) / name;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (status.type() == fs::file_type::not_found)
            return path.string();
        if (error)
            return {};
    }
}

// A text wider than the room is set in the largest smaller size that fits
// (never below 4 points): its new width.
int FitTextSize(const AbcStaveBuilder& b, TFont& font, const std::string& text, int width, int room)
{
    while (width > room && font.size > 4) {
        --font.size;
        width = ScoreTextWidth(b.textMetrics, font, text);
    }
    return width;
}

// The text of the chain that starts at object head of the stave.
std::string ChainText(const TStave& stave, int head) { return JoinedObjectTextOf(stave, head); }

// The right ends of the staves for the page width at the stave size, the
// last stave shortened to 5/3 of where its music ends, and the heading's
// texts placed by the right end the staves take on the page: the title and
// its subtitles centred, the composer and the origin ending there.
// (The first stave's own end would do but for a tune of one stave, which is
// also the last: a title wider than its shortened music would start left
// of the paper.) A text wider than the page is set smaller, to stay on the
// paper.
void FitStaves(Conversion& c, const TPageRecord& page, double staveSize)
{
    if (!(AbcPrintableWidth(page) > 0))
        throw std::runtime_error("the page leaves no width for the staves");
    const int rightEnd = StaveRightEnd(page, staveSize);
    for (int s = 1; s <= c.StaveCount(); ++s)
        c.staves[std::size_t(s)]->maxx = std::int16_t(rightEnd);
    TStave& last = *c.staves.back();
    // The music's right end, not its last object's: the tuplet marks come
    // after the notes they stand over.
    const std::int64_t music = RoundHalfEven(5.0 / 3.0 * MusicRight(last));
    last.maxx = std::int16_t(std::min<std::int64_t>(last.maxx, std::max<std::int64_t>(music, 0)));
    TStave& first = *c.staves[1];
    AbcStaveBuilder& b = c.builder;
    // The composer and the origin share a font: it fits the wider of them.
    if (b.composerHead && b.composerWidth >= b.originWidth)
        b.composerWidth = FitTextSize(b, b.composerFont, ChainText(first, b.composerHead), b.composerWidth, rightEnd);
    else if (b.originHead)
        b.originWidth = FitTextSize(b, b.composerFont, ChainText(first, b.originHead), b.originWidth, rightEnd);
    if (b.composerHead)
        b.composerWidth = ScoreTextWidth(b.textMetrics, b.composerFont, ChainText(first, b.composerHead));
    if (b.originHead)
        b.originWidth = ScoreTextWidth(b.textMetrics, b.composerFont, ChainText(first, b.originHead));
    if (b.titleHead)
        b.titleWidth = FitTextSize(b, b.titleFont, ChainText(first, b.titleHead), b.titleWidth, rightEnd);
    // The subtitles share a font, smaller than the title's (which tells them
    // from it), that fits the widest of them.
    if (!b.subtitleHeads.empty()) {
        b.subtitleFont.size = std::min(b.subtitleFont.size, std::max(b.titleFont.size * 2 / 3, 1));
        std::size_t widest = 0;
        for (std::size_t k = 0; k < b.subtitleHeads.size(); ++k) {
            b.subtitleWidths[k] = ScoreTextWidth(b.textMetrics, b.subtitleFont, ChainText(first, b.subtitleHeads[k]));
            if (b.subtitleWidths[k] > b.subtitleWidths[widest])
                widest = k;
        }
        FitTextSize(b, b.subtitleFont, ChainText(first, b.subtitleHeads[widest]), b.subtitleWidths[widest], rightEnd);
        for (std::size_t k = 0; k < b.subtitleHeads.size(); ++k) {
            const int width = ScoreTextWidth(b.textMetrics, b.subtitleFont, ChainText(first, b.subtitleHeads[k]));
            first.objects[b.subtitleHeads[k]].x = std::int16_t(std::max((rightEnd - width) / 2, 0));
        }
    }
    if (b.composerHead)
        first.objects[b.composerHead].x = std::int16_t(std::max(rightEnd - b.composerWidth, 0));
    if (b.originHead)
        first.objects[b.originHead].x = std::int16_t(std::max(rightEnd - b.originWidth, 0));
    if (b.titleHead)
        first.objects[b.titleHead].x = std::int16_t(std::max((rightEnd - b.titleWidth) / 2, 0));
}

// Writes the tune's file under fileName, or, for a caller that saves the
// score there itself, held beside it (the file held is returned).
std::shared_ptr<const platform::HeldTemporaryFile> WriteScore(const Conversion& c, const std::string& fileName,
                                                              bool heldForSaving, const TPageRecord& page,
                                                              double staveSize)
{
    TStave pageLevel;
    InitStave(pageLevel);
    pageLevel.invisible = 1;
    pageLevel.lines = 0;
    OlderScoreImage image;
    image.staves.push_back(&pageLevel);
    for (int s = 1; s <= c.StaveCount(); ++s)
        image.staves.push_back(c.staves[std::size_t(s)].get());
    image.settings.spacing = 3;
    image.settings.pulse = 3;
    image.settings.tempo = std::int16_t(std::clamp(c.header.tempo, 0, 32767));
    image.page = page;
    image.page.gutter = 0;
    image.page.headerMargin = 0;
    image.page.footerMargin = 0;
    image.page.facing = 1;
    image.staveSize = staveSize;
    image.preprocess = true;
    image.flushToDisk = false;
    const AbcStaveBuilder& b = c.builder;
    if (b.titleUsed)
        image.fonts.push_back({1, b.titleFont, 0});
    if (b.composerUsed)
        image.fonts.push_back({2, b.composerFont, 0});
    if (b.annotationUsed)
        image.fonts.push_back({3, b.annotationFont, 0});
    if (b.subtitleUsed)
        image.fonts.push_back({4, b.subtitleFont, 0});
    if (!heldForSaving) {
        if (!WriteOlderScoreFile(fileName, image))
            throw std::runtime_error("the tune does not fit in a score file");
        return nullptr;
    }
    std::string bytes;
    if (!OlderScoreFileBytes(image, bytes))
        throw std::runtime_error("the tune does not fit in a score file");
    std::string error;
    std::shared_ptr<const platform::HeldTemporaryFile> held = platform::HeldTemporaryFile::Write(fileName, bytes, error);
    if (!held)
        throw std::runtime_error(error);
    return held;
}

} // namespace abc_import_detail
} // namespace

using namespace abc_import_detail;

AbcImportMessages& StandardAbcImportMessages()
{
    static StandardMessages messages;
    return messages;
}

std::string AbcNotesLeftOutText(const std::vector<AbcLeftOutNotes>& leftOut)
{
    std::string text = "Some notes of this ABC tune need more room than a whole stave has. They were left out:";
    for (std::size_t k = 0; k < leftOut.size(); ++k)
        text += (k == 0 ? " " : ", ") + std::to_string(leftOut[k].notes) + " in line " + std::to_string(leftOut[k].line);
    return text + ".";
}

std::string AbcDecorationsLeftOutText(const std::vector<std::string>& names, bool more)
{
    std::string text = "This ABC tune has decorations that Scorvane does not know: ";
    for (std::size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : ", ") + names[k];
    text += more ? " and more. They were left out." : ". They were left out.";
    // Notes between plus signs: letters, accidentals, octave marks and
    // lengths.
    const auto isChord = [](const std::string& name) {
        return name.size() > 2 && name.front() == '+'
               && name.find_first_of("ABCDEFGabcdefg") != std::string::npos
               && name.find_first_not_of("ABCDEFGabcdefg^_=,'/0123456789", 1) == name.size() - 1;
    };
    const auto chord = std::find_if(names.begin(), names.end(), isChord);
    if (chord != names.end())
        text += " Older tunes write chords between plus signs (" + *chord
                + "): to read them as chords, choose + under Chords in the tune viewer's options.";
    return text;
}

std::vector<std::string> AbcImportOpeningCommands(const AbcImportResult& result)
{
    std::vector<std::string> commands = {"NEATEN 3"};
    if (result.bagpipeMode)
        commands.push_back("GHB");
    return commands;
}

AbcImportResult ImportAbcTune(const std::vector<std::string>& lines, const FrameSettings& settings,
                              const AbcImportOptions& options, AbcImportMessages& messages)
{
    AbcImportResult result;
    if (!(options.staveSize > 0)) {
        messages.Error(AbcStaveSizeRefusedText);
        return result;
    }
    const FontFileTextMetrics fontFiles;
    Conversion c = ConvertAbcLines(lines, settings, options, options.textMetrics ? *options.textMetrics : fontFiles);
    // The file name keeps the title's letters, in the file system's UTF-8.
    result.title = c.title;
    SanitiseName(result.title, true);
    result.title = Cp1252ToUtf8(result.title);
    result.flags = c.flags;
    result.bagpipeMode = c.header.bagpipeMode;
    result.staveCount = c.StaveCount();
    for (const auto& [letter, id] : FieldWarnings)
        if (c.flags.find(letter) != std::string::npos)
            messages.WarnOnce(id);
    if (c.StaveCount() == 0) {
        messages.Error(AbcNoMusicText);
        return result;
    }
    if (!c.unknownDecorations.empty())
        messages.Warn(AbcDecorationsLeftOutText(c.unknownDecorations, c.moreUnknownDecorations));
    if (c.builder.textsCut)
        messages.Warn(AbcTextsCutText);
    if (!c.notesLeftOut.empty())
        messages.Warn(AbcNotesLeftOutText(c.notesLeftOut));
    if (c.linesLeftOut)
        messages.Warn(AbcLinesLeftOutText);

    SupplyRepeatStarts(c);
    const double staveSize = RecordedStaveSize(options.staveSize);
    std::string fileName = options.fileName;
    try {
        FitStaves(c, settings.DefaultPageRecord, staveSize);
        if (fileName.empty()) {
            const std::string folder = options.folder.empty() ? settings.FileDirectory : options.folder;
            fileName = FreeFileName(folder, result.title);
            if (fileName.empty()) {
                messages.Error(AbcNoFileNameText + folder);
                return result;
            }
            result.nextFreeFileName = [folder, title = result.title] { return FreeFileName(folder, title); };
        }
    } catch (const std::exception&) {
        messages.Error(AbcImportFailedText);
        return result;
    }
    // A write that fails says why (a full disk, a folder that cannot be
    // written to), naming the file.
    try {
        result.importerFile = WriteScore(c, fileName, options.heldForSaving, settings.DefaultPageRecord, staveSize);
    } catch (const std::exception& e) {
        messages.Error(AbcWriteFailedText + std::string(e.what()));
        return result;
    }
    result.fileName = result.importerFile ? result.importerFile->Name() : fileName;
    result.scoreFileName = fileName;
    result.headerTexts = c.header.textFields;
    return result;
}
