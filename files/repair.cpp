/*
 * Mends a loaded score in place and words the messages about what a load left out, cut or removed.
 * The repairs work on a stave's object slots from 1 up to its count, held to MaxObjects, and blank
 * slots instead of closing them up, so the numbers by which objects link to each other stay valid.
 * Bad curve chains are found by walking the links both ways from each curve point. The emergency
 * options are first asked for and then applied as a separate step. The message builders change
 * nothing: they turn counts gathered elsewhere into text, most of them giving an empty string when
 * there is nothing to say.
 */
#include "files/repair.h"
#include "platform/ascii.h"

#include "model/curve_chains.h"
#include "model/messages.h"
#include "model/primitives.h"
#include "model/range_text.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace {

const char* const OffPaperQuestion =
    "One or more objects have been found in the file which are not within the area covered by any page.\n"
    "They could cause problems in justification, neatening, etc.\n\nShall I delete them?";
const char* const EmergencyCaption = "Emergency options";

// The range is tested before the slot is read, so a link holding any number may be passed in. Slot
// 0 is never a point, since 0 as a link means the end of the chain.
bool IsCurvePoint(const TStave& stave, int i)
{
    return i >= 1 && i <= std::min<int>(stave.nobj, MaxObjects) && stave.objects[i].typ == otCurve;
}

// One direction of the chain walk; false when the walk finds the chain bad.
bool WalkChain(const TStave& stave, int a, bool forward, ByteSet& met)
{
    auto next = [&](int i) {
        const TCurveData& c = stave.objects[i].curve;
        return int(forward ? c.c_rt : c.c_lf);
    };
    // The start counts as passed, so a point linked to itself is found bad on the first step.
    met.set(std::size_t(a));
    for (int k = next(a); k != 0; k = next(k)) {
        if (!IsCurvePoint(stave, k))
            return false;
        // The link is looked at one step ahead, which is what ends the walk on a circle. With 1 to
        // 2 to 3 to 1, starting at 1, the walk stops at 3 because its link leads to 1; met then
        // holds 1 and 2 but not 3. Point 3 gets in when it is itself the start, or by the walk the
        // other way.
        int after = next(k);
        if (after != 0 && met.test(std::size_t(after)))
            return false;
        met.set(std::size_t(k));
    }
    return true;
}

} // namespace

bool CheckCurvePointChain(const TStave& stave, int a, ByteSet& chain)
{
    // Emptied before any return, so a good chain or a start that is no curve point never leaves
    // the caller an older result.
    chain.clear();
    if (!IsCurvePoint(stave, a))
        return false;
    ByteSet forward;
    ByteSet backward;
    bool good = WalkChain(stave, a, true, forward);
    // The call stands before "&& good" so that the backward walk runs even when the forward one
    // failed; the other way round, its points would be missing from the chain.
    good = WalkChain(stave, a, false, backward) && good;
    if (good)
        return false;
    chain = forward;
    chain |= backward;
    return true;
}

bool RemoveBadCurvePoints(TStave& stave)
{
    // The bad points are gathered first and cleared only after the whole stave is checked.
    // Clearing during the scan would change the types and links that later walks read.
    ByteSet bad;
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        ByteSet chain;
        if (stave.objects[i].typ == otCurve && CheckCurvePointChain(stave, i, chain))
            bad |= chain;
    }
    if (bad.empty())
        return false;
    for (int i = 1; i <= count; ++i)
        if (bad.test(std::size_t(i)))
            ClearObject(stave.objects[i]);
    return true;
}

bool RemoveBadCurvePointsRange(Score& score, int first, int last)
{
    bool any = false;
    // Stave 0 is included when the range reaches it, and empty stave pointers are passed over. The
    // repair is called before "|| any", as a stave already repaired would otherwise stop the later
    // ones from being looked at.
    for (int s = std::max(first, 0); s <= last && s <= score.NStaves; ++s)
        if (score.Staves[s])
            any = RemoveBadCurvePoints(score.Stave(s)) || any;
    return any;
}

// ---------------------------------------------------------------------------
// Emergency options

std::uint32_t EmergencyTypesOfLetters(const std::string& letters)
{
    // Bits are joined by or, so a repeated letter changes nothing: "cCl" gives the curve and line
    // bits, the same as "CL".
    std::uint32_t types = 0;
    for (char c : letters) {
        switch (AsciiUpper(c)) {
        case 'C': types |= TypeBit(otCurve); break;
        case 'L': types |= TypeBit(otLine); break;
        case 'H': types |= TypeBit(otHairpin); break;
        case 'B': types |= TypeBit(otBarline); break;
        case 'S': types |= TypeBit(otSymbolRow); break;
        case 'T':
            types |= TypeBit(otText) | TypeBit(otPageText) | TypeBit(otHeadertext) | TypeBit(otFootertext)
                     | TypeBit(otFulltext);
            break;
        case '~': types |= TypeBit(otOther); break;
        case 'K': types |= TypeBit(otKeysig); break;
        case '#': types |= TypeBit(otAccidental); break;
        case '&': types |= TypeBit(otClef); break;
        case 'D': types |= TypeBit(otDrawobject); break;
        case 'N': types |= TypeBit(otNote); break;
        default: break;
        }
    }
    return types;
}

EmergencyOptions EmergencyLoadOptions()
{
    EmergencyOptions options;
    // The proposal names all twelve letters the switch knows, so accepting it unchanged selects
    // every type that can be selected here.
    std::string letters = "CLHBST~K#&DN";
    if (InputQuery(EmergencyCaption, "Give first letters of object types to be omitted", letters))
        options.types = EmergencyTypesOfLetters(letters);
    // Stave 0 is not in the proposal, and ApplyEmergencyOptions passes over it even when it is
    // typed in.
    std::string staves = "1-255";
    if (InputQuery(EmergencyCaption, "Give stave number(s) to be affected", staves))
        RangeTextToByteSet(staves, options.staves);
    return options;
}

void ApplyEmergencyOptions(Score& score, const EmergencyOptions& options)
{
    // The limit of 255 keeps the stave number within what the set of staves can hold.
    for (int s = 1; s <= score.NStaves && s <= 255; ++s) {
        TStave* stave = score.Staves[s].get();
        if (!stave || !options.staves.test(std::size_t(s)))
            continue;
        const int count = std::min<int>(stave->nobj, MaxObjects);
        // Only the type is changed: the object count and the slot numbers stay as they were.
        for (int i = 1; i <= count; ++i)
            if (TypeInMask(options.types, stave->objects[i].typ))
                stave->objects[i].typ = otNothing;
    }
}

// ---------------------------------------------------------------------------
// Objects off the paper

int RemoveOffPaperObjects(const Score& score, const OffPaperFinder& findOffPaperObjects)
{
    // Calling an empty std::function would throw, so a missing finder counts as nothing found.
    if (!findOffPaperObjects || score.NStaves == 0)
        return 0;
    // The deletion cannot be undone: Enter keeps them, only Yes deletes.
    const int n = findOffPaperObjects(1, score.NStaves, false);
    if (n <= 0 || AskQuestion("Warning", OffPaperQuestion, QuestionButtons::YesNo, mrNo) != mrYes)
        return 0;
    // The same range is gone through again, now deleting. The number told and returned is the one
    // from the counting pass, the number the user agreed to.
    findOffPaperObjects(1, score.NStaves, true);
    if (n == 1)
        InformationBox("1 object was found which was not on the paper. It has been removed.");
    else
        InformationBox(std::to_string(n) + " objects were found which were not on the paper. They have been removed.");
    return n;
}

// ---------------------------------------------------------------------------
// Objects beyond what the drawing can hold

std::string LeftOutObjectsText(const std::vector<LeftOutObjects>& leftOut, std::uint8_t terminology)
{
    int total = 0;
    bool pageTexts = false;
    BitList staves;
    for (const LeftOutObjects& stave : leftOut) {
        total += stave.count;
        if (stave.stave == 0)
            pageTexts = true;
        else
            staves.set(std::size_t(stave.stave));
    }
    // The sum is tested and not the list, so entries that all have a count of zero give no
    // message.
    if (total == 0)
        return {};
    std::string where;
    if (staves.count() > 0)
        where = StaveWordLower(terminology) + (staves.count() > 1 ? "s " : " ") + BitsToRangeList(staves);
    // The joining word is needed only after a stave list; with page texts alone the place reads
    // "on the headers and footers".
    if (pageTexts)
        where += std::string(where.empty() ? "" : " and ") + "the headers and footers";
    if (total == 1)
        return "1 object of this file lies beyond what the page can hold, on " + where
               + ". It has been left out.";
    return std::to_string(total) + " objects of this file lie beyond what the page can hold, on " + where
           + ". They have been left out.";
}

// ---------------------------------------------------------------------------
// What a load did not keep as the file wrote it

namespace {

std::string Counted(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string StaveName(const StaveLoadLosses& s, std::uint8_t terminology)
{
    if (s.stave < 0)
        return "outside any " + StaveWordLower(terminology);
    // Stave 0 has this name only when its section was read as a stave or is a second copy;
    // otherwise it is named by its number like the others.
    if (s.stave == 0 && (s.kept || s.copyLine > 0))
        return "headers and footers";
    return StaveWordLower(terminology) + " " + std::to_string(s.stave);
}

std::string LossLine(const StaveLoadLosses& s, std::uint8_t terminology)
{
    // A second copy gets this one sentence and nothing of the cuts or repairs below.
    if (s.copyLine > 0) {
        std::string line = StaveName(s, terminology) + ": its section is written a second time, at line "
                           + std::to_string(s.copyLine) + "; that copy was not read";
        if (const int n = s.LeftOut(); n > 0)
            line += " (" + Counted(n, "object", "objects") + ")";
        return line;
    }
    std::vector<std::string> parts;
    if (const int n = s.LeftOut(); n > 0) {
        // These are the same six counters that LeftOut adds up, so a total above zero means at
        // least one cause is given. A new cause has to be added in both places, or the list could
        // be empty when its front is taken.
        const std::pair<int, const char*> causes[] = {
            {s.damagedLines, "damaged lines"},
            {s.unknownKind, "a kind the program does not know"},
            {s.empty, "the empty kind null"},
            {s.numberTwice, "a number used again"},
            {s.pastCount, "a number past the count"},
            {s.notRead, "a section that was not read"},
        };
        std::vector<std::pair<int, const char*>> given;
        for (const auto& cause : causes)
            if (cause.first > 0)
                given.push_back(cause);
        std::string part = Counted(n, "object left out", "objects left out") + " (";
        // A single cause needs no number of its own: "3 objects left out (damaged lines)". With
        // several, each has its share: "3 objects left out (damaged lines: 2, a number used again:
        // 1)".
        if (given.size() == 1) {
            part += given.front().second;
        } else {
            for (std::size_t k = 0; k < given.size(); ++k)
                part += (k > 0 ? ", " : "") + std::string(given[k].second) + ": " + std::to_string(given[k].first);
        }
        parts.push_back(part + ")");
    }
    if (s.textsCut > 0)
        parts.push_back(Counted(s.textsCut, "text", "texts") + " cut to the length "
                        + (s.textsCut == 1 ? "its object holds" : "their objects hold"));
    // The length is taken from the name's own type, so the message follows when that type changes.
    if (s.nameCut)
        parts.push_back("its name cut to " + std::to_string(decltype(TStave::sname)::capacity()) + " characters");
    if (s.repaired > 0)
        parts.push_back(Counted(s.repaired, "object", "objects") + " removed as damaged or repeated");
    if (s.pastEnds > 0)
        parts.push_back(Counted(s.pastEnds, "note", "notes") + " outside the " + StaveWordLower(terminology)
                        + "'s ends, kept where " + (s.pastEnds == 1 ? "it is" : "they are"));
    // The caller passes only staves with something to tell, so without a second copy there is at
    // least one part to follow the colon.
    std::string line = StaveName(s, terminology) + ": ";
    for (std::size_t k = 0; k < parts.size(); ++k)
        line += (k > 0 ? "; " : "") + parts[k];
    return line;
}

} // namespace

std::string LoadLossesText(const std::vector<StaveLoadLosses>& staves, std::uint8_t terminology)
{
    constexpr std::size_t Listed = 10;
    std::size_t told = 0;
    bool pastEnds = false;
    std::string text = "Not everything in this file could be loaded as it was written:";
    for (const StaveLoadLosses& s : staves) {
        if (!s.AnyToTell())
            continue;
        // Noted before the limit on listed staves applies, so the advice at the end appears even
        // when the only such stave is among those not listed.
        pastEnds = pastEnds || s.pastEnds > 0;
        // The count goes on past the limit: with 13 staves to tell of, ten get a line and told
        // ends at 13, which leaves "3 more".
        if (told++ < Listed)
            text += "\n" + LossLine(s, terminology);
    }
    if (told == 0)
        return {};
    if (told > Listed) {
        const std::size_t more = told - Listed;
        text += "\n... and " + std::to_string(more) + " more " + StaveWordLower(terminology) + (more == 1 ? "" : "s");
    }
    text += "\n\nSaving the score keeps it as it is now.";
    if (pastEnds)
        text += " An edit of a " + StaveWordLower(terminology) + " removes any note outside its ends: move such notes onto the "
                + StaveWordLower(terminology) + " to keep them.";
    return text;
}

// ---------------------------------------------------------------------------
// Object counts that do not match the objects

std::string StaveCountAboveText(const StaveCountAbove& count, std::uint8_t terminology)
{
    const std::string stave = StaveWordLower(terminology);
    // One stave needs a sentence of its own, as the plural wording would not fit it.
    const std::string held = count.held == 1 ? "The one " + stave + " it holds was read."
                                             : "The " + std::to_string(count.held) + " " + stave
                                                   + "s it holds were all read.";
    return "This file says it holds " + std::to_string(count.given) + " " + stave + "s, but it ends at line "
           + std::to_string(count.line) + " after " + stave + " " + std::to_string(count.held) + ". " + held;
}

std::string MiscountedStavesText(const std::vector<MiscountedStave>& staves, std::uint8_t terminology)
{
    if (staves.empty())
        return {};
    constexpr std::size_t Listed = 10;
    auto objects = [](int n) { return std::to_string(n) + (n == 1 ? " object" : " objects"); };
    std::string text = "The object counts in this file do not match the objects it holds:";
    // Every entry here is told, so the index alone sets the limit, and 11 entries give ten lines
    // and "1 more".
    for (std::size_t k = 0; k < staves.size() && k < Listed; ++k) {
        const MiscountedStave& s = staves[k];
        const std::string where = s.stave == 0 ? "headers and footers" : StaveWordLower(terminology) + " " + std::to_string(s.stave);
        text += "\n" + where + ": " + objects(s.records) + " in the file, counted as " + std::to_string(s.count);
    }
    if (staves.size() > Listed) {
        const std::size_t more = staves.size() - Listed;
        text += "\n... and " + std::to_string(more) + " more " + StaveWordLower(terminology) + (more == 1 ? "" : "s");
    }
    return text + "\n\nEach " + StaveWordLower(terminology) + " has been loaded with as many objects as its count says. "
           "Saving the score keeps only those.";
}
