/*
 * Words the status line from the score and the edit mode, and passes hints on to the frame.
 * StaveInfoText and CopyTargetText both end in PlaceText, which counts systems and staves and
 * joins the numbers with labels from LoadStr. ModeText words some modes itself and takes the rest
 * from ModeNames. ShowGuidance records its hint in edit.guidance, and the TakeBackGuidance
 * functions consult that record before they blank the line.
 */
#include "window/status_texts.h"

#include "layout/vertical_queries.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/frame.h"
#include "window/edit_state.h"

#include <cstdio>
#include <utility>

// The position is the mode's number, so a new name may only go where its mode stands. ModeText
// reads this table just for modes it has no wording of its own for.
const std::array<const char*, 24> ModeNames = {
    "Nothing", "Music",     "Blocksoon", "Def block", "Selecting", "Moving object", "Edit",       "Text",
    "Symbol",  "Line",      "Curve",     "Hairpin",   "Drawing",   "Movestave",     "Justify",    "BlockVb",
    "BlockCpy", "Compressing", "Dragging", "Preview", "Head",      "Foot",          "Waiting",    "Saving"};

namespace {
namespace status_texts_detail {

constexpr int OfId = 109;
constexpr int SystemId = 110;
constexpr int StaveId = 112;
constexpr int ObjectsId = 113;
constexpr int HeaderFooterId = 131;
constexpr int PageId = 104;
constexpr int CopyToId = 1041;

// Note values by duration, then "No change": British and American.
constexpr std::array<const char*, 9> BritishValues = {
    "Breve", "Semibreve", "Minim", "Crotchet", "Quaver", "Semiquaver", "Demisemiquaver", "Hemidemisemiquaver",
    "No change"};
// Keeps the order of BritishValues, since the same duration indexes either table: 3 is "Crotchet"
// there and "Quarter note" here.
constexpr std::array<const char*, 9> AmericanValues = {
    "Double whole note", "Whole note",          "Half note",           "Quarter note", "Eighth note",
    "Sixteenth note",    "Thirty-second note", "Sixty-fourth note",   "No change"};
constexpr std::array<const char*, 6> StemNames = {"Up", "Down", "None", "Auto", "-", "Danish"};
constexpr std::array<const char*, 7> StyleNames = {"Normal",   "Small",   "Style 3", "Style 4",
                                                   "X-headed", "Acciacc", "Nochange"};

// An index past the table gives an empty string instead of a read out of bounds, so with 24 mode
// names a mode of 30 reads " Mode".
template <std::size_t N> const char* NameOf(const std::array<const char*, N>& names, std::size_t i)
{
    return i < N ? names[i] : "";
}

std::string N(int value) { return std::to_string(value); }

// " System 2 of 5   Stave 3 of 9"
std::string PlaceText(const Score& score, int stave)
{
    // The number of systems is the system number of the last stave. No spaces are added here, so
    // the loaded labels must bring their own.
    return LoadStr(SystemId) + N(SystemNumberOfStave(score, stave)) + LoadStr(OfId) + N(SystemNumberOfStave(score, score.NStaves))
           + LoadStr(StaveId) + N(stave) + LoadStr(OfId) + N(score.NStaves);
}

} // namespace status_texts_detail
} // namespace

std::optional<std::string> StaveInfoText(const Score& score, int stave, std::uint8_t mode)
{
    using namespace status_texts_detail;
    // Stave 0 passes, as it holds the header and footer texts. The record is tested before the
    // preview mode, so a missing stave gives nullopt even in preview, while preview of an existing
    // one gives an empty string.
    if (stave < 0 || stave > MaxStaves || !score.Staves[stave])
        return std::nullopt;
    if (mode == emPreview)
        return std::string();
    const int objects = score.Stave(stave).nobj;
    if (stave == 0)
        return LoadStr(HeaderFooterId) + N(objects) + LoadStr(ObjectsId);
    return PlaceText(score, stave) + ":  " + N(objects) + LoadStr(ObjectsId);
}

std::string CopyTargetText(const Score& score, int target)
{
    using namespace status_texts_detail;
    // A target without a stave is shown as page 0.
    const int page = StaveExists(score, target) ? score.Stave(target).pagen : 0;
    return LoadStr(CopyToId) + LoadStr(PageId) + N(page) + LoadStr(OfId) + N(score.PageCount) + PlaceText(score, target);
}

std::string ModeText(std::uint8_t mode, const TNoteData& next, int selectionCount, TextSubMode text, std::uint8_t terminology)
{
    using namespace status_texts_detail;
    switch (mode) {
    case emMusic: {
        // Only 1 selects the American names; any other value falls to the British ones.
        const auto& values = terminology == 1 ? AmericanValues : BritishValues;
        return std::string(NameOf(values, next.d)) + " | " + NameOf(StemNames, next.s) + " | "
               + NameOf(StyleNames, next.nsize);
    }
    case emMultiSelect: {
        // This buffer hides the parameter of the same name, so the braces must stay: emText below
        // switches on the parameter. The return copies the buffer into a string before it goes.
        char text[128];
        std::snprintf(text, sizeof text, LoadStr(kMsgObjectsSelected).c_str(), selectionCount);
        return text;
    }
    case emText:
        switch (text) {
        case TextSubMode::lyrics: return " Lyric Mode";
        case TextSubMode::chordNames: return "Chord name mode";
        // Leaves the inner switch only, and so reaches the plain text wording after it.
        case TextSubMode::plain: break;
        }
        return std::string(" ") + "Text" + " Mode";
    case emDragObject: return "Moving object";
    case emDragStaves: return "Moving stave";
    case emPickStave: return "Justifying";
    // 15 and 16 are the targets of a block move and of a block copy.
    case emBlockCopy: return "Moving block";
    case emBlockMove: return "Copying block";
    case emCompress: return "Compressing";
    case emTransient: return "Dragging";
    case emSaving: return "Saving File";
    default: return std::string(NameOf(ModeNames, mode)) + " Mode";
    }
}

void ShowGuidance(TEditState& edit, const std::string& text)
{
    edit.guidance = text;
    Frame().ShowStatusMessage(text);
}

void TakeBackGuidance(TEditState& edit)
{
    // The exchange empties the record and tests what it held in one step. With no hint recorded
    // the frame is left alone, so a message shown by other means is not wiped.
    if (std::exchange(edit.guidance, std::string()).empty())
        return;
    Frame().ShowStatusMessage(std::string());
}

void TakeBackGuidance(TEditState& edit, std::string_view word)
{
    if (edit.guidance == word)
        TakeBackGuidance(edit);
}
