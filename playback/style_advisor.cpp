/*
 * Checks a range of staves for doubtful notation and writes the findings as a formatted report.
 * The report function writes the title lines, then runs one section writer for each topic bit that
 * is set; these call the checks, turn the results into text and pass a count, a warning and advice
 * to WriteSection. The stave checks return sets of staves or pairs of staves and can be used
 * without a report. Two of them add bar lines or key signatures before they look, so they cover
 * the systems concerned with WorkingStaves first.
 */
#include "playback/style_advisor.h"
#include "platform/ascii.h"

#include "layout/courtesy_signs.h"
#include "layout/system_tidy.h"
#include "model/beam_links.h"
#include "model/curve_chains.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/object_access.h"
#include "model/packing.h"
#include "model/rich_report.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/systems.h"
#include "model/utilities.h"
#include "playback/bar_check.h"
#include "playback/bar_timing.h"
#include "playback/working_staves.h"

#include <algorithm>
#include <cctype>

namespace {
namespace style_detail {

constexpr int StartBarlineRoom = 4;      // a bar line this near the left end opens the stave
// The section writers reach each advice text as the warning's number plus 1, so the two must stay
// next to each other.
constexpr int TextBarlinesAtStart = 8101;   // its advice 8102
constexpr int TextFinalBarlines = 8103;     // 8104
constexpr int TextEmptyBars = 8105;         // 8106
constexpr int TextSingleBracket = 8107;     // 8108
constexpr int TextSignChange = 8109;        // 8110

const RichFont TitleFont{"Arial", 15, 0, rsBold};
const RichFont SubtitleFont{"Arial", 10, 0, rsItalic};
const RichFont HeadingFont{"Arial", 12, RGBOf(0, 0, 255), rsBold};
const RichFont WarningFont{"Georgia", 12, 0, 0};
const RichFont NilFont{"Georgia", 12, 0, rsItalic};
const RichFont AdviceFont{"Times new roman", 10, 0, rsItalic};

// The range test comes first, so callers may pass a neighbour's number such as 0.
bool InScore(const Score& score, int n) { return n >= 1 && n <= score.NStaves && StaveExists(score, n); }

// The kinds that settle what a stave begins with; the search for an opening bar line passes over
// all others.
bool OpensStave(const TScoreObject& o)
{
    switch (o.typ) {
    case otClef:
    case otKeysig:
    case otTimesig:
    case otCommonTime:
    case otBarline:
    case otNote: return true;
    default: return false;
    }
}

// Rests are otNote objects too, so a bar with nothing but a rest counts as filled.
bool FillsBar(const TScoreObject& o) { return o.typ == otNote || IsMultiBarRest(o); }

// Writes one section: nothing for no findings unless nil reports are
// wanted, else the heading and the warning, with its advice when wanted.
void WriteSection(RichReport& report, int options, const std::string& heading, int count, const std::string& warning,
                  const std::string& advice)
{
    // Callers build the heading, warning and advice before this test, so the texts must be
    // buildable for an empty result as well.
    if (count == 0 && !(options & soNilReports))
        return;
    report.AddBlankLines(1);
    report.SetAlignment(raLeft);
    report.SetIndents(0, 0);
    report.SetSelFont(HeadingFont);
    report.AddLine(heading);
    if (count == 0) {
        report.SetSelFont(NilFont);
        report.SetFirstIndent(20);
        report.AddLine("No problems to report.");
        return;
    }
    report.AddBlankLines(1);
    report.SetSelFont(WarningFont);
    report.SetFirstIndent(20);
    report.AddLine(warning);
    if (options & soAdvisoryText) {
        report.AddBlankLines(1);
        report.SetSelFont(AdviceFont);
        report.SetIndents(50, 25);
        report.AddLine(advice);
        report.SetIndents(0, 0);
    }
}

// The loaded string serves as the printf format, so it may ask for one string at most. Texts that
// need no argument are loaded with LoadStr directly.
std::string Text(int id, const std::string& a) { return StringPrintf(LoadStr(id).c_str(), a.c_str()); }

std::string Upper(std::string text)
{
    for (char& c : text)
        c = AsciiUpper(c);
    return text;
}

void WriteBarlineSections(Score& score, const EditSession& session, RichReport& report, const StyleReportRequest& request)
{
    const std::uint8_t terminology = session.Window().Options().Terminology;
    const std::string stave = StaveWordLower(terminology);
    const int options = request.options;
    // The count given to each section here is a number of staves, not of faults: a stave with
    // several empty bars counts once.
    const BitList brackets = SingleBracketStaves(score, request.first, request.last);
    WriteSection(report, options, "Single bracket " + stave, int(brackets.count()),
                 Text(TextSingleBracket, BitsToRangeList(brackets)), Text(TextSingleBracket + 1, stave));
    const BitList opening = StavesWithBarlineAtStart(score, request.first, request.last);
    WriteSection(report, options, "Barlines before clef", int(opening.count()),
                 Text(TextBarlinesAtStart, BitsToRangeList(opening)), LoadStr(TextBarlinesAtStart + 1));
    const BitList finals = StavesWithEarlyFinalBarline(score, request.first, request.last);
    // The advice text takes a pronoun for the staves: "it" for one, "them" for any other count.
    WriteSection(report, options, "Premature end barline", int(finals.count()),
                 Text(TextFinalBarlines, BitsToRangeList(finals)),
                 Text(TextFinalBarlines + 1, finals.count() == 1 ? "it" : "them"));
    const BitList empty = StavesWithEmptyBars(score, session, request.first, request.last);
    // This warning takes two strings, the word for a bar and then the stave list, so the order
    // must match the loaded text.
    WriteSection(report, options, "Empty " + BarWordLower(terminology) + "s", int(empty.count()),
                 StringPrintf(LoadStr(TextEmptyBars).c_str(), BarWordLower(terminology).c_str(), BitsToRangeList(empty).c_str()),
                 LoadStr(TextEmptyBars + 1));
}

// The bar-length check over the range, braced staves counting as one part
// as "Check bar lengths" counts them by default; the bad-bar list is the
// one that command leaves.
void WriteBarLengthSection(Score& score, const EditSession& session, RichReport& report, const StyleReportRequest& request)
{
    // Must run before the loop below, which reads the bad-bar list that this check leaves behind.
    const CheckPagesResult result =
        CheckPages(score, session, request.first, request.last, true, false, AllNoteHeads, true);
    const std::uint8_t terminology = session.Window().Options().Terminology;
    std::string bars;
    // The list is read from index 1 up to and including BadBarCount.
    for (int i = 1; i <= BadBarCount(); ++i) {
        // Line breaks inside a message become spaces, so that all bars run on in one warning,
        // parted by semicolons.
        std::string message = BadBarMessage(BadBarList[std::size_t(i)], terminology);
        std::replace(message.begin(), message.end(), '\n', ' ');
        bars += (i > 1 ? "; " : "") + BadBarLine(score, BadBarList[std::size_t(i)], terminology) + ": " + message;
    }
    const std::string word = BarWordLower(terminology);
    WriteSection(report, request.options, Upper(word), result.count,
                 "Warning: the notes and rests of these " + word + "s do not add up to their time signatures: " +
                     bars,
                 "Check " + word + " lengths marks each of them on its page.");
}

void WriteSignatureSections(Score& score, const EditSession& session, RichReport& report, const StyleReportRequest& request)
{
    const std::string stave = StaveWordLower(session.Window().Options().Terminology);
    const struct {
        SignKind kind;
        const char* heading;
        const char* name;
    } kinds[] = {
        {SignKind::Clef, "Change of clef", "clef"},
        {SignKind::Time, "Change of time signature", "time signature"},
        {SignKind::Key, "Change of key signature", "key signature"},
    };
    for (const auto& kind : kinds) {
        const std::vector<SignChange> changes = CheckUnannouncedChanges(score, session, kind.kind, request.first, request.last);
        std::string name = kind.name;
        std::string capital = name;
        // Only the first letter changes, giving "Time signature" in the warning while the advice
        // keeps the lower-case name.
        capital[0] = AsciiUpper(capital[0]);
        std::string warning;
        for (const SignChange& change : changes) {
            // The text alone does not say where: the two staves follow it.
            warning += StringPrintf(LoadStr(TextSignChange).c_str(), capital.c_str(), capital.c_str(), stave.c_str());
            // With "stave" as the word, a change from stave 3 to stave 5 adds ": staves 3 and 5".
            // The carriage return parts it from the next change.
            warning += StringPrintf(": %ss %d and %d\r", stave.c_str(), change.previous, change.stave);
        }
        // The four strings follow the order the loaded advice asks for: the sign's name and the
        // stave word, twice over.
        WriteSection(report, request.options, kind.heading, int(changes.size()), warning,
                     StringPrintf(LoadStr(TextSignChange + 1).c_str(), name.c_str(), stave.c_str(), name.c_str(),
                                  stave.c_str()));
    }
}

} // namespace style_detail
} // namespace

// A bracket is single when it neither runs on to the stave below nor comes down from the one
// above. If stave 1 has a bracket with brackdown and stave 2 a bracket without it, neither is
// found; a bracket on stave 4 alone is.
BitList SingleBracketStaves(const Score& score, int first, int last)
{
    BitList found;
    for (int s = std::max(first, 1); s <= std::min<int>(last, score.NStaves); ++s) {
        if (!StaveExists(score, s) || !score.Stave(s).bracket || score.Stave(s).brackdown)
            continue;
        // The stave above is looked at even when it lies before the range, so a range starting
        // inside a bracketed group gives no false finding.
        if (style_detail::InScore(score, s - 1) && score.Stave(s - 1).brackdown)
            continue;
        found.set(std::size_t(s));
    }
    return found;
}

BitList StavesWithBarlineAtStart(const Score& score, int first, int last)
{
    BitList found;
    for (int s = std::max(first, 1); s <= std::min<int>(last, score.NStaves); ++s) {
        if (!StaveExists(score, s))
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            if (!style_detail::OpensStave(o))
                continue;
            // With minx at 10, a bar line at x 14 still counts and one at 15 does not.
            if (o.typ == otBarline && o.x <= st.minx + style_detail::StartBarlineRoom)
                found.set(std::size_t(s));
            // Only the first opening object is judged, so a clef or note ahead of the bar line
            // clears the stave.
            break;
        }
    }
    return found;
}

BitList StavesWithEarlyFinalBarline(const Score& score, int first, int last)
{
    BitList found;
    // Without staves there is no last system to look up.
    if (score.NStaves < 1)
        return found;
    // The top stave of the last system, where a final bar line belongs. With six staves in systems
    // of two this is 5, so only staves 1 and 3 are searched.
    const int lastSystem = GetStaveGroup(score, score.NStaves).first;
    for (int s = std::max(first, 1); s <= std::min<int>(last, score.NStaves); ++s) {
        if (!StaveExists(score, s) || !IsSystemTop(score, s) || s >= lastSystem)
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otBarline && st.objects[i].barline.btyp == blFinal) {
                found.set(std::size_t(s));
                break;
            }
    }
    return found;
}

// Finds staves where two bar lines follow each other with no note, rest or multi-bar rest between
// them.
BitList StavesWithEmptyBars(Score& score, const EditSession& session, int first, int last)
{
    BitList found;
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    if (first > last)
        return found;
    WorkingStaves copies(score);
    // Starts at the top of the first stave's system, which may lie above the range, because the
    // lower staves take their bar lines from there.
    copies.Cover(GetStaveGroup(score, first).first, SystemBottomOf(score, last));
    for (int s = first; s <= last; ++s) {
        if (!StaveExists(score, s) || IsSystemTop(score, s))
            continue;
        CopyBarlinesBetween(score, GetStaveGroup(score, s).first, s, true);
        // The scan below goes by index, so the copied bar lines must be sorted in among the notes
        // by x first.
        PackStave(score, session, s, false);
    }
    for (int s = first; s <= last; ++s) {
        if (!StaveExists(score, s))
            continue;
        const TStave& st = score.Stave(s);
        bool open = false;   // a bar line was met and nothing fills its bar yet
        // Bar line, note, bar line passes; bar line, bar line marks the stave. What stands before
        // the first bar line or after the last is not judged, since a finding needs a bar line on
        // both sides.
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            if (style_detail::FillsBar(o)) {
                open = false;
            } else if (o.typ == otBarline) {
                if (open) {
                    found.set(std::size_t(s));
                    break;
                }
                open = true;
            }
        }
    }
    return found;
}

std::vector<SignChange> CheckUnannouncedChanges(Score& score, const EditSession& session, SignKind kind, int first, int last)
{
    std::vector<SignChange> changes;
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    if (first > last || !StaveExists(score, first))
        return changes;
    // The comparison runs to the bottom of the system that holds the last stave, so a pair may
    // name a stave below the range.
    const int end = SystemBottomOf(score, last);
    WorkingStaves copies(score);
    copies.Cover(GetStaveGroup(score, first).first, end);
    for (int n = first; n <= last; ++n)
        InsertKeySignature(score, session, n);
    // Taken from the first system and used for every time signature comparison, whatever the size
    // of later systems.
    const int size = StavesInSystem(score, first);
    // Starts below the first system, whose staves have no earlier one in the range to differ from.
    // In systems of two with a range of 1 to 5, k runs from 3 to 6.
    for (int k = SystemBottomOf(score, first) + 1; k <= end; ++k) {
        // 0 means the stave has no counterpart in the previous system, so there is nothing to
        // compare.
        const int p = PrevSystemStave(score, k);
        if (!p)
            continue;
        const bool changed = kind == SignKind::Clef  ? ClefChanges(score, p, k)
                             : kind == SignKind::Key ? KeyChanges(score, p, k)
                                                     : TimeChanges(score, p, k, size);
        if (changed)
            changes.push_back({p, k});
    }
    return changes;
}

void WriteStyleReportText(Score& score, const EditSession& session, RichReport& report, const StyleReportRequest& request)
{
    using namespace style_detail;
    const std::string title = "Style checking for " + request.fileName;
    // Empties the report first, so one object can be filled again and again.
    report.Clear();
    report.SetCaption(title);
    report.SetDefaultFont(WarningFont);
    report.SetAlignment(raCentre);
    report.SetSelFont(TitleFont);
    report.AddLine(title);
    report.SetSelFont(SubtitleFont);
    report.AddLine("Produced on " + request.produced);
    report.AddLine("by Scorvane 6 version " + request.version);
    report.SetAlignment(raLeft);
    // The topic constants are bit numbers and need the shift, unlike the option constants, which
    // are tested as masks. The sections keep this order whatever topics are chosen.
    if (request.topics & (1 << stBarLength))
        WriteBarLengthSection(score, session, report, request);
    if (request.topics & (1 << stBarlines))
        WriteBarlineSections(score, session, report, request);
    if (request.topics & (1 << stSignatures))
        WriteSignatureSections(score, session, report, request);
}
