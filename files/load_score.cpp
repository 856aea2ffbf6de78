#include "files/load_score.h"
#include "platform/ascii.h"

#include "files/binary_format.h"
#include "files/convert_older.h"
#include "files/line_codec.h"
#include "files/repair.h"
#include "files/score_reader.h"
#include "model/curves_to_ties.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/object_creation.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/symbols.h"
#include "model/tempo.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const NoStavesText = "There are no staves at all in the file you have read.\rI am creating one empty one";
const char* const BadCurvesText =
    "There are some curves which are badly linked. Please check the file after loading to make sure that "
    "the curves are OK.";
const char* const FileNotFoundText = "File not found: ";
const char* const ReadErrorText = "File read error in ";

bool Exists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string UpperExtension(const std::string& fileName)
{
    std::string ext = fs::path(fileName).extension().string();
    for (char& c : ext)
        c = AsciiUpper(c);
    return ext;
}

// Only a name whose file is missing gets here (the file checks are off):
// try the name with ".NW", then with ".SCV" for its own extension.
bool ResolveMissingName(std::string& fileName)
{
    fs::path path(fileName);
    if (Exists(path))
        return true;
    if (!path.has_extension()) {
        fs::path nw = path;
        nw += ".NW";
        if (Exists(nw)) {
            fileName = nw.string();
            return true;
        }
    }
    fs::path scv = path;
    scv.replace_extension(".SCV");
    if (Exists(scv)) {
        fileName = scv.string();
        return true;
    }
    ErrorBox(std::string(FileNotFoundText) + "'" + path.filename().string() + "'");
    return false;
}

// What the importers leave for the load to finish.
void FinishImportedScore(Score& score, const EditSession& session, int tupletLegLength)
{
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!score.Staves[s])
            continue;
        CurvesToTies(score, session, s, false);
        TStave& stave = score.Stave(s);
        SeparateLyricHyphens(score, stave);
        AddTupletMarksOnStave(score, stave, tupletLegLength);
        ChordSymbolAccidentals(score, stave);
    }
}

// The bytes of a stave record in use: its fields, and its objects up to its
// count.
std::size_t UsedBytes(const TStave& stave)
{
    const std::size_t slots = std::min<std::size_t>(stave.nobj, MaxObjects) + 1;
    return offsetof(TStave, objects) + slots * sizeof(TScoreObject);
}

// A copy of the used bytes of one stave record at a time, to tell whether
// a step changed the stave.
class StaveWatch {
public:
    void Take(const TStave& stave)
    {
        size_ = UsedBytes(stave);
        std::memcpy(bytes_.get(), &stave, size_);
    }

    bool Unchanged(const TStave& stave) const
    {
        return UsedBytes(stave) == size_ && std::memcmp(bytes_.get(), &stave, size_) == 0;
    }

    // Runs step, which works on the stave; while unchanged holds, it is
    // watched and unchanged says whether it left the stave as it was.
    template <typename Step>
    void Run(bool& unchanged, const TStave& stave, Step step)
    {
        if (unchanged)
            Take(stave);
        step();
        if (unchanged)
            unchanged = Unchanged(stave);
    }

private:
    std::unique_ptr<unsigned char[]> bytes_{new unsigned char[sizeof(TStave)]};
    std::size_t size_ = 0;
};

// True when ApplyBagpipeSwitch(bagpipeSwitch) would find everything as it
// leaves it.
bool BagpipeSwitchChangesNothing(const Score& score, int bagpipeSwitch)
{
    const bool on = bagpipeSwitch == 1;
    if (score.ScoreSettings.bagpipe != on)
        return false;
    for (int s = 1; s <= score.NStaves; ++s) {
        const TStave* stave = score.Staves[s].get();
        if (stave && (on ? stave->xpose != 1 || stave->pipeStyle != 2 : stave->pipeStyle != 0))
            return false;
    }
    return true;
}

} // namespace

void ApplyBagpipeSwitch(Score& score, int bagpipeSwitch)
{
    const bool on = bagpipeSwitch == 1;
    score.ScoreSettings.bagpipe = on;
    for (int s = 1; s <= score.NStaves; ++s) {
        TStave* stave = score.Staves[s].get();
        if (!stave)
            continue;
        if (on) {
            stave->xpose = 1;
            stave->pipeStyle = 2;
        } else {
            stave->pipeStyle = 0;
        }
    }
}

void ResetLoadSettings(TScoreSettings& settings)
{
    settings.description.clear();
    settings.title.clear();
    settings.maker.clear();
    settings.progver.clear();
    settings.datestamp.clear();
    settings.textFormat = true;
    settings.fileversion = 0;
}

void ShiftVersion600Barlines(Score& score, int fileVersion)
{
    if (fileVersion != 600)
        return;
    for (int s = 1; s <= score.NStaves; ++s) {
        TStave* stave = score.Staves[s].get();
        if (!stave)
            continue;
        for (int i = 1; i <= std::min<int>(stave->nobj, MaxObjects); ++i) {
            TScoreObject& o = stave->objects[i];
            if (o.typ == otBarline && o.barline.btyp == blRepeatEnd)
                o.x = std::int16_t(o.x + 5);
        }
    }
}

void CacheMultiRestCounts(Score& score, int s)
{
    TStave* stave = s >= 0 && s <= MaxStaves ? score.Staves[s].get() : nullptr;
    if (!stave)
        return;
    for (int i = 1; i <= std::min<int>(stave->nobj, MaxObjects); ++i) {
        TScoreObject& o = stave->objects[i];
        if (o.typ == otSymbolRow && o.sy == SymMultiBarRest)
            o.row.spare = std::uint16_t(MultiRestBarCount(score, s, i));
    }
}

LoadScoreResult LoadScoreFile(Score& score, const EditSession& session, const FrameSettings& settings, const std::string& name,
                              const LoadScoreOptions& options)
{
    LoadScoreResult result;
    result.fileName = name;
    result.isTemplate = options.isTemplate;

    // 1-2. The kind test; the kinds that cannot be read only say why.
    ScoreFileStart start;   // a file of the older format, kept open for its reader
    const int kind = ScoreFileKind(name, DebugOption('F'), start);
    result.fileKind = kind;
    CodecKey = CodecKeyOfFileKind(kind);
    if (!FileKindReadable(kind)) {
        ShowFileKindMessage(kind, name);
        return result;
    }

    // 3. The emergency options of a damaged file.
    EmergencyOptions emergency;
    if (DebugOption('C'))
        emergency = EmergencyLoadOptions();

    // 5. A missing extension (only with the file checks off: otherwise the
    // kind test found the file).
    std::string fileName = name;
    if (DebugOption('F') && !ResolveMissingName(fileName))
        return result;
    result.fileName = fileName;
    // The file as it is before the read: a change made while it is read
    // counts as a change made afterwards.
    const platform::FileVersion version = platform::VersionOf(fileName);

    // 6-8. Read.
    ResetScoreSettings(score.ScoreSettings);
    ResetLoadSettings(score.ScoreSettings);
    score.ScoreSettings.savedText = FileKindIsText(kind);
    int bagpipeSwitch = 0;
    int textVersion = 0;
    bool importerFile = false;
    if (FileKindIsText(kind)) {
        ScoreReadResult read;
        try {
            read = ReadScoreFile(fileName, score, settings);
        } catch (const std::system_error&) {
            ErrorBox(ReadErrorText + fileName);
            return result;
        }
        switch (read.code) {
        case ScoreReadCode::Read: break;
        // The user chose not to read it: nothing is opened, and nothing
        // more is said.
        case ScoreReadCode::Declined: return result;
        case ScoreReadCode::Damaged: ErrorBox(ReadErrorText + fileName); return result;
        case ScoreReadCode::Refused: return result;
        case ScoreReadCode::NoStaves: ErrorBox(NoStavesText); break;
        }
        if (!read.leftOut.empty())
            ErrorBox(LeftOutObjectsText(read.leftOut));
        if (!read.miscounted.empty())
            ErrorBox(MiscountedStavesText(read.miscounted));
        score.ScoreSettings.textFormat = true;
        result.scaleFactor = read.ppiRatio;
        result.fontCount = read.nfonts;
        result.isTemplate = options.isTemplate || read.isTemplate;
        result.fileVersion = read.version;
        textVersion = read.version;
        bagpipeSwitch = read.bagpipeSwitch;
    } else {
        const BinaryReadResult read = ReadBinaryScore(fileName, start, score, settings);
        result.olderFormat = true;
        result.fileVersion = read.version;
        if (read.badObjects > 0)
            ErrorBox(BadObjectsText);
        if (!read.ok)
            return result;
        score.ScoreSettings.textFormat = true;
        result.scaleFactor = read.scaleFactor;
        result.fontCount = read.nfonts;
        result.isTemplate = read.isTemplate;
        bagpipeSwitch = read.bagpipeSwitch;
        importerFile = read.preprocess;
        result.importerFile = importerFile;
    }

    // 9. Leave out what the emergency options name.
    if (DebugOption('C'))
        ApplyEmergencyOptions(score, emergency);

    // 10. Older versions of the older format.
    if (result.olderFormat && VersionNeedsConversion(result.fileVersion)) {
        ConvertOlderScore(score, session, UpperExtension(fileName) != ".SVT");
        result.converted = true;
    }

    // 11. A template takes the page of new scores. Its music was laid out
    // for its own stave size, which the question offers (a template without
    // one offers the size of new scores).
    if (result.isTemplate) {
        score.PageLayout = DefaultOrStartingPage(settings);
        const double fallback = settings.DefaultStaveSize > 0 ? settings.DefaultStaveSize : StartingStaveSize;
        score.StaveSize =
            AskStaveSize(score.StaveSize > 0 && score.StaveSize < 1 ? score.StaveSize : fallback, settings.MeasureUnits);
        if (!session.Window().AllocatePageImage()) {
            result.pageImageFailed = true;
            return result;
        }
        session.Window().UpdatePageExtent();
        const int right = session.Window().PageImageWidth() - 5;
        for (int s = 1; s <= score.NStaves; ++s)
            if (TStave* stave = score.Staves[s].get())
                stave->maxx = std::int16_t(right);
    }

    // 12-14. Repairs, then every stave refreshed.
    for (int s = 1; s <= score.NStaves; ++s)
        CacheMultiRestCounts(score, s);
    if (RemoveBadCurvePointsRange(score, 1, score.NStaves))
        ErrorBox(BadCurvesText);
    // A file saved by the program is read back packed: the refresh then
    // changes no stave, which is watched for (see 20-21).
    bool unchanged = true;
    StaveWatch watch;
    for (int s = 1; s <= score.NStaves; ++s) {
        const TStave* stave = score.Staves[s].get();
        if (!stave)
            continue;
        watch.Run(unchanged, *stave, [&score, &session, s] { StaveRefresh(score, session, s); });
    }

    // 15. An importer's file is finished here. It is deleted only when the
    // importer that wrote it in this run asks for that.
    if (importerFile) {
        FinishImportedScore(score, session, settings.TupletBracketLegLength);
        if (options.deleteImporterFile) {
            std::error_code ec;
            result.fileDeleted = fs::remove(fileName, ec);
        }
    }

    // 16-19.
    if (importerFile || textVersion == 600 || !BagpipeSwitchChangesNothing(score, bagpipeSwitch))
        unchanged = false;
    ShiftVersion600Barlines(score, textVersion);
    ApplyBagpipeSwitch(score, bagpipeSwitch);
    if (score.NStaves >= 1) {
        session.Window().SetCurrentStave(1, true);
        Frame().SetCurrentPage(1);
    }
    if (settings.ScoreWindowExists)
        session.Window().UpdateMenus();

    // 20-21.
    // While every stave is as its refresh left it, and that refresh changed
    // nothing, packing a stave again reads the score the first packing read
    // and leaves it as it is: it is left out. From the first stave changed
    // on, every stave is packed again, as a change can reach the packing
    // of the staves after it.
    for (int s = 0; s <= score.NStaves; ++s) {
        const TStave* stave = score.Staves[s].get();
        if (!stave)
            continue;
        watch.Run(unchanged, *stave, [&score, s] { CheckStaveTextChains(score, s); });
        if (s >= 1 && !unchanged)
            PackStave(score, session, s, true);
    }
    SetAllNoPitchFlags(score);
    try {
        UndoOpen(&session.Window());
    } catch (const std::system_error&) {
        // Without a scratch file the score simply has no undo.
    }
    session.Window().SetModified(false);
    ClearFontMarkCache();
    Frame().ShowStaveInfo();
    // A template is a start for a score of its own, never saved over.
    score.ScoreFileSeen = options.isTemplate ? SeenFile{} : SeenFile{fileName, version};
    result.ok = true;
    return result;
}
