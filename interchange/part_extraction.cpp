/*
 * Drives the extraction of parts: it holds the user's choices for the staves of system 1, reports
 * on names and bar lengths, and has the part files built. The choices sit in three arrays indexed
 * by stave number, which the setters change, Summary puts into words and Run turns into fields of
 * the score. Start is the gate to Run: it asks its questions and refuses a score whose names fail
 * the check. Run first settles voices, names and groups on the live staves, then takes a snapshot,
 * and puts the score back from it after each part it tries, because the builders overwrite the
 * live staves.
 */
#include "interchange/part_extraction.h"

#include "files/font_compaction.h"
#include "interchange/part_names.h"
#include "model/curve_chains.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/number_utils.h"
#include "model/program_settings.h"
#include "model/score_window.h"
#include "model/selection_building.h"
#include "model/strings.h"
#include "model/systems.h"
#include "model/text_utils.h"
#include "model/time_text.h"
#include "model/utilities.h"
#include "platform/system_info.h"
#include "playback/bar_check.h"

#include <chrono>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

// Multiplies in 64 bits before dividing, so a large position cannot overflow; the division rounds
// down, so 3 of 7 gives 42.
int PartGaugePercent(int position, int total)
{
    // Run passes the last stave number less one as total, which is 0 when system 1 has a single
    // stave.
    if (total <= 0)
        return 0;
    // The clamp is needed because a finished part is reported one step on: with four staves,
    // position 4 of 3 would give 133.
    return int(std::clamp<long long>(static_cast<long long>(position) * 100 / total, 0, 100));
}

// Collects consecutive string resources from first up to the first empty one, so a gap in the
// numbering ends the list. A blank line follows each text.
std::vector<std::string> NumberedTexts(int first)
{
    std::vector<std::string> lines;
    for (int id = first;; ++id) {
        const std::string text = LoadStr(id);
        if (text.empty())
            break;
        lines.push_back(text);
        lines.emplace_back();
    }
    return lines;
}

std::string DefaultPartsFolder(const std::string& scoreFolder)
{
    // Trailing slashes go, but a lone "/" stays, so the root folder does not turn into an empty
    // path.
    std::string folder = scoreFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // With the error code, a folder that cannot be examined counts as absent instead of throwing.
    // "Parts" is only looked for here, not created.
    std::error_code error;
    const fs::path parts = fs::path(folder) / "Parts";
    if (!folder.empty() && fs::is_directory(parts, error))
        return parts.string();
    return folder;
}

std::string FreeSpaceText(const std::string& folder)
{
    // An empty result means the space is unknown: no folder was given, or the query failed.
    std::error_code error;
    if (folder.empty())
        return {};
    const fs::space_info space = fs::space(folder, error);
    if (error)
        return {};
    std::string drive = platform::MountPointOf(folder);
    if (drive.empty())
        drive = "/";
    return Int64ToCommaStr(0, std::int64_t(space.available)) + " bytes free on drive " + drive;
}

bool CreatePartsFolder(const std::string& parent, const std::string& name, std::string& path, std::string& error)
{
    // The path is filled in before the name is checked, so the caller gets it even when the result
    // is false. The name must be one plain folder: "." and ".." would lead to the parent or above
    // it, and a slash would reach into another folder.
    const std::string trimmed = TrimBlanks(name, true, true);
    path = (fs::path(parent) / trimmed).string();
    if (trimmed.empty() || trimmed == "." || trimmed == ".." || trimmed.find('/') != std::string::npos
        || trimmed.find('\0') != std::string::npos) {
        error = "\"" + name + "\" is not the name of a single folder.";
        return false;
    }
    // A folder that already exists is no error for create_directory, so choosing it again
    // succeeds. The is_directory test settles that what stands at the path really is a folder.
    std::error_code failure;
    fs::create_directory(path, failure);
    if (failure || !fs::is_directory(path)) {
        error = "Unable to create folder " + path;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The wizard's choices

PartExtraction::PartExtraction(Score& score, EditSession& session, FrameSettings& settings)
    : score_(score), session_(session), settings_(settings)
{
    // The arrays get one slot more than there are staves so that they can be indexed by stave
    // number from 1; slot 0 is unused.
    if (score_.NStaves >= 1) {
        const StaveRange system1 = GetStaveGroup(score, 1);
        size_ = system1.last - system1.first + 1;
    }
    twoFile_.assign(std::size_t(size_) + 1, 0);
    withNext_.assign(std::size_t(size_) + 1, false);
    skip_.assign(std::size_t(size_) + 1, false);
    // The first choices come from the score itself: the stored two-voice mark, and a brace with
    // bar lines running through, which suggests staves of one player.
    for (int i = 1; i <= size_; ++i) {
        twoFile_[std::size_t(i)] = score_.Stave(i).xt2 ? 1 : 0;
        withNext_[std::size_t(i)] = score_.Stave(i).brace && score_.Stave(i).bthru;
    }
    // Names are set over the whole score, not just system 1, since the staves of later systems are
    // found by name.
    for (int s = 1; s <= score_.NStaves; ++s)
        DefaultStaveName(score, s, settings_.Terminology);
}

void PartExtraction::SetTwoFileChoice(int i, int choice)
{
    if (i < 1 || i > size_)
        return;
    // Splitting a stave into two voices and joining it to the stave below exclude each other, so
    // switching one on clears the other; SetWithNextChoice does the same the other way round.
    // Switching one off leaves the other alone.
    twoFile_[Index(i)] = choice == 1 ? 1 : 0;
    if (choice == 1)
        withNext_[Index(i)] = false;
}

void PartExtraction::SetWithNextChoice(int i, bool on)
{
    // The last stave is refused as well, because it has no stave below to join.
    if (i < 1 || i >= size_)
        return;
    withNext_[Index(i)] = on;
    if (on)
        twoFile_[Index(i)] = 0;
}

void PartExtraction::SetSkipChoice(int i, bool on)
{
    if (i >= 1 && i <= size_)
        skip_[Index(i)] = on;
}

std::vector<std::string> PartExtraction::Summary() const
{
    std::vector<std::string> lines;
    const std::string staveCap = StaveWordCapital(settings_.Terminology);
    for (int i = 1; i <= size_; ++i) {
        const std::string name = score_.Stave(i).sname.str();
        // Skipping is tested first, so a skipped stave gets its own lines even when it belongs to
        // a joined run.
        if (skip_[Index(i)]) {
            lines.push_back(StringPrintf("%s %d (\"%s\")", staveCap.c_str(), i, name.c_str()));
            lines.push_back("     will not be extracted this time.");
        } else if (!AfterWithNext(i)) {
            // Follows the joins down to the end of the run: with staves 2 and 3 joined to their
            // next, j goes from 2 to 4 and the line speaks of staves 2-4.
            if (withNext_[Index(i)]) {
                int j = i;
                while (j < size_ && withNext_[Index(j)])
                    ++j;
                lines.push_back(StringPrintf("Staves %d-%d will be called \"%s\"", i, j, name.c_str()));
                lines.push_back("    and will be extracted together.");
            } else {
                lines.push_back(StringPrintf("%s %d will be called \"%s\":", staveCap.c_str(), i, name.c_str()));
                lines.push_back(twoFile_[Index(i)] == 1 ? "     Extract two parts from this " + StaveWordLower(settings_.Terminology) + "."
                                                        : "     Extract as one part");
            }
        }
    }
    return lines;
}

bool PartExtraction::Rename(int i, const std::string& newName)
{
    if (i < 1 || i > size_)
        return false;
    // The old name is copied first, because the loop below also renames stave i and must go on
    // comparing with what it was called. The match is exact, and it covers all systems so that the
    // part is still found in the later ones.
    const std::string oldName = score_.Stave(i).sname.str();
    const std::string text = StringPrintf("All %ss currently called %s will be renamed %s. Is this correct?",
                                          StaveWordLower(settings_.Terminology).c_str(), oldName.c_str(), newName.c_str());
    if (AskQuestion("Confirm", text, QuestionButtons::YesAbort, mrYes) != mrYes)
        return false;
    for (int s = 1; s <= score_.NStaves; ++s)
        if (score_.Stave(s).sname.str() == oldName)
            score_.Stave(s).sname = newName;
    session_.Window().SetModified(true);
    return true;
}

// Returns false, with lines untouched, when there are no staves or the user declines the long
// check.
bool PartExtraction::BarLengthReport(std::vector<std::string>& lines)
{
    if (score_.NStaves < 1)
        return false;
    // The parts as Tools > Check bar lengths takes them for the whole score,
    // so both name the same bars: braced staves are one part, and staves
    // that only share their bar lines (a string quartet) are parts of their
    // own.
    if (score_.NStaves >= 20) {
        // Times the check on one group from the middle of the score and scales it by stave count:
        // a group of 4 staves taking 0.5 seconds in a score of 80 gives 10 seconds. The sample's
        // findings are not used; the full check below starts afresh.
        const StaveRange sample = GetStaveGroup(score_, std::max(1, score_.NStaves / 2));
        const bool braced = RangeHasBrace(score_, sample.first, sample.last - 1);
        const auto start = std::chrono::steady_clock::now();
        CheckPages(score_, session_, sample.first, sample.last, braced, false, AllNoteHeads, braced);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int seconds = int(std::lround(elapsed / (sample.last - sample.first + 1) * score_.NStaves));
        const std::string text = StringPrintf(LoadStr(851).c_str(),
                                              ApproxDurationText(seconds / 60, seconds % 60, true).c_str());
        // A check over in a moment is not worth a question.
        if (seconds > 0 && AskQuestion("Confirm", text, QuestionButtons::YesNo, mrYes) != mrYes)
            return false;
    }
    const bool braced = RangeHasBrace(score_, 1, score_.NStaves - 1);
    const CheckPagesResult result = CheckPages(score_, session_, 1, score_.NStaves, braced, false, AllNoteHeads, braced);
    lines.clear();
    if (result.count > 0) {
        // BadBarList is read from index 1.
        for (int k = 1; k <= BadBarCount(); ++k)
            lines.push_back(BadBarLine(score_, BadBarList[std::size_t(k)], settings_.Terminology));
        lines.emplace_back();
        lines.push_back(StringPrintf("%d errors found.", result.count));
        const std::string command = settings_.Terminology == 1 ? "Check measure lengths" : "Check bar lengths";
        lines.push_back(StringPrintf(
            "You may wish to abandon part extraction and run Tools>%s as this is easier to locate the problems.",
            command.c_str()));
    } else {
        lines.push_back(StringPrintf("Congratulations! No %s length errors found.", BarWordLower(settings_.Terminology).c_str()));
    }
    return true;
}

void PartExtraction::StaveNameCheck(std::vector<std::string>& lines)
{
    // The verdict is kept so that Start need not repeat the check when the user has already run
    // it.
    nameCheck_ = StaveNameReport(score_, session_, 1, score_.NStaves, lines);
    if (score_.NStaves >= 1 && !StaveHasGlobalObject(score_.Stave(1))) {
        lines.emplace_back();
        lines.push_back("Warning - there are also no objects with a global attribute found on stave 1. This is "
                        "unusual - please check.");
    }
    if (const std::vector<std::string> own = TextsLeftInTheirOwnPart(score_, settings_.Terminology); !own.empty()) {
        const std::string stave = StaveWordLower(settings_.Terminology);
        lines.emplace_back();
        lines.push_back("These texts will appear only in the part of their own " + stave + ":");
        lines.insert(lines.end(), own.begin(), own.end());
        lines.push_back("A text on the top " + stave + " of a system comes into every part when it is Global (put the "
                        "mouse over it and press G), or when its role is Tempo word. Tempo marks, first and second time "
                        + BarWordLower(settings_.Terminology)
                        + "s, the tempo words the program knows (Allegro, Andante and the others the help lists), the "
                          "words of repeats such as D.C. and Fine, and boxed rehearsal letters there come into every "
                          "part by themselves.");
    }
    lines.emplace_back();
    StaveNameBadCharacters(score_, 1, &lines);
}

StartResult PartExtraction::Start(const PartProgress& progress, std::vector<std::string>& nameLines)
{
    if (score_.NStaves < 1 || size_ < 1)
        return StartResult::Refused;
    // The order matters: the questions and refusals come before anything is built, and the bad
    // characters are only a warning, since they are replaced in the file names and not in the
    // score.
    const ByteSet bad = StaveNameBadCharacters(score_, 1, nullptr);
    if (!bad.empty()) {
        const std::string text = "The following character(s) were found in the stave names:\r"
                               + CharacterList(bad, "") + "\rThey will be converted to hyphens (-) in the filenames.";
        if (AskQuestion("Warning", text, QuestionButtons::OKAbort, mrOK) == mrAbort)
            return StartResult::Declined;
    }
    if (nameCheck_ == NotChecked)
        StaveNameCheck(nameLines);
    // The verdicts are compared by rank, so nrRefuse and whatever is ranked above it stop the
    // extraction.
    if (nameCheck_ >= nrRefuse) {
        ErrorBox(LoadStr(3018));
        return StartResult::Refused;
    }
    if (!StaveHasGlobalObject(score_.Stave(1))
        && AskQuestion("Confirm", LoadStr(3020), QuestionButtons::YesNo, mrYes) != mrYes)
        return StartResult::Declined;
    // Compacting comes before Run takes its snapshot, so the snapshot holds the compacted font
    // table and putting the score back does not undo it.
    int fonts = 0;
    CompactFontTable(score_, fonts);
    return Run(progress);
}

StartResult PartExtraction::Run(const PartProgress& progress)
{
    auto report = [&](const std::string& line, int position, int total) {
        if (progress)
            progress(line, position, total);
    };
    dropped_ = 0;
    if (score_.NStaves < 1 || size_ < 1)
        return StartResult::Refused;
    report("Preparing extraction", 0, 1);
    BuildSystemList(score_);
    const StaveRange system1 = GetStaveGroup(score_, 1);
    // The choice arrays end at size_, so staves beyond it are left out even if the first system
    // has grown since they were set up.
    const int last = std::min<int>(system1.last, size_);

    // Staves with the same name get the same voice choice, because it is looked up by name; a name
    // that is not found gives 0. This has to run before the joins below change the names.
    for (int i = 1; i <= last; ++i) {
        const int j = FindStaveInFirstSystem(score_, score_.Stave(i).sname.str());
        score_.Stave(i).xt2 = std::uint8_t(j >= 1 && j <= size_ ? twoFile_[Index(j)] : 0);
    }
    // Joined staves are made one part by giving them one name. Going downwards carries it along a
    // chain: with 1 and 2 joined to their next, stave 2 takes the name of 1 and then passes it to
    // 3. An abort here keeps the names already changed.
    for (int i = 1; i < last; ++i) {
        if (!withNext_[Index(i)] || UpperTrim(score_.Stave(i).sname.str()) == UpperTrim(score_.Stave(i + 1).sname.str()))
            continue;
        const std::string text = StringPrintf(LoadStr(3021).c_str(), i, i + 1, score_.Stave(i).sname.str().c_str());
        if (AskQuestion("Information", text, QuestionButtons::OKAbort, mrOK) == mrAbort)
            return StartResult::Stopped;
        score_.Stave(i + 1).sname = score_.Stave(i).sname.str();
    }
    // Neighbours with one name, or with a blank name below a named one, form a group: its first
    // stave holds the group's size in xtnl and the others 0. "Flute", "Piano", "", "Cello" gives
    // 1, 2, 0, 1. ExtractOnePart builds nothing for a 0.
    for (int i = 1; i <= last;) {
        score_.Stave(i).xtnl = 1;
        int j = i + 1;
        while (j <= last
               && (UpperTrim(score_.Stave(j).sname.str()) == UpperTrim(score_.Stave(i).sname.str())
                   || TrimBlanks(score_.Stave(j).sname.str(), true, true).empty())) {
            score_.Stave(j).xtnl = 0;
            ++score_.Stave(i).xtnl;
            ++j;
        }
        i = j;
    }
    session_.Window().SetModified(true);

    // Taken only now, so that the names, voice marks and groups set above are still there after
    // each restore.
    PartSnapshot snapshot(score_);
    std::string error;
    if (!snapshot.Take(error)) {
        ErrorBox(error);
        return StartResult::Stopped;
    }
    // The job lies outside the score, so its count of dropped objects adds up over the parts and
    // is not reset by a restore.
    PartJob job;
    job.folder = folder;
    job.scoreName = score_.ScoreFileName.empty() ? std::string("Untitled") : score_.ScoreFileName;
    job.separation = separation;
    job.skip = skip_;

    StartResult result = StartResult::Finished;
    const int total = last - 1;
    for (int i = 1; i <= last; ++i) {
        if (AfterWithNext(i))
            continue;
        report(StringPrintf("Extracting \"%s\" part", score_.Stave(i).sname.str().c_str()), i - 1, total);
        PartOutcome outcome = PartOutcome::Failed;
        // When a builder throws, outcome keeps its first value, Failed. The score is put back
        // before the error box opens, so it is whole while the box is up.
        try {
            outcome = score_.Stave(i).xt2 ? ExtractTwoVoiceParts(score_, session_, settings_, i, job, snapshot)
                                          : ExtractOnePart(score_, session_, settings_, i, job);
        } catch (const std::exception& e) {
            snapshot.Restore();
            ErrorBox(std::string("The part could not be made.\n\n") + e.what());
        }
        // Runs after every outcome, since even an aborted part may have replaced the staves. If it
        // fails, the live staves may still be those of a part, so the run ends at once and the
        // user is told to save under a new name, not over the full score.
        if (!snapshot.Restore()) {
            ErrorBox("The full score could not be read back from " + snapshot.FileName()
                     + ". Save it under a new name and check it before going on.");
            return StartResult::Stopped;
        }
        // Skipping is tested before the outcome because a skipped stave also comes back as Done.
        if (skip_[Index(i)])
            report(" ... skipped", i, total);
        else if (outcome == PartOutcome::Done)
            report("  ... completed", i, total);
        else if (outcome == PartOutcome::Aborted)
            report("  ... skipped", i, total);
        else
            report("  ... failed", i, total);
        // An abort or a failure ends the whole run, not just this part; the files already written
        // stay.
        if (outcome != PartOutcome::Done) {
            result = StartResult::Stopped;
            break;
        }
    }
    // Set after the loop, because a restore puts the score settings back and would undo a change
    // made during it.
    score_.ScoreSettings.xtst = 1;
    // The status line showed the parts as they were built: it speaks of the
    // score put back again.
    Frame().ShowStaveInfo();
    dropped_ = job.dropped;
    if (dropped_ > 0)
        ShowPlainMessage(StringPrintf("%d object%s did not fit on the staves of the parts (a %s holds at most %d "
                                      "objects) and %s left out.",
                                      dropped_, PluralSuffix(dropped_).c_str(), StaveWordLower(settings_.Terminology).c_str(), AddLimit,
                                      dropped_ == 1 ? "was" : "were"));
    return result;
}

// Writes only the voice choices into the score, where the constructor reads them again; joins and
// skips are not stored. The second bound guards against a score that now has fewer staves than
// when the choices were set up.
void PartExtraction::StoreChoices() const
{
    for (int i = 1; i <= size_ && i <= score_.NStaves; ++i)
        score_.Stave(i).xt2 = std::uint8_t(twoFile_[Index(i)]);
}
