#include "files/load_score.h"
#include "platform/ascii.h"

#include "files/binary_format.h"
#include "files/convert_older.h"
#include "files/repair.h"
#include "files/score_reader.h"
#include "model/curves_to_ties.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/measures.h"
#include "model/object_kinds.h"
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
const char* const EmptyStaveMade = ".\rI am creating one empty one";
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

// What the reader did not load of each stave section as the file wrote it,
// by cause. What the messages of objects beyond the page and of counts that
// do not match tell is set apart; whatever the causes leave over lay in
// lines the reader could not take apart.
std::vector<StaveLoadLosses> ReaderLosses(const ScoreReadResult& read)
{
    std::vector<bool> miscounted;
    for (const MiscountedStave& stave : read.miscounted) {
        if (std::size_t(stave.stave) >= miscounted.size())
            miscounted.resize(std::size_t(stave.stave) + 1, false);
        miscounted[std::size_t(stave.stave)] = true;
    }
    std::vector<StaveLoadLosses> losses;
    losses.reserve(read.sections.size());
    for (const SectionRecords& section : read.sections) {
        StaveLoadLosses s;
        s.kept = section.stave >= 0;
        s.stave = s.kept ? section.stave : section.section;
        s.records = section.heads;
        s.joined = section.joined;
        s.textsCut = section.textsCut;
        if (s.kept) {
            s.nameCut = section.nameCut;
            s.damagedLines = section.Passed();
            s.numberTwice = section.numberTaken;
            s.unknownKind = section.unknownKind;
            s.empty = section.empty;
            s.pastCount = section.pastCount;
            s.toldElsewhere = section.beyond;
            if (std::size_t(section.stave) < miscounted.size() && miscounted[std::size_t(section.stave)]) {
                // The count's message tells of the records past the count.
                const int told = std::min(s.pastCount, std::max(0, section.read - section.count));
                s.pastCount -= told;
                s.toldElsewhere += told;
            }
        } else {
            s.notRead = section.NotLoaded();
            s.copyLine = section.copy ? section.line : 0;
        }
        s.damagedLines += std::max(0, section.NotLoaded() - s.toldElsewhere - s.LeftOut());
        losses.push_back(s);
    }
    return losses;
}

// The load's repairs and the notes kept outside the staves' ends, added to
// what the reader did not load, and all of it told in one message. By
// stave: held, the objects before the repairs; badCurvePoints, those of
// them removed from bad curve chains, which a message of their own tells;
// outside, the notes outside the stave's ends.
void TellLoadLosses(const Score& score, const std::vector<int>& held, const std::vector<int>& badCurvePoints,
                    const std::vector<int>& outside, std::vector<StaveLoadLosses>& losses, std::uint8_t terminology)
{
    std::vector<StaveLoadLosses*> ofStave(held.size(), nullptr);
    for (StaveLoadLosses& s : losses)
        if (s.kept && s.stave >= 0 && std::size_t(s.stave) < ofStave.size())
            ofStave[std::size_t(s.stave)] = &s;
    std::vector<StaveLoadLosses> more;
    for (int s = 0; s <= score.NStaves && std::size_t(s) < held.size(); ++s) {
        const TStave* stave = score.Staves[s].get();
        const int curves = badCurvePoints[std::size_t(s)];
        const int repaired = stave ? held[std::size_t(s)] - ObjectsHeld(*stave) - curves : 0;
        const int kept = outside[std::size_t(s)];
        if (repaired <= 0 && kept == 0 && curves == 0)
            continue;
        StaveLoadLosses* entry = ofStave[std::size_t(s)];
        if (!entry) {
            more.push_back(StaveLoadLosses{});
            entry = &more.back();
            entry->stave = s;
        }
        entry->repaired += std::max(0, repaired);
        entry->toldElsewhere += curves;
        entry->pastEnds += kept;
    }
    losses.insert(losses.end(), more.begin(), more.end());
    std::stable_sort(losses.begin(), losses.end(),
                     [](const StaveLoadLosses& a, const StaveLoadLosses& b) { return a.stave < b.stave; });
    const std::string text = LoadLossesText(losses, terminology);
    if (!text.empty())
        ErrorBox(text);
}

// What the load says of a file from which no stave was read: a file whose
// stave sections were not read says why.
std::string NoStavesReadText(const ScoreReadResult& read)
{
    if (read.damaged)
        return "No stave of this file could be read. " + read.error + EmptyStaveMade;
    for (const SectionRecords& section : read.sections)
        if (section.section >= 1)
            return "No stave of this file was read: its score section, as read, gives it no staves, but a stave "
                   "section begins at line "
                   + std::to_string(section.line) + EmptyStaveMade;
    return NoStavesText;
}

// The notes of a stave that lie outside its ends.
int NotesOutsideEnds(const TStave& stave)
{
    int outside = 0;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        outside += ObjectKind(o.typ).boundByStaveEnds && (o.x < stave.minx || o.x > stave.maxx);
    }
    return outside;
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

LoadScoreResult LoadScoreFile(Score& score, const EditSession& session, const FrameSettings& settings, const std::string& name,
                              const LoadScoreOptions& options)
{
    LoadScoreResult result;
    result.fileName = name;
    result.isTemplate = options.isTemplate;

    // 1-2. The kind test; the kinds that cannot be read only say why.
    ScoreFileStart start;   // a file of the older format, kept open for its reader
    const int kind = ScoreFileKind(name, settings.DebugOption('F'), start);
    result.fileKind = kind;
    if (!FileKindReadable(kind)) {
        ShowFileKindMessage(kind, name);
        return result;
    }

    // 3. The emergency options of a damaged file.
    EmergencyOptions emergency;
    if (settings.DebugOption('C'))
        emergency = EmergencyLoadOptions();

    // 5. A missing extension (only with the file checks off: otherwise the
    // kind test found the file).
    std::string fileName = name;
    if (settings.DebugOption('F') && !ResolveMissingName(fileName))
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
    std::vector<StaveLoadLosses> losses;
    if (FileKindIsText(kind)) {
        ScoreReadResult read;
        try {
            read = ReadScoreFile(fileName, score, settings);
        } catch (const std::system_error& e) {
            ErrorBox(ReadErrorText + fileName + "\n\nIt cannot be opened: " + e.code().message() + ".");
            return result;
        }
        switch (read.code) {
        case ScoreReadCode::Read: break;
        // The user chose not to read it: nothing is opened, and nothing
        // more is said.
        case ScoreReadCode::Declined: return result;
        case ScoreReadCode::Damaged: ErrorBox(ReadErrorText + fileName + "\n\n" + read.error); return result;
        case ScoreReadCode::Refused: return result;
        case ScoreReadCode::NoStaves: ErrorBox(NoStavesReadText(read)); break;
        }
        if (!read.leftOut.empty())
            ErrorBox(LeftOutObjectsText(read.leftOut, settings.Terminology));
        if (!read.miscounted.empty())
            ErrorBox(MiscountedStavesText(read.miscounted, settings.Terminology));
        if (read.staveCountAbove)
            ErrorBox(StaveCountAboveText(*read.staveCountAbove, settings.Terminology));
        losses = ReaderLosses(read);
        result.damaged = read.damaged;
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
    if (settings.DebugOption('C'))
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
            AskStaveSize(score.StaveSize > 0 && score.StaveSize < 1 ? score.StaveSize : fallback, settings.MeasureUnits, settings.UserLevel,
                         settings.Terminology);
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

    // 12-14. Repairs, then every stave refreshed. What the repairs remove
    // is counted, stave by stave, from here to the end of the load; notes
    // that the file placed outside a stave's ends are kept where they are,
    // and counted.
    std::vector<int> held(std::size_t(score.NStaves) + 1, 0);
    std::vector<int> outside(std::size_t(score.NStaves) + 1, 0);
    for (int s = 0; s <= score.NStaves; ++s) {
        if (const TStave* stave = score.Staves[s].get()) {
            held[std::size_t(s)] = ObjectsHeld(*stave);
            if (s >= 1)
                outside[std::size_t(s)] = NotesOutsideEnds(*stave);
        }
    }
    for (int s = 1; s <= score.NStaves; ++s)
        CacheMultiRestCounts(score, s);
    // The curves' own message tells of the points removed from bad chains.
    std::vector<int> badCurvePoints(held.size(), 0);
    if (RemoveBadCurvePointsRange(score, 1, score.NStaves)) {
        ErrorBox(BadCurvesText);
        for (int s = 1; s <= score.NStaves; ++s)
            if (const TStave* stave = score.Staves[s].get())
                badCurvePoints[std::size_t(s)] = held[std::size_t(s)] - ObjectsHeld(*stave);
    }
    // A file saved by the program is read back packed: the refresh then
    // changes no stave, which is watched for (see 20-21).
    bool unchanged = true;
    StaveWatch watch;
    for (int s = 1; s <= score.NStaves; ++s) {
        const TStave* stave = score.Staves[s].get();
        if (!stave)
            continue;
        watch.Run(unchanged, *stave, [&score, &session, s] { StaveRefresh(score, session, s, StaveEnds::Ignored); });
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
    if (score.NStaves >= 1)
        session.Window().SetCurrentStave(1, true);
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
            PackStave(score, session, s, true, StaveEnds::Ignored);
    }
    // An importer's file is finished by design: what its finishing turns
    // into other objects is not lost.
    if (!importerFile)
        TellLoadLosses(score, held, badCurvePoints, outside, losses, settings.Terminology);
    result.losses = std::move(losses);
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
