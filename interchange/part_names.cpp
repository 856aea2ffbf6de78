/*
 * Judges from the stave names of a score whether its parts can be extracted, and words the
 * findings as report lines. The report measures the systems, names the unnamed staves, looks for
 * repeats inside each system and then holds later systems against the names of the system where
 * the range starts. These stages settle one result code, which picks the closing text. The other
 * functions are separate queries that take the score as const: characters unfit for file names,
 * objects and texts that parts take or leave, and voices mixed in the chords of a part.
 */
#include "interchange/part_names.h"

#include "model/curve_chains.h"
#include "model/groups.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/primitives.h"
#include "model/score_window.h"
#include "model/selection_building.h"
#include "model/strings.h"
#include "model/systems.h"
#include "model/text_objects.h"
#include "model/text_utils.h"
#include "model/utilities.h"
#include "playback/stave_voices.h"

#include <algorithm>

const ByteSet& InvalidFileNameChars()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const ByteSet set = MakeCharSet("\"&*+./:<=>?\\^|");
    return set;
}

namespace {

// Counts neighbouring pairs, not staves: one braced pair sharing a name gives 1, and the same pair
// in three systems gives 3. The spelling kept is the first one met.
struct RepeatedName {
    std::string name;
    int count = 0;
};

std::string Trimmed(const TStave& stave) { return TrimBlanks(stave.sname.str(), true, true); }

// Adding the blank after trimming lets "Stave 2" and a bare "Stave" both match as "STAVE ", while
// "Staves" becomes "STAVES " and does not.
bool IsDefaultName(const std::string& name)
{
    const std::string upper = UpperTrim(name.substr(0, 6)) + " ";
    return upper == "STAVE " || upper == "STAFF ";
}

// Names repeated on braced or barred neighbours, counted case-insensitively.
void CountRepeatedName(std::vector<RepeatedName>& list, const std::string& name)
{
    const std::string upper = UpperTrim(name);
    for (RepeatedName& entry : list)
        if (UpperTrim(entry.name) == upper) {
            ++entry.count;
            return;
        }
    list.push_back({name, 1});
}

// Gives the first match, so a name that stands twice in the list has one position, the lower. -1
// means the name is not there.
int IndexOfName(const std::vector<std::string>& names, const std::string& name)
{
    const std::string upper = UpperTrim(name);
    for (std::size_t k = 0; k < names.size(); ++k)
        if (UpperTrim(names[k]) == upper)
            return int(k);
    return -1;
}

} // namespace

int StaveNameReport(Score& score, const EditSession& session, int first, int last, std::vector<std::string>& lines,
                    NameReportSizes* sizes)
{
    lines.clear();
    // The range is cut to the staves that exist; a range left empty skips every check and ends as
    // nrClear.
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    NameReportSizes found;
    std::vector<std::string> names;
    std::vector<std::string> warnings;
    std::vector<std::string> conclusions;
    std::vector<RepeatedName> repeated;
    const std::uint8_t terminology = session.Window().Options().Terminology;
    const std::string staveWord = StaveWordLower(terminology);
    const std::string staveCap = StaveWordCapital(terminology);
    int result = nrClear;

    BuildSystemList(score);
    const int systems = SystemCount(score);
    int firstSystemSize = 0;
    for (int j = 1; j <= systems; ++j) {
        const int size = score.SystemList[j].lastStave - score.SystemList[j].firstStave + 1;
        if (j == 1)
            firstSystemSize = size;
        // Measured over the whole score, whatever range was asked for, because system 1 has to be
        // compared with every system. The value is measured again for the range further down.
        found.largest = std::max(found.largest, size);
    }

    if (first > last) {
        // Nothing to report on.
    } else if (firstSystemSize < found.largest) {
        // Ends the checks here: no stave is named or trimmed, and the list of names stays empty.
        result = nrFirstNotLargest;
    } else {
        // Unnamed staves are named before any names are compared, so that two
        // staves still waiting for their default names never count as one name.
        for (int s = first; s <= last; ++s)
            if (Trimmed(score.Stave(s)).empty()) {
                score.Stave(s).sname.assign("");
                DefaultStaveName(score, s, terminology);
                session.Window().SetModified(true);
            }
        for (int s = first; s <= last; ++s) {
            const StaveRange system = GetStaveGroup(score, s);
            // One pass for each system, from its first stave. A range that starts inside a system
            // enters at its own first stave instead, and only the staves in range are compared.
            if (s != system.first && s != first)
                continue;
            for (int d = s; d <= system.last && d <= last; ++d)
                for (int e = d + 1; e <= system.last && e <= last; ++e) {
                    if (score.Stave(d).sname.str() != score.Stave(e).sname.str())
                        continue;
                    // Only direct neighbours joined by the upper stave's brace or bthru may share
                    // a name. With three joined staves of one name, the first and third are not
                    // neighbours, so the result is still nrRepeatedName.
                    if (e == d + 1 && (score.Stave(d).brace || score.Stave(d).bthru)) {
                        CountRepeatedName(repeated, score.Stave(d).sname.str());
                    } else {
                        result = nrRepeatedName;
                        warnings.push_back(StringPrintf("ERROR: repeated name in unbraced %s at %s %d:%s",
                                                        staveWord.c_str(), staveWord.c_str(), e,
                                                        score.Stave(e).sname.str().c_str()));
                    }
                }
        }

        // The heading takes position 0 of the list, so stave names start at 1 and stay above the 0
        // that the order check starts from.
        names.push_back(StringPrintf(LoadStr(8003).c_str(), staveWord.c_str()));
        bool unnamed = false;
        bool outOfOrder = false;
        found.smallest = 0;
        found.largest = 0;
        // The names to compare with come from the system holding the first stave of the range,
        // which is system 1 only when the range starts there.
        const int firstSystem = score.Stave(first).systemNo;
        for (int s = first; s <= last; ++s) {
            // Runs before the system test below, so that each stave in range is stored trimmed and
            // not just the first of each system. The inner loop still trims for itself, because it
            // reads staves this loop has not reached yet.
            score.Stave(s).sname = Trimmed(score.Stave(s));
            unnamed = unnamed || IsDefaultName(score.Stave(s).sname.str());
            const StaveRange system = GetStaveGroup(score, s);
            if (s != system.first && s != first)
                continue;
            const int size = system.last - system.first + 1;
            found.largest = std::max(found.largest, size);
            found.smallest = found.smallest == 0 ? size : std::min(found.smallest, size);
            if (score.Stave(s).systemNo == score.Stave(first).systemNo)
                found.first = size;
            int previous = 0;
            for (int d = s; d <= system.last && d <= last; ++d) {
                const std::string name = Trimmed(score.Stave(d));
                // Names of this system are listed without a check for doubles. With Violin,
                // Violin, Cello at 1, 2 and 3, a later system of the same names looks up 1, 1, 3,
                // which counts as in order because only a smaller position is reported.
                if (score.Stave(s).systemNo == firstSystem) {
                    names.push_back(name);
                    continue;
                }
                const int index = IndexOfName(names, name);
                if (index < 0) {
                    warnings.push_back(StringPrintf(
                        "WARNING: %s %d (named \"%s\") does not appear as a %s name in the first system.",
                        staveCap.c_str(), d, name.c_str(), staveCap.c_str()));
                    // Adding the unknown name means it is warned of once, not again in each later
                    // system. It ranks after all names listed so far.
                    names.push_back(name);
                } else if (index < previous) {
                    // With Flute at 1 and Oboe at 2, a system reading Oboe, Flute looks up 2 and
                    // then 1, and the Flute stave is reported.
                    outOfOrder = true;
                    warnings.push_back(StringPrintf("WARNING: %s %d (\"%s\") is out of order compared to system 1.",
                                                    staveCap.c_str(), d, name.c_str()));
                }
                previous = index;
            }
        }
        // A repeated name found earlier must survive, since it refuses the extraction. Otherwise
        // wrong order outranks unnamed staves, and those count only when the systems in range are
        // all of one size.
        if (result < nrRepeatedName) {
            const bool sameSize = found.largest == found.smallest;
            if (outOfOrder)
                result = nrOutOfOrder;
            else if (sameSize && unnamed)
                result = nrUnnamed;
            else if (sameSize)
                result = nrPerfect;
            else
                result = nrClear;
        }
        // Replaces even nrOutOfOrder and nrUnnamed, so their closing texts are not given, though
        // warnings already listed for single staves stay. A refusing result is kept.
        if (!repeated.empty() && result < nrRefuse)
            result = nrRepeatedConnected;
    }

    switch (result) {
    case nrClear:
        conclusions.push_back("No problems. While systems are differing sizes, system 1 contains all parts and all "
                              "stave names are recognised. Clear to proceed!");
        break;
    case nrUnnamed:
        warnings.push_back("WARNING: Some or all staves have not been named.");
        conclusions.push_back(
            "But since all the systems are the same size then you can proceed to extract the parts if you wish.");
        break;
    case nrOutOfOrder:
        warnings.push_back("WARNING. Staves are not in the same order in each system. But there is enough "
                           "information to proceed if you wish.");
        break;
    case nrRepeatedName:
        // It heads the ERROR lines, which are its details.
        warnings.insert(warnings.begin(), "Problem. There are duplicate stave names in at least one system. Details "
                                          "follow. DO NOT extract parts.");
        break;
    case nrFirstNotLargest:
        warnings.push_back("ERROR: System 1 MUST have the largest number of staves and contain staves whose "
                           "\"names\" will define which other staves are going to take part in the part "
                           "extraction process and name them.");
        conclusions.push_back("Before part extraction you MUST add to the first system the staves which are used "
                              "in all the later systems.");
        break;
    case nrRepeatedConnected:
        for (const RepeatedName& entry : repeated)
            warnings.push_back(StringPrintf(
                "WARNING: %s name \"%s\" is repeated on %d occurrence%s but refers in each case to connected %ss.",
                staveWord.c_str(), entry.name.c_str(), entry.count, PluralSuffix(entry.count).c_str(),
                staveWord.c_str()));
        conclusions.push_back("This is not expected to be a problem provided you extract parts carefully using the "
                              "repeated-name staves into one part.");
        break;
    case nrPerfect:
        conclusions.push_back("No problems. All systems are the same size and all the staves are in the correct "
                              "order. Perfect!");
        break;
    default: break;
    }

    lines = names;
    lines.emplace_back();
    lines.insert(lines.end(), warnings.begin(), warnings.end());
    lines.emplace_back();
    lines.insert(lines.end(), conclusions.begin(), conclusions.end());
    // Without names the report would open with the separating blank lines, so these are dropped
    // from the front.
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    if (sizes) {
        // The stage that fills in this size was not reached, so the size of system 1 is used. The
        // largest size is then that of the whole score and the smallest stays 0.
        if (result == nrFirstNotLargest)
            found.first = firstSystemSize;
        *sizes = found;
    }
    return result;
}

// With two blanks as before, a set of * and / gives "  *  /". Codes below 32 are left out. The
// counter is an int because an unsigned char could never pass 255 to end the loop.
std::string CharacterList(const ByteSet& set, const std::string& before)
{
    std::string text;
    for (int c = 32; c <= 255; ++c)
        if (set.test(std::size_t(c)))
            text += before + char(c);
    return text;
}

// Looks at every stave of the system, not just stave s. A stave number outside the score gives an
// empty set and adds no lines.
ByteSet StaveNameBadCharacters(const Score& score, int s, std::vector<std::string>* lines)
{
    ByteSet used;
    if (s < 1 || s > score.NStaves)
        return used;
    const StaveRange system = GetStaveGroup(score, s);
    // Reading the bytes as unsigned keeps codes above 127 from becoming negative positions in the
    // set.
    for (int n = system.first; n <= system.last; ++n)
        for (unsigned char c : score.Stave(n).sname.view())
            used.set(c);
    used &= InvalidFileNameChars();
    if (!used.empty() && lines) {
        lines->push_back("ILLEGAL CHARACTER WARNING");
        lines->push_back("The following characters were found in one or more stave names:");
        lines->emplace_back();
        lines->push_back(CharacterList(used, "  "));
        lines->emplace_back();
        lines->push_back("The stave name is used in creating a filename for the part(s) extracted, and since these "
                         "character(s) are not allowed in Windows filenames they will be converted to hyphens (-) in "
                         "the resulting filename.");
        lines->push_back("If you wish to avoid this then change the stave name(s)");
    }
    return used;
}

bool StaveHasGlobalObject(const TStave& stave)
{
    // Objects are numbered from 1, and the second bound keeps a count larger than the array from
    // reading past it.
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i)
        if (CarriedIntoParts(stave.objects[i]))
            return true;
    return false;
}

bool IsPartNameText(const TScoreObject& o)
{
    // The kind is tested before the text is read, so TextOf is only called for kinds marked as
    // stave text.
    if (IsUnselectableText(o) || !ObjectKind(o.typ).staveText)
        return false;
    return UpperTrim(std::string(TextOf(o))) == "[PARTNAME]";
}

std::vector<std::string> TextsLeftInTheirOwnPart(const Score& score, std::uint8_t terminology)
{
    std::vector<std::string> lines;
    for (int s = 1; s <= score.NStaves; ++s) {
        const TStave& st = score.Stave(s);
        const bool top = IsSystemTop(score, s);
        for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i) {
            const TScoreObject& o = st.objects[i];
            // The last test drops the two ordinary cases: a carried object on the top stave, which
            // parts take, and one not carried on a lower stave, which belongs to its own part.
            // What remains is a top-stave text not carried, or a carried one too low to be taken.
            if (!ObjectKind(o.typ).staveText || IsUnselectableText(o) || IsPartNameText(o) || CarriedIntoParts(o) == top)
                continue;
            lines.push_back(StringPrintf("    \"%s\" (%s %d, page %d%s)", DecodeTextSpaces(JoinedObjectTextOf(st, i)).c_str(),
                                         StaveWordLower(terminology).c_str(), s, int(st.pagen),
                                         top ? "" : (", below the top " + StaveWordLower(terminology) + " of its system").c_str()));
        }
    }
    return lines;
}

bool StaveNameHasMixedChords(const Score& score, int s)
{
    if (s < 1 || s > score.NStaves)
        return false;
    if (playback::StaveChordsMixed(score, s, true) == 2)
        return true;
    const std::string name = score.Stave(s).sname.str();
    // Starts after the system of s, which was tested above, and takes one system at a time. A
    // system without a stave of this name is passed over.
    for (int n = GetStaveGroup(score, s).last + 1; n <= score.NStaves;) {
        const StaveRange system = GetStaveGroup(score, n);
        if (const int found = FindStaveNamed(score, name, system.first, system.last); found && playback::StaveChordsMixed(score, found, true) == 2)
            return true;
        // Taking the larger of the two moves the loop on by at least one stave, whatever range the
        // system reports.
        n = std::max<int>(system.last, n) + 1;
    }
    return false;
}
