#include "files/merge_score.h"
#include "platform/ascii.h"

#include "files/binary_format.h"
#include "files/font_compaction.h"
#include "files/score_reader.h"
#include "layout/pagination.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/packing.h"
#include "model/program_settings.h"
#include "model/stave_moves.h"
#include "model/text_objects.h"
#include "model/utilities.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// 970, with the refused file's name where the article stood.
const char* const NotMergeableFormat =
    "Cannot merge %s which is not a normal file (eg a NoteWorthy file).\n"
    "First translate the file to be merged by loading it and resaving it.";
// 102
const char* const FileNotFoundText = "File not found: ";
const char* const LayoutQuestionText = "There is a significant difference in the current score and the next "
                                       "scores's layout:\r\r";
const char* const CompatibleRatiosText = "(although the page width/stave size ratios are pretty compatibile)";

constexpr double StaveSizeTolerance = 0.01;
constexpr double PageTolerance = 0.02;
constexpr int UsablePixelTolerance = 10;
// Gap between the top of the page and the upper extent of a first stave,
// and between the merged staves and the staves that follow them.
constexpr std::int32_t MergeGap = 10;

// Values read from files are thousandths of an inch: a difference of
// exactly the tolerance must not count as more because of rounding.
bool Differs(double a, double b, double tolerance)
{
    return std::fabs(a - b) > tolerance + 1e-9;
}

std::string UpperExtension(const std::string& fileName)
{
    std::string extension = fs::path(fileName).extension().string();
    for (char& c : extension)
        c = AsciiUpper(c);
    return extension;
}

std::string DifferenceLine(const char* what, double current, double other, const char* tail = "")
{
    return StringPrintf("%s differs : %1.3f\" / %1.3f\"%s", what, current, other, tail);
}

// The file header's keys and values, passed over without asking anything.
void SkipFileHeader(ScoreTokenReader& reader)
{
    reader.SkipToToken("fileheader");
    reader.SkipToToken("[");
    for (std::string key = reader.ReadTokenLine(true); key != "]"; key = reader.ReadTokenLine(true))
        reader.ReadTokenLine(false);
}

// Reads the score section into scratch records, and the one value it
// writes to a score (the cancelling naturals) into a scratch score.
void ReadScratchScoreSection(ScoreTokenReader& reader, const FrameSettings& frame, const std::string& fileName, int fontOffset,
                             OtherScoreLayout& layout, ScoreSectionValues& values)
{
    TScoreSettings settings;
    std::uint16_t staves = 0;
    const auto scratch = std::make_unique<Score>();
    const ScoreSectionTarget target{&staves, &layout.staveSize, &layout.page, &settings};
    const int code = ReadScoreSection(*scratch, reader, frame, 0, false, true, target, fontOffset, values);
    if (code != 0)
        throw Ebadfile("The score section of " + fileName + " cannot be read");
    layout.staves = staves;
    layout.fonts = values.nfonts;
}

// While it lives, the open score's stave records are set aside so that the
// reader can fill slots 1.. with the other file's staves; whatever the
// reader left there goes when they come back.
class StavesSetAside {
public:
    explicit StavesSetAside(Score& score) : score_(score), saved_(MaxStaves + 1)
    {
        for (int s = 1; s <= MaxStaves; ++s)
            saved_[std::size_t(s)] = std::move(score_.Staves[s]);
    }
    ~StavesSetAside()
    {
        for (int s = 1; s <= MaxStaves; ++s)
            score_.Staves[s] = std::move(saved_[std::size_t(s)]);
    }
    StavesSetAside(const StavesSetAside&) = delete;
    StavesSetAside& operator=(const StavesSetAside&) = delete;

private:
    Score& score_;
    std::vector<std::unique_ptr<TStave>> saved_;
};

// What the reader changes besides the staves, put back when it is done. The
// font slots after the open score's fonts are kept only when the staves
// were read.
class ReaderSideEffects {
public:
    explicit ReaderSideEffects(Score& score)
        : score_(score), settings_(score.ScoreSettings), natks_(score.natks), fonts_(score.FontTable),
          remap_(score.FontRemap), headerLines_(FileHeaderLines)
    {
    }
    ~ReaderSideEffects()
    {
        score_.ScoreSettings = settings_;
        score_.natks = natks_;
        if (!keepFonts)
            score_.FontTable = fonts_;
        // The other file's font 0 never replaces the open score's
        // bar-number font.
        score_.FontTable[0] = fonts_[0];
        score_.FontRemap = remap_;
        FileHeaderLines = headerLines_;
        ClearFontMarkCache();
    }
    ReaderSideEffects(const ReaderSideEffects&) = delete;
    ReaderSideEffects& operator=(const ReaderSideEffects&) = delete;

    bool keepFonts = false;

private:
    Score& score_;
    TScoreSettings settings_;
    std::uint8_t natks_;
    std::array<TFont, FontTableSize> fonts_;
    std::array<std::uint8_t, FontTableSize> remap_;
    std::vector<std::string> headerLines_;
};

struct IncomingStaves {
    bool headerRefused = false;
    int version = 0;
    std::vector<std::unique_ptr<TStave>> staves;
};

// The other file's staves 1..n as fresh records, its fonts in the slots
// after fontOffset and its texts' font numbers moved with them.
IncomingStaves ReadIncomingStaves(Score& score, const FrameSettings& frame, const std::string& fileName, int fontOffset)
{
    IncomingStaves incoming;
    ScoreTokenReader reader(fileName);
    // The load's "not all the data was recovered" box does not apply: a
    // damaged file is not merged at all, and the caller says so.
    reader.damaged = true;
    ReaderSideEffects effects(score);

    reader.SkipToToken("fileheader");
    double ppiRatio = 1;
    switch (ReadFileHeader(score, reader, ppiRatio, incoming.version)) {
    case HeaderRead::Read: break;
    case HeaderRead::Declined: incoming.headerRefused = true; return incoming;
    case HeaderRead::Damaged: throw Ebadfile("The file header of " + fileName + " is damaged");
    }
    reader.SkipToToken("score");
    OtherScoreLayout layout;
    ScoreSectionValues values;
    ReadScratchScoreSection(reader, frame, fileName, fontOffset, layout, values);

    ReadFonts(score, reader, fontOffset);
    // Texts in the bar-number font keep it.
    score.FontRemap[0] = 0;

    StavesSetAside aside(score);
    std::uint16_t stored = 0;
    ReadStaves(score, reader, layout.staves, 0, values.partial, true, stored);
    if (stored < layout.staves)
        throw Ebadfile(StringPrintf("Only %d of the %d staves of %s could be read", int(stored), layout.staves,
                                    fileName.c_str()));
    for (int k = 1; k <= layout.staves; ++k)
        incoming.staves.push_back(std::move(score.Staves[k]));
    effects.keepFonts = true;
    return incoming;
}

// Where each new stave's sy goes: the first 10 below stave p's lower
// extent, as the staves after the merged ones are (or 10 below the top of
// the page), the others keeping the other file's distances.
// Staves that lay on a later page of the other file hang 10 below the one
// before them, as when a score is stacked on one page.
std::vector<std::int32_t> NewStavePositions(const Score& score, int p, int n)
{
    std::vector<std::int32_t> y(std::size_t(n) + 1, 0);
    for (int k = 1; k <= n; ++k) {
        const int s = p + k;
        const TStave& stave = score.Stave(s);
        std::int32_t& at = y[std::size_t(k)];
        if (s == 1) {
            at = stave.sy + MergeGap - stave.miny;
        } else if (k == 1) {
            at = score.Stave(p).maxy + MergeGap + stave.sy - stave.miny;
        } else {
            const TStave& above = score.Stave(s - 1);
            const std::int32_t aboveAt = y[std::size_t(k - 1)];
            if (stave.pagen == above.pagen)
                at = aboveAt + stave.sy - above.sy;
            else
                at = aboveAt + (above.maxy - above.sy) + MergeGap + (stave.sy - stave.miny);
        }
    }
    return y;
}

} // namespace

int ReadOtherLayout(const FrameSettings& frame, const std::string& fileName, OtherScoreLayout& layout)
{
    layout = OtherScoreLayout{};
    const int kind = ScoreFileKind(fileName, false);
    if (kind > 0)
        return kind;
    ScoreTokenReader reader(fileName);
    reader.damaged = true;
    SkipFileHeader(reader);
    reader.SkipToToken("score");
    ScoreSectionValues values;
    ReadScratchScoreSection(reader, frame, fileName, 0, layout, values);
    return 1;
}

std::vector<std::string> MergeLayoutDifferences(const Score& score, const TPageRecord& current, const TPageRecord& other,
                                                double currentStaveSize, double otherStaveSize)
{
    std::vector<std::string> lines;
    if (Differs(currentStaveSize, otherStaveSize, StaveSizeTolerance))
        lines.push_back(StringPrintf("staves have different sizes : %1.3f\" / %1.3f\"", currentStaveSize,
                                     otherStaveSize));
    if (Differs(UsableWidthInches(current), UsableWidthInches(other), PageTolerance)) {
        if (Differs(current.width, other.width, PageTolerance))
            lines.push_back(DifferenceLine("page width", current.width, other.width, " "));
        if (Differs(current.leftMargin, other.leftMargin, PageTolerance))
            lines.push_back(DifferenceLine("left margin", current.leftMargin, other.leftMargin));
        if (Differs(current.rightMargin, other.rightMargin, PageTolerance))
            lines.push_back(DifferenceLine("right margin", current.rightMargin, other.rightMargin));
        if (Differs(current.gutter, other.gutter, PageTolerance))
            lines.push_back(DifferenceLine("gutter", current.gutter, other.gutter));
    }
    if (Differs(current.height, other.height, PageTolerance))
        lines.push_back(DifferenceLine("page length", current.height, other.height));
    if (Differs(current.topMargin, other.topMargin, PageTolerance))
        lines.push_back(DifferenceLine("top margin", current.topMargin, other.topMargin));
    if (Differs(current.bottomMargin, other.bottomMargin, PageTolerance))
        lines.push_back(DifferenceLine("bottom margin", current.bottomMargin, other.bottomMargin));
    if (!lines.empty()
        && std::abs(UsableWidthPixels(score, current, currentStaveSize) - UsableWidthPixels(score, other, otherStaveSize))
               < UsablePixelTolerance)
        lines.push_back(CompatibleRatiosText);
    return lines;
}

bool CompareMergeLayout(const Score& score, const TPageRecord& current, const TPageRecord& other, double currentStaveSize,
                        double otherStaveSize)
{
    const std::vector<std::string> lines = MergeLayoutDifferences(score, current, other, currentStaveSize, otherStaveSize);
    if (lines.empty())
        return true;
    std::string question = LayoutQuestionText;
    for (std::size_t i = 0; i < lines.size(); ++i)
        question += (i > 0 ? "\r" : "") + lines[i];
    question += "\r\rDo you wish to continue the merge?";
    return AskQuestion("Warning", question, QuestionButtons::YesNo, mrYes) == mrYes;
}

bool ReadScoreBody(Score& score, const EditSession& session, const FrameSettings& frame, EditTransaction& edit, int position,
                   const std::string& fileName)
{
    if (UpperExtension(fileName) != ".SCV") {
        ErrorBox(StringPrintf(NotMergeableFormat, fileName.c_str()));
        return false;
    }
    int kind = ScoreFileKind(fileName, frame.DebugOption('F'));
    if (kind > 0) {
        ShowFileKindMessage(kind, fileName);
        return false;
    }
    std::error_code ec;
    if (!fs::exists(fileName, ec)) {
        ErrorBox(FileNotFoundText + ("'" + fs::path(fileName).filename().string() + "'"));
        return false;
    }

    OtherScoreLayout other;
    kind = ReadOtherLayout(frame, fileName, other);
    if (kind > 1) {
        ShowFileKindMessage(kind, fileName);
        return false;
    }
    const int p = std::clamp(position, 0, int(score.NStaves));
    if (other.staves + score.NStaves > MaxStaves) {
        ErrorBox(StringPrintf("There would be too many staves in the resulting file (%d)",
                              other.staves + score.NStaves));
        return false;
    }
    if (!CompareMergeLayout(score, score.PageLayout, other.page, score.StaveSize, other.staveSize))
        return false;

    int fonts = 0;
    CompactFontTable(score, fonts);
    // The other file's fonts 1..n go to the slots after the open score's.
    if (fonts + other.fonts >= FontTableSize) {
        ErrorBox(StringPrintf("There would be too many fonts in the resulting file (%d)", fonts + other.fonts + 1));
        return false;
    }

    IncomingStaves incoming = ReadIncomingStaves(score, frame, fileName, fonts);
    if (incoming.headerRefused)
        return false;
    const int n = int(incoming.staves.size());
    if (n == 0)
        return false;

    edit.Save(UndoScope::Insert(p, n));
    StackStavesOnOnePage(score);

    for (int s = score.NStaves; s > p; --s)
        score.Staves[s + n] = std::move(score.Staves[s]);
    for (int k = 1; k <= n; ++k)
        score.Staves[p + k] = std::move(incoming.staves[std::size_t(k - 1)]);
    score.NStaves = std::uint16_t(score.NStaves + n);

    const std::vector<std::int32_t> y = NewStavePositions(score, p, n);
    for (int k = 1; k <= n; ++k) {
        const int s = p + k;
        PackStave(score, session, s, true);
        SetStaveY(score, s, y[std::size_t(k)]);
        score.Stave(s).pagen = 1;
        score.Stave(s).staveEdit = 0;
        UpdateTextChains(score, s);
        if (incoming.version < 600)
            ConvertTextUnderscores(score, s, AllTextRoles);
    }
    if (p + n < score.NStaves) {
        const std::int32_t dy = score.Stave(p + n).maxy + MergeGap - score.Stave(p + n + 1).miny;
        for (int s = p + n + 1; s <= score.NStaves; ++s)
            MoveStaveBy(score, s, dy);
    }
    return true;
}
