/*
 * Turns a score, or a run of its staves, into the lines of a score file and writes them, coded,
 * through an atomic file write. WriteScore checks the range, settles the fonts and the template
 * questions, and then has AddScoreFileLines send file header, score section, staves and a closing
 * total to a LineSink. CodedPieces codes those lines piece by piece on their way to the file,
 * while LineList keeps them plain in memory. Building the lines also changes the score: font slot
 * 0 is replaced, stave geometry is stored and stray beam points are dropped. The font table must
 * therefore be settled before the lines are built, and a caller who only wants the text still
 * passes a score that can be modified.
 */
#include "files/score_writer.h"

#include "files/font_compaction.h"
#include "files/line_codec.h"
#include "files/object_records.h"
#include "files/pair_writer.h"
#include "files/template_questions.h"
#include "layout/stave_geometry.h"
#include "layout/stored_geometry.h"
#include "model/font_text.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/utilities.h"
#include "platform/atomic_file.h"
#include "platform/memory_status.h"
#include "platform/system_info.h"
#include "model/score_window.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

constexpr int sidTemplateMoreThanClefs = 207;

// Where the plain lines of a file go as they are built.
class LineSink {
public:
    // The view holds only for the length of the call: callers clear and refill the same string for
    // the next line, so a sink must copy or code what it needs before returning.
    virtual void Add(std::string_view line) = 0;

protected:
    // Protected and not virtual, so a sink cannot be deleted through this base; the sinks here are
    // local objects of the functions that fill them.
    ~LineSink() = default;
};

class LineList final : public LineSink {
public:
    explicit LineList(std::vector<std::string>& lines) : lines_(lines) {}
    void Add(std::string_view line) override { lines_.emplace_back(line); }

private:
    // Held by reference: the vector belongs to the caller and must outlive the sink.
    std::vector<std::string>& lines_;
};

// Lines coded into a buffer that is passed on to the file each time it
// fills: the coded file never lies in memory whole.
class CodedPieces final : public LineSink {
public:
    // The coder is given 4096 above the piece size because the size is looked at only after a line
    // has been added, when the text may already have run past pieceSize_.
    CodedPieces(std::int32_t key, std::size_t pieceSize, platform::FileContentSink& file)
        : coder_(key, pieceSize + 4096), pieceSize_(pieceSize), file_(file)
    {
    }
    void Add(std::string_view line) override
    {
        coder_.Add(line);
        // Tested after the whole line, so a piece may be longer than pieceSize_: with a size of
        // 100 and 90 bytes waiting, a line that codes to 30 bytes leaves as one piece of 120.
        if (coder_.Text().size() >= pieceSize_)
            Pass();
    }
    // The rest passed on; false with errno as the failed write left it.
    bool Finish()
    {
        // Done even when nothing is waiting, so the last piece a sink receives can be empty.
        Pass();
        // Set last, so that nothing done in between disturbs it; after a good write errno is 0.
        errno = error_;
        return error_ == 0;
    }

private:
    void Pass()
    {
        // The first failure is kept and stops further writes, though lines still arrive and are
        // coded. EIO stands in when the write failed without setting errno, since 0 in error_
        // means that all went well.
        if (error_ == 0 && !file_.Write(coder_.Text()))
            error_ = errno ? errno : EIO;
        // Cleared after a failure too, otherwise the rest of the score would pile up in the
        // buffer.
        coder_.Text().clear();
    }

    ScoreTextCoder coder_;
    std::size_t pieceSize_;
    platform::FileContentSink& file_;
    int error_ = 0;
};

// Collects the pieces in memory and counts the writes, the empty ones included. Write returns true
// each time, so a CodedPieces on top of it has no error to report.
class TextSink final : public platform::FileContentSink {
public:
    bool Write(std::string_view piece) override
    {
        text += piece;
        ++pieces;
        return true;
    }
    std::string text;
    int pieces = 0;
};

// ---------------------------------------------------------------------------
// Pair forms. Every pair begins with a blank and ends with a semicolon.

void PutPair(std::string& line, std::string_view key, std::string_view separator, std::string_view value,
             std::string_view end = ";")
{
    // Grown once and filled, the line's room used again from line to line.
    const std::size_t at = line.size();
    // The 1 is for the leading blank. Key fname with value Serif takes 1 + 5 + 2 + 5 + 2 = 15
    // characters, quotes and semicolon included. None of the parts may point into line itself,
    // because growing it can move its text.
    line.resize(at + 1 + key.size() + separator.size() + value.size() + end.size());
    char* to = line.data() + at;
    *to++ = ' ';
    for (std::string_view part : {key, separator, value, end}) {
        std::memcpy(to, part.data(), part.size());
        to += part.size();
    }
}

// A pair with a short value, put together on the stack and appended in one
// piece: a large score writes millions of them, and copying a key and a
// number by hand costs less than measuring the key, growing the line and
// copying four parts. A pair too long for the room (none of the tables' is)
// is put the general way.
class ShortPair {
public:
    ShortPair(const char* key, char separator)
    {
        text_[size_++] = ' ';
        Add(key);
        Add(separator);
    }
    // Stops at the end of the room; a character still waiting then means the part did not fit.
    // Once fits_ is false it stays false, so a short part added later cannot hide an earlier cut.
    void Add(const char* part)
    {
        while (*part && size_ < Room)
            text_[size_++] = *part++;
        fits_ = fits_ && *part == 0;
    }
    void Add(char c)
    {
        if (size_ < Room)
            text_[size_++] = c;
        else
            fits_ = false;
    }
    // On overflow size_ is left where it was and fits_ turns false; to_chars writes no terminating
    // zero, so the length comes from the pointer it returns.
    void AddNumber(std::int64_t value)
    {
        const auto result = std::to_chars(text_ + size_, text_ + Room, value);
        fits_ = fits_ && result.ec == std::errc();
        if (fits_)
            size_ = std::size_t(result.ptr - text_);
    }
    // Appended with the closing semicolon; false (nothing appended) when it
    // did not fit.
    bool AppendTo(std::string& line)
    {
        // The semicolon counts against the room as well: blank, key, separator, value and
        // semicolon must come to 64 characters or fewer. Call this once for each pair, as a second
        // call would add another semicolon.
        Add(';');
        if (fits_)
            line.append(text_, size_);
        return fits_;
    }

private:
    static constexpr std::size_t Room = 64;
    char text_[Room];
    std::size_t size_ = 0;
    bool fits_ = true;
};

void PutWord(std::string& line, const char* key, const char* word)
{
    // The fallback below can start afresh because a pair that does not fit has appended nothing to
    // the line.
    ShortPair pair(key, ' ');
    pair.Add(word);
    if (!pair.AppendTo(line))
        PutPair(line, key, " ", word);
}

void PutNumber(std::string& line, const char* key, std::int64_t value)
{
    ShortPair pair(key, ' ');
    pair.AddNumber(value);
    if (!pair.AppendTo(line)) {
        // The longest 64-bit value, the lowest negative one, has 19 digits and a sign, so 24
        // characters hold any number and the result needs no check.
        char buffer[24];
        const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        PutPair(line, key, " ", std::string_view(buffer, std::size_t(end - buffer)));
    }
}

void PutLetter(std::string& line, const char* key, char letter)
{
    // Letters and flags take "=" where numbers and words take a blank; the reader treats both as
    // delimiters between tokens.
    ShortPair pair(key, '=');
    pair.Add(letter);
    if (!pair.AppendTo(line))
        PutPair(line, key, "=", std::string_view(&letter, 1));
}

void PutFlag(std::string& line, const char* key, bool value)
{
    PutLetter(line, key, value ? 'Y' : 'N');
}

// The value is escaped already.
void PutText(std::string& line, std::string_view key, std::string_view escaped)
{
    // The reader ends a quoted token at the closing quote, so text that has not been through
    // EscapeText could end the value early and spill the rest as keys.
    PutPair(line, key, " \"", escaped, "\";");
}

std::int64_t Thousandths(double inches)
{
    // Page and stave measures are held in inches and written as whole thousandths: 8.5 becomes
    // 8500.
    return RoundHalfEven(inches * 1000);
}

// A free beam point that is unset, or that lies away from both the stave and
// the note, is dropped before the note is written; true when that changed
// the note.
bool ClearStrayBeamPoint(const TStave& stave, TScoreObject& note)
{
    TNoteData& d = note.note;
    // Both distances must be exceeded for a set point to go. With sy 200 and the note at y 180,
    // fby 215 stays (15 from the stave), while fby 230 goes (30 from the stave, 50 from the note).
    // A point with fbx set and fby 0 is kept. The subtraction is done in 64 bits so it cannot
    // overflow.
    if (d.fbx == 0 || (d.fby != 0 && std::abs(std::int64_t(d.fby) - stave.sy) > 15
                       && std::abs(std::int64_t(d.fby) - note.y) > 31)) {
        // A point already 0,0 reports no change, so an untouched note does not make the save store
        // the stave's geometry again; fbx 0 with a leftover fby does count as a change.
        const bool changed = d.fbx != 0 || d.fby != 0;
        d.fbx = 0;
        d.fby = 0;
        return changed;
    }
    return false;
}

// The pairs of object i of the stave: the common ones, the type pair when
// there is one, and those of its type data.
void AppendObjectPairs(PairWriter& out, const TStave& stave, int i, const TScoreObject& o, const PairPlan& common,
                       const PairPlan& kindPlan, bool verbose, const SavePlans::TypePairText* typePair)
{
    const PairContext context{verbose, &stave, i};
    common.Append(out, &o, context);
    // The type pair stands between the common pairs and those of the kind; ObjectPairsText passes
    // null to leave it out.
    if (typePair)
        out.PutPadded(typePair->text, typePair->size);
    const TObjectKind& kind = ObjectKind(o.typ);
    // A kind without a writesPairs test has its pairs appended for every object; with one, the
    // test decides object by object.
    if (!kind.writesPairs || kind.writesPairs(o))
        kindPlan.Append(out, &o, context);
}

// The record line of object i into line, whose room is used again; true
// when a stray beam point was dropped from the note.
bool PutObjectLine(Score& score, std::string& line, int s, int i, const SavePlans& plans)
{
    TStave& stave = score.Stave(s);
    TScoreObject& o = stave.objects[i];
    // Done before any pair is appended, so the line and the score agree. The kind is tested first
    // because the beam point is read from the note data.
    const bool cleared = o.typ == otNote && ClearStrayBeamPoint(stave, o);
    const bool verbose = plans.Verbose();
    line.clear();
    PairWriter out(line);
    // The long form reads " Object 3 {of 12, stave 2} [", the short one "Object 3 [".
    if (verbose) {
        out.Put(StringPrintf(" Object %d {of %d, stave %d}", i, stave.nobj, s));
    } else {
        out.Put("Object ");
        out.PutNumber(i);
    }
    out.Put(" [");
    AppendObjectPairs(out, stave, i, o, plans.Common(), plans.Kind(o), verbose, &plans.TypePair(o));
    out.Put(']');
    return cleared;
}

// ---------------------------------------------------------------------------
// Sections

std::string FontLine(const TFont& font)
{
    // Name and style are left out when empty and the character set when it is 1, while the size is
    // written in each case: a font Serif of size 10 gives fname "Serif"; fsize 10; between the
    // brackets.
    std::string line = "   [";
    std::string name = EscapeText(font.name);
    if (!name.empty())
        PutText(line, "fname", name);
    PutNumber(line, "fsize", font.size);
    std::string style = FontStyleLetters(font.style);
    if (!style.empty())
        PutText(line, "fstyle", style);
    if (font.charset != 1)
        PutNumber(line, "fcharset", font.charset);
    line += " ]";
    return line;
}

void AddFileHeader(LineSink& lines, const FrameSettings& settings, const ScoreFileLayout& layout)
{
    // Must stay the first line: the reader takes the codec key from the signature.
    lines.Add(ScoreSignature);
    lines.Add("");
    lines.Add("FILEHEADER");
    lines.Add(" [");
    auto textLine = [&](const char* key, const std::string& value) {
        std::string line;
        std::string escaped = EscapeText(value);
        if (!escaped.empty())
            PutText(line, key, escaped);
        lines.Add(line);
    };
    std::string line;
    PutNumber(line, "fileversion", ScoreFileVersion);
    lines.Add(line);
    textLine("progname", settings.EditionText.empty() ? ProgramName : std::string(ProgramName) + " " + settings.EditionText);
    textLine("progver", StringPrintf("%d.%d.%d.%d", settings.ProgramVersion[0], settings.ProgramVersion[1],
                                  settings.ProgramVersion[2], settings.ProgramVersion[3]));
    textLine("filename", layout.fileName);
    if (!layout.isTemplate)
        textLine("maker", settings.CreatorName);
    textLine("datestamp", layout.dateStamp);
    if (!layout.isTemplate) {
        textLine("osver", OSVersionText());
        textLine("memory", layout.memory);
        textLine("screentype", DisplayModeText());
    }
    line.clear();
    PutNumber(line, "screenppi", ScreenPixelsPerInch);
    lines.Add(line);
    lines.Add(" ]");
    lines.Add("");
}

void AddScoreSection(const Score& score, LineSink& lines, const ScoreFileLayout& layout)
{
    const TScoreSettings& st = score.ScoreSettings;
    const TPageRecord& page = score.PageLayout;
    lines.Add("SCORE 1 of 1");
    lines.Add(" [");

    std::string line = " ";
    // For a template the text comes from the layout, where AskTemplateDescription was given it to
    // fill in; the score's own description is left alone.
    const std::string& description = layout.isTemplate ? layout.description : st.description;
    std::string escaped = EscapeText(description);
    if (!UpperTrim(escaped).empty())
        PutText(line, "description", escaped);
    lines.Add(line);

    line = " ";
    PutNumber(line, "width", Thousandths(page.width));
    PutNumber(line, "height", Thousandths(page.height));
    PutNumber(line, "topm", Thousandths(page.topMargin));
    PutNumber(line, "botm", Thousandths(page.bottomMargin));
    PutNumber(line, "leftm", Thousandths(page.leftMargin));
    PutNumber(line, "rightm", Thousandths(page.rightMargin));
    PutNumber(line, "headm", Thousandths(page.headerMargin));
    PutNumber(line, "footm", Thousandths(page.footerMargin));
    // Compared after rounding, so a gutter of 0.0004 inch is left out and not written as 0.
    if (Thousandths(page.gutter) != 0)
        PutNumber(line, "gutm", Thousandths(page.gutter));
    PutFlag(line, "facing", page.facing != 0);
    PutFlag(line, "landscape", page.landscape == 1);
    lines.Add(line);

    const bool whole = layout.first == 0 && layout.last == score.NStaves;
    // Stave 0 is not counted: staves 0 to 5 give 5, while staves 3 to 5 give 3.
    const int staves = layout.first > 0 ? layout.last - layout.first + 1 : layout.last;
    const int bagpipe = st.bagpipe ? 1 : 0;
    line = " ";
    PutNumber(line, "stavesize", Thousandths(score.StaveSize));
    PutNumber(line, "staves", staves);
    // Taken from the last stave of the whole score, also when only some staves are written; an
    // empty slot there gives 0.
    PutNumber(line, "pages", score.Staves[score.NStaves] ? score.Staves[score.NStaves]->pagen : 0);
    PutNumber(line, "startpage", st.startpage);
    if (st.withpn) {
        PutFlag(line, "withpn", true);
        PutNumber(line, "pnpos", st.pnpos);
        if (st.pnstyle != 0)
            PutNumber(line, "pnstyle", st.pnstyle);
        std::string style = FontStyleLetters(st.pnfstyle);
        if (!style.empty())
            PutText(line, "pnfstyle", style);
        // Written only when off, the reverse of pnalt below: a file without the pair stands for
        // pnpg1 being on.
        if (!st.pnpg1)
            PutFlag(line, "pnpg1", false);
        if (st.pnalt)
            PutFlag(line, "pnalt", true);
    }
    if (st.playwhat != 0)
        PutNumber(line, "playwhat", st.playwhat);
    if (bagpipe != 0)
        PutNumber(line, "instrument", bagpipe);
    // Pairs from here on are left out at a fixed value: 1 for neaten1, 3 for spacing and pulse, 0
    // or off for others. The reader fills a missing pair with its default, so these values must
    // agree with the reader's; changing one side alone changes how saved scores load.
    if (st.neaten1 != 1)
        PutNumber(line, "neaten1", st.neaten1);
    PutWord(line, "fullbarrest", DurationWord(st.fullbarrest));
    if (st.spin != 0)
        PutNumber(line, "spin", st.spin);
    PutFlag(line, "natks", score.natks != 0);
    if (st.spacing != 3)
        PutNumber(line, "spacing", st.spacing);
    if (st.pulse != 3)
        PutNumber(line, "pulse", st.pulse);
    PutFlag(line, "preprocess", false);
    if (layout.isTemplate)
        PutFlag(line, "template", true);
    if (!whole)
        PutFlag(line, "partial", true);
    lines.Add(line);

    line.clear();
    if (st.barnumtype != 0 || st.boxedbarnums || st.barnumfreq != 0) {
        line = " ";
        if (st.barnumtype != 0)
            PutNumber(line, "barnumtype", st.barnumtype);
        if (st.boxedbarnums)
            PutFlag(line, "boxedbarnums", true);
        if (st.barnumfreq != 0)
            PutNumber(line, "barnumfreq", st.barnumfreq);
    }
    PutNumber(line, "tempo", st.tempo);
    // Carries the same 0 or 1 as the instrument pair above, but is written for 0 too.
    PutNumber(line, "patch", bagpipe);
    if (st.temperament != 0)
        PutNumber(line, "temperament", st.temperament);
    if (st.proximity != 0)
        PutNumber(line, "proximity", st.proximity);
    if (st.playgracenotes)
        PutFlag(line, "playgracenotes", true);
    if (st.quartertones)
        PutFlag(line, "quartertones", true);
    if (st.xtst != 0)
        PutNumber(line, "xtst", st.xtst);
    lines.Add(line);

    line = " ";
    // This is the highest font number and not a count: with lastFont 4 the loop writes five fonts,
    // 0 to 4, on two lines each.
    PutNumber(line, "nfonts", layout.lastFont);
    lines.Add(line);
    lines.Add(" [");
    // The second bound keeps the loop inside the table for callers that hand in a layout of their
    // own; WriteScore has clamped lastFont already.
    for (int i = 0; i <= layout.lastFont && i < FontTableSize; ++i) {
        lines.Add(StringPrintf("  FONT %d of %d", i, layout.lastFont));
        lines.Add(FontLine(score.FontTable[i]));
    }
    lines.Add(" ]");
}

void AddStaveSection(Score& score, LineSink& lines, int s, const ScoreFileLayout& layout, const SavePlans& plans)
{
    bool stored = false;
    {
        // The beam points and curve extents stored here are nothing chord
        // layout reads, so the stave's kept layout is checked once, not
        // once for every note asked about.
        TGeometryPass pass;
        // Must come before the stave's lines are built, so that they carry the geometry as just
        // stored.
        stored = StoreStaveGeometryIfChanged(score, s);
    }
    const TStave& stave = score.Stave(s);
    // A range that starts above 0 is numbered from 1 again: of staves 3 to 5, stave 4 is written
    // as "STAVE 2 /3". A range from 0 keeps the score's own numbers.
    const int k = layout.first > 0 ? s - (layout.first - 1) : s;
    const int n = layout.first > 0 ? layout.last - layout.first + 1 : layout.last;
    lines.Add(StringPrintf("STAVE %d /%d", k, n));

    const bool verbose = plans.Verbose();
    const PairContext context{verbose, &stave, 0};
    std::string line = " [";
    plans.StaveLine1().Append(line, &stave, context);
    if (s == 0)
        PutFlag(line, "sheader", true);
    plans.StaveTracks().Append(line, &stave, context);
    lines.Add(line);

    line = "  ";
    plans.StaveLine2().Append(line, &stave, context);
    lines.Add(line);
    if (verbose)
        lines.Add("");

    // Records run from 1, and slot 0 is not written. The limit keeps the loop within MaxObjects
    // even if the stave's count is higher.
    const int count = std::min<int>(stave.nobj, MaxObjects);
    bool cleared = false;
    for (int i = 1; i <= count; ++i) {
        const bool barline = verbose && stave.objects[i].typ == otBarline;
        if (barline)
            lines.Add("");
        // The call must stay on the left of the "or": on the right it would be skipped once one
        // note had been cleared, and the line of the previous object would be added again.
        cleared = PutObjectLine(score, line, s, i, plans) || cleared;
        lines.Add(line);
        if (barline)
            lines.Add("");
    }
    lines.Add(" ]");
    lines.Add("");
    // As written, stray beam points dropped: the next save finds the stave
    // unchanged unless it is edited.
    if (stored || cleared)
        KeepStoredGeometry(score, s);
}

std::string FileNameOnly(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string FullPath(const std::string& path)
{
    // Works on the path text and the current directory, so the file need not exist yet; if the
    // directory cannot be had, the path is returned as given.
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// Puts the score window into saving mode and back, whatever happens between.
class SavingMode {
public:
    explicit SavingMode(const EditSession& session) : window_(session.Window()), previous_(session.EditMode)
    {
        // The previous mode is taken in the initialisers, before this call; read afterwards it
        // could be the saving mode itself, and the destructor would restore that.
        window_.SetMode(emSaving);
    }
    ~SavingMode() { window_.SetMode(previous_); }
    SavingMode(const SavingMode&) = delete;
    SavingMode& operator=(const SavingMode&) = delete;

private:
    ScoreWindow& window_;
    std::uint8_t previous_;
};

bool HasBarNumberFont(const TScoreSettings& settings)
{
    // Either a name or a size other than 0 makes the font count as chosen; with neither, the
    // default text font goes into slot 0.
    const TFont& f = settings.barNumberFont;
    return !f.name.empty() || f.size != 0;
}

} // namespace

std::string OSVersionText()
{
    return platform::WindowsVersionText() + " (" + platform::WindowsBuildText() + ")";
}

std::string MemoryText()
{
    platform::MemoryStatus m = platform::MemoryStatusInfo();
    auto megabytes = [](std::uint64_t bytes) {
        // Rounded to the nearest whole megabyte of 1048576 bytes: 1572864 bytes, or 1.5, counts as
        // 2.
        return Int64ToCommaStr(1, std::int64_t(std::llround(double(bytes) / 1048576.0)));
    };
    return std::to_string(m.loadPercent) + "% used of " + megabytes(m.totalPhysical) + "Mb, page file "
           + megabytes(m.totalPageFile) + "Mb";
}

std::string ObjectRecordLine(Score& score, int s, int i, const ProgramOptions& options)
{
    std::string line;
    // Builds the line as a save would, which includes dropping a stray beam point from the note;
    // that is why the score is not const.
    PutObjectLine(score, line, s, i, SavePlans(options.DebugOption('2')));
    return line;
}

std::string ObjectPairsText(const Score& score, int s, int i)
{
    std::string line;
    {
        // The inner block ends the writer before line is returned. Unlike ObjectRecordLine, this
        // leaves the note untouched and gives neither the type pair nor the "Object" heading.
        PairWriter out(line);
        const TStave& stave = score.Stave(s);
        const TScoreObject& o = stave.objects[i];
        AppendObjectPairs(out, stave, i, o, PairPlan(CommonObjectPairs(), sizeof(TScoreObject), false),
                          KindPlan(o, false), false, nullptr);
    }
    return line;
}

std::string StavePairsText(const Score& score, int s)
{
    const TStave& stave = score.Stave(s);
    const PairContext context{false, &stave, 0};
    std::string line;
    // The same three groups in the order AddStaveSection writes them, but run together in one
    // string and without the sheader pair of stave 0.
    for (auto pairs : {StaveLine1Pairs(), StaveTrackPairs(), StaveLine2Pairs()})
        PairPlan(pairs, sizeof(TStave), false).Append(line, &stave, context);
    return line;
}

namespace {

void AddScoreFileLines(Score& score, LineSink& lines, const FrameSettings& settings, const ScoreFileLayout& layout)
{
    // Built once and shared by all staves of the save.
    const SavePlans plans(settings.DebugOption('2'));
    // Font 0 is the bar-number font, or the default text font.
    score.FontTable[0] = HasBarNumberFont(score.ScoreSettings) ? score.ScoreSettings.barNumberFont : settings.DefaultTextFont;

    AddFileHeader(lines, settings, layout);
    AddScoreSection(score, lines, layout);
    long total = 0;
    for (int s = layout.first; s <= layout.last; ++s) {
        AddStaveSection(score, lines, s, layout, plans);
        // Capped like the loop in AddStaveSection, so the total matches the records written.
        total += std::min<int>(score.Stave(s).nobj, MaxObjects);
    }
    lines.Add("");
    // Besides giving the total, this keeps stave data off the last line of the file, whose tokens
    // ScoreTokenReader never delivers.
    lines.Add(StringPrintf("{Total %ld objects on staves %d-%d}", total, layout.first, layout.last));
}

} // namespace

std::vector<std::string> BuildScoreFileLines(Score& score, const FrameSettings& settings, const ScoreFileLayout& layout)
{
    std::vector<std::string> lines;
    LineList list(lines);
    // The range in the layout is not checked on this path; the caller must name staves that exist,
    // as WriteScore makes sure of before a save.
    AddScoreFileLines(score, list, settings, layout);
    return lines;
}

std::string BuildCodedScoreFile(Score& score, const FrameSettings& settings, const ScoreFileLayout& layout, std::int32_t key,
                                std::size_t pieceSize, int* pieces)
{
    TextSink sink;
    CodedPieces coded(key, pieceSize, sink);
    AddScoreFileLines(score, coded, settings, layout);
    // Needed before the count and the text are read, since the last piece is still in the coder;
    // the result can be ignored because TextSink does not fail.
    coded.Finish();
    if (pieces)
        *pieces = sink.pieces;
    // Moved explicitly: a member of a local object would otherwise be copied, here the whole file
    // text.
    return std::move(sink.text);
}

namespace {

// The write of either kind; a new file (newFile) goes only under a name that
// nothing holds, else nameTaken is set and the result is Failed.
ScoreWriteResult WriteScore(Score& score, EditSession& session, FrameSettings& settings, const std::string& fileName,
                            int first, int last, int fontCount, bool isTemplate, bool showProgress, std::string& error,
                            platform::Flush flush, int mode, bool newFile, bool& nameTaken)
{
    error.clear();
    nameTaken = false;
    // Range and slots are checked before the window's mode or the font table is touched, so a
    // refused call changes nothing in the score.
    if (first < 0 || last > score.NStaves || first > last) {
        error = StringPrintf("Staves %d-%d are not in the score", first, last);
        return ScoreWriteResult::Failed;
    }
    for (int s = first; s <= last; ++s)
        if (!score.Staves[s]) {
            error = StringPrintf("Stave %d does not exist", s);
            return ScoreWriteResult::Failed;
        }

    SavingMode saving(session);
    int lastFont = fontCount;
    // -1 asks for the font table to be compacted, which yields the highest font number; any other
    // value is taken as that number. This has to come before the lines are built, as they carry
    // both the font numbers and the table.
    if (fontCount == -1) {
        lastFont = 0;
        CompactFontTable(score, lastFont);
    }
    lastFont = std::clamp(lastFont, 0, FontTableSize - 1);

    ScoreFileLayout layout;
    layout.fileName = FullPath(fileName);
    layout.first = first;
    layout.last = last;
    layout.lastFont = lastFont;
    layout.isTemplate = isTemplate;

    std::string notice;
    if (isTemplate) {
        // The warning is asked only when the range holds more than clefs and keys, and declining
        // it skips the description question; declining either abandons the save before a file is
        // begun.
        if ((RangeHasMoreThanClefsAndKeys(score, first, last)
             && AskQuestion("Warning", LoadStr(sidTemplateMoreThanClefs), QuestionButtons::YesAbort, mrYes) != mrYes)
            || !AskTemplateDescription(settings.TemplateList, layout.fileName, layout.description)) {
            score.ScoreSettings.savedText = true;
            return ScoreWriteResult::Abandoned;
        }
        notice = StringPrintf(LoadStr(sidTemplateSavedAs).c_str(), FileNameOnly(fileName).c_str());
    } else if (first == 0 && last == score.NStaves) {
        notice = StringPrintf(LoadStr(sidScoreSavedAs).c_str(), layout.fileName.c_str());
    } else if (first == last) {
        notice = StringPrintf(LoadStr(sidStaveSavedAs).c_str(), first, layout.fileName.c_str());
    } else {
        // Stave 0 is not named to the user: staves 0 to 4 of a larger score are announced as 1 to
        // 4.
        notice = StringPrintf(LoadStr(sidStavesSavedAs).c_str(), std::max(1, first), last,
                           layout.fileName.c_str());
    }
    if (showProgress)
        ShowNotice(notice, "OK");

    // Taken after the questions, so the stamp gives the time of the save and not the time the user
    // was first asked.
    layout.dateStamp = DateTimeText();
    layout.memory = MemoryText();
    const std::int32_t key = ChooseFreshCodecKey();
    // The lines are built while the file is being written, and a failed write comes back as false
    // from Finish. Everything is captured by reference, so this may only run inside the calls
    // below.
    auto produce = [&](platform::FileContentSink& file) {
        CodedPieces pieces(key, SavePieceSize, file);
        AddScoreFileLines(score, pieces, settings, layout);
        return pieces.Finish();
    };
    if (newFile) {
        const platform::NewFileWrite written = platform::WriteNewFileAtomically(fileName, produce, error, flush, mode);
        // Lets WriteNewScoreFile tell a name already in use from other failures, as both return
        // Failed here.
        nameTaken = written == platform::NewFileWrite::NameTaken;
        if (written != platform::NewFileWrite::Written)
            return ScoreWriteResult::Failed;
    } else if (!platform::WriteFileAtomically(fileName, produce, error, flush, mode)) {
        return ScoreWriteResult::Failed;
    }
    score.ScoreSettings.savedText = true;
    return ScoreWriteResult::Written;
}

} // namespace

ScoreWriteResult WriteScoreFile(Score& score, EditSession& session, FrameSettings& settings, const std::string& fileName,
                                int first, int last, int fontCount, bool isTemplate, bool showProgress, std::string& error,
                                platform::Flush flush, int mode)
{
    // Needed for the call only: with newFile false it stays false.
    bool nameTaken = false;
    return WriteScore(score, session, settings, fileName, first, last, fontCount, isTemplate, showProgress, error, flush,
                      mode, false, nameTaken);
}

platform::NewFileWrite WriteNewScoreFile(Score& score, EditSession& session, FrameSettings& settings,
                                         const std::string& fileName, std::string& error, platform::Flush flush)
{
    bool nameTaken = false;
    if (WriteScore(score, session, settings, fileName, 0, score.NStaves, -1, false, false, error, flush,
                   platform::KeptMode, true, nameTaken)
        == ScoreWriteResult::Written)
        return platform::NewFileWrite::Written;
    // Abandoned cannot arise here, since only a template save returns it and this call asks for
    // none; what is left is a taken name or a failure, with the reason in error.
    return nameTaken ? platform::NewFileWrite::NameTaken : platform::NewFileWrite::Failed;
}
